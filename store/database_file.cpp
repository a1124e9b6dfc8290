/*
 * Supplies the 16-byte header values, the embedded empty-diary template and the file paths the
 * store uses in the program folder. Each byte sequence is built once, in a function-local static
 * on the first call, and returned by reference, so every caller shares one copy.
 */
#include "store/database_file.h"

namespace store {

const platform::Bytes& JetSignature() {
  static const platform::Bytes signature = {0x00, 0x01, 0x00, 0x00, 'S', 't', 'a', 'n',
                                            'd',  'a',  'r',  'd',  ' ', 'J', 'e', 't'};
  return signature;
}

const platform::Bytes& DatabaseHeaderMask() {
  static const platform::Bytes mask = {0x4C, 0x4A, 0xD5, 0x5B, 'd', 'i', 'a', 'r',
                                       'y',  '-',  'c',  'l',  'o', 's', 'e', 'd'};
  return mask;
}

// The template's bytes, made by diary-template at build time and embedded by the build.
extern "C" const unsigned char diary_template_begin[];
extern "C" const unsigned char diary_template_end[];

const platform::Bytes& DatabaseTemplate() {
  // The bytes run from begin up to end, not including end; equal symbols give an empty template,
  // which callers test before writing rj.fdb.
  static const platform::Bytes bytes(diary_template_begin, diary_template_end);
  return bytes;
}

std::string DiaryDatabasePath(const std::string& programFolder) { return programFolder + "/rj.fdb"; }
// Built from the database path, so for folder "/p" this gives "/p/rj.fdb-journal".
std::string DiaryJournalPath(const std::string& programFolder) { return DiaryDatabasePath(programFolder) + "-journal"; }
std::string LoginBackupPath(const std::string& programFolder) { return programFolder + "/自动备份.数据"; }
std::string LegacyDataFilePath(const std::string& programFolder) { return programFolder + "/rj.数据"; }

}  // namespace store
