// Crash safety: a statement stopped at its n-th write or sync (every n it performs) leaves a file that
// opens, passes the consistency check and holds either the old or the new state - when the process dies
// there (every write made so far reaches the disk), and when the power fails there (only what was
// synced is sure to; the rest is lost, or reaches the disk in part, a sector here and there). A
// statement that reported success keeps its change through a power cut right after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "jet/check.h"
#include "jet/cursor.h"
#include "jet/database.h"
#include "jet/file.h"
#include "jet/file_operations.h"
#include "jet/schema.h"
#include "support/power_loss_file_system.h"
#include "support/temp_folder.h"

namespace {

std::string Big(const std::string& seed, std::size_t n) {
  std::string s;
  while (s.size() < n) s += seed + "中文😀";
  return s;
}

// The table's rows as one text (ID, title, memo, picture), in key order.
std::string Snapshot(jet::Database& db) {
  std::unique_ptr<jet::Cursor> c;
  EXPECT_TRUE(db.OpenTable("rj", &c).ok());
  EXPECT_TRUE(c->SetOrder(jet::Cursor::Order::kPrimaryKey).ok());
  std::string out;
  for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
    for (const char* col : {"ID", "标题", "内容", "心情"}) {
      std::string t;
      EXPECT_TRUE(c->GetText(col, &t).ok());
      out += t + "|";
    }
    out += "\n";
  }
  return out;
}

std::uint32_t PointerOf(jet::Database& db, std::int64_t id) {
  std::unique_ptr<jet::Cursor> c;
  EXPECT_TRUE(db.OpenTable("rj", &c).ok());
  bool found = false;
  EXPECT_TRUE(c->SeekPrimaryKey(static_cast<std::int32_t>(id), &found).ok());
  EXPECT_TRUE(found);
  return c->RowPointer();
}

using Statement = std::function<jet::Status(jet::Database&)>;

class JetCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = dir_.file("base.mdb");
    jet::CreateOptions o;
    o.creation_date = 45000;
    ASSERT_TRUE(jet::CreateDatabaseFile(base_, o).ok());
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(base_, "", &db, jet::Database::Mode::kReadWrite).ok());
    jet::TableSpec rj{"rj",
                      {{"ID", jet::ColumnType::Long, 0, true},
                       {"标题", jet::ColumnType::Text, 255},
                       {"内容", jet::ColumnType::Memo},
                       {"心情", jet::ColumnType::Ole}},
                      "ID"};
    ASSERT_TRUE(db->CreateTable(rj, 45000).ok());
    for (int i = 0; i < 6; ++i) {
      ASSERT_TRUE(db->Insert("rj", {{"标题", jet::Value::FromText(std::string("t").append(std::to_string(i)))},
                                    {"内容", jet::Value::FromText(Big(std::to_string(i), 3000 + 9000 * i))},
                                    {"心情", jet::Value::FromBytes(jet::Bytes(500 * i, 0x47))}})
                      .ok());
    }
  }
  void TearDown() override { jet::SetFaultHook(nullptr); }

  // Runs the statement on a copy of the base file, stopping the "process" from its n-th write or sync
  // on (n = 0: never). Returns the number of writes and syncs the statement made.
  int Run(const Statement& statement, int n, const std::string& path) {
    std::filesystem::copy_file(base_, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(path + "-journal");
    int count = 0;
    {
      std::unique_ptr<jet::Database> db;
      EXPECT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
      jet::SetFaultHook([&](jet::FileOp, const std::string&) { return n == 0 || ++count < n; });
      jet::Status st = statement(*db);
      if (n == 0) {
        EXPECT_TRUE(st.ok()) << st.ToString();
      } else {
        EXPECT_FALSE(st.ok()) << "stopped at " << n;
      }
      jet::SetFaultHook(nullptr);
    }  // the connection goes away as the process would
    if (n == 0) {
      int ops = 0;
      std::filesystem::copy_file(base_, path, std::filesystem::copy_options::overwrite_existing);
      std::unique_ptr<jet::Database> db;
      EXPECT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
      jet::SetFaultHook([&](jet::FileOp, const std::string&) { ++ops; return true; });
      EXPECT_TRUE(statement(*db).ok());
      jet::SetFaultHook(nullptr);
      return ops;
    }
    return count;
  }

  void CheckEveryStop(const Statement& statement) {
    std::string old_state, new_state;
    {
      std::unique_ptr<jet::Database> db;
      ASSERT_TRUE(jet::Database::Open(base_, "", &db).ok());
      old_state = Snapshot(*db);
    }
    const std::string path = dir_.file("work.mdb");
    int ops = Run(statement, 0, path);
    {
      std::unique_ptr<jet::Database> db;
      ASSERT_TRUE(jet::Database::Open(path, "", &db).ok());
      new_state = Snapshot(*db);
    }
    ASSERT_NE(old_state, new_state);
    ASSERT_GT(ops, 3);
    int saw_old = 0, saw_new = 0;
    for (int n = 1; n <= ops; ++n) {
      Run(statement, n, path);
      std::unique_ptr<jet::Database> db;
      jet::Status st = jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite);
      ASSERT_TRUE(st.ok()) << "stopped at " << n << ": " << st.ToString();
      EXPECT_FALSE(std::filesystem::exists(path + "-journal")) << n;
      st = jet::CheckDatabase(*db);
      EXPECT_TRUE(st.ok()) << "stopped at " << n << ": " << st.ToString();
      std::string state = Snapshot(*db);
      EXPECT_TRUE(state == old_state || state == new_state) << "stopped at " << n;
      saw_old += state == old_state;
      saw_new += state == new_state;
    }
    EXPECT_GT(saw_old, 0);
  }

  using Cut = testsupport::PowerLossFileSystem::Cut;
  struct CutCase {
    Cut cut;
    std::uint32_t seed;
    const char* what;
  };
  // The power cuts each statement is put through: every unsynced write lost, or kept in part (three
  // different choices of sectors, or the first file-system block of each write).
  static constexpr CutCase kCuts[] = {{Cut::kLoseUnsynced, 1, "unsynced writes lost"},
                                      {Cut::kTornSectors, 1, "torn sectors, choice 1"},
                                      {Cut::kTornSectors, 2, "torn sectors, choice 2"},
                                      {Cut::kTornSectors, 3, "torn sectors, choice 3"},
                                      {Cut::kFirstBlocks, 1, "first block of each write"}};

  // Runs the statement on the base file in a file system that keeps track of what is durable, stops
  // it at its n-th file operation (n = 0: lets it finish and report success), cuts the power there and
  // opens the file again: the state it holds then ("error: ..." when it does not open or fails the
  // check). *ops: the operations the statement made.
  std::string RunWithPowerCut(const Statement& statement, int n, const CutCase& cut, int* ops = nullptr) {
    testsupport::PowerLossFileSystem fs;
    std::ifstream in(base_, std::ios::binary);
    fs.Put("/d/work.mdb", std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    jet::Database::OpenOptions options;
    options.mode = jet::Database::Mode::kReadWrite;
    options.file_system = &fs;
    {
      std::unique_ptr<jet::Database> db;
      EXPECT_TRUE(jet::Database::Open("/d/work.mdb", "", options, &db).ok());
      if (!db) return "error: no open";
      int count = 0;
      jet::SetFaultHook([&](jet::FileOp, const std::string&) { return ++count < n || n == 0; });
      jet::Status st = statement(*db);
      if (n == 0) {
        EXPECT_TRUE(st.ok()) << st.ToString();
      } else {
        EXPECT_FALSE(st.ok()) << "stopped at " << n;
      }
      if (ops) *ops = count;
      // The machine goes down here: nothing more reaches any file.
      jet::SetFaultHook([](jet::FileOp, const std::string&) { return false; });
    }
    jet::SetFaultHook(nullptr);
    fs.PowerCut(cut.cut, cut.seed);
    std::unique_ptr<jet::Database> db;
    jet::Status st = jet::Database::Open("/d/work.mdb", "", options, &db);
    if (st.ok()) st = jet::CheckDatabase(*db);
    if (!st.ok()) return "error: " + st.ToString();
    return Snapshot(*db);
  }

  void CheckEveryPowerCut(const Statement& statement) {
    std::string old_state;
    {
      std::unique_ptr<jet::Database> db;
      ASSERT_TRUE(jet::Database::Open(base_, "", &db).ok());
      old_state = Snapshot(*db);
    }
    for (const CutCase& cut : kCuts) {
      SCOPED_TRACE(cut.what);
      int ops = 0;
      const std::string new_state = RunWithPowerCut(statement, 0, cut, &ops);
      ASSERT_NE(new_state, old_state);
      ASSERT_EQ(new_state.rfind("error: ", 0), std::string::npos) << "after success: " << new_state;
      ASSERT_GT(ops, 3);
      int saw_old = 0;
      for (int n = 1; n <= ops; ++n) {
        const std::string state = RunWithPowerCut(statement, n, cut);
        EXPECT_TRUE(state == old_state || state == new_state) << "stopped at " << n << " of " << ops << ": "
                                                              << state.substr(0, 200);
        saw_old += state == old_state;
      }
      EXPECT_GT(saw_old, 0);
    }
  }

  testsupport::TempFolder dir_;
  std::string base_;
};

// A commit the machine lost between writing its pages and its commit point leaves a hot journal; the
// next open plays it back. Power fails again during that playback, at every one of its operations:
// the file still comes back as it was before the commit.
TEST_F(JetCrash, PlaybackThroughPowerCuts) {
  std::string old_state;
  {
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(base_, "", &db).ok());
    old_state = Snapshot(*db);
  }
  std::ifstream in(base_, std::ios::binary);
  const std::vector<std::uint8_t> base_bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string path = "/d/work.mdb";
  auto insert = [](jet::Database& db) {
    return db.Insert("rj", {{"标题", jet::Value::FromText("new")}, {"内容", jet::Value::FromText(Big("n", 30000))}});
  };
  // Leaves `fs` with a hot journal and every page of the insert written, not synced: the insert is
  // stopped at the sync of the database file (the third operation from its end) and the process dies.
  auto interrupted = [&](testsupport::PowerLossFileSystem* fs, jet::Database::OpenOptions options) {
    fs->Put(path, base_bytes);
    int ops = 0;
    {
      testsupport::PowerLossFileSystem counting;
      counting.Put(path, base_bytes);
      options.file_system = &counting;
      std::unique_ptr<jet::Database> db;
      ASSERT_TRUE(jet::Database::Open(path, "", options, &db).ok());
      jet::SetFaultHook([&](jet::FileOp, const std::string&) { return ++ops > 0; });
      ASSERT_TRUE(insert(*db).ok());
      jet::SetFaultHook(nullptr);
    }
    options.file_system = fs;
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", options, &db).ok());
    int count = 0;
    jet::SetFaultHook([&](jet::FileOp, const std::string&) { return ++count < ops - 2; });
    ASSERT_FALSE(insert(*db).ok());
    jet::SetFaultHook([](jet::FileOp, const std::string&) { return false; });
    db.reset();
    jet::SetFaultHook(nullptr);
    fs->PowerCut(testsupport::PowerLossFileSystem::Cut::kProcessDeath);
  };
  jet::Database::OpenOptions options;
  options.mode = jet::Database::Mode::kReadWrite;
  // The operations of a playback.
  int playback_ops = 0;
  {
    testsupport::PowerLossFileSystem fs;
    ASSERT_NO_FATAL_FAILURE(interrupted(&fs, options));
    options.file_system = &fs;
    jet::SetFaultHook([&](jet::FileOp, const std::string&) { return ++playback_ops > 0; });
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", options, &db).ok());
    jet::SetFaultHook(nullptr);
    EXPECT_EQ(Snapshot(*db), old_state);
  }
  ASSERT_GT(playback_ops, 3);
  for (const CutCase& cut : kCuts) {
    for (int n = 1; n <= playback_ops; ++n) {
      SCOPED_TRACE(std::string(cut.what) + ", playback stopped at " + std::to_string(n));
      testsupport::PowerLossFileSystem fs;
      ASSERT_NO_FATAL_FAILURE(interrupted(&fs, options));
      options.file_system = &fs;
      int count = 0;
      jet::SetFaultHook([&](jet::FileOp, const std::string&) { return ++count < n; });
      {
        std::unique_ptr<jet::Database> db;
        EXPECT_FALSE(jet::Database::Open(path, "", options, &db).ok());
        jet::SetFaultHook([](jet::FileOp, const std::string&) { return false; });
      }
      jet::SetFaultHook(nullptr);
      fs.PowerCut(cut.cut, cut.seed);
      std::unique_ptr<jet::Database> db;
      jet::Status st = jet::Database::Open(path, "", options, &db);
      ASSERT_TRUE(st.ok()) << st.ToString();
      st = jet::CheckDatabase(*db);
      EXPECT_TRUE(st.ok()) << st.ToString();
      EXPECT_EQ(Snapshot(*db), old_state);
    }
  }
}

// A commit ends by voiding its journal; the file stays for the next commit, and the last connection to
// close removes it. When the removal does not happen (or a power cut undoes it), the journal left behind
// is void and must not undo the commit.
TEST_F(JetCrash, AVoidedJournalLeftBehindIsNotPlayedBack) {
  const std::string path = dir_.file("void.mdb");
  std::filesystem::copy_file(base_, path, std::filesystem::copy_options::overwrite_existing);
  std::string old_state;
  jet::SetFaultHook([](jet::FileOp op, const std::string& p) {
    return !(op == jet::FileOp::kRemove && p.size() > 8 && p.compare(p.size() - 8, 8, "-journal") == 0);
  });
  {
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
    old_state = Snapshot(*db);
    // The commit needs no removal.
    EXPECT_TRUE(db->Insert("rj", {{"标题", jet::Value::FromText("kept")}}).ok());
  }
  jet::SetFaultHook(nullptr);
  ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
  {
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
    EXPECT_TRUE(jet::CheckDatabase(*db).ok());
    const std::string state = Snapshot(*db);
    EXPECT_NE(state, old_state);
    EXPECT_NE(state.find("|kept|"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

// The whole-file operations through power cuts. Stopped at any of their file operations, the file they
// write holds what it held before or their whole result, never a part; finished, their result survives
// a power cut right after.
TEST_F(JetCrash, FileOperationsThroughPowerCuts) {
  std::ifstream in(base_, std::ios::binary);
  const std::vector<std::uint8_t> base_bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const jet::HeaderBytes mask = {0x4D, 0x61, 0x73, 0x6B, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  using Run = std::function<jet::Status(const jet::FileOperationOptions&)>;
  struct Case {
    const char* what;
    std::string target;  // the file the operation writes
    Run run;
  };
  const Case cases[] = {
      {"copy over an older copy", "/d/old.mdb",
       [](const jet::FileOperationOptions& o) { return jet::CopyDatabaseFile("/d/work.mdb", "/d/old.mdb", o); }},
      {"copy to a new name", "/d/new.mdb",
       [](const jet::FileOperationOptions& o) { return jet::CopyDatabaseFile("/d/work.mdb", "/d/new.mdb", o); }},
      {"header masked", "/d/work.mdb",
       [&](const jet::FileOperationOptions& o) { return jet::WriteDatabaseHeader("/d/work.mdb", mask, o); }},
  };
  // The bytes of a file, the commit counter left out: it carries no data, and a power cut may keep a
  // header written without the counter moved on with it (which only costs other connections a reload).
  auto content = [](std::vector<std::uint8_t> bytes) {
    if (bytes.size() >= jet::kCommitCounterOffset + 4) {
      std::fill(bytes.begin() + jet::kCommitCounterOffset, bytes.begin() + jet::kCommitCounterOffset + 4, 0);
    }
    return bytes;
  };
  // The folder as each run finds it: the database, and a copy of an older state of it.
  auto prepare = [&](testsupport::PowerLossFileSystem* fs) {
    fs->Put("/d/work.mdb", base_bytes);
    fs->Put("/d/old.mdb", std::vector<std::uint8_t>(base_bytes.begin(), base_bytes.begin() + 3 * 4096));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> before, after;
    int ops = 0;
    {
      testsupport::PowerLossFileSystem fs;
      prepare(&fs);
      before = content(fs.Get(c.target));
      jet::SetFaultHook([&](jet::FileOp, const std::string&) { return ++ops > 0; });
      const jet::Status st = c.run({std::chrono::milliseconds(0), &fs});
      jet::SetFaultHook(nullptr);
      ASSERT_TRUE(st.ok()) << st.ToString();
      after = content(fs.Get(c.target));
      ASSERT_NE(before, after);
    }
    ASSERT_GT(ops, 1);
    for (const CutCase& cut : kCuts) {
      for (int n = 0; n <= ops; ++n) {
        SCOPED_TRACE(std::string(cut.what) + ", stopped at " + std::to_string(n) + " of " + std::to_string(ops));
        testsupport::PowerLossFileSystem fs;
        prepare(&fs);
        int count = 0;
        jet::SetFaultHook([&](jet::FileOp, const std::string&) { return n == 0 || ++count < n; });
        const jet::Status st = c.run({std::chrono::milliseconds(0), &fs});
        jet::SetFaultHook(nullptr);
        EXPECT_EQ(st.ok(), n == 0) << st.ToString();
        fs.PowerCut(cut.cut, cut.seed);
        const std::vector<std::uint8_t> now = content(fs.Get(c.target));
        if (n == 0) {
          EXPECT_TRUE(now == after) << "a finished operation lost to the power cut";
        } else {
          EXPECT_TRUE(now == before || now == after) << "the file holds part of the result";
        }
      }
    }
  }
}

// The statements each stop and each power cut is tried on: an insert, an update and a delete of rows
// with long values.
struct CrashStatement {
  const char* name;
  Statement run;
};
void PrintTo(const CrashStatement& statement, std::ostream* os) { *os << statement.name; }

class JetCrashStatement : public JetCrash, public ::testing::WithParamInterface<CrashStatement> {};

TEST_P(JetCrashStatement, EveryStopLeavesTheOldOrTheNewState) { CheckEveryStop(GetParam().run); }

TEST_P(JetCrashStatement, EveryPowerCutLeavesTheOldOrTheNewState) { CheckEveryPowerCut(GetParam().run); }

INSTANTIATE_TEST_SUITE_P(
    WithLongValues, JetCrashStatement,
    ::testing::Values(
        CrashStatement{"Insert",
                       [](jet::Database& db) {
                         return db.Insert("rj", {{"标题", jet::Value::FromText("new")},
                                                 {"内容", jet::Value::FromText(Big("n", 30000))},
                                                 {"心情", jet::Value::FromBytes(jet::Bytes(9000, 0x11))}});
                       }},
        CrashStatement{"Update",
                       [](jet::Database& db) {
                         return db.Update("rj", PointerOf(db, 3), {{"内容", jet::Value::FromText(Big("u", 60000))},
                                                                   {"心情", jet::Value::Null()}});
                       }},
        CrashStatement{"Delete", [](jet::Database& db) { return db.Delete("rj", PointerOf(db, 5)); }}),
    [](const ::testing::TestParamInfo<CrashStatement>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A new empty database and two connections to it.
void CreateAndOpenTwice(const std::string& path, std::unique_ptr<jet::Database>* a, std::unique_ptr<jet::Database>* b) {
  jet::CreateOptions o;
  o.creation_date = 45000;
  ASSERT_TRUE(jet::CreateDatabaseFile(path, o).ok());
  ASSERT_TRUE(jet::Database::Open(path, "", a, jet::Database::Mode::kReadWrite).ok());
  ASSERT_TRUE(jet::Database::Open(path, "", b, jet::Database::Mode::kReadWrite).ok());
}

// Two connections on one file: each statement sees what the other committed before it.
TEST(JetConnections, EachStatementSeesEarlierCommits) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("c.mdb");
  std::unique_ptr<jet::Database> a, b;
  ASSERT_NO_FATAL_FAILURE(CreateAndOpenTwice(path, &a, &b));
  ASSERT_TRUE(a->CreateTable({"t", {{"ID", jet::ColumnType::Long, 0, true}, {"v", jet::ColumnType::Memo}}, "ID"}, 45000).ok());
  auto count = [](jet::Database& db) {
    EXPECT_TRUE(db.BeginRead().ok());
    std::unique_ptr<jet::Cursor> c;
    std::size_t n = 0;
    if (db.OpenTable("t", &c).ok()) {
      for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) ++n;
    }
    db.EndRead();
    return n;
  };
  EXPECT_EQ(count(*b), 0u);
  for (int i = 1; i <= 5; ++i) {
    jet::Database& writer = i % 2 ? *a : *b;
    jet::Database& reader = i % 2 ? *b : *a;
    ASSERT_TRUE(writer.Insert("t", {{"v", jet::Value::FromText(std::string(5000 * i, 'x'))}}).ok());
    EXPECT_EQ(count(reader), static_cast<std::size_t>(i));
  }
  EXPECT_TRUE(jet::CheckDatabase(*a).ok());
}

// A connection keeps its cache from statement to statement while no one writes, and still sees every
// commit of another connection at once: here commits that leave the file's size as it was, many within
// one tick of the clock that stamps file times.
TEST(JetConnections, CacheLastsOnlyWhileNoOneCommits) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("k.mdb");
  std::unique_ptr<jet::Database> a, b;
  ASSERT_NO_FATAL_FAILURE(CreateAndOpenTwice(path, &a, &b));
  ASSERT_TRUE(a->CreateTable({"t", {{"ID", jet::ColumnType::Long, 0, true}, {"n", jet::ColumnType::Long}}, "ID"}, 45000).ok());
  ASSERT_TRUE(a->Insert("t", {{"n", jet::Value::FromInt(0)}}).ok());
  auto read = [](jet::Database& db, std::uint32_t* pointer) {
    EXPECT_TRUE(db.BeginRead().ok());
    std::unique_ptr<jet::Cursor> c;
    jet::Value v;
    if (db.OpenTable("t", &c).ok() && c->First().ok() && !c->AtEnd()) {
      EXPECT_TRUE(c->Get("n", &v).ok());
      if (pointer) *pointer = c->RowPointer();
    }
    db.EndRead();
    return v.i;
  };
  std::uint32_t pointer = 0;
  EXPECT_EQ(read(*b, &pointer), 0);
  // Nothing changes: the cache stays.
  const std::uint64_t generation = b->pager().generation();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(read(*b, nullptr), 0);
  EXPECT_EQ(b->pager().generation(), generation);
  EXPECT_GT(b->pager().cached_pages(), 1u);
  const auto size = std::filesystem::file_size(path);
  for (int i = 1; i <= 300; ++i) {
    ASSERT_TRUE(a->Update("t", pointer, {{"n", jet::Value::FromInt(i)}}).ok());
    ASSERT_EQ(read(*b, nullptr), i) << "after commit " << i;
    // And the writer's own cache holds its commit.
    ASSERT_EQ(read(*a, nullptr), i);
  }
  EXPECT_EQ(std::filesystem::file_size(path), size);
  EXPECT_NE(b->pager().generation(), generation);
  EXPECT_TRUE(jet::CheckDatabase(*b).ok());

  // A table another connection created is there for the next transaction, and the catalog a
  // connection keeps knows its own new tables after it commits.
  ASSERT_TRUE(a->CreateTable({"u", {{"ID", jet::ColumnType::Long, 0, true}, {"n", jet::ColumnType::Long}}, "ID"}, 45000).ok());
  ASSERT_TRUE(b->Begin().ok());
  EXPECT_TRUE(b->Insert("u", {{"n", jet::Value::FromInt(1)}}).ok());
  ASSERT_TRUE(b->Commit().ok());
  ASSERT_TRUE(b->CreateTable({"v", {{"ID", jet::ColumnType::Long, 0, true}}, "ID"}, 45000).ok());
  ASSERT_TRUE(b->BeginRead().ok());
  EXPECT_EQ(b->TableNames(), (std::vector<std::string>{"t", "u", "v"}));
  b->EndRead();
  ASSERT_TRUE(a->BeginRead().ok());
  EXPECT_EQ(a->TableNames(), (std::vector<std::string>{"t", "u", "v"}));
  a->EndRead();
}

}  // namespace

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Another process writes while this one reads: every read sees a whole number of committed inserts.
TEST(JetConnections, WriterInAnotherProcess) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("p.mdb");
  jet::CreateOptions o;
  o.creation_date = 45000;
  ASSERT_TRUE(jet::CreateDatabaseFile(path, o).ok());
  {
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
    ASSERT_TRUE(db->CreateTable({"t", {{"ID", jet::ColumnType::Long, 0, true}, {"v", jet::ColumnType::Memo}}, "ID"}, 45000).ok());
  }
  const int kRows = 40;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<jet::Database> db;
    if (!jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok()) _exit(2);
    for (int i = 0; i < kRows; ++i) {
      if (!db->Insert("t", {{"v", jet::Value::FromText(std::string(3000 + 100 * i, 'a' + i % 26))}}).ok()) _exit(3);
    }
    _exit(0);
  }
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, "", &db).ok());
  std::size_t last = 0;
  int status = 0;
  bool done = false;
  for (int round = 0; round < 100000 && !done; ++round) {
    done = waitpid(child, &status, WNOHANG) == child;
    ASSERT_TRUE(db->BeginRead().ok());
    std::unique_ptr<jet::Cursor> c;
    ASSERT_TRUE(db->OpenTable("t", &c).ok());
    std::size_t n = 0;
    jet::Status st = c->First();
    for (; st.ok() && !c->AtEnd(); st = c->Next()) {
      jet::Value v;
      ASSERT_TRUE(c->Get("v", &v).ok());
      ++n;
    }
    ASSERT_TRUE(st.ok()) << st.ToString();
    EXPECT_EQ(n, c->def().row_count);
    db->EndRead();
    EXPECT_GE(n, last);
    last = n;
  }
  ASSERT_TRUE(done);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(last, static_cast<std::size_t>(kRows));
}

}  // namespace

namespace {

// The journal is written over in place from commit to commit. Two commits that change the same bytes of
// the same page near its end (a number in the page's first row, here) write journals alike in their
// whole first 4096-byte block. The power fails while the second journal is written and only that block
// reaches the disk: the file by the journal's name is then the first commit's journal with its head
// back. It must not be played back - the first commit was reported done and stays.
TEST(JetPowerCut, ATornJournalWriteDoesNotBringBackThePreviousJournal) {
  testsupport::TempFolder dir;
  const std::string base = dir.file("base.mdb");
  jet::CreateOptions o;
  o.creation_date = 45000;
  ASSERT_TRUE(jet::CreateDatabaseFile(base, o).ok());
  {
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(base, "", &db, jet::Database::Mode::kReadWrite).ok());
    ASSERT_TRUE(db->CreateTable({"t", {{"ID", jet::ColumnType::Long, 0, true}, {"n", jet::ColumnType::Long}}, "ID"}, 45000).ok());
    ASSERT_TRUE(db->Insert("t", {{"n", jet::Value::FromInt(0)}}).ok());
  }
  std::ifstream in(base, std::ios::binary);
  testsupport::PowerLossFileSystem fs;
  fs.Put("/d/n.mdb", std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  jet::Database::OpenOptions options;
  options.mode = jet::Database::Mode::kReadWrite;
  options.file_system = &fs;
  auto n_of = [](jet::Database& db, std::uint32_t* pointer) -> std::int64_t {
    std::unique_ptr<jet::Cursor> c;
    jet::Value v;
    if (!db.OpenTable("t", &c).ok() || !c->First().ok() || c->AtEnd() || !c->Get("n", &v).ok()) return -1;
    if (pointer) *pointer = c->RowPointer();
    return v.i;
  };
  std::vector<std::uint8_t> first_journal;
  {
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open("/d/n.mdb", "", options, &db).ok());
    std::uint32_t row = 0;
    ASSERT_EQ(n_of(*db, &row), 0);
    ASSERT_TRUE(db->Update("t", row, {{"n", jet::Value::FromInt(1)}}, &row).ok());  // reported done
    first_journal = fs.Get("/d/n.mdb-journal");
    // The second commit: the process goes down at the sync of its journal, which it has written whole.
    bool down = false;
    jet::SetFaultHook([&down](jet::FileOp op, const std::string& p) {
      down = down || (op == jet::FileOp::kSync && p.ends_with("-journal"));
      return !down;
    });
    EXPECT_FALSE(db->Update("t", row, {{"n", jet::Value::FromInt(2)}}).ok());
    db.reset();
    jet::SetFaultHook(nullptr);
  }
  // The case this test is about: the second journal's first block stands over the first journal.
  const std::vector<std::uint8_t> second_journal = fs.Get("/d/n.mdb-journal");
  ASSERT_EQ(first_journal.size(), second_journal.size());
  ASSERT_GT(first_journal.size(), 4096u);
  fs.PowerCut(testsupport::PowerLossFileSystem::Cut::kFirstBlocks);
  const std::vector<std::uint8_t> torn = fs.Get("/d/n.mdb-journal");
  ASSERT_TRUE(std::equal(torn.begin(), torn.begin() + 4096, second_journal.begin()));
  ASSERT_TRUE(std::equal(torn.begin() + 4096, torn.end(), first_journal.begin() + 4096));

  std::unique_ptr<jet::Database> db;
  jet::Status st = jet::Database::Open("/d/n.mdb", "", options, &db);
  ASSERT_TRUE(st.ok()) << st.ToString();
  EXPECT_EQ(n_of(*db, nullptr), 1);
  EXPECT_TRUE(jet::CheckDatabase(*db).ok());
}

}  // namespace
