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
#include "jet_test_util.h"
#include "support/temp_folder.h"

namespace {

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
  ASSERT_NO_FATAL_FAILURE(jettest::CreateWithRows(path, 2));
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
  ASSERT_NO_FATAL_FAILURE(jettest::CreateWithRows(base, 4));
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
  ASSERT_NO_FATAL_FAILURE(jettest::CreateWithRows(path, 1));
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
  ASSERT_NO_FATAL_FAILURE(jettest::CreateWithRows(base, 3));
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
  ASSERT_NO_FATAL_FAILURE(jettest::CreateWithRows(base, 3));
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
  // The file of another insert of the same size, committed.
  std::vector<std::uint8_t> other;
  std::string other_rows;
  {
    std::filesystem::remove(journal);
    std::filesystem::copy_file(base, path, std::filesystem::copy_options::overwrite_existing);
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
    ASSERT_TRUE(db->Insert("t", {{"v", jet::Value::FromText(std::string(30000, 'o'))}}).ok());
    other_rows = Rows(*db);
    db.reset();
    other = ReadBytes(path);
  }
  ASSERT_EQ(other.size(), committed.size());
  ASSERT_NE(old_rows, new_rows);
  ASSERT_GT(hot_journal.size(), 16u + 4100u);
  ASSERT_NE(half, ReadBytes(base));
  // The earlier builds' layout: a 16-byte head (no commit stamps), other magic, checksum byte by byte,
  // at the end of the records.
  std::vector<std::uint8_t> bytewise = hot_journal;
  bytewise.erase(bytewise.begin() + 16, bytewise.begin() + 32);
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
      // Whole, but of another commit: the file carries the commit stamp its own commit gave it (the
      // same counter, the same length), not one of this journal's.
      {"a whole journal of another commit", &other, &hot_journal, &other_rows},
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

#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>

namespace {

// A file put in the place of the database while a connection has it open - renamed over it or copied
// over it by a sync tool or by hand - is the database from the next statement on: what the connection
// writes lands in the file at the path, and none of the pages it kept of the file before is mixed in.
// A path that names no file any more fails the statement and writes nothing anywhere.
TEST(JetDurability, AFileReplacedUnderAnOpenConnection) {
  testsupport::TempFolder dir;
  const std::string base = dir.file("base.mdb");
  ASSERT_NO_FATAL_FAILURE(jettest::CreateWithRows(base, 3));
  // Two files grown from the same one by a change of the same size: the same page count, the same
  // commit counter, different rows.
  const std::string x = dir.file("x.mdb"), y = dir.file("y.mdb");
  for (const auto& [file, c] : {std::pair{x, 'x'}, std::pair{y, 'y'}}) {
    std::filesystem::copy_file(base, file);
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(file, "", &db, jet::Database::Mode::kReadWrite).ok());
    ASSERT_TRUE(db->Insert("t", {{"v", jet::Value::FromText(std::string(9000, c))}}).ok());
  }
  ASSERT_EQ(std::filesystem::file_size(x), std::filesystem::file_size(y));
  ASSERT_EQ(jet::Le32(ReadPage(x, 0).data() + jet::kCommitCounterOffset), jet::Le32(ReadPage(y, 0).data() + jet::kCommitCounterOffset));
  std::string y_rows;
  {
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(y, "", &db).ok());
    y_rows = Rows(*db);
  }
  // A file like y with another password.
  const std::string locked = dir.file("locked.mdb");
  {
    jet::CreateOptions o;
    o.creation_date = 45000;
    o.password = "other";
    ASSERT_TRUE(jet::CreateDatabaseFile(locked, o).ok());
  }
  const std::string path = dir.file("d.mdb");
  const std::string moved = dir.file("moved.mdb");
  auto rename_over = [&](const std::string& from) {
    std::filesystem::copy_file(from, dir.file("tmp.mdb"), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(dir.file("tmp.mdb"), path);
  };
  struct Case {
    const char* what;
    std::function<void()> replace;
    jet::StatusCode refused;  // kOk: the write lands in the file at the path
  };
  const Case cases[] = {
      {"renamed over", [&] { rename_over(y); }, jet::StatusCode::kOk},
      {"copied over", [&] { std::filesystem::copy_file(y, path, std::filesystem::copy_options::overwrite_existing); },
       jet::StatusCode::kOk},
      {"moved away", [&] { std::filesystem::rename(path, moved); }, jet::StatusCode::kIoError},
      {"renamed over by a file with another password", [&] { rename_over(locked); }, jet::StatusCode::kWrongPassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(moved);
    std::filesystem::copy_file(x, path, std::filesystem::copy_options::overwrite_existing);
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
    ASSERT_TRUE(db->BeginRead().ok());
    const std::string x_rows = Rows(*db);  // every page of the table in the connection's cache
    db->EndRead();
    ASSERT_NE(x_rows, y_rows);
    c.replace();
    const std::vector<std::uint8_t> at_path = ReadBytes(path);
    const jet::Status st = db->Insert("t", {{"v", jet::Value::FromText("z")}});
    if (c.refused != jet::StatusCode::kOk) {
      // Nothing written anywhere: not into the file at the path, nor into the one the connection had.
      EXPECT_EQ(st.code(), c.refused) << st.ToString();
      EXPECT_FALSE(db->pager().in_transaction());
      db.reset();
      EXPECT_EQ(ReadBytes(path), at_path);
      if (std::filesystem::exists(moved)) {
        std::unique_ptr<jet::Database> other;
        ASSERT_TRUE(jet::Database::Open(moved, "", &other).ok());
        EXPECT_EQ(Rows(*other), x_rows);
      }
      continue;
    }
    ASSERT_TRUE(st.ok()) << st.ToString();
    ASSERT_TRUE(db->BeginRead().ok());
    EXPECT_EQ(Rows(*db), y_rows + "5:z\n");
    db->EndRead();
    db.reset();
    std::unique_ptr<jet::Database> other;
    ASSERT_TRUE(jet::Database::Open(path, "", &other).ok());
    ASSERT_TRUE(other->BeginRead().ok());
    EXPECT_EQ(Rows(*other), y_rows + "5:z\n");
    EXPECT_TRUE(jet::CheckDatabase(*other).ok());
    other->EndRead();
  }
}

// Runs `body` in a child process and returns its exit code; a child still at work after a minute (an
// open that waits for a FIFO's other end) is ended and counts as 99.
int InChild(const std::function<bool()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(60);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Only a regular file is opened as a database or as its journal: a FIFO is refused at once instead of
// waiting for a writer, and something at the journal's name that the engine did not make (a FIFO, a
// symbolic link - to a file or to nothing) is never opened or written through; a connection that
// writes removes the name and keeps its journal in a file of its own.
TEST(JetDurability, OnlyRegularFilesAreOpenedAsTheDatabaseOrItsJournal) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("r.mdb");
  const std::string journal = path + "-journal";
  ASSERT_NO_FATAL_FAILURE(jettest::CreateWithRows(path, 2));
  std::string rows;
  {
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", &db).ok());
    rows = Rows(*db);
  }
  const jet::HeaderBytes mask = {0x4D, 0x61, 0x73, 0x6B, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

  // A FIFO as the database: every way of opening it is refused, none waits.
  const std::string fifo = dir.file("fifo.mdb");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(InChild([&] {
              std::unique_ptr<jet::Database> db;
              return !jet::Database::Probe(fifo, "", mask, &db).ok() && !jet::Database::Open(fifo, "", &db).ok() &&
                     !jet::Database::Open(fifo, "", &db, jet::Database::Mode::kReadWrite).ok();
            }),
            0);

  const std::string target = dir.file("target");
  const std::vector<std::uint8_t> precious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'};
  struct Case {
    const char* what;
    std::function<void()> place;  // puts the thing at the journal's name
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0); }},
      {"a link to a file",
       [&] {
         WriteBytes(target, precious);
         std::filesystem::create_symlink(target, journal);
       }},
      {"a dangling link", [&] { std::filesystem::create_symlink(target, journal); }},
  };
  int inserted = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(target);
    std::filesystem::remove(journal);
    ASSERT_NO_FATAL_FAILURE(c.place());
    const bool target_existed = std::filesystem::exists(target);
    // Looking at the file writes nothing and does not wait; reading and writing work as ever.
    EXPECT_EQ(InChild([&] {
                std::unique_ptr<jet::Database> db;
                if (!jet::Database::Probe(path, "", mask, &db).ok() || Rows(*db) != rows) return false;
                db.reset();
                if (!jet::Database::Open(path, "", &db).ok() || Rows(*db) != rows) return false;
                return true;
              }),
              0);
    EXPECT_TRUE(std::filesystem::is_symlink(journal) || std::filesystem::exists(journal));  // left alone
    {
      std::unique_ptr<jet::Database> db;
      ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
      const jet::Status st = db->Insert("t", {{"v", jet::Value::FromText("w")}});
      ASSERT_TRUE(st.ok()) << st.ToString();
      ++inserted;
      rows += std::to_string(2 + inserted) + ":w\n";
      EXPECT_EQ(Rows(*db), rows);
      // The journal in use is a regular file of its own.
      struct stat st_journal {};
      ASSERT_EQ(::lstat(journal.c_str(), &st_journal), 0);
      EXPECT_TRUE(S_ISREG(st_journal.st_mode));
    }
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(std::filesystem::exists(target), target_existed);
    if (target_existed) {
      EXPECT_EQ(ReadBytes(target), precious);
    }
  }
}

// The file never grows past the largest size allowed (2 GB; a small limit here): a statement that
// would need one page more fails like a full disk, and leaves the file exactly as it was, whole.
TEST(JetDurability, AWriteThatWouldPassTheSizeLimitFailsLikeAFullDisk) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("g.mdb");
  ASSERT_NO_FATAL_FAILURE(jettest::CreateWithRows(path, 3));
  const std::vector<std::uint8_t> before = ReadBytes(path);
  std::string rows;
  std::uint32_t first = 0;
  {
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", &db).ok());
    rows = Rows(*db);
    std::unique_ptr<jet::Cursor> c;
    ASSERT_TRUE(db->OpenTable("t", &c).ok());
    ASSERT_TRUE(c->First().ok());
    first = c->RowPointer();
  }
  jet::Database::OpenOptions options;
  options.mode = jet::Database::Mode::kReadWrite;
  options.max_file_size = before.size() + jet::kPageSize;  // one page more at most
  struct Case {
    const char* what;
    std::function<jet::Status(jet::Database&)> statement;
  };
  const Case cases[] = {
      {"insert", [](jet::Database& db) { return db.Insert("t", {{"v", jet::Value::FromText(std::string(40000, 'g'))}}); }},
      {"update", [&](jet::Database& db) { return db.Update("t", first, {{"v", jet::Value::FromText(std::string(40000, 'g'))}}); }},
      {"inside a transaction",
       [](jet::Database& db) {
         JET_RETURN_IF_ERROR(db.Begin());
         jet::Status st = db.Insert("t", {{"v", jet::Value::FromText(std::string(40000, 'g'))}});
         if (st.ok()) return db.Commit();
         db.Rollback();
         return st;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::unique_ptr<jet::Database> db;
      ASSERT_TRUE(jet::Database::Open(path, "", options, &db).ok());
      const jet::Status st = c.statement(*db);
      EXPECT_EQ(st.code(), jet::StatusCode::kDiskFull) << st.ToString();
      EXPECT_FALSE(db->pager().in_transaction());
    }
    EXPECT_EQ(ReadBytes(path), before);
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", &db).ok());
    ASSERT_TRUE(db->BeginRead().ok());
    EXPECT_EQ(Rows(*db), rows);
    EXPECT_TRUE(jet::CheckDatabase(*db).ok());
    db->EndRead();
  }
  // What fits is written.
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, "", options, &db).ok());
  EXPECT_TRUE(db->Insert("t", {{"v", jet::Value::FromText("small")}}).ok());
  EXPECT_LE(std::filesystem::file_size(path), options.max_file_size);
}

}  // namespace
