// The password-protected data file facility: files that hold a sequence of plain values (32-bit
// integers, texts of a known number of characters, byte blocks) sealed with a password. The program
// only reads such files; the file format is described at the top of encrypted_file.cpp.
//
// A file is decrypted and authenticated as a whole when it is opened, so a wrong password, a wrong
// cipher option or any changed, missing or added byte fails the open. Reads then take the values in
// order. A read that finds no value of the asked kind at the current position (the end of the values,
// another kind, a text of another length) fails: it returns false or no text, leaves the variable
// empty (0, no bytes), and does not move the position.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/bytes.h"

namespace platform {

// The number of an open file; 0 names none.
using FileNumber = std::int32_t;

// Open modes of OpenEncryptedFile. Only reading is offered.
constexpr int kOpenForReading = 1;

// The cipher option for a cipher kind, to be passed on unchanged to OpenEncryptedFile. Kind 3 names
// this facility's cipher (scrypt key derivation, AES-256-GCM) and gives kCipherScryptAes256Gcm; every
// other kind names no supported cipher and gives 0, with which no file opens.
constexpr int kCipherScryptAes256Gcm = 1;
int GetFileCipherOption(int kind);

// Opens the file for reading with the password (UTF-8) and cipher option; the file number, or 0 when
// the file is missing or unreadable, the mode is not kOpenForReading, the option does not match the
// file's, or the password is wrong or the file was changed.
FileNumber OpenEncryptedFile(const std::string& path, int mode, const std::string& password, int cipherOption);

// Reads the next value as a 32-bit integer; false (value 0) when the next value is no integer.
bool ReadStoredData(FileNumber file, std::int32_t& value);
// Reads the next value as a byte block; false (value empty) when the next value is no byte block.
bool ReadStoredData(FileNumber file, Bytes& value);
// Reads the next value as a text of exactly `count` characters (UTF-8); no text when the next value is
// no text or a text of another length.
std::optional<std::string> ReadTextChars(FileNumber file, int count);
// Closes the file and wipes its decrypted content; false when the number names no open file.
bool CloseFileNumber(FileNumber file);

}  // namespace platform
