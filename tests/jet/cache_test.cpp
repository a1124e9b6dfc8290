// The page cache a connection keeps from one statement to the next: kept exactly while no one changed
// the file, dropped as soon as anyone did - whatever the file's modification time says, which other
// tools set as they like and coarse file systems keep to the second.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "jet/check.h"
#include "jet/cursor.h"
#include "jet/database.h"
#include "jet/engine_tables.h"
#include "jet/schema.h"
#include "jet/sql_executor.h"
#include "jet/usage_map.h"
#include "jet_test_util.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The operating system's files, counting the pages read from the database file.
class CountingFileSystem final : public jet::FileSystem {
 public:
  class File final : public jet::FileAccess {
   public:
    File(std::unique_ptr<jet::FileAccess> inner, int* pages) : inner_(std::move(inner)), pages_(pages) {}
    jet::Status Read(std::uint64_t offset, void* out, std::size_t n) override {
      *pages_ += static_cast<int>(n / jet::kPageSize);
      return inner_->Read(offset, out, n);
    }
    jet::Status ReadBlocks(std::uint64_t offset, std::uint8_t* const* outs, std::size_t count, std::size_t block) override {
      *pages_ += static_cast<int>(count * block / jet::kPageSize);
      return inner_->ReadBlocks(offset, outs, count, block);
    }
    jet::Status Write(std::uint64_t offset, const void* data, std::size_t n) override { return inner_->Write(offset, data, n); }
    jet::Status Sync() override { return inner_->Sync(); }
    jet::Status Truncate(std::uint64_t size) override { return inner_->Truncate(size); }
    std::uint64_t Size() const override { return inner_->Size(); }
    const std::string& Path() const override { return inner_->Path(); }
    bool ReadOnly() const override { return inner_->ReadOnly(); }
    jet::Status Lock(jet::LockMode mode, std::chrono::milliseconds timeout) override { return inner_->Lock(mode, timeout); }
    void Unlock() override { inner_->Unlock(); }
    jet::FileIdentity Identity() const override { return inner_->Identity(); }

   private:
    std::unique_ptr<jet::FileAccess> inner_;
    int* pages_;
  };

  jet::Status Open(const std::string& path, jet::OpenMode mode, std::unique_ptr<jet::FileAccess>* out) override {
    JET_RETURN_IF_ERROR(posix().Open(path, mode, out));
    if (!path.ends_with("-journal")) *out = std::make_unique<File>(std::move(*out), &pages_read);
    return jet::Status::Ok();
  }
  jet::Status CreateUnique(const std::string& prefix, std::string* path, std::unique_ptr<jet::FileAccess>* out) override {
    return posix().CreateUnique(prefix, path, out);
  }
  jet::Status Identify(const std::string& path, jet::FileIdentity* out) override { return posix().Identify(path, out); }
  jet::Status Remove(const std::string& path) override { return posix().Remove(path); }
  jet::Status Rename(const std::string& from, const std::string& to) override { return posix().Rename(from, to); }
  jet::Status SyncFolderOf(const std::string& path) override { return posix().SyncFolderOf(path); }
  jet::Status Resolve(const std::string& path, std::string* out) override { return posix().Resolve(path, out); }

  int pages_read = 0;

 private:
  static jet::FileSystem& posix() { return jet::PosixFileSystem(); }
};

// Table t (ID, n Long, v memo) with three rows, n = 0, 1, 2.
void Create(const std::string& path) {
  jet::CreateOptions o;
  o.creation_date = 45000;
  ASSERT_TRUE(jet::CreateDatabaseFile(path, o).ok());
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
  ASSERT_TRUE(db->CreateTable({"t",
                               {{"ID", jet::ColumnType::Long, 0, true},
                                {"n", jet::ColumnType::Long},
                                {"v", jet::ColumnType::Memo}},
                               "ID"},
                              45000)
                  .ok());
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(db->Insert("t", {{"n", jet::Value::FromInt(i)}, {"v", jet::Value::FromText(std::string(5000, 'a'))}}).ok());
  }
}

// "ID=n" per row, in one statement.
std::string Rows(jet::Database& db) {
  jet::Status st = db.BeginRead();
  if (!st.ok()) return "error: " + st.ToString();
  std::unique_ptr<jet::Cursor> c;
  std::string out;
  st = db.OpenTable("t", &c);
  for (st = st.ok() ? c->First() : st; st.ok() && !c->AtEnd(); st = c->Next()) {
    jet::Value id, n, v;
    if (!(st = c->Get("ID", &id)).ok() || !(st = c->Get("n", &n)).ok() || !(st = c->Get("v", &v)).ok()) break;
    out += std::to_string(id.i) + "=" + std::to_string(n.i) + " ";
  }
  db.EndRead();
  return st.ok() ? out : "error: " + st.ToString();
}

std::uint32_t PointerOf(jet::Database& db, std::int32_t id) {
  std::unique_ptr<jet::Cursor> c;
  bool found = false;
  EXPECT_TRUE(db.OpenTable("t", &c).ok());
  EXPECT_TRUE(c->SeekPrimaryKey(id, &found).ok());
  EXPECT_TRUE(found);
  return c->RowPointer();
}

struct timespec ModificationTime(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mtim;
}

void SetModificationTime(const std::string& path, struct timespec when) {
  struct timespec times[2] = {{0, UTIME_OMIT}, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A connection reads no page again while no one commits; a commit made by another process - which
// then puts the file's modification time back as it was - is seen by the next statement, and from then
// on the cache lasts again.
TEST(JetCache, KeptWhileNoOneCommitsDroppedWhenAnotherProcessDoes) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("c.mdb");
  ASSERT_NO_FATAL_FAILURE(Create(path));
  CountingFileSystem counting;
  jet::Database::OpenOptions options;
  options.file_system = &counting;
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, "", options, &db).ok());
  EXPECT_EQ(Rows(*db), "1=0 2=1 3=2 ");
  counting.pages_read = 0;
  EXPECT_EQ(Rows(*db), "1=0 2=1 3=2 ");
  EXPECT_EQ(counting.pages_read, 0);

  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const struct timespec before = ModificationTime(path);
    const auto size = fs::file_size(path);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::unique_ptr<jet::Database> writer;
      if (!jet::Database::Open(path, "", &writer, jet::Database::Mode::kReadWrite).ok()) _exit(2);
      if (!writer->Update("t", PointerOf(*writer, 2), {{"n", jet::Value::FromInt(100 * round)}}).ok()) _exit(3);
      writer.reset();
      // What a tool that keeps file times would do (or a file system with coarse times would show).
      struct timespec times[2] = {{0, UTIME_OMIT}, before};
      _exit(::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(fs::file_size(path), size);
    counting.pages_read = 0;
    EXPECT_EQ(Rows(*db), "1=0 2=" + std::to_string(100 * round) + " 3=2 ");
    EXPECT_GT(counting.pages_read, 0);
    counting.pages_read = 0;
    EXPECT_EQ(Rows(*db), "1=0 2=" + std::to_string(100 * round) + " 3=2 ");
    EXPECT_EQ(counting.pages_read, 0);
  }
}

// Another tool copies an older state of the file over it (in place, as cp does) and sets the time back
// to what it was: the connection reads the file as it now is, and its next insert writes a consistent
// file instead of pages computed from the state that is gone.
TEST(JetCache, AFileCopiedOverWithItsTimeSetBackIsReadAgain) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("c.mdb");
  ASSERT_NO_FATAL_FAILURE(Create(path));
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
  ASSERT_EQ(Rows(*db), "1=0 2=1 3=2 ");
  const std::string older = dir.file("older.mdb");
  fs::copy_file(path, older);
  ASSERT_TRUE(db->Update("t", PointerOf(*db, 1), {{"n", jet::Value::FromInt(7)}}).ok());
  ASSERT_TRUE(db->Update("t", PointerOf(*db, 3), {{"v", jet::Value::FromText(std::string(9000, 'b'))}}).ok());
  ASSERT_EQ(Rows(*db), "1=7 2=1 3=2 ");
  const struct timespec after_commit = ModificationTime(path);
  const auto size = fs::file_size(path);
  {
    std::ifstream in(older, std::ios::binary);
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);  // same file, written over
    out << in.rdbuf();
  }
  fs::resize_file(path, size);  // as long as before, so the length tells nothing either
  SetModificationTime(path, after_commit);
  EXPECT_EQ(Rows(*db), "1=0 2=1 3=2 ");
  ASSERT_TRUE(db->Insert("t", {{"n", jet::Value::FromInt(4)}, {"v", jet::Value::FromText(std::string(7000, 'c'))}}).ok());
  db.reset();
  std::unique_ptr<jet::Database> other;
  ASSERT_TRUE(jet::Database::Open(path, "", &other).ok());
  EXPECT_EQ(Rows(*other), "1=0 2=1 3=2 4=4 ");
  EXPECT_TRUE(jet::CheckDatabase(*other).ok());
}

// A table of 1500 rows whose memos fill most of the file, between the pages of its rows. A lookup by key
// reads the path to its row and the row's own pages; a scan of the rows' short columns reads the
// table's row pages and not the long values between them, and keeps out of the cache: the lookup's
// pages are still there after it. Reading every memo fills the cache many times; the table's
// definition and index pages outlast that.
TEST(JetCache, LookupsAndScansReadOnlyTheirOwnPagesAndScansKeepTheCache) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("big.mdb");
  {
    jet::CreateOptions o;
    o.creation_date = 45000;
    ASSERT_TRUE(jet::CreateDatabaseFile(path, o).ok());
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
    ASSERT_TRUE(db->CreateTable({"t",
                                 {{"ID", jet::ColumnType::Long, 0, true},
                                  {"n", jet::ColumnType::Long},
                                  {"s", jet::ColumnType::Text, 255},
                                  {"v", jet::ColumnType::Memo}},
                                 "ID"},
                                45000)
                    .ok());
    ASSERT_TRUE(db->Begin().ok());
    const std::string title = [] {
      std::string t;
      for (int k = 0; k < 100; ++k) t += "标";
      return t;
    }();
    for (int i = 0; i < 1500; ++i) {
      std::string memo;
      while (memo.size() < 6000) memo += "第" + std::to_string(i * 31 + static_cast<int>(memo.size())) + "行";
      ASSERT_TRUE(db->Insert("t", {{"n", jet::Value::FromInt(i)}, {"s", jet::Value::FromText(title)}, {"v", jet::Value::FromText(memo)}}).ok());
    }
    ASSERT_TRUE(db->Commit().ok());
  }
  const std::uint64_t file_pages = fs::file_size(path) / jet::kPageSize;
  ASSERT_GT(file_pages, 3000u);
  CountingFileSystem counting;
  jet::Database::OpenOptions options;
  options.file_system = &counting;
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, "", options, &db).ok());
  jet::EngineTables tables(*db);
  std::shared_ptr<const jet::TableDef> def;
  ASSERT_TRUE(db->GetTableDef("t", &def).ok());
  std::vector<std::uint32_t> row_pages;
  ASSERT_TRUE(db->BeginRead().ok());
  ASSERT_TRUE(jet::ReadUsageMap(db->pager(), def->usage_map, &row_pages).ok());
  db->EndRead();
  ASSERT_GT(row_pages.size(), 50u);

  const auto look_up = [&] {
    const jet::Result<jet::QueryRows> r = jet::RunQuery(tables, "select * from t where ID = ?", {jet::Value::FromInt(750)});
    EXPECT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_EQ(r.ok() ? r->rows.size() : 0u, 1u);
  };
  counting.pages_read = 0;
  look_up();
  EXPECT_LT(counting.pages_read, 100) << "of " << file_pages;

  int rows = 0;
  counting.pages_read = 0;
  const jet::Status scanned = jet::RunQueryEach(tables, "select n from t", {}, nullptr, [&](const std::vector<jet::Value>&) {
    ++rows;
    return true;
  });
  ASSERT_TRUE(scanned.ok()) << scanned.ToString();
  EXPECT_EQ(rows, 1500);
  EXPECT_LE(counting.pages_read, static_cast<int>(row_pages.size()) + 2) << "of " << file_pages;

  counting.pages_read = 0;
  look_up();
  EXPECT_EQ(counting.pages_read, 0);

  // Every memo read fills the cache many times over; the definition and the index stay in it, so
  // finding a key reads nothing.
  rows = 0;
  const jet::Status memos = jet::RunQueryEach(tables, "select v from t", {}, nullptr, [&](const std::vector<jet::Value>&) {
    ++rows;
    return true;
  });
  ASSERT_TRUE(memos.ok()) << memos.ToString();
  EXPECT_EQ(rows, 1500);
  counting.pages_read = 0;
  ASSERT_TRUE(db->BeginRead().ok());
  std::unique_ptr<jet::Cursor> c;
  ASSERT_TRUE(db->OpenTable("t", &c).ok());
  bool indexed = false;
  std::vector<std::uint32_t> found;
  ASSERT_TRUE(c->FindRowsByKey(0, 1234, &indexed, &found).ok());
  db->EndRead();
  EXPECT_TRUE(indexed);
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(counting.pages_read, 0);
}

}  // namespace
