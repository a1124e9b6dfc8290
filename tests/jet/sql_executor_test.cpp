/*
 * Drives the statement executor end to end against in-memory tables shaped like a diary program's
 * two tables: a user table seeded with one row and an entry table seeded with a help entry. The
 * DiaryTables fixture sends every query and statement through Query and Execute. After each call
 * these check that the tables' bookkeeping shows no open statement and as many ends as begins.
 * Parameterized suites list failing queries and statements with the code and message text they
 * must give, and failed statements must leave every row unchanged. Other tests cover conversions
 * to column types, comparison rules, auto numbers, storage failures injected through the memory
 * tables, and row-by-row delivery.
 */
#include "jet/sql_executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "memory_tables.h"

namespace jet {
namespace {

using testing::MemoryTable;
using testing::MemoryTables;

// Shorthands for building text, integer and byte values in the cases below; Bytes wraps the list
// in jet::Bytes, the type it shadows inside this namespace.
Value Text(const char* s) { return Value::FromText(s); }
Value Int(std::int64_t v) { return Value::FromInt(v); }
Value Bytes(std::initializer_list<std::uint8_t> b) { return Value::FromBytes(jet::Bytes(b)); }

// Column list of the entry table. The fourth field is true only for 编号, the column whose values
// these tests see drawn as auto numbers. The Text columns allow 255 characters, and the Memo and
// Ole columns carry 0.
std::vector<ColumnInfo> DiaryEntryColumns() {
  return {{"编号", ColumnType::Long, 0, true},   {"标题", ColumnType::Text, 255, false},
          {"日期", ColumnType::Text, 255, false}, {"背景颜色", ColumnType::Text, 255, false},
          {"内容", ColumnType::Memo, 0, false},   {"表情", ColumnType::Ole, 0, false},
          {"天气", ColumnType::Ole, 0, false}};
}

// The diary's two tables with their seed rows and counters.
class DiaryTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument is the number the next drawn auto number takes: the seed row below leaves
    // 编号 out and gets 22, and a later insert into 用户 gets 23.
    MemoryTable& users = db.Add("用户", {{"编号", ColumnType::Long, 0, true},
                                         {"用户名", ColumnType::Text, 255, false},
                                         {"密码", ColumnType::Text, 255, false}},
                                22);
    // Insert pairs column indices with values, here 用户名 and 密码; a failed seed stops SetUp through
    // ASSERT_TRUE.
    ASSERT_TRUE(users.Insert({1, 2}, {Text("岚笺"), Text("1679091c5a880faf6fb5e6087eb1b2dc")}).ok());
    // Seeded at 539, so the help entry gets 539 and the first insert in a test draws 540.
    MemoryTable& entries = db.Add("rj", DiaryEntryColumns(), 539);
    // Fills every column except 编号; 背景颜色 gets an empty text, and the two Ole columns get short
    // byte strings.
    ASSERT_TRUE(entries
                    .Insert({1, 2, 3, 4, 5, 6}, {Text("岚笺日记帮助"), Text("2009-1-24"), Text(""),
                                                 Text("<html><body>帮助 Help</body></html>"), Bytes({'G', 'I', 'F'}),
                                                 Bytes({'G', 'I', 'F', '8'})})
                    .ok());
  }

  // Accessors into db so a test can inspect stored rows directly after a statement, without going
  // through the executor.
  MemoryTable& rj() { return db.Get("rj"); }
  MemoryTable& users() { return db.Get("用户"); }

  // Runs a query and then checks that it closed its statement, so each test also verifies the
  // begin, commit and rollback accounting whether the query succeeded or failed.
  Result<QueryRows> Query(const std::string& sql, std::vector<Value> parameters = {}) {
    Result<QueryRows> result = RunQuery(db, sql, parameters);
    CheckStatementClosed();
    return result;
  }
  Result<ExecuteSummary> Execute(const std::string& sql, std::vector<Value> parameters = {}) {
    Result<ExecuteSummary> result = ExecuteStatement(db, sql, parameters);
    CheckStatementClosed();
    return result;
  }
  // Every statement the executor began must have ended exactly once, by commit or by rollback, and
  // none may still be open.
  void CheckStatementClosed() {
    EXPECT_FALSE(db.in_statement);
    EXPECT_EQ(db.begun, db.committed + db.rolled_back);
  }
  // The rows of a query that is expected to succeed.
  static std::vector<std::vector<Value>> Rows(const Result<QueryRows>& result) {
    EXPECT_TRUE(result.ok()) << result.status().ToString();
    return result.ok() ? result->rows : std::vector<std::vector<Value>>{};
  }
  // The titles of the rows of a query that is expected to succeed, in order.
  static std::vector<std::string> Titles(const Result<QueryRows>& result) {
    // Finds the 标题 column among the result's columns, taking the last one if the name appears more
    // than once. A result without it leaves column at -1, and at() then throws on the converted
    // index, so callers only use this on queries that return 标题.
    EXPECT_TRUE(result.ok()) << result.status().ToString();
    if (!result.ok()) return {};
    std::vector<std::string> titles;
    int column = -1;
    for (std::size_t i = 0; i < result->columns.size(); ++i) {
      if (result->columns[i].name == "标题") column = static_cast<int>(i);
    }
    for (const auto& row : result->rows) titles.push_back(row.at(static_cast<std::size_t>(column)).text);
    return titles;
  }

  // The in-memory tables; besides rows they expose the statement counters and the failure switches
  // that tests set to inject storage errors.
  MemoryTables db;
};

// Replays the diary's statements in order, each step depending on the rows the earlier ones left:
// login, save, list, search, open, edit, user settings, delete and a final insert.
TEST_F(DiaryTables, TheDiarysStatementsEndToEnd) {
  // Login: the first row of 用户, with the statement's trailing blank.
  for (const char* sql : {"select * from 用户 ", "select * from 用户"}) {
    // Both spellings must give the same result, so the trailing blank is not taken as part of the
    // table name.
    Result<QueryRows> users = Query(sql);
    ASSERT_TRUE(users.ok()) << users.status().message();
    ASSERT_EQ(users->columns.size(), 3u);
    EXPECT_EQ(users->columns[0].name, "编号");
    EXPECT_EQ(users->columns[1].name, "用户名");
    EXPECT_EQ(users->columns[2].name, "密码");
    ASSERT_EQ(users->rows.size(), 1u);
    // 22 comes from the counter the fixture gave the user table.
    EXPECT_EQ(users->rows[0][0].i, 22);
    EXPECT_EQ(users->rows[0][1].text, "岚笺");
  }

  // Saving a new entry: the title check, then the insert with three bound values.
  Result<QueryRows> titles = Query("select 标题 from rj");
  ASSERT_TRUE(titles.ok()) << titles.status().message();
  ASSERT_EQ(titles->columns.size(), 1u);
  EXPECT_EQ(Titles(titles), std::vector<std::string>{"岚笺日记帮助"});
  // Three values are literals in the SQL, and three are bound to the ? marks in order: 内容, 表情,
  // then 天气, which receives an empty byte string.
  Result<ExecuteSummary> inserted = Execute(
      "INSERT INTO rj ([标题],[日期],[背景颜色],[内容],[表情],[天气]) VALUES ('春游','2012-2-25','', ?,?,? )",
      {Text("<p>春天来了</p>"), Bytes({1, 2, 3}), Value::FromBytes({})});
  ASSERT_TRUE(inserted.ok()) << inserted.status().message();
  EXPECT_EQ(inserted->rows_affected, 1);
  // The seed row took 539 from the counter, so the new row draws 540.
  EXPECT_EQ(inserted->new_id, 540);
  ASSERT_EQ(rj().rows().size(), 2u);
  EXPECT_EQ(rj().At(1, "编号").i, 540);
  EXPECT_EQ(rj().At(1, "标题").text, "春游");
  // The empty literal '' is stored as an empty text and is not turned into Null.
  EXPECT_EQ(rj().At(1, "背景颜色").kind, Value::Kind::Text);
  EXPECT_EQ(rj().At(1, "内容").text, "<p>春天来了</p>");
  EXPECT_EQ(rj().At(1, "表情").bytes, (jet::Bytes{1, 2, 3}));
  // An empty byte string bound to an Ole column keeps the Bytes kind.
  EXPECT_EQ(rj().At(1, "天气").kind, Value::Kind::Bytes);

  // The list: every entry, in storage order.
  Result<QueryRows> all = Query("select * from rj");
  ASSERT_TRUE(all.ok()) << all.status().message();
  ASSERT_EQ(all->columns.size(), 7u);
  EXPECT_EQ(all->columns[6].name, "天气");
  // Titles come back in insertion order, with no sorting.
  EXPECT_EQ(Titles(all), (std::vector<std::string>{"岚笺日记帮助", "春游"}));

  // Queries by title, date and content, with literals and with bound patterns.
  EXPECT_EQ(Titles(Query("select * from rj where 标题 like '%春%'")), std::vector<std::string>{"春游"});
  // Bound patterns use the same % wildcard as literal ones.
  EXPECT_EQ(Titles(Query("select * from rj where 标题 like ?", {Text("%日记%")})),
            std::vector<std::string>{"岚笺日记帮助"});
  EXPECT_EQ(Titles(Query("select * from rj where 日期 like '%2012-2-2%'")), std::vector<std::string>{"春游"});
  // The pattern is lower case but the stored text has Help, so LIKE matches without regard to
  // ASCII case.
  EXPECT_EQ(Titles(Query("select * from rj where 内容 like ?", {Text("%help%")})),
            std::vector<std::string>{"岚笺日记帮助"});
  // A pattern that matches nothing gives a successful empty result, not an error.
  EXPECT_TRUE(Rows(Query("select * from rj where 标题 like '%夏%'")).empty());

  // Opening an entry by its id.
  const std::vector<std::vector<Value>> opened = Rows(Query("select * from rj where 编号=540"));
  ASSERT_EQ(opened.size(), 1u);
  // Column 2 is 日期, because * expands to all seven columns in the table's declared order.
  EXPECT_EQ(opened[0][2].text, "2012-2-25");

  // Changing it: 表情 and 天气 are not written.
  Result<ExecuteSummary> updated = Execute(
      "update rj set 标题='春游记',日期='2012-2-26',背景颜色='/music/a.mp3',内容=? where 编号=540",
      {Text("<p>改过</p>")});
  ASSERT_TRUE(updated.ok()) << updated.status().message();
  EXPECT_EQ(updated->rows_affected, 1);
  // An update reports new_id 0.
  EXPECT_EQ(updated->new_id, 0);
  EXPECT_EQ(rj().At(1, "标题").text, "春游记");
  EXPECT_EQ(rj().At(1, "背景颜色").text, "/music/a.mp3");
  EXPECT_EQ(rj().At(1, "内容").text, "<p>改过</p>");
  // Columns not named in SET keep their stored bytes.
  EXPECT_EQ(rj().At(1, "表情").bytes, (jet::Bytes{1, 2, 3}));
  // The where clause limited the update to 540, so the seed row keeps its title.
  EXPECT_EQ(rj().At(0, "标题").text, "岚笺日记帮助");

  // The user settings window: select by id, then the update with its missing blank before where.
  EXPECT_EQ(Rows(Query("select * from 用户 where 编号=22")).size(), 1u);
  Result<ExecuteSummary> renamed =
      Execute("update 用户 set 用户名='新名字' ,密码='0cc175b9c0f1b6a831c399e269772661'where 编号=22");
  ASSERT_TRUE(renamed.ok()) << renamed.status().message();
  EXPECT_EQ(users().At(0, "用户名").text, "新名字");
  EXPECT_EQ(users().At(0, "密码").text, "0cc175b9c0f1b6a831c399e269772661");

  // Deleting it.
  Result<ExecuteSummary> deleted = Execute("delete from rj where 编号=540");
  ASSERT_TRUE(deleted.ok()) << deleted.status().message();
  EXPECT_EQ(deleted->rows_affected, 1);
  EXPECT_EQ(deleted->new_id, 0);
  EXPECT_EQ(Titles(Query("select * from rj")), std::vector<std::string>{"岚笺日记帮助"});

  // The next insert gets the next number; ids are not reused.
  Result<ExecuteSummary> next = Execute("insert into rj (标题) values (?)", {Text("x")});
  ASSERT_TRUE(next.ok());
  // The new row is row 1 because the seed row is row 0; the deleted 540 is not drawn again, so the
  // counter gives 541.
  EXPECT_EQ(rj().At(1, "编号").i, 541);
  EXPECT_EQ(next->new_id, 541);
}

// A where clause that matches no row is not an error: the statement succeeds with zero rows
// affected and leaves the seed row as it was.
TEST_F(DiaryTables, StatementsThatChangeNoRowSucceed) {
  for (const char* sql : {"update rj set 标题='x' where 编号=999", "delete from rj where 编号=999"}) {
    Result<ExecuteSummary> result = Execute(sql);
    ASSERT_TRUE(result.ok()) << sql << ": " << result.status().message();
    EXPECT_EQ(result->rows_affected, 0) << sql;
    EXPECT_EQ(result->new_id, 0) << sql;
  }
  EXPECT_EQ(rj().At(0, "标题").text, "岚笺日记帮助");
}

// Queries that fail: no rows, a code for the kind of failure, a message that says why.
struct FailingQuery {
  const char* sql;
  std::vector<Value> parameters;
  StatusCode code;
  // A piece of text the status message must contain, not its full text.
  const char* says;
};

// Reuses the diary fixture so each case runs against the seeded tables and goes through the
// statement check in Query.
class FailingQueries : public DiaryTables, public ::testing::WithParamInterface<FailingQuery> {};

// Each case runs twice, through RunQuery and through the callback form RunQueryEach, and both must
// report the same code and the same full message.
TEST_P(FailingQueries, GiveNoRows) {
  const FailingQuery& c = GetParam();
  Result<QueryRows> result = Query(c.sql, c.parameters);
  ASSERT_FALSE(result.ok()) << c.sql;
  EXPECT_EQ(result.status().code(), c.code) << result.status().ToString();
  EXPECT_NE(result.status().message().find(c.says), std::string::npos) << result.status().message();
  // Taken row by row, the query fails the same way before it names a column or hands out a row.
  int columns_seen = 0, rows_seen = 0;
  // The first callback receives the column list and the second receives each row, returning true
  // to keep going.
  const Status each = RunQueryEach(
      db, c.sql, c.parameters, [&](const std::vector<ColumnInfo>&) { ++columns_seen; },
      [&](const std::vector<Value>&) {
        ++rows_seen;
        return true;
      });
  // RunQueryEach is called on db directly, so the statement check that Query does is repeated
  // here.
  CheckStatementClosed();
  EXPECT_EQ(each.code(), c.code);
  EXPECT_EQ(each.message(), result.status().message());
  // Neither callback may run: the failure comes before the column list is handed out.
  EXPECT_EQ(columns_seen, 0);
  EXPECT_EQ(rows_seen, 0);
}

// Short names for the two codes the cases below expect.
constexpr StatusCode kNotFound = StatusCode::kNotFound;
constexpr StatusCode kInvalid = StatusCode::kInvalidArgument;

// Positions in messages count characters from 1, not bytes: in 'select 标题, 作者 from rj' the name 作者
// starts at character 12, where a byte count would give 16. The literal '539' against the Long 编号
// is a type mismatch, while the same text bound as a parameter is converted, as the Comparisons
// cases show.
INSTANTIATE_TEST_SUITE_P(All, FailingQueries, ::testing::Values(
    FailingQuery{"select * from rj where 选择查询类别=5", {}, kNotFound, "Unknown column '选择查询类别' at character 24: table 'rj' has no such column"},
    FailingQuery{"select * from 日记", {}, kNotFound, "Unknown table '日记' at character 15"},
    FailingQuery{"select 标题, 作者 from rj", {}, kNotFound, "Unknown column '作者' at character 12"},
    FailingQuery{"select * from rj where 标题 like '%it's%'", {}, kInvalid, "Syntax error at character"},
    FailingQuery{"select * from rj order by 编号", {}, kInvalid, "Syntax error"},
    FailingQuery{"select * from rj where 标题 like ?", {}, kInvalid, "1 parameter mark (?) but 0 values were given"},
    FailingQuery{"select * from rj", {Text("x")}, kInvalid, "0 parameter marks (?) but 1 value was given"},
    FailingQuery{"select * from rj where 编号=?", {Int(1), Int(2)}, kInvalid, "1 parameter mark (?) but 2 values"},
    FailingQuery{"select * from rj where 编号='539'", {}, kInvalid, "Data type mismatch in criteria expression"},
    FailingQuery{"select * from rj where 标题=5", {}, kInvalid, "Data type mismatch in criteria expression"},
    FailingQuery{"select * from rj where 编号=?", {Text("abc")}, kInvalid, "Data type mismatch in criteria expression"},
    FailingQuery{"select * from rj where 编号=?", {Bytes({1})}, kInvalid, "Data type mismatch"},
    FailingQuery{"select * from rj where 标题 like '%[春%'", {}, kInvalid, "Invalid pattern string"},
    FailingQuery{"select * from rj where 表情 like '%'", {}, kInvalid, "cannot be compared with LIKE"},
    FailingQuery{"select * from rj where 表情 = ?", {Bytes({1})}, kInvalid, "cannot be compared with ="},
    FailingQuery{"delete from rj where 编号=539", {}, kInvalid, "Only a SELECT statement gives rows"}));

// Statements that fail: ExecuteStatement gives the failure and the tables keep every row as it was.
struct FailingStatement {
  const char* sql;
  std::vector<Value> parameters;
  StatusCode code;
  const char* says;
};

class FailingStatements : public DiaryTables, public ::testing::WithParamInterface<FailingStatement> {};

// Records the entry count and the seed title before the call and checks them after, together with
// the user name, so a failure partway through must leave both tables untouched.
TEST_P(FailingStatements, ChangeNothing) {
  const FailingStatement& c = GetParam();
  const auto entries_before = rj().rows().size();
  const std::string title_before = rj().At(0, "标题").text;
  Result<ExecuteSummary> result = Execute(c.sql, c.parameters);
  ASSERT_FALSE(result.ok()) << c.sql;
  EXPECT_EQ(result.status().code(), c.code) << result.status().ToString();
  EXPECT_NE(result.status().message().find(c.says), std::string::npos) << result.status().message();
  EXPECT_EQ(rj().rows().size(), entries_before);
  EXPECT_EQ(rj().At(0, "标题").text, title_before);
  EXPECT_EQ(users().At(0, "用户名").text, "岚笺");
}

// 255 characters fit the Text columns of rj exactly; 256 is one too many.
const std::string k255(255, 'a');
const std::string k256(256, 'a');

// In the first case the statement ends with 编号= at character 59, so the missing value is reported
// one past the end, at 60. An empty bound text is not taken as zero for a Long column but fails as
// not a number, and 3000000000 lies beyond the Long range.
INSTANTIATE_TEST_SUITE_P(All, FailingStatements, ::testing::Values(
    // 修 改 after 新 建: no id after 编号=.
    FailingStatement{"update rj set 标题='春游',日期='2012-2-25',背景颜色='',内容=? where 编号=", {Text("x")},
                     kInvalid, "Syntax error at character 60"},
    // A quote in the pasted title.
    FailingStatement{"INSERT INTO rj ([标题],[日期],[背景颜色],[内容],[表情],[天气]) VALUES ('it's','2012-2-25','', ?,?,? )",
                     {Text(""), Bytes({}), Bytes({})}, kInvalid, "Syntax error"},
    FailingStatement{"update 用户 set 用户名='o'neil' ,密码='x'where 编号=22", {}, kInvalid, "Syntax error"},
    FailingStatement{"insert into 日记 (标题) values ('x')", {}, kNotFound, "Unknown table '日记' at character 13"},
    FailingStatement{"insert into rj (标题, 作者) values ('x', 'y')", {}, kNotFound, "Unknown column '作者' at character 21"},
    FailingStatement{"update rj set 作者='y' where 编号=539", {}, kNotFound, "Unknown column '作者' at character 15"},
    FailingStatement{"update rj set 标题='y' where 作者=539", {}, kNotFound, "Unknown column '作者' at character 28"},
    FailingStatement{"delete from 日记 where 编号=539", {}, kNotFound, "Unknown table '日记' at character 13"},
    FailingStatement{"delete from rj where 作者=539", {}, kNotFound, "Unknown column"},
    FailingStatement{"insert into rj (标题, 内容) values (?, ?)", {Text("x")}, kInvalid, "2 parameter marks (?) but 1 value"},
    FailingStatement{"insert into rj (标题) values ('x')", {Text("x")}, kInvalid, "0 parameter marks (?) but 1 value"},
    FailingStatement{"delete from rj where 编号=?", {}, kInvalid, "1 parameter mark (?) but 0 values"},
    FailingStatement{"insert into rj (标题) values (?)", {Value::FromText(k256)}, kInvalid,
                     "is 256 characters long; the column holds at most 255"},
    FailingStatement{"update rj set 日期=? where 编号=539", {Value::FromText(k256)}, kInvalid, "at most 255"},
    FailingStatement{"update rj set 日期=? where 编号=539", {Value::FromText(k255 + "😀")}, kInvalid,
                     "is 257 characters long"},  // a character beyond the BMP is two in the file
    FailingStatement{"insert into rj (标题, 标题) values ('a', 'b')", {}, kInvalid, "named twice"},
    FailingStatement{"update rj set 标题='a', [标题]='b' where 编号=539", {}, kInvalid, "set twice"},
    FailingStatement{"update rj set 编号=1 where 编号=539", {}, kInvalid, "AutoNumber"},
    FailingStatement{"insert into rj (编号) values ('abc')", {}, kInvalid, "not a number"},
    FailingStatement{"insert into rj (编号) values (?)", {Text("")}, kInvalid, "not a number"},
    FailingStatement{"insert into rj (编号) values (3000000000)", {}, kInvalid, "out of range"},
    FailingStatement{"insert into rj (表情) values ('GIF')", {}, kInvalid, "Data type mismatch"},
    FailingStatement{"insert into rj (标题) values (?)", {Bytes({1})}, kInvalid, "Data type mismatch"},
    FailingStatement{"delete from rj where 编号='539'", {}, kInvalid, "criteria"},
    FailingStatement{"update rj set 标题='x' where 标题 like '%[春%'", {}, kInvalid, "Invalid pattern string"},
    FailingStatement{"select * from rj", {}, kInvalid, "run it as a query"}));

// The size limit counts characters, with one beyond the BMP counting as two. With a limit of 3,
// 春夏秋 fits and 春夏秋冬 does not; a😀 counts 1 + 2 = 3 and fits, while ab😀 counts 4 and fails. The Memo
// column takes 100000 characters.
TEST(TooLongTexts, TheLimitCountsCharactersNotBytes) {
  MemoryTables db;
  // Added without a counter argument, so neither column is auto-numbered and new_id stays 0.
  db.Add("t", {{"s", ColumnType::Text, 3, false}, {"m", ColumnType::Memo, 0, false}});
  struct Case {
    const char* sql;
    Value text;
    bool fits;
  };
  const Case cases[] = {
      {"insert into t (s) values (?)", Text("春夏秋"), true},
      {"insert into t (s) values (?)", Text("春夏秋冬"), false},
      {"insert into t (s) values (?)", Text("a😀"), true},
      {"insert into t (s) values (?)", Text("ab😀"), false},
      {"insert into t (m) values (?)", Value::FromText(std::string(100000, 'x')), true},
  };
  for (const Case& c : cases) {
    // Labels any failure with the first 20 bytes of the text.
    SCOPED_TRACE(c.text.text.substr(0, 20));
    Result<ExecuteSummary> result = ExecuteStatement(db, c.sql, {c.text});
    EXPECT_EQ(result.ok(), c.fits) << result.status().ToString();
    if (!c.fits) {
      EXPECT_EQ(result.status().code(), StatusCode::kInvalidArgument);
    } else if (result.ok()) {
      EXPECT_EQ(result->new_id, 0);  // the table has no auto-number column
    }
  }
  // Only the three cases that fit left a row.
  EXPECT_EQ(db.Get("t").rows().size(), 3u);
}

// Bound texts are not parsed as SQL. Quotes, a text shaped like a second statement, a lone ?, LIKE
// wildcards, surrounding blanks and the empty text are all stored as given and found again.
TEST_F(DiaryTables, BoundTextsAreStoredAsTheyStand) {
  const std::vector<std::string> titles = {"it's", "O'Neil's \"best\" day", "''", "'; delete from rj where 编号=539; --",
                                           "?", "%_[!]", "  blanks  ", ""};
  for (const std::string& title : titles) {
    Result<ExecuteSummary> result =
        Execute("INSERT INTO rj ([标题],[日期],[背景颜色],[内容],[表情],[天气]) VALUES (?,?,?,?,?,?)",
                {Value::FromText(title), Text("2012-2-25"), Text(""), Text("<p>x</p>"), Bytes({}), Bytes({})});
    ASSERT_TRUE(result.ok()) << title << ": " << result.status().message();
  }
  // One more for the seed entry, which stays row 0, so title i lands at row i + 1.
  ASSERT_EQ(rj().rows().size(), titles.size() + 1);
  for (std::size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(rj().At(i + 1, "标题").text, titles[i]);

  // Each one is found again by = and by LIKE with its own text bound.
  for (const std::string& title : titles) {
    // Each search must return exactly one row, so = treats %, _, [ and ! as plain characters and
    // does not trim blanks.
    Result<QueryRows> equal = Query("select * from rj where 标题=?", {Value::FromText(title)});
    ASSERT_TRUE(equal.ok()) << equal.status().message();
    EXPECT_EQ(Titles(equal), std::vector<std::string>{title});
  }
  // The bound pattern %'% matches the four titles that contain a single quote, in insertion order.
  EXPECT_EQ(Titles(Query("select * from rj where 标题 like ?", {Text("%'%")})),
            (std::vector<std::string>{"it's", "O'Neil's \"best\" day", "''", "'; delete from rj where 编号=539; --"}));
  // Inside a literal, '' stands for one quote, so this pattern equals the bound one and finds the
  // same four rows.
  EXPECT_EQ(Titles(Query("select * from rj where 标题 like '%''%'")).size(), 4u);
}

// WHERE c = value: how values compare with each column type.
struct Comparison {
  const char* sql;
  std::vector<Value> parameters;
  // The expected 标题 values in storage order; empty when no row should match.
  std::vector<std::string> titles;
};

// Adds a table n with Text, Integer and Double columns alongside the diary tables.
class Comparisons : public DiaryTables, public ::testing::WithParamInterface<Comparison> {
 protected:
  void SetUp() override {
    DiaryTables::SetUp();
    // n has no auto-number column, so its rows are told apart only by 标题.
    db.Add("n", {{"标题", ColumnType::Text, 255, false},
                 {"i", ColumnType::Integer, 0, false},
                 {"d", ColumnType::Double, 0, false}});
    ASSERT_TRUE(db.Get("n").Insert({0, 1, 2}, {Text("one"), Int(1), Value::FromDouble(1.0)}).ok());
    ASSERT_TRUE(db.Get("n").Insert({0, 1, 2}, {Text("ONE half"), Int(2), Value::FromDouble(0.5)}).ok());
    // The third row sets only 标题 and leaves i and d unset, so it matches none of the numeric
    // comparisons.
    ASSERT_TRUE(db.Get("n").Insert({0}, {Text("none")}).ok());
  }
};

TEST_P(Comparisons, SelectTheRightRows) {
  const Comparison& c = GetParam();
  Result<QueryRows> result = Query(c.sql, c.parameters);
  ASSERT_TRUE(result.ok()) << c.sql << ": " << result.status().message();
  EXPECT_EQ(Titles(result), c.titles) << c.sql;
}

// Text compares without ASCII case but with its blanks. An Int bound against a text column
// compares as its text, so 1 never equals one. A bound text against a number is converted with its
// blanks trimmed, and 1.5 bound to the Integer i rounds half to even, to 2. Numbers matched with
// LIKE use their text form, so 0.5 matches '0.5'.
INSTANTIATE_TEST_SUITE_P(All, Comparisons, ::testing::Values(
    Comparison{"select * from rj where 标题='岚笺日记帮助'", {}, {"岚笺日记帮助"}},
    Comparison{"select * from n where 标题='ONE'", {}, {"one"}},            // text: case-insensitive
    Comparison{"select * from n where 标题=?", {Text("One Half")}, {"ONE half"}},
    Comparison{"select * from n where 标题='one '", {}, {}},                // blanks count
    Comparison{"select * from n where 标题=?", {Int(1)}, {}},               // bound number: its text "1"
    Comparison{"select * from n where i=1", {}, {"one"}},
    Comparison{"select * from n where i=1.0", {}, {"one"}},
    Comparison{"select * from n where i=?", {Text(" 2 ")}, {"ONE half"}},   // bound text: converted
    Comparison{"select * from n where i=?", {Value::FromDouble(1.5)}, {"ONE half"}},  // rounds half to even
    Comparison{"select * from n where d=0.5", {}, {"ONE half"}},
    Comparison{"select * from n where d=?", {Text("1")}, {"one"}},
    Comparison{"select * from n where d=?", {Value::Null()}, {}},          // Null equals nothing
    Comparison{"select * from n where 标题 like ?", {Value::Null()}, {}},
    Comparison{"select * from n where i like '%2%'", {}, {"ONE half"}},     // numbers as their text
    Comparison{"select * from n where d like '0.5'", {}, {"ONE half"}},
    Comparison{"select * from n where 标题 like 'o%'", {}, {"one", "ONE half"}},
    Comparison{"select * from n where 标题 like ?", {Int(1)}, {}},
    Comparison{"select * from n where [标题] LIKE '[!o]%'", {}, {"none"}},
    Comparison{"SELECT * FROM N WHERE I=2", {}, {"ONE half"}},              // names: ASCII case ignored
    Comparison{"select * from rj where 编号=?", {Text("539")}, {"岚笺日记帮助"}},
    Comparison{"select * from rj where 编号=?", {Value::FromDouble(539)}, {"岚笺日记帮助"}}));  // numbers bound as doubles

TEST(ConvertToColumn, ConvertsAsDocumented) {
  // Text limit 10, so the 11-character input below fails.
  const ColumnInfo text{"t", ColumnType::Text, 10, false};
  const ColumnInfo memo{"m", ColumnType::Memo, 0, false};
  const ColumnInfo byte{"b", ColumnType::Byte, 0, false};
  const ColumnInfo integer{"i", ColumnType::Integer, 0, false};
  const ColumnInfo lng{"l", ColumnType::Long, 0, false};
  const ColumnInfo dbl{"d", ColumnType::Double, 0, false};
  const ColumnInfo ole{"o", ColumnType::Ole, 0, false};
  const ColumnInfo yesno{"y", ColumnType::Boolean, 0, false};
  // Each case gives the target column, the input, whether conversion succeeds and, if it does, the
  // expected value. Halves go to the even integer (2.5 to 2, 3.5 to 4, -2.5 to -2), true becomes
  // -1 in a Long column and any nonzero number becomes true in a Boolean one. Text for a number
  // may carry blanks and an exponent, but not a hex prefix, inf or trailing words.
  struct Case {
    const ColumnInfo* column;
    Value in;
    bool ok;
    Value out;
  } cases[] = {
      {&text, Text("abc"), true, Text("abc")},
      {&text, Int(-42), true, Text("-42")},
      {&text, Value::FromDouble(1.5), true, Text("1.5")},
      {&text, Value::FromDouble(539), true, Text("539")},
      {&text, Value::FromDouble(0.1), true, Text("0.1")},
      {&text, Value::FromDouble(1e20), true, Text("1E+20")},
      {&text, Value::FromText("12345678901"), false, {}},
      {&text, Value::FromBool(true), false, {}},
      {&text, Bytes({1}), false, {}},
      {&text, Value::Null(), true, Value::Null()},
      {&memo, Value::FromText(std::string(70000, 'x')), true, Value::FromText(std::string(70000, 'x'))},
      {&byte, Int(255), true, Int(255)},
      {&byte, Int(256), false, {}},
      {&byte, Int(-1), false, {}},
      {&integer, Int(-32768), true, Int(-32768)},
      {&integer, Int(32768), false, {}},
      {&lng, Int(2147483647), true, Int(2147483647)},
      {&lng, Int(2147483648LL), false, {}},
      {&lng, Value::FromDouble(2.5), true, Int(2)},
      {&lng, Value::FromDouble(3.5), true, Int(4)},
      {&lng, Value::FromDouble(-2.5), true, Int(-2)},
      {&lng, Text("539"), true, Int(539)},
      {&lng, Text(" -7 "), true, Int(-7)},
      {&lng, Text("2e3"), true, Int(2000)},
      {&lng, Text("0x10"), false, {}},
      {&lng, Text("inf"), false, {}},
      {&lng, Text("5 apples"), false, {}},
      {&lng, Value::FromBool(true), true, Int(-1)},
      {&dbl, Int(3), true, Value::FromDouble(3)},
      {&dbl, Text("0.25"), true, Value::FromDouble(0.25)},
      {&ole, Bytes({1, 2}), true, Bytes({1, 2})},
      {&ole, Text(""), false, {}},
      {&yesno, Int(5), true, Value::FromBool(true)},
      {&yesno, Text("yes"), false, {}},
  };
  for (const Case& c : cases) {
    Value out;
    const Status converted = ConvertToColumn(*c.column, c.in, &out);
    // A label joining the input's text, integer and double fields, because the loop does not know
    // which one is set.
    const std::string what = c.column->name + " <- " + c.in.text + std::to_string(c.in.i) + std::to_string(c.in.d);
    ASSERT_EQ(converted.ok(), c.ok) << what << " " << converted.message();
    // Failures must be kInvalidArgument with some message; their out value is not checked.
    if (!converted.ok()) {
      EXPECT_EQ(converted.code(), StatusCode::kInvalidArgument) << what;
      EXPECT_FALSE(converted.message().empty());
      continue;
    }
    // Every field is compared, so a conversion that leaves a stray field set also fails.
    EXPECT_EQ(out.kind, c.out.kind) << what;
    EXPECT_EQ(out.text, c.out.text) << what;
    EXPECT_EQ(out.i, c.out.i) << what;
    EXPECT_EQ(out.d, c.out.d) << what;
    EXPECT_EQ(out.b, c.out.b) << what;
    EXPECT_EQ(out.bytes, c.out.bytes) << what;
  }
}

// The memory table logs each column index it reads in reads. This query must read the where column
// 编号 (index 0) and then the selected 标题 (index 1), in that order and nothing else.
TEST_F(DiaryTables, AQueryReadsOnlyTheColumnsItNeeds) {
  rj().reads.clear();
  Result<QueryRows> result = Query("select 标题 from rj where 编号=539");
  ASSERT_TRUE(result.ok()) << result.status().message();
  ASSERT_EQ(result->rows.size(), 1u);
  EXPECT_EQ(result->rows[0][0].text, "岚笺日记帮助");
  EXPECT_EQ(rj().reads, (std::vector<int>{0, 1}));

  // A row that fails the test has none of its other columns read.
  rj().reads.clear();
  EXPECT_TRUE(Rows(Query("select * from rj where 标题 like '%nothing%'")).empty());
  EXPECT_EQ(rj().reads, (std::vector<int>{1}));
}

// Failure switches are set on one table or on db and reset after each part, so the next part runs
// on working storage.
TEST_F(DiaryTables, StorageFailuresFailTheStatementAndUndoItsWrites) {
  // Two rows match; the second delete fails; the first is undone.
  ASSERT_TRUE(Execute("insert into rj (标题) values ('x')").ok());
  ASSERT_TRUE(Execute("insert into rj (标题) values ('X')").ok());
  // One write succeeds and the next fails. 'x' and 'X' both match because text equality ignores
  // case, so the first delete goes through and the second one fails.
  rj().writes_before_failure = 1;
  Result<ExecuteSummary> result = Execute("delete from rj where 标题='x'");
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.status().code(), StatusCode::kDiskFull);
  EXPECT_EQ(result.status().message(), "disk full");
  // The seed row plus the two inserted rows: the delete that went through was rolled back.
  EXPECT_EQ(rj().rows().size(), 3u);
  EXPECT_EQ(db.rolled_back, 1);
  rj().writes_before_failure = -1;

  // With every write failing, neither the insert nor the update may leave a change.
  rj().fail_writes = true;
  for (const char* sql : {"insert into rj (标题) values ('y')", "update rj set 标题='y' where 编号=539"}) {
    SCOPED_TRACE(sql);
    Result<ExecuteSummary> failed = Execute(sql);
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.status().code(), StatusCode::kDiskFull);
  }
  EXPECT_EQ(rj().At(0, "标题").text, "岚笺日记帮助");
  rj().fail_writes = false;

  // A read that fails makes the query fail with no rows.
  rj().fail_read_column = 4;
  Result<QueryRows> query = Query("select * from rj");
  EXPECT_FALSE(query.ok());
  EXPECT_EQ(query.status().code(), StatusCode::kCorrupt);
  EXPECT_EQ(query.status().message(), "bad long value chain");
  Result<ExecuteSummary> unread = Execute("delete from rj where 内容='x'");
  EXPECT_FALSE(unread.ok());
  EXPECT_EQ(unread.status().code(), StatusCode::kCorrupt);
  rj().fail_read_column = -1;

  // A statement that cannot begin (the file is locked) fails before touching anything.
  db.fail_begin = true;
  Result<QueryRows> busy = Query("select * from rj");
  EXPECT_FALSE(busy.ok());
  EXPECT_EQ(busy.status().code(), StatusCode::kBusy);
  Result<ExecuteSummary> locked = Execute("delete from rj where 编号=539");
  EXPECT_FALSE(locked.ok());
  EXPECT_EQ(locked.status().code(), StatusCode::kBusy);
  EXPECT_EQ(locked.status().message(), "database is locked");
  db.fail_begin = false;
  EXPECT_EQ(rj().rows().size(), 3u);

  // A table the storage side cannot load is its failure, not an unknown table.
  db.fail_find = true;
  Result<QueryRows> unloaded = Query("select * from rj");
  EXPECT_FALSE(unloaded.ok());
  EXPECT_EQ(unloaded.status().code(), StatusCode::kCorrupt);
  EXPECT_EQ(unloaded.status().message(), "bad table definition");
  Result<ExecuteSummary> unloaded_write = Execute("delete from rj where 编号=539");
  EXPECT_EQ(unloaded_write.status().code(), StatusCode::kCorrupt);
  db.fail_find = false;
  EXPECT_EQ(rj().rows().size(), 3u);
}

// ExecuteSummary::new_id: the auto number the inserted row got, drawn or given; 0 for other statements
// and for tables without an auto-number column.
TEST_F(DiaryTables, AnInsertTellsTheNumberItsRowGot) {
  // A table with no auto-number column, for the insert that must report new_id 0.
  db.Add("plain", {{"标题", ColumnType::Text, 255, false}});
  struct Case {
    const char* sql;
    std::vector<Value> parameters;
    std::int64_t new_id;
    std::int64_t rows_affected;
  };
  // Cases run in order and build on each other. 540 and 541 are drawn, 700 is given as text and
  // converted, and the next drawn number is 701 because the counter moves past a given one. The
  // user table draws 23, and deleting 541 a second time affects 0 rows.
  const Case cases[] = {
      {"insert into rj (标题) values ('a')", {}, 540, 1},
      {"insert into rj (标题) values (?)", {Text("b")}, 541, 1},
      {"insert into rj (编号, 标题) values (?, 'given')", {Text("700")}, 700, 1},
      {"insert into rj (标题) values ('after the given one')", {}, 701, 1},
      {"insert into 用户 (用户名, 密码) values ('乙', 'x')", {}, 23, 1},
      {"insert into plain (标题) values ('no number')", {}, 0, 1},
      {"update rj set 标题='c' where 编号=540", {}, 0, 1},
      {"delete from rj where 编号=541", {}, 0, 1},
      {"delete from rj where 编号=541", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    Result<ExecuteSummary> result = Execute(c.sql, c.parameters);
    ASSERT_TRUE(result.ok()) << result.status().ToString();
    EXPECT_EQ(result->new_id, c.new_id);
    EXPECT_EQ(result->rows_affected, c.rows_affected);
  }
  // The given 700 was stored as the row's number, so binding Int 700 finds it.
  EXPECT_EQ(Titles(Query("select 标题 from rj where 编号=?", {Int(700)})), std::vector<std::string>{"given"});
}

// Rows arrive through callbacks. The column callback gets the selected names in SELECT order, and
// a false return from the row callback ends the query early while still closing its statement.
TEST_F(DiaryTables, RowsCanBeTakenOneByOne) {
  ASSERT_TRUE(Execute("insert into rj (标题) values ('second')").ok());
  std::vector<std::string> seen_columns;
  std::vector<std::string> titles;
  Status status = RunQueryEach(
      db, "select 标题, 编号 from rj", {},
      [&](const std::vector<ColumnInfo>& columns) {
        for (const auto& c : columns) seen_columns.push_back(c.name);
      },
      [&](const std::vector<Value>& row) {
        titles.push_back(row[0].text);
        return false;  // stop after the first
      });
  EXPECT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(seen_columns, (std::vector<std::string>{"标题", "编号"}));
  EXPECT_EQ(titles, std::vector<std::string>{"岚笺日记帮助"});
  // Checked here because RunQueryEach bypasses the fixture's Query wrapper.
  EXPECT_FALSE(db.in_statement);
}

}  // namespace
}  // namespace jet
