// SQL through the executor on real database files: the fixtures written by the desktop product, and
// databases the engine creates, changed through INSERT, UPDATE and DELETE and read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/engine_tables.h"
#include "jet/schema.h"
#include "jet/sql_executor.h"
#include "jet_test_util.h"
#include "support/temp_folder.h"

namespace {

using jet::Value;

std::vector<std::string> Texts(const jet::QueryResult& r, std::size_t column) {
  std::vector<std::string> out;
  for (const auto& row : r.rows) out.push_back(row.at(column).IsNull() ? "<null>" : jet::ValueText(row.at(column)));
  return out;
}

std::unique_ptr<jet::Database> OpenFixture(const std::string& name, const std::string& password = "") {
  return jettest::OpenFixtureOrThrow(name, password);
}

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
    jet::EngineTables tables(*db);
    jet::QueryResult r = jet::RunQuery(tables, c.sql, c.params);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(Texts(r, c.column), c.expected);
  }
}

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
      for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
        std::vector<std::string> row;
        for (std::size_t i = 0; i < c->columns().size(); ++i) {
          Value v;
          ASSERT_TRUE(c->Get(i, &v).ok());
          row.push_back(v.IsNull() ? "<null>" : jet::ValueText(v));
        }
        expected.push_back(std::move(row));
      }
      jet::QueryResult r = jet::RunQuery(tables, "select * from [" + name + "]", {});
      ASSERT_TRUE(r.ok) << r.message;
      ASSERT_EQ(r.columns.size(), c->columns().size());
      std::vector<std::vector<std::string>> got;
      for (std::size_t col = 0; col < r.columns.size(); ++col) {
        EXPECT_EQ(r.columns[col].name, c->columns()[col].name);
        EXPECT_EQ(r.columns[col].type, c->columns()[col].type);
      }
      for (const auto& row : r.rows) {
        std::vector<std::string> texts;
        for (const Value& v : row) texts.push_back(v.IsNull() ? "<null>" : jet::ValueText(v));
        got.push_back(std::move(texts));
      }
      EXPECT_EQ(got, expected);
    }
  }
}

TEST(EngineTables, RefusesWhatItCannotDo) {
  struct Case {
    const char* sql;
    bool query;
  };
  const Case cases[] = {
      {"select * from MSysObjects", true},  // system tables are not reachable
      {"select * from nosuch", true},
      {"delete from [Table]", false},        // the file was opened read-only
  };
  auto db = OpenFixture("delTestV2000.mdb");
  ASSERT_TRUE(db);
  jet::EngineTables tables(*db);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    if (c.query) {
      EXPECT_FALSE(jet::RunQuery(tables, c.sql, {}).ok);
    } else {
      EXPECT_FALSE(jet::ExecuteStatement(tables, c.sql, {}).ok);
    }
  }
  // Still usable afterwards: no statement was left open.
  EXPECT_TRUE(jet::RunQuery(tables, "select * from [Table]", {}).ok);
}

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
    tables_ = std::make_unique<jet::EngineTables>(*db_);
  }
  jet::ExecuteResult Exec(const std::string& sql, std::vector<Value> params = {}) {
    return jet::ExecuteStatement(*tables_, sql, params);
  }
  jet::QueryResult Query(const std::string& sql, std::vector<Value> params = {}) {
    return jet::RunQuery(*tables_, sql, params);
  }

  testsupport::TempFolder folder_;
  std::string path_;
  std::unique_ptr<jet::Database> db_;
  std::unique_ptr<jet::EngineTables> tables_;
};

TEST_F(EngineWritten, InsertUpdateDeleteReadBack) {
  const std::string big(20000, 'x');
  const jet::Bytes picture(9000, 0x47);
  ASSERT_TRUE(Exec("insert into rj (标题, 内容, 表情) values (?, ?, ?)",
                   {Value::FromText("它's"), Value::FromText(big), Value::FromBytes(picture)}).ok);
  ASSERT_TRUE(Exec("insert into rj (标题, 内容) values ('二', 'short')").ok);
  ASSERT_TRUE(Exec("insert into rj (标题) values ('三')").ok);

  jet::QueryResult r = Query("select * from rj");
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(Texts(r, 0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(r.rows[0][1].text, "它's");
  EXPECT_EQ(r.rows[0][2].text, big);
  EXPECT_EQ(r.rows[0][3].bytes, picture);
  EXPECT_TRUE(r.rows[2][2].IsNull());
  EXPECT_EQ(r.columns[1].max_length, 10);
  EXPECT_TRUE(r.columns[0].auto_number);

  jet::ExecuteResult u = Exec("update rj set 内容 = ?, 标题 = ? where 编号 = ?",
                              {Value::FromText(big + big), Value::FromText("改"), Value::FromDouble(2)});
  ASSERT_TRUE(u.ok) << u.message;
  EXPECT_EQ(u.rows_affected, 1);
  jet::ExecuteResult d = Exec("delete from rj where 标题 like '%三%'");
  ASSERT_TRUE(d.ok) << d.message;
  EXPECT_EQ(d.rows_affected, 1);

  r = Query("select 标题, 内容 from rj where 编号 = 2");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0].text, "改");
  EXPECT_EQ(r.rows[0][1].text, big + big);
  EXPECT_EQ(Query("select * from rj").rows.size(), 2u);

  // A fresh connection on the file sees the same rows.
  std::unique_ptr<jet::Database> other;
  ASSERT_TRUE(jet::Database::Open(path_, "pw", &other).ok());
  jet::EngineTables other_tables(*other);
  EXPECT_EQ(Texts(jet::RunQuery(other_tables, "select 编号 from rj", {}), 0), (std::vector<std::string>{"1", "2"}));
}

TEST_F(EngineWritten, AFailedStatementChangesNothing) {
  ASSERT_TRUE(Exec("insert into rj (标题) values ('a')").ok);
  const std::vector<std::string> before = Texts(Query("select 标题 from rj"), 0);
  const char* failing[] = {
      "insert into rj (标题) values ('eleven char')",  // longer than the column
      "update rj set 编号 = 5 where 编号 = 1",                         // auto-number columns are not set
      "insert into rj (nosuch) values (1)",
      "select * from rj",
  };
  for (const char* sql : failing) {
    SCOPED_TRACE(sql);
    EXPECT_FALSE(Exec(sql).ok);
  }
  EXPECT_EQ(Texts(Query("select 标题 from rj"), 0), before);
  // The next auto number was not spent by the failed insert.
  ASSERT_TRUE(Exec("insert into rj (标题) values ('b')").ok);
  EXPECT_EQ(Texts(Query("select 编号 from rj where 标题 = 'b'"), 0), (std::vector<std::string>{"2"}));
}

TEST_F(EngineWritten, ManyRowsUpdatedInOneStatement) {
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(Exec("insert into rj (标题, 内容) values (?, ?)",
                     {Value::FromText("t" + std::to_string(i)), Value::FromText(std::string(50 + i * 7, 'm'))}).ok);
  }
  jet::ExecuteResult u = Exec("update rj set 内容 = ? where 标题 like 't1%'", {Value::FromText(std::string(3000, 'n'))});
  ASSERT_TRUE(u.ok) << u.message;
  EXPECT_EQ(u.rows_affected, 111);
  jet::QueryResult r = Query("select 内容 from rj where 标题 like 't1%'");
  ASSERT_EQ(r.rows.size(), 111u);
  for (const auto& row : r.rows) EXPECT_EQ(row[0].text, std::string(3000, 'n'));
  EXPECT_EQ(Query("select * from rj").rows.size(), 200u);
  ASSERT_TRUE(Exec("delete from rj where 标题 like 't1%'").ok);
  EXPECT_EQ(Query("select * from rj").rows.size(), 89u);
}

}  // namespace
