// SQL through the executor on real database files: the fixtures written by the desktop product, and
// databases the engine creates, changed through INSERT, UPDATE and DELETE and read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/engine_tables.h"
#include "jet/file.h"
#include "jet/schema.h"
#include "jet/sql_executor.h"
#include "jet_test_util.h"
#include "support/temp_folder.h"

namespace {

using jet::Value;

using jet::StatusCode;

// One column of the rows of a query that is expected to succeed, as texts.
std::vector<std::string> Texts(const jet::Result<jet::QueryRows>& r, std::size_t column) {
  // A failed query is recorded as a test failure without stopping the test, and the empty vector
  // returned makes the caller's comparison fail too. Null cells become "<null>" so that they
  // cannot match an empty text.
  EXPECT_TRUE(r.ok()) << r.status().ToString();
  if (!r.ok()) return {};
  std::vector<std::string> out;
  for (const auto& row : r->rows) out.push_back(row.at(column).IsNull() ? "<null>" : jet::ValueText(row.at(column)));
  return out;
}

// The number of rows of a query that is expected to succeed.
std::size_t RowCount(const jet::Result<jet::QueryRows>& r) {
  // As in Texts, a failed query is recorded as a failure and counts as zero rows, so the test goes
  // on to its next check.
  EXPECT_TRUE(r.ok()) << r.status().ToString();
  return r.ok() ? r->rows.size() : 0;
}

std::unique_ptr<jet::Database> OpenFixture(const std::string& name, const std::string& password = "") {
  return jettest::OpenFixtureOrThrow(name, password);
}

// Each case opens a fresh connection to its fixture, runs one query with its bound parameters, and
// compares a single column as texts, in row order. For example, the second case binds "V" to the
// placeholder and expects exactly one row whose column 0 reads "u". Numbers come back as text, so
// ID 5 reads "5", and FromDouble(3) matches the row whose ID is 3.
TEST(EngineTables, QueriesOnFixtures) {
  struct Case {
    const char* file;
    const char* password;
    const char* sql;
    std::vector<Value> params;
    std::size_t column;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"delTestV2000.mdb", "", "select * from [Table]", {}, 0, {"z", "v"}},
      {"delTestV2000.mdb", "", "select b from [table] where a = ?", {Value::FromText("V")}, 0, {"u"}},
      {"access2000-password.mdb", "password", "select Data from Table1 where ID = 2", {}, 0, {"Two"}},
      {"testUnicodeCompV2003.mdb", "", "select ID from [Table] where Unicode like '%漢字%'", {}, 0, {"5"}},
      {"testUnicodeCompV2003.mdb", "", "select Unicode from [Table] where ID = ?", {Value::FromDouble(3)}, 0, {"Мир"}},
      {"access2000-types.mdb", "", "select A, E from Table1 where B = 'b'", {}, 1, {"0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.sql);
    auto db = OpenFixture(c.file, c.password);
    ASSERT_TRUE(db);
    // The two-argument constructor is used here, unlike the explicit kReadOnly mode in
    // RefusesWhatItCannotDo.
    jet::EngineTables tables(*db);
    jet::Result<jet::QueryRows> r = jet::RunQuery(tables, c.sql, c.params);
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_EQ(Texts(r, c.column), c.expected);
  }
}

// For every fixture and every user table, the expected rows are built by walking a cursor over the
// table. The test then requires SELECT * to return the same column names and types, and the same
// row texts in the same order. Every fixture is opened with "password", and any fixture that does
// not open is skipped.
TEST(EngineTables, SelectStarReadsWhatTheCursorReadsOnEveryFixtureTable) {
  for (const std::string& file : jettest::AllFixtures()) {
    auto db = OpenFixture(file, "password");
    if (!db) continue;
    jet::EngineTables tables(*db);
    for (const std::string& name : db->TableNames()) {
      SCOPED_TRACE(file + " " + name);
      std::vector<std::vector<std::string>> expected;
      std::unique_ptr<jet::Cursor> c;
      ASSERT_TRUE(db->OpenTable(name, &c).ok());
      // The walk stops at the end of the table or at the first First or Next call that does not
      // succeed.
      for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
        std::vector<std::string> row;
        for (std::size_t i = 0; i < c->columns().size(); ++i) {
          Value v;
          ASSERT_TRUE(c->Get(i, &v).ok());
          row.push_back(v.IsNull() ? "<null>" : jet::ValueText(v));
        }
        expected.push_back(std::move(row));
      }
      jet::Result<jet::QueryRows> r = jet::RunQuery(tables, "select * from [" + name + "]", {});
      ASSERT_TRUE(r.ok()) << r.status().ToString();
      // This is asserted before the loop below so that c->columns()[col] stays in range for every
      // col of the result.
      ASSERT_EQ(r->columns.size(), c->columns().size());
      std::vector<std::vector<std::string>> got;
      for (std::size_t col = 0; col < r->columns.size(); ++col) {
        EXPECT_EQ(r->columns[col].name, c->columns()[col].name);
        EXPECT_EQ(r->columns[col].type, c->columns()[col].type);
      }
      for (const auto& row : r->rows) {
        std::vector<std::string> texts;
        for (const Value& v : row) texts.push_back(v.IsNull() ? "<null>" : jet::ValueText(v));
        got.push_back(std::move(texts));
      }
      EXPECT_EQ(got, expected);
    }
  }
}

// Each case runs either as a query through RunQuery or as a statement through ExecuteStatement,
// and must fail with the given code. The bare DELETE gets kInvalidArgument even on this read-only
// connection. The missing WHERE is therefore reported ahead of the read-only refusal that the
// other two changes get.
TEST(EngineTables, RefusesWhatItCannotDo) {
  struct Case {
    const char* sql;
    bool query;
    StatusCode code;
  };
  const Case cases[] = {
      {"select * from MSysObjects", true, StatusCode::kNotFound},  // system tables are not reachable
      {"select * from nosuch", true, StatusCode::kNotFound},
      {"delete from [Table]", false, StatusCode::kInvalidArgument},            // never without WHERE
      {"delete from [Table] where a = 'z'", false, StatusCode::kReadOnly},     // the file was opened read-only
      {"insert into [Table] (a, b) values ('y', 'x')", false, StatusCode::kReadOnly},
  };
  auto db = OpenFixture("delTestV2000.mdb");
  ASSERT_TRUE(db);
  // Read-only mode is passed explicitly, which is what the two statements with valid syntax run
  // into.
  jet::EngineTables tables(*db, jet::Database::Mode::kReadOnly);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const jet::Status st =
        c.query ? jet::RunQuery(tables, c.sql, {}).status() : jet::ExecuteStatement(tables, c.sql, {}).status();
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.code(), c.code) << st.ToString();
  }
  // Still usable afterwards: no statement was left open, and no row changed.
  EXPECT_EQ(Texts(jet::RunQuery(tables, "select * from [Table]", {}), 0), (std::vector<std::string>{"z", "v"}));
}

// A failure of the file below the engine reaches the caller of the SQL layer with its code and message.
TEST(EngineTables, StorageFailuresKeepTheirCode) {
  // A new file with a fixed creation date holds table t, keyed on n. The true flag on n marks it
  // as the auto-number column that new_id reports, and s is text of length 20.
  testsupport::TempFolder folder;
  const std::string path = folder.file("f.mdb");
  jet::CreateOptions options;
  options.creation_date = 40000;
  ASSERT_TRUE(jet::CreateDatabaseFile(path, options).ok());
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
  ASSERT_TRUE(db->CreateTable({"t", {{"n", jet::ColumnType::Long, 0, true}, {"s", jet::ColumnType::Text, 20}}, "n"},
                              40000).ok());
  jet::EngineTables tables(*db);
  // The hook is global to the process and refuses only sync operations, so the insert fails at its
  // sync. It is cleared right after the statement so that the following query and insert run
  // without faults.
  jet::SetFaultHook([](jet::FileOp op, const std::string&) { return op != jet::FileOp::kSync; });
  const jet::Result<jet::ExecuteSummary> refused = jet::ExecuteStatement(tables, "insert into t (s) values ('a')", {});
  jet::SetFaultHook(nullptr);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().code(), StatusCode::kIoError) << refused.status().ToString();
  EXPECT_NE(refused.status().message().find("sync refused"), std::string::npos) << refused.status().message();
  // The refused insert left no row behind.
  EXPECT_EQ(RowCount(jet::RunQuery(tables, "select * from t", {})), 0u);
  const jet::Result<jet::ExecuteSummary> inserted = jet::ExecuteStatement(tables, "insert into t (s) values ('a')", {});
  ASSERT_TRUE(inserted.ok()) << inserted.status().ToString();
  // The first insert that succeeds draws 1, so the refused insert did not spend an auto number.
  EXPECT_EQ(inserted->new_id, 1);
}

// Each test gets its own password-protected file holding table rj: an auto-number Long key, Text
// of length 10, a Memo and an Ole column. Members are destroyed in reverse order, so tables_ goes
// before db_, and both go before folder_.
class EngineWritten : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_.file("w.mdb");
    jet::CreateOptions options;
    options.creation_date = 40000;
    options.password = "pw";
    ASSERT_TRUE(jet::CreateDatabaseFile(path_, options).ok());
    ASSERT_TRUE(jet::Database::Open(path_, "pw", &db_, jet::Database::Mode::kReadWrite).ok());
    jet::TableSpec rj{"rj",
                      {{"编号", jet::ColumnType::Long, 0, true},
                       {"标题", jet::ColumnType::Text, 10},
                       {"内容", jet::ColumnType::Memo},
                       {"表情", jet::ColumnType::Ole}},
                      "编号"};
    ASSERT_TRUE(db_->CreateTable(rj, 40000).ok());
    // This is built last, after rj exists in the file.
    tables_ = std::make_unique<jet::EngineTables>(*db_);
  }
  jet::Result<jet::ExecuteSummary> Exec(const std::string& sql, std::vector<Value> params = {}) {
    return jet::ExecuteStatement(*tables_, sql, params);
  }
  jet::Result<jet::QueryRows> Query(const std::string& sql, std::vector<Value> params = {}) {
    return jet::RunQuery(*tables_, sql, params);
  }

  testsupport::TempFolder folder_;
  std::string path_;
  std::unique_ptr<jet::Database> db_;
  std::unique_ptr<jet::EngineTables> tables_;
};

TEST_F(EngineWritten, InsertUpdateDeleteReadBack) {
  // The memo value and the picture are far larger than the Text limit of 10. They check that long
  // values come back byte for byte.
  const std::string big(20000, 'x');
  const jet::Bytes picture(9000, 0x47);
  // Each insert names fewer columns than the one before it. The third leaves 内容 and 表情 null, and
  // only the first binds parameters, including a text with an apostrophe.
  const char* inserts[] = {"insert into rj (标题, 内容, 表情) values (?, ?, ?)",
                           "insert into rj (标题, 内容) values ('二', 'short')", "insert into rj (标题) values ('三')"};
  const std::vector<Value> first = {Value::FromText("它's"), Value::FromText(big), Value::FromBytes(picture)};
  for (std::int64_t id = 1; id <= 3; ++id) {
    // inserts[id - 1] pairs insert n with the auto number n it is expected to draw, starting from
    // 1 on the empty table.
    jet::Result<jet::ExecuteSummary> inserted = Exec(inserts[id - 1], id == 1 ? first : std::vector<Value>{});
    ASSERT_TRUE(inserted.ok()) << inserted.status().ToString();
    EXPECT_EQ(inserted->rows_affected, 1);
    EXPECT_EQ(inserted->new_id, id);  // the auto number the engine drew
  }

  jet::Result<jet::QueryRows> r = Query("select * from rj");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  ASSERT_EQ(r->rows.size(), 3u);
  EXPECT_EQ(Texts(r, 0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(r->rows[0][1].text, "它's");
  EXPECT_EQ(r->rows[0][2].text, big);
  EXPECT_EQ(r->rows[0][3].bytes, picture);
  EXPECT_TRUE(r->rows[2][2].IsNull());
  // The max_length of 10 comes from the TableSpec, and auto_number is set on the key column 编号.
  EXPECT_EQ(r->columns[1].max_length, 10);
  EXPECT_TRUE(r->columns[0].auto_number);

  // This doubles the memo to 40000 characters and renames row 2, matched here through a double
  // parameter. An UPDATE draws no auto number, so new_id is expected to be 0.
  jet::Result<jet::ExecuteSummary> u = Exec("update rj set 内容 = ?, 标题 = ? where 编号 = ?",
                                            {Value::FromText(big + big), Value::FromText("改"), Value::FromDouble(2)});
  ASSERT_TRUE(u.ok()) << u.status().ToString();
  EXPECT_EQ(u->rows_affected, 1);
  EXPECT_EQ(u->new_id, 0);
  // Only row 3 has a title containing 三, so exactly one row goes.
  jet::Result<jet::ExecuteSummary> d = Exec("delete from rj where 标题 like '%三%'");
  ASSERT_TRUE(d.ok()) << d.status().ToString();
  EXPECT_EQ(d->rows_affected, 1);

  r = Query("select 标题, 内容 from rj where 编号 = 2");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  ASSERT_EQ(r->rows.size(), 1u);
  EXPECT_EQ(r->rows[0][0].text, "改");
  EXPECT_EQ(r->rows[0][1].text, big + big);
  // Three inserted rows, less one deleted, leaves two.
  EXPECT_EQ(RowCount(Query("select * from rj")), 2u);

  // A fresh connection on the file sees the same rows.
  std::unique_ptr<jet::Database> other;
  // A second connection, opened without a mode argument, reads 1 and 2. This shows the update and
  // delete reached the file itself.
  ASSERT_TRUE(jet::Database::Open(path_, "pw", &other).ok());
  jet::EngineTables other_tables(*other);
  EXPECT_EQ(Texts(jet::RunQuery(other_tables, "select 编号 from rj", {}), 0), (std::vector<std::string>{"1", "2"}));
}

TEST_F(EngineWritten, AFailedStatementChangesNothing) {
  ASSERT_TRUE(Exec("insert into rj (标题) values ('a')").ok());
  const std::vector<std::string> before = Texts(Query("select 标题 from rj"), 0);
  struct Case {
    const char* sql;
    StatusCode code;
  };
  // 'eleven char' is 11 characters, one more than 标题 allows. The last case shows ExecuteStatement
  // refuses a SELECT with kInvalidArgument.
  const Case failing[] = {
      {"insert into rj (标题) values ('eleven char')", StatusCode::kInvalidArgument},  // longer than the column
      {"update rj set 编号 = 5 where 编号 = 1", StatusCode::kInvalidArgument},  // auto-number columns are not set
      {"insert into rj (nosuch) values (1)", StatusCode::kNotFound},
      {"select * from rj", StatusCode::kInvalidArgument},
  };
  for (const Case& c : failing) {
    SCOPED_TRACE(c.sql);
    const jet::Result<jet::ExecuteSummary> result = Exec(c.sql);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.status().code(), c.code) << result.status().ToString();
  }
  EXPECT_EQ(Texts(Query("select 标题 from rj"), 0), before);
  // The next auto number was not spent by the failed insert.
  ASSERT_TRUE(Exec("insert into rj (标题) values ('b')").ok());
  // The one row before the failures took 1, and none of the failures spent a number, so 'b' gets
  // 2.
  EXPECT_EQ(Texts(Query("select 编号 from rj where 标题 = 'b'"), 0), (std::vector<std::string>{"2"}));
}

TEST_F(EngineWritten, ManyRowsUpdatedInOneStatement) {
  // These insert 200 rows titled t0 to t199, with memos of 50 + 7i characters, from 50 up to 1443.
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(Exec("insert into rj (标题, 内容) values (?, ?)",
                     {Value::FromText("t" + std::to_string(i)), Value::FromText(std::string(50 + i * 7, 'm'))}).ok());
  }
  jet::Result<jet::ExecuteSummary> u =
      Exec("update rj set 内容 = ? where 标题 like 't1%'", {Value::FromText(std::string(3000, 'n'))});
  ASSERT_TRUE(u.ok()) << u.status().ToString();
  // Titles starting with t1 are t1, t10 to t19 and t100 to t199: 1 + 10 + 100 = 111 rows.
  EXPECT_EQ(u->rows_affected, 111);
  jet::Result<jet::QueryRows> r = Query("select 内容 from rj where 标题 like 't1%'");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  ASSERT_EQ(r->rows.size(), 111u);
  // Each of the 111 memos now holds the same 3000 characters, whatever length it had before.
  for (const auto& row : r->rows) EXPECT_EQ(row[0].text, std::string(3000, 'n'));
  EXPECT_EQ(RowCount(Query("select * from rj")), 200u);
  jet::Result<jet::ExecuteSummary> d = Exec("delete from rj where 标题 like 't1%'");
  ASSERT_TRUE(d.ok()) << d.status().ToString();
  EXPECT_EQ(d->rows_affected, 111);
  // 200 rows less the 111 deleted leaves 89.
  EXPECT_EQ(RowCount(Query("select * from rj")), 89u);
}

}  // namespace
