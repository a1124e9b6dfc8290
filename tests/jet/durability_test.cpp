// Durability and isolation of the write path: a statement that fails leaves no transaction behind,
// connections never serve pages of a commit that did not finish, and locks are held as long as a
// writer needs them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "jet/bytes.h"
#include "jet/check.h"
#include "jet/cursor.h"
#include "jet/database.h"
#include "jet/file.h"
#include "jet/schema.h"
#include "support/temp_folder.h"

namespace {

// A new database file with table t (ID auto-number key, v memo) and `rows` rows.
void CreateWithRows(const std::string& path, int rows) {
  jet::CreateOptions o;
  o.creation_date = 45000;
  ASSERT_TRUE(jet::CreateDatabaseFile(path, o).ok());
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
  ASSERT_TRUE(db->CreateTable({"t", {{"ID", jet::ColumnType::Long, 0, true}, {"v", jet::ColumnType::Memo}}, "ID"}, 45000).ok());
  for (int i = 0; i < rows; ++i) {
    ASSERT_TRUE(db->Insert("t", {{"v", jet::Value::FromText(std::string(2000 + 700 * i, static_cast<char>('a' + i)))}}).ok());
  }
}

// The rows of t as text (ID and v), read as the connection sees the file now; "error: ..." when the
// read fails.
std::string Rows(jet::Database& db) {
  std::unique_ptr<jet::Cursor> c;
  jet::Status st = db.OpenTable("t", &c);
  if (!st.ok()) return "error: " + st.ToString();
  std::string out;
  for (st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
    jet::Value id, v;
    if (!(st = c->Get("ID", &id)).ok() || !(st = c->Get("v", &v)).ok()) break;
    // Long values are told apart by their size and first character.
    out += std::to_string(id.i) + ":" + (v.text.size() > 16 ? std::to_string(v.text.size()) + v.text.substr(0, 1) : v.text) + "\n";
  }
  if (!st.ok()) return "error: " + st.ToString();
  return out;
}

// Whether some other holder has the file locked (a lock this process cannot take at once).
bool LockedByOthers(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return locked;
}

// Overwrites one page of the file from outside the engine, moving the commit counter on as every writer
// does.
void WritePage(const std::string& path, std::uint32_t pgno, const std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<jet::FileAccess> f;
  ASSERT_TRUE(jet::OpenPosixFile(path, false, false, &f).ok());
  ASSERT_TRUE(f->Write(static_cast<std::uint64_t>(pgno) * jet::kPageSize, bytes.data(), bytes.size()).ok());
  ASSERT_TRUE(jet::BumpCommitCounter(*f).ok());
}

std::vector<std::uint8_t> ReadPage(const std::string& path, std::uint32_t pgno) {
  std::unique_ptr<jet::FileAccess> f;
  EXPECT_TRUE(jet::OpenPosixFile(path, true, false, &f).ok());
  std::vector<std::uint8_t> bytes(jet::kPageSize);
  EXPECT_TRUE(f->Read(static_cast<std::uint64_t>(pgno) * jet::kPageSize, bytes.data(), bytes.size()).ok());
  return bytes;
}

// A statement that cannot start (the catalog, changed by someone else, does not load) fails whole:
// no transaction stays open, the lock is let go, and the statements after it commit on their own.
TEST(JetDurability, AStatementThatCannotStartLeavesNoTransactionOpen) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("s.mdb");
  ASSERT_NO_FATAL_FAILURE(CreateWithRows(path, 2));
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
  ASSERT_TRUE(db->BeginRead().ok());
  const std::string before = Rows(*db);
  db->EndRead();

  const std::uint32_t kCatalogPage = 2;
  const std::vector<std::uint8_t> catalog = ReadPage(path, kCatalogPage);
  WritePage(path, kCatalogPage, std::vector<std::uint8_t>(jet::kPageSize, 0));
  EXPECT_FALSE(db->Insert("t", {{"v", jet::Value::FromText("lost?")}}).ok());
  EXPECT_FALSE(db->pager().in_transaction());
  EXPECT_FALSE(LockedByOthers(path));
  WritePage(path, kCatalogPage, catalog);

  ASSERT_TRUE(db->Insert("t", {{"v", jet::Value::FromText("kept")}}).ok());
  EXPECT_FALSE(db->pager().in_transaction());
  db.reset();
  std::unique_ptr<jet::Database> other;
  ASSERT_TRUE(jet::Database::Open(path, "", &other).ok());
  ASSERT_TRUE(other->BeginRead().ok());
  EXPECT_EQ(Rows(*other), before + "3:kept\n");
  EXPECT_TRUE(jet::CheckDatabase(*other).ok());
  other->EndRead();
}

// A writer that dies in the middle of its commit (every write and sync refused from its n-th on, so
// not even its own rollback gets through) leaves a hot journal. A connection that was open all along -
// read-only or not - must not read the half-written file: its next statement sees the file as it was
// before or after the commit, never a mix.
TEST(JetDurability, ConnectionsOpenDuringACrashedCommitReadOldOrNew) {
  testsupport::TempFolder dir;
  const std::string base = dir.file("base.mdb");
  ASSERT_NO_FATAL_FAILURE(CreateWithRows(base, 4));
  const std::string path = dir.file("w.mdb");
  auto statement = [](jet::Database& db) {
    return db.Insert("t", {{"v", jet::Value::FromText(std::string(20000, 'n'))}});
  };
  std::string old_rows, new_rows;
  int ops = 0;
  {
    std::filesystem::copy_file(base, path, std::filesystem::copy_options::overwrite_existing);
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
    old_rows = Rows(*db);
    jet::SetFaultHook([&](jet::FileOp, const std::string&) { ++ops; return true; });
    ASSERT_TRUE(statement(*db).ok());
    jet::SetFaultHook(nullptr);
    new_rows = Rows(*db);
  }
  ASSERT_NE(old_rows, new_rows);
  ASSERT_GT(ops, 5);
  for (jet::Database::Mode mode : {jet::Database::Mode::kReadOnly, jet::Database::Mode::kReadWrite}) {
    for (int n = 1; n <= ops; ++n) {
      SCOPED_TRACE("stopped at " + std::to_string(n) + (mode == jet::Database::Mode::kReadOnly ? ", read-only" : ""));
      std::filesystem::copy_file(base, path, std::filesystem::copy_options::overwrite_existing);
      std::unique_ptr<jet::Database> reader;
      ASSERT_TRUE(jet::Database::Open(path, "", &reader, mode).ok());
      ASSERT_TRUE(reader->BeginRead().ok());
      EXPECT_EQ(Rows(*reader), old_rows);
      reader->EndRead();
      {
        std::unique_ptr<jet::Database> writer;
        ASSERT_TRUE(jet::Database::Open(path, "", &writer, jet::Database::Mode::kReadWrite).ok());
        int count = 0;
        jet::SetFaultHook([&](jet::FileOp, const std::string&) { return ++count < n; });
        EXPECT_FALSE(statement(*writer).ok());
        jet::SetFaultHook(nullptr);
      }
      jet::Status st = reader->BeginRead();
      ASSERT_TRUE(st.ok()) << st.ToString();
      const std::string rows = Rows(*reader);
      EXPECT_TRUE(rows == old_rows || rows == new_rows) << rows;
      EXPECT_TRUE(jet::CheckDatabase(*reader).ok());
      reader->EndRead();
      EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
  }
}

// A read inside a write transaction keeps the transaction's exclusive lock: no other connection may
// read the pages the commit is about to write, or write its own in between.
TEST(JetDurability, AReadInsideATransactionKeepsTheWriteLock) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("l.mdb");
  ASSERT_NO_FATAL_FAILURE(CreateWithRows(path, 1));
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
  ASSERT_TRUE(db->Begin().ok());
  ASSERT_TRUE(db->Insert("t", {{"v", jet::Value::FromText("in transaction")}}).ok());
  EXPECT_TRUE(LockedByOthers(path));
  ASSERT_TRUE(db->BeginRead().ok());
  EXPECT_EQ(Rows(*db), "1:2000a\n2:in transaction\n");  // its own changes, not yet committed
  EXPECT_TRUE(LockedByOthers(path));
  db->EndRead();
  EXPECT_TRUE(LockedByOthers(path));
  ASSERT_TRUE(db->Insert("t", {{"v", jet::Value::FromText("after the read")}}).ok());
  ASSERT_TRUE(db->Commit().ok());
  EXPECT_FALSE(LockedByOthers(path));
  ASSERT_TRUE(db->BeginRead().ok());
  EXPECT_EQ(Rows(*db), "1:2000a\n2:in transaction\n3:after the read\n");
  EXPECT_TRUE(jet::CheckDatabase(*db).ok());
  db->EndRead();
}

// A database in memory keeps its journal in memory: a commit that failed and could not even put the
// pages back leaves that journal hot, and the next read plays it back as a file's next read would.
TEST(JetDurability, AHotJournalInMemoryIsPlayedBackBeforeTheNextRead) {
  jet::CreateOptions o;
  o.creation_date = 45000;
  std::vector<std::uint8_t> image;
  ASSERT_TRUE(jet::CreateDatabaseImage(o, &image).ok());
  // Table t with three rows, in memory.
  auto open = [&image](std::unique_ptr<jet::Database>* db) {
    ASSERT_TRUE(jet::Database::OpenBytes(image, "", db).ok());
    ASSERT_TRUE((*db)->CreateTable({"t", {{"ID", jet::ColumnType::Long, 0, true}, {"v", jet::ColumnType::Memo}}, "ID"}, 45000).ok());
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE((*db)->Insert("t", {{"v", jet::Value::FromText(std::string(3000 * (i + 1), static_cast<char>('a' + i)))}}).ok());
    }
  };
  auto statement = [](jet::Database& db) {
    return db.Insert("t", {{"v", jet::Value::FromText(std::string(20000, 'n'))}});
  };
  std::unique_ptr<jet::Database> seed;
  ASSERT_NO_FATAL_FAILURE(open(&seed));
  const std::string old_rows = Rows(*seed);
  int ops = 0;
  jet::SetFaultHook([&](jet::FileOp, const std::string&) { ++ops; return true; });
  ASSERT_TRUE(statement(*seed).ok());
  jet::SetFaultHook(nullptr);
  const std::string new_rows = Rows(*seed);
  ASSERT_NE(old_rows, new_rows);
  ASSERT_GT(ops, 4);
  for (int n = 1; n <= ops; ++n) {
    SCOPED_TRACE("stopped at " + std::to_string(n));
    std::unique_ptr<jet::Database> db;
    ASSERT_NO_FATAL_FAILURE(open(&db));
    int count = 0;
    jet::SetFaultHook([&](jet::FileOp, const std::string&) { return ++count < n; });
    EXPECT_FALSE(statement(*db).ok());
    jet::SetFaultHook(nullptr);
    jet::Status st = db->BeginRead();
    ASSERT_TRUE(st.ok()) << st.ToString();
    const std::string rows = Rows(*db);
    EXPECT_TRUE(rows == old_rows || rows == new_rows) << rows;
    EXPECT_TRUE(jet::CheckDatabase(*db).ok());
    db->EndRead();
  }
}

}  // namespace

namespace {

// The rollback journal belongs to the file, not to the path that led to it: a writer that dies leaves
// a journal that a connection through another spelling of the path (a symbolic link to the file or to
// its folder) finds and plays back before it reads, and a commit it makes is not undone later by the
// journal played back over it.
TEST(JetDurability, AJournalIsFoundThroughEverySpellingOfThePath) {
  testsupport::TempFolder dir;
  const std::string base = dir.file("base.mdb");
  ASSERT_NO_FATAL_FAILURE(CreateWithRows(base, 3));
  std::filesystem::create_directory(dir.file("real"));
  const std::string real = dir.file("real/x.mdb");
  std::filesystem::create_symlink(real, dir.file("link.mdb"));
  std::filesystem::create_directory_symlink(dir.file("real"), dir.file("folder"));
  struct Case {
    const char* what;
    std::string crash_through;  // the writer that dies
    std::string next_through;   // the connection after it
  };
  const Case cases[] = {
      {"dies through a link to the file", dir.file("link.mdb"), real},
      {"dies through the file's name, next through a link", real, dir.file("link.mdb")},
      {"dies through a link to the folder", dir.file("folder/x.mdb"), real},
      {"dies through the file's name, next through a link to the folder", real, dir.file("folder/x.mdb")},
  };
  std::string old_rows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::copy_file(base, real, std::filesystem::copy_options::overwrite_existing);
    {
      std::unique_ptr<jet::Database> writer;
      ASSERT_TRUE(jet::Database::Open(c.crash_through, "", &writer, jet::Database::Mode::kReadWrite).ok());
      old_rows = Rows(*writer);
      // The journal gets written whole and two pages of the file; then the process dies.
      int left = 2;
      jet::SetFaultHook([&left](jet::FileOp op, const std::string& p) {
        return p.ends_with("-journal") || (op == jet::FileOp::kWrite && left-- > 0);
      });
      EXPECT_FALSE(writer->Insert("t", {{"v", jet::Value::FromText(std::string(30000, 'n'))}}).ok());
      jet::SetFaultHook(nullptr);
    }
    {
      std::unique_ptr<jet::Database> next;
      ASSERT_TRUE(jet::Database::Open(c.next_through, "", &next, jet::Database::Mode::kReadWrite).ok());
      ASSERT_TRUE(next->BeginRead().ok());
      EXPECT_EQ(Rows(*next), old_rows);
      next->EndRead();
      ASSERT_TRUE(next->Insert("t", {{"v", jet::Value::FromText("after")}}).ok());
    }
    std::unique_ptr<jet::Database> last;
    ASSERT_TRUE(jet::Database::Open(c.crash_through, "", &last, jet::Database::Mode::kReadWrite).ok());
    ASSERT_TRUE(last->BeginRead().ok());
    EXPECT_EQ(Rows(*last), old_rows + "4:after\n");
    EXPECT_TRUE(jet::CheckDatabase(*last).ok());
    last->EndRead();
    last.reset();
    for (const std::string& p : {real, dir.file("link.mdb"), dir.file("folder/x.mdb")}) {
      EXPECT_FALSE(std::filesystem::exists(p + "-journal")) << p;
    }
  }
}

}  // namespace

#include <fstream>
#include <iterator>

namespace {

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A journal is played back when it is whole - in this build's layout or in the one of earlier builds
// (magic "JetJrnl1", FNV-1a over every byte) - and only then: a journal with one byte changed, or a
// void one, beside a file that committed, leaves the commit in place.
TEST(JetDurability, OnlyAWholeJournalIsPlayedBack) {
  testsupport::TempFolder dir;
  const std::string base = dir.file("base.mdb");
  ASSERT_NO_FATAL_FAILURE(CreateWithRows(base, 3));
  const std::string path = dir.file("j.mdb");
  const std::string journal = path + "-journal";
  auto insert = [](jet::Database& db) { return db.Insert("t", {{"v", jet::Value::FromText(std::string(30000, 'n'))}}); };
  // The file and journal of an insert stopped at the sync of the file (every page written), and the
  // file of the same insert committed.
  std::vector<std::uint8_t> half, hot_journal, committed;
  std::string old_rows, new_rows;
  {
    std::filesystem::copy_file(base, path, std::filesystem::copy_options::overwrite_existing);
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
    old_rows = Rows(*db);
    bool stopped = false;  // from the sync of the file on, nothing more is written
    jet::SetFaultHook([&stopped](jet::FileOp op, const std::string& p) {
      stopped = stopped || (op == jet::FileOp::kSync && !p.ends_with("-journal"));
      return !stopped;
    });
    EXPECT_FALSE(insert(*db).ok());
    jet::SetFaultHook([](jet::FileOp, const std::string&) { return false; });
    db.reset();
    jet::SetFaultHook(nullptr);
    half = ReadBytes(path);
    hot_journal = ReadBytes(journal);
  }
  {
    std::filesystem::remove(journal);
    std::filesystem::copy_file(base, path, std::filesystem::copy_options::overwrite_existing);
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
    ASSERT_TRUE(insert(*db).ok());
    new_rows = Rows(*db);
    db.reset();
    committed = ReadBytes(path);
  }
  ASSERT_NE(old_rows, new_rows);
  ASSERT_GT(hot_journal.size(), 16u + 4100u);
  ASSERT_NE(half, ReadBytes(base));
  // The earlier builds' layout: other magic, checksum byte by byte, at the end of the records.
  std::vector<std::uint8_t> bytewise = hot_journal;
  std::memcpy(bytewise.data(), "JetJrnl1", 8);
  const std::size_t body = 16 + static_cast<std::size_t>(jet::Le32(hot_journal.data() + 12)) * (4 + jet::kPageSize);
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < body; ++i) h = (h ^ bytewise[i]) * 0x100000001b3ull;
  jet::PutLe32(bytewise.data() + body, static_cast<std::uint32_t>(h));
  jet::PutLe32(bytewise.data() + body + 4, static_cast<std::uint32_t>(h >> 32));
  std::vector<std::uint8_t> changed = hot_journal;
  changed[16 + 4 + 100] ^= 0x01;
  std::vector<std::uint8_t> void_journal = hot_journal;
  std::memset(void_journal.data(), 0, 8);
  struct Case {
    const char* what;
    const std::vector<std::uint8_t>* file;
    const std::vector<std::uint8_t>* journal;
    const std::string* expected;
  };
  const Case cases[] = {
      {"this build's journal", &half, &hot_journal, &old_rows},
      {"an earlier build's journal", &half, &bytewise, &old_rows},
      {"a journal with a byte changed", &committed, &changed, &new_rows},
      {"a void journal", &committed, &void_journal, &new_rows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, *c.file);
    WriteBytes(journal, *c.journal);
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", &db).ok());
    EXPECT_EQ(Rows(*db), *c.expected);
    EXPECT_TRUE(jet::CheckDatabase(*db).ok());
  }
}

}  // namespace
