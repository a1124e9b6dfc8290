// Helpers shared by the Jet engine tests: fixture files and reading a whole database.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "jet/cursor.h"
#include "jet/database.h"
#include "jet/schema.h"
#include "jet/status.h"

namespace jet {

// Status codes by name in test failures.
inline void PrintTo(StatusCode code, std::ostream* os) {
  static const char* const kNames[] = {"kOk",      "kNotFound", "kNotJet",          "kUnsupported",
                                       "kWrongPassword", "kCorrupt",  "kIoError", "kInvalidArgument",
                                       "kBusy",    "kReadOnly", "kDiskFull"};
  const auto i = static_cast<std::size_t>(code);
  if (i < sizeof kNames / sizeof kNames[0]) {
    *os << kNames[i];
  } else {
    *os << "code " << i;
  }
}

}  // namespace jet

namespace jettest {

// The path of a fixture file (tests/fixtures/jet4). A missing fixture stops the test with a clear
// failure (GoogleTest reports the exception) instead of letting it read past an empty file.
inline std::string FixturePath(const std::string& name) {
  const std::string path = std::string(DIARY_FIXTURES_DIR) + "/jet4/" + name;
  if (!std::filesystem::is_regular_file(path)) throw std::runtime_error("missing test fixture " + path);
  return path;
}

inline std::vector<std::uint8_t> ReadFixture(const std::string& name) {
  const std::string path = FixturePath(name);
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.empty()) throw std::runtime_error("unreadable test fixture " + path);
  return bytes;
}

// Opens a fixture read-only; a fixture that does not open stops the test with the reason.
inline std::unique_ptr<jet::Database> OpenFixtureOrThrow(const std::string& name, const std::string& password) {
  std::unique_ptr<jet::Database> db;
  const jet::Status st = jet::Database::Open(FixturePath(name), password, &db);
  if (!st.ok()) throw std::runtime_error("fixture " + name + " does not open: " + st.ToString());
  return db;
}

inline const std::vector<std::string>& AllFixtures() {
  static const std::vector<std::string> names = {
      "access2000-empty.mdb",     "access2000-password.mdb",   "access2000-types.mdb",
      "access2003-numeric.mdb",   "access2003-password.mdb",   "bigIndexTestV2000.mdb",
      "delColTestV2000.mdb",      "delTestV2000.mdb",          "fixedNumericTestV2000.mdb",
      "fixedTextTestV2000.mdb",   "indexTestV2000.mdb",        "overflowTestV2000.mdb",
      "testUnicodeCompV2003.mdb", "compIndexTestV2000.mdb"};
  return names;
}

// A new database file with table t (ID auto-number key, v memo) and `rows` rows; row i holds 2000 + 700 i
// copies of the letter 'a' + i, a long value each. A database password when `password` is not empty.
// Call through ASSERT_NO_FATAL_FAILURE.
inline void CreateWithRows(const std::string& path, int rows, const std::string& password = "") {
  jet::CreateOptions o;
  o.creation_date = 45000;
  o.password = password;
  ASSERT_TRUE(jet::CreateDatabaseFile(path, o).ok());
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, password, &db, jet::Database::Mode::kReadWrite).ok());
  ASSERT_TRUE(db->CreateTable({"t", {{"ID", jet::ColumnType::Long, 0, true}, {"v", jet::ColumnType::Memo}}, "ID"}, 45000).ok());
  for (int i = 0; i < rows; ++i) {
    ASSERT_TRUE(db->Insert("t", {{"v", jet::Value::FromText(std::string(2000 + 700 * i, static_cast<char>('a' + i)))}}).ok());
  }
}

// Reads every field of every row of every table (system tables too); counts the rows.
inline jet::Status ReadEverything(jet::Database& db, std::size_t* rows = nullptr) {
  std::size_t n = 0;
  for (const std::string& name : db.TableNames(/*include_system=*/true)) {
    std::unique_ptr<jet::Cursor> c;
    JET_RETURN_IF_ERROR(db.OpenTable(name, &c));
    jet::Status st = c->First();
    for (; st.ok() && !c->AtEnd(); st = c->Next()) {
      ++n;
      for (std::size_t i = 0; i < c->columns().size(); ++i) {
        jet::Value v;
        JET_RETURN_IF_ERROR(c->Get(i, &v));
      }
    }
    JET_RETURN_IF_ERROR(st);
  }
  if (rows) *rows = n;
  return jet::Status::Ok();
}

// Opens bytes and reads everything; the first failure.
inline jet::Status OpenAndReadAll(std::vector<std::uint8_t> bytes, const std::string& password = "password") {
  std::unique_ptr<jet::Database> db;
  JET_RETURN_IF_ERROR(jet::Database::OpenBytes(std::move(bytes), password, &db));
  return ReadEverything(*db);
}

}  // namespace jettest
