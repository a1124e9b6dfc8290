/*
 * Writes a generated diary to disk, either in the Jet format through the jet library or as a
 * SQLite file. Both writers remove any earlier file and its journal, add one user row whose
 * password is an MD5 hex digest, then insert entries 0 to N-1 from MakeEntry with the options'
 * seed and text bounds. Each entry's pictures are its mood and weather draws taken modulo the
 * number of pictures loaded. The Jet writer commits every 250 rows, while the SQLite writer uses
 * one transaction for all of them.
 */
#include "diary_files.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

#include "jet/database.h"
#include "jet/schema.h"
#include "store/diary_tables.h"

namespace diary_bench {

// Same table and column names as the Jet diary; the CHECKs hold the short text columns to 255
// characters, and 编号 is assigned by AUTOINCREMENT.
const char* const kSqliteSchema =
    "CREATE TABLE rj (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 标题 TEXT CHECK (length(标题) <= 255), "
    "日期 TEXT CHECK (length(日期) <= 255), 背景颜色 TEXT CHECK (length(背景颜色) <= 255), 内容 TEXT, 表情 BLOB, "
    "天气 BLOB);"
    "CREATE TABLE 用户 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 用户名 TEXT CHECK (length(用户名) <= 255), "
    "密码 TEXT CHECK (length(密码) <= 255));";

std::string UserName() { return "岚笺"; }

// MD5 of the build-time password, as lower-case hex: 16 digest bytes give 32 characters.
std::string UserDigest() {
  const std::string password = DIARY_GEN_INITIAL_PASSWORD;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(password.data(), password.size(), md, &n, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    // High nibble first, so a byte 0x3a becomes "3a".
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

namespace {

jet::Value Text(const std::string& s) { return jet::Value::FromText(s); }
jet::Value Blob(const Bytes& b) { return jet::Value::FromBytes(b); }

bool Fail(const jet::Status& st, std::string* error) {
  *error = st.ToString();
  return false;
}

}  // namespace

bool WriteJetDiary(const std::string& path, const GenOptions& options, const Pictures& pictures, std::string* error) {
  // Return values are ignored, so a missing file or journal is no error.
  std::remove(path.c_str());
  std::remove((path + "-journal").c_str());
  jet::CreateOptions create;
  create.creation_date = options.creation_date;
  create.password = options.password;
  jet::Status st = jet::CreateDatabaseFile(path, create);
  if (!st.ok()) return Fail(st, error);
  std::unique_ptr<jet::Database> db;
  st = jet::Database::Open(path, options.password, &db, jet::Database::Mode::kReadWrite);
  if (!st.ok()) return Fail(st, error);

  // The tables come from the store's own definitions, so the generated file has the schema the
  // program opens.
  for (const jet::TableSpec& t : store::DiaryTables()) {
    if (!(st = db->CreateTable(t, options.creation_date)).ok()) return Fail(st, error);
  }
  if (!(st = db->Insert("用户", {{"用户名", Text(UserName())}, {"密码", Text(UserDigest())}})).ok())
    return Fail(st, error);

  // Entries in transactions of a few hundred rows: fast, and the journal stays small.
  constexpr int kBatch = 250;
  for (int i = 0; i < options.entries; ++i) {
    // Transactions span entries 0-249, 250-499 and so on; with 600 entries the last one holds
    // 500-599 and is closed by the i == entries - 1 test. With zero entries no transaction is
    // opened.
    if (i % kBatch == 0 && !(st = db->Begin()).ok()) return Fail(st, error);
    Entry e = MakeEntry(options.seed, i, options.text);
    st = db->Insert("rj", {{"标题", Text(e.title)},
                           {"日期", Text(e.date)},
                           {"背景颜色", Text(e.music)},
                           {"内容", Text(e.content)},
                           {"表情", Blob(pictures.moods[static_cast<std::size_t>(e.mood) % pictures.moods.size()])},
                           {"天气", Blob(pictures.weathers[static_cast<std::size_t>(e.weather) % pictures.weathers.size()])}});
    if (!st.ok()) {
      // Undoes the open batch before reporting, so no half-written batch stays pending.
      db->Rollback();
      return Fail(st, error);
    }
    if ((i % kBatch == kBatch - 1 || i == options.entries - 1) && !(st = db->Commit()).ok()) return Fail(st, error);
  }
  return true;
}

namespace {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

bool SqliteFail(sqlite3* db, const std::string& what, std::string* error) {
  *error = what + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
  return false;
}

}  // namespace

bool WriteSqliteDiary(const std::string& path, const GenOptions& options, const Pictures& pictures,
                      std::string* error) {
  std::remove(path.c_str());
  std::remove((path + "-journal").c_str());
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Owned before rc is checked, so a handle returned with a failed open is still closed; a null
  // handle is reported as out of memory.
  std::unique_ptr<sqlite3, SqliteCloser> db(raw);
  if (rc != SQLITE_OK) return SqliteFail(raw, "open " + path, error);
  // Rollback journal and full syncs for the file; the schema runs in the same exec call.
  const std::string setup = std::string("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;") + kSqliteSchema;
  if (sqlite3_exec(raw, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return SqliteFail(raw, "schema", error);

  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(raw, "INSERT INTO 用户 (用户名, 密码) VALUES (?, ?)", -1, &s, nullptr) != SQLITE_OK)
    return SqliteFail(raw, "prepare", error);
  std::unique_ptr<sqlite3_stmt, StmtCloser> user(s);
  const std::string name = UserName(), digest = UserDigest();
  // SQLITE_STATIC is enough here because name and digest outlive the step that reads them.
  sqlite3_bind_text(s, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
  sqlite3_bind_text(s, 2, digest.data(), static_cast<int>(digest.size()), SQLITE_STATIC);
  if (sqlite3_step(s) != SQLITE_DONE) return SqliteFail(raw, "insert user", error);

  // s is reused for the entry statement; the user statement stays owned by user and is finalized
  // when the function returns.
  if (sqlite3_prepare_v2(raw, "INSERT INTO rj (标题, 日期, 背景颜色, 内容, 表情, 天气) VALUES (?, ?, ?, ?, ?, ?)", -1, &s,
                         nullptr) != SQLITE_OK)
    return SqliteFail(raw, "prepare", error);
  std::unique_ptr<sqlite3_stmt, StmtCloser> insert(s);
  // All entries go in one transaction, committed once after the loop.
  if (sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return SqliteFail(raw, "begin", error);
  for (int i = 0; i < options.entries; ++i) {
    Entry e = MakeEntry(options.seed, i, options.text);
    const Bytes& mood = pictures.moods[static_cast<std::size_t>(e.mood) % pictures.moods.size()];
    const Bytes& weather = pictures.weathers[static_cast<std::size_t>(e.weather) % pictures.weathers.size()];
    sqlite3_bind_text(s, 1, e.title.data(), static_cast<int>(e.title.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 2, e.date.data(), static_cast<int>(e.date.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 3, e.music.data(), static_cast<int>(e.music.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 4, e.content.data(), static_cast<int>(e.content.size()), SQLITE_STATIC);
    sqlite3_bind_blob(s, 5, mood.data(), static_cast<int>(mood.size()), SQLITE_STATIC);
    sqlite3_bind_blob(s, 6, weather.data(), static_cast<int>(weather.size()), SQLITE_STATIC);
    if (sqlite3_step(s) != SQLITE_DONE) return SqliteFail(raw, "insert entry", error);
    // Reset lets the same prepared statement run again; the next round binds all six parameters
    // anew.
    sqlite3_reset(s);
  }
  if (sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return SqliteFail(raw, "commit", error);
  return true;
}

}  // namespace diary_bench
