// The password-protected data file facility: files that hold a sequence of plain values (32-bit
// integers, texts of a known number of characters, byte blocks) sealed with a password. The program
// only reads such files; the file format is described at the top of encrypted_file.cpp.
//
// A file is decrypted and authenticated as a whole when it is opened, so a wrong password, a wrong
// cipher or any changed, missing or added byte fails the open. Reads then take the values in order. A
// read that finds no value of the asked kind at the current position (the end of the values, another
// kind, a text of another length) fails and does not move the position.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "jet/status.h"
#include "platform/bytes.h"

namespace platform {

// The ciphers a file may be sealed with; the value is the cipher byte of the file's header.
enum class FileCipher : std::uint8_t {
  kScryptAes256Gcm = 1,  // scrypt key derivation, AES-256-GCM: the only one
};

// One open encrypted file. The decrypted values are held until the reader is closed or destroyed, and
// wiped then; a reader that is not open (never opened, a failed open, closed, moved from) reads nothing.
class EncryptedFileReader {
 public:
  EncryptedFileReader();
  ~EncryptedFileReader();
  EncryptedFileReader(EncryptedFileReader&&) noexcept;
  EncryptedFileReader& operator=(EncryptedFileReader&&) noexcept;

  // Opens the file with the password (UTF-8), closing any file open before. Fails when the file is
  // missing or unreadable (kNotFound, kIoError), is sealed with another cipher or outside the format's
  // limits (kUnsupported), or the password is wrong or the file was changed (kWrongPassword).
  jet::Status Open(const std::string& path, const std::string& password,
                   FileCipher cipher = FileCipher::kScryptAes256Gcm);
  bool IsOpen() const;
  // Wipes the decrypted values; the reader reads nothing afterwards.
  void Close();

  // The next value as a 32-bit integer; kNotFound when the next value is no integer.
  jet::Result<std::int32_t> ReadInt32();
  // The next value as a byte block; kNotFound when the next value is no byte block.
  jet::Result<Bytes> ReadBlock();
  // The next value as a text of exactly `count` characters (UTF-8); kNotFound when the next value is no
  // text or a text of another length.
  jet::Result<std::string> ReadText(int count);

 private:
  struct Values;
  std::unique_ptr<Values> values_;
};

}  // namespace platform
