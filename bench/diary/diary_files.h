// Writing a whole diary database of generated entries: the Jet 4 file through our engine (the diary's
// schema: tables rj and 用户, auto-number primary keys, Chinese sort order, a database password), and
// the same data in an SQLite file with the equivalent schema (rollback journal, synchronous=FULL).
#pragma once
#include <cstdint>
#include <string>

#include "diary_data.h"

namespace diary_bench {

struct GenOptions {
  int entries = 0;
  std::uint64_t seed = 1;
  std::string password;          // Jet database password; empty for none
  double creation_date = 45000;  // OLE day count written into the new file's header
  TextSize text;                 // the size of each entry's document
};

// The SQLite schema equivalent to the diary's: the same tables and columns, INTEGER PRIMARY KEY
// AUTOINCREMENT for the auto numbers, TEXT with a length check for Text 255, TEXT for Memo, BLOB for OLE.
extern const char* const kSqliteSchema;

// The one user row: 用户名 "岚笺", 密码 the MD5 digest (lower-case hex) of the initial password.
std::string UserName();
std::string UserDigest();

// Both replace an existing file. On failure return false and say why in *error.
bool WriteJetDiary(const std::string& path, const GenOptions& options, const Pictures& pictures, std::string* error);
bool WriteSqliteDiary(const std::string& path, const GenOptions& options, const Pictures& pictures,
                      std::string* error);

}  // namespace diary_bench
