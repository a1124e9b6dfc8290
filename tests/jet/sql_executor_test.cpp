#include "jet/sql_executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "memory_tables.h"

namespace jet {
namespace {

using testing::MemoryTable;
using testing::MemoryTables;

Value Text(const char* s) { return Value::FromText(s); }
Value Int(std::int64_t v) { return Value::FromInt(v); }
Value Bytes(std::initializer_list<std::uint8_t> b) { return Value::FromBytes(jet::Bytes(b)); }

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
    MemoryTable& users = db.Add("用户", {{"编号", ColumnType::Long, 0, true},
                                         {"用户名", ColumnType::Text, 255, false},
                                         {"密码", ColumnType::Text, 255, false}},
                                22);
    users.Insert({1, 2}, {Text("岚笺"), Text("1679091c5a880faf6fb5e6087eb1b2dc")});
    MemoryTable& entries = db.Add("rj", DiaryEntryColumns(), 539);
    entries.Insert({1, 2, 3, 4, 5, 6}, {Text("岚笺日记帮助"), Text("2009-1-24"), Text(""),
                                        Text("<html><body>帮助 Help</body></html>"), Bytes({'G', 'I', 'F'}),
                                        Bytes({'G', 'I', 'F', '8'})});
  }

  MemoryTable& rj() { return db.Get("rj"); }
  MemoryTable& users() { return db.Get("用户"); }

  QueryResult Query(const std::string& sql, std::vector<Value> parameters = {}) {
    QueryResult result = RunQuery(db, sql, parameters);
    CheckStatementClosed();
    return result;
  }
  ExecuteResult Execute(const std::string& sql, std::vector<Value> parameters = {}) {
    ExecuteResult result = ExecuteStatement(db, sql, parameters);
    CheckStatementClosed();
    return result;
  }
  void CheckStatementClosed() {
    EXPECT_FALSE(db.in_statement);
    EXPECT_EQ(db.begun, db.committed + db.rolled_back);
  }
  // The titles of a query's rows, in order.
  static std::vector<std::string> Titles(const QueryResult& result) {
    std::vector<std::string> titles;
    int column = -1;
    for (std::size_t i = 0; i < result.columns.size(); ++i) {
      if (result.columns[i].name == "标题") column = static_cast<int>(i);
    }
    for (const auto& row : result.rows) titles.push_back(row.at(static_cast<std::size_t>(column)).text);
    return titles;
  }

  MemoryTables db;
};

TEST_F(DiaryTables, TheDiarysStatementsEndToEnd) {
  // Login: the first row of 用户, with the statement's trailing blank.
  for (const char* sql : {"select * from 用户 ", "select * from 用户"}) {
    QueryResult users = Query(sql);
    ASSERT_TRUE(users.ok) << users.message;
    ASSERT_EQ(users.columns.size(), 3u);
    EXPECT_EQ(users.columns[0].name, "编号");
    EXPECT_EQ(users.columns[1].name, "用户名");
    EXPECT_EQ(users.columns[2].name, "密码");
    ASSERT_EQ(users.rows.size(), 1u);
    EXPECT_EQ(users.rows[0][0].i, 22);
    EXPECT_EQ(users.rows[0][1].text, "岚笺");
  }

  // Saving a new entry: the title check, then the insert with three bound values.
  QueryResult titles = Query("select 标题 from rj");
  ASSERT_TRUE(titles.ok) << titles.message;
  ASSERT_EQ(titles.columns.size(), 1u);
  EXPECT_EQ(Titles(titles), std::vector<std::string>{"岚笺日记帮助"});
  ExecuteResult inserted = Execute(
      "INSERT INTO rj ([标题],[日期],[背景颜色],[内容],[表情],[天气]) VALUES ('春游','2012-2-25','', ?,?,? )",
      {Text("<p>春天来了</p>"), Bytes({1, 2, 3}), Value::FromBytes({})});
  ASSERT_TRUE(inserted.ok) << inserted.message;
  EXPECT_EQ(inserted.rows_affected, 1);
  ASSERT_EQ(rj().rows().size(), 2u);
  EXPECT_EQ(rj().At(1, "编号").i, 540);
  EXPECT_EQ(rj().At(1, "标题").text, "春游");
  EXPECT_EQ(rj().At(1, "背景颜色").kind, Value::Kind::Text);
  EXPECT_EQ(rj().At(1, "内容").text, "<p>春天来了</p>");
  EXPECT_EQ(rj().At(1, "表情").bytes, (jet::Bytes{1, 2, 3}));
  EXPECT_EQ(rj().At(1, "天气").kind, Value::Kind::Bytes);

  // The list: every entry, in storage order.
  QueryResult all = Query("select * from rj");
  ASSERT_TRUE(all.ok) << all.message;
  ASSERT_EQ(all.columns.size(), 7u);
  EXPECT_EQ(all.columns[6].name, "天气");
  EXPECT_EQ(Titles(all), (std::vector<std::string>{"岚笺日记帮助", "春游"}));

  // Queries by title, date and content, with literals and with bound patterns.
  EXPECT_EQ(Titles(Query("select * from rj where 标题 like '%春%'")), std::vector<std::string>{"春游"});
  EXPECT_EQ(Titles(Query("select * from rj where 标题 like ?", {Text("%日记%")})),
            std::vector<std::string>{"岚笺日记帮助"});
  EXPECT_EQ(Titles(Query("select * from rj where 日期 like '%2012-2-2%'")), std::vector<std::string>{"春游"});
  EXPECT_EQ(Titles(Query("select * from rj where 内容 like ?", {Text("%help%")})),
            std::vector<std::string>{"岚笺日记帮助"});
  EXPECT_TRUE(Query("select * from rj where 标题 like '%夏%'").rows.empty());

  // Opening an entry by its id.
  QueryResult opened = Query("select * from rj where 编号=540");
  ASSERT_EQ(opened.rows.size(), 1u);
  EXPECT_EQ(opened.rows[0][2].text, "2012-2-25");

  // Changing it: 表情 and 天气 are not written.
  ExecuteResult updated = Execute(
      "update rj set 标题='春游记',日期='2012-2-26',背景颜色='/music/a.mp3',内容=? where 编号=540",
      {Text("<p>改过</p>")});
  ASSERT_TRUE(updated.ok) << updated.message;
  EXPECT_EQ(updated.rows_affected, 1);
  EXPECT_EQ(rj().At(1, "标题").text, "春游记");
  EXPECT_EQ(rj().At(1, "背景颜色").text, "/music/a.mp3");
  EXPECT_EQ(rj().At(1, "内容").text, "<p>改过</p>");
  EXPECT_EQ(rj().At(1, "表情").bytes, (jet::Bytes{1, 2, 3}));
  EXPECT_EQ(rj().At(0, "标题").text, "岚笺日记帮助");

  // The user settings window: select by id, then the update with its missing blank before where.
  EXPECT_EQ(Query("select * from 用户 where 编号=22").rows.size(), 1u);
  ExecuteResult renamed =
      Execute("update 用户 set 用户名='新名字' ,密码='0cc175b9c0f1b6a831c399e269772661'where 编号=22");
  ASSERT_TRUE(renamed.ok) << renamed.message;
  EXPECT_EQ(users().At(0, "用户名").text, "新名字");
  EXPECT_EQ(users().At(0, "密码").text, "0cc175b9c0f1b6a831c399e269772661");

  // Deleting it.
  ExecuteResult deleted = Execute("delete from rj where 编号=540");
  ASSERT_TRUE(deleted.ok) << deleted.message;
  EXPECT_EQ(deleted.rows_affected, 1);
  EXPECT_EQ(Titles(Query("select * from rj")), std::vector<std::string>{"岚笺日记帮助"});

  // The next insert gets the next number; ids are not reused.
  ASSERT_TRUE(Execute("insert into rj (标题) values (?)", {Text("x")}).ok);
  EXPECT_EQ(rj().At(1, "编号").i, 541);
}

TEST_F(DiaryTables, StatementsThatChangeNoRowSucceed) {
  for (const char* sql : {"update rj set 标题='x' where 编号=999", "delete from rj where 编号=999"}) {
    ExecuteResult result = Execute(sql);
    EXPECT_TRUE(result.ok) << sql << ": " << result.message;
    EXPECT_EQ(result.rows_affected, 0) << sql;
  }
  EXPECT_EQ(rj().At(0, "标题").text, "岚笺日记帮助");
}

// Queries that fail: no rows, ok false, a message that says why.
struct FailingQuery {
  const char* sql;
  std::vector<Value> parameters;
  const char* says;
};

class FailingQueries : public DiaryTables, public ::testing::WithParamInterface<FailingQuery> {};

TEST_P(FailingQueries, GiveNoRows) {
  const FailingQuery& c = GetParam();
  QueryResult result = Query(c.sql, c.parameters);
  EXPECT_FALSE(result.ok) << c.sql;
  EXPECT_TRUE(result.rows.empty());
  EXPECT_TRUE(result.columns.empty());
  EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
}

INSTANTIATE_TEST_SUITE_P(All, FailingQueries, ::testing::Values(
    FailingQuery{"select * from rj where 选择查询类别=5", {}, "Unknown column '选择查询类别' at character 24: table 'rj' has no such column"},
    FailingQuery{"select * from 日记", {}, "Unknown table '日记' at character 15"},
    FailingQuery{"select 标题, 作者 from rj", {}, "Unknown column '作者' at character 12"},
    FailingQuery{"select * from rj where 标题 like '%it's%'", {}, "Syntax error at character"},
    FailingQuery{"select * from rj order by 编号", {}, "Syntax error"},
    FailingQuery{"select * from rj where 标题 like ?", {}, "1 parameter mark (?) but 0 values were given"},
    FailingQuery{"select * from rj", {Text("x")}, "0 parameter marks (?) but 1 value was given"},
    FailingQuery{"select * from rj where 编号=?", {Int(1), Int(2)}, "1 parameter mark (?) but 2 values"},
    FailingQuery{"select * from rj where 编号='539'", {}, "Data type mismatch in criteria expression"},
    FailingQuery{"select * from rj where 标题=5", {}, "Data type mismatch in criteria expression"},
    FailingQuery{"select * from rj where 编号=?", {Text("abc")}, "Data type mismatch in criteria expression"},
    FailingQuery{"select * from rj where 编号=?", {Bytes({1})}, "Data type mismatch"},
    FailingQuery{"select * from rj where 标题 like '%[春%'", {}, "Invalid pattern string"},
    FailingQuery{"select * from rj where 表情 like '%'", {}, "cannot be compared with LIKE"},
    FailingQuery{"select * from rj where 表情 = ?", {Bytes({1})}, "cannot be compared with ="},
    FailingQuery{"delete from rj where 编号=539", {}, "Only a SELECT statement gives rows"}));

// Statements that fail: ExecuteStatement gives false and the tables keep every row as it was.
struct FailingStatement {
  const char* sql;
  std::vector<Value> parameters;
  const char* says;
};

class FailingStatements : public DiaryTables, public ::testing::WithParamInterface<FailingStatement> {};

TEST_P(FailingStatements, ChangeNothing) {
  const FailingStatement& c = GetParam();
  const auto entries_before = rj().rows().size();
  const std::string title_before = rj().At(0, "标题").text;
  ExecuteResult result = Execute(c.sql, c.parameters);
  EXPECT_FALSE(result.ok) << c.sql;
  EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
  EXPECT_EQ(rj().rows().size(), entries_before);
  EXPECT_EQ(rj().At(0, "标题").text, title_before);
  EXPECT_EQ(users().At(0, "用户名").text, "岚笺");
}

const std::string k255(255, 'a');
const std::string k256(256, 'a');

INSTANTIATE_TEST_SUITE_P(All, FailingStatements, ::testing::Values(
    // 修 改 after 新 建: no id after 编号=.
    FailingStatement{"update rj set 标题='春游',日期='2012-2-25',背景颜色='',内容=? where 编号=", {Text("x")},
                     "Syntax error at character 60"},
    // A quote in the pasted title.
    FailingStatement{"INSERT INTO rj ([标题],[日期],[背景颜色],[内容],[表情],[天气]) VALUES ('it's','2012-2-25','', ?,?,? )",
                     {Text(""), Bytes({}), Bytes({})}, "Syntax error"},
    FailingStatement{"update 用户 set 用户名='o'neil' ,密码='x'where 编号=22", {}, "Syntax error"},
    FailingStatement{"insert into 日记 (标题) values ('x')", {}, "Unknown table '日记' at character 13"},
    FailingStatement{"insert into rj (标题, 作者) values ('x', 'y')", {}, "Unknown column '作者' at character 21"},
    FailingStatement{"update rj set 作者='y' where 编号=539", {}, "Unknown column '作者' at character 15"},
    FailingStatement{"update rj set 标题='y' where 作者=539", {}, "Unknown column '作者' at character 28"},
    FailingStatement{"delete from 日记 where 编号=539", {}, "Unknown table '日记' at character 13"},
    FailingStatement{"delete from rj where 作者=539", {}, "Unknown column"},
    FailingStatement{"insert into rj (标题, 内容) values (?, ?)", {Text("x")}, "2 parameter marks (?) but 1 value"},
    FailingStatement{"insert into rj (标题) values ('x')", {Text("x")}, "0 parameter marks (?) but 1 value"},
    FailingStatement{"delete from rj where 编号=?", {}, "1 parameter mark (?) but 0 values"},
    FailingStatement{"insert into rj (标题) values (?)", {Value::FromText(k256)},
                     "is 256 characters long; the column holds at most 255"},
    FailingStatement{"update rj set 日期=? where 编号=539", {Value::FromText(k256)}, "at most 255"},
    FailingStatement{"update rj set 日期=? where 编号=539", {Value::FromText(k255 + "😀")},
                     "is 257 characters long"},  // a character beyond the BMP is two in the file
    FailingStatement{"insert into rj (标题, 标题) values ('a', 'b')", {}, "named twice"},
    FailingStatement{"update rj set 标题='a', [标题]='b' where 编号=539", {}, "set twice"},
    FailingStatement{"update rj set 编号=1 where 编号=539", {}, "AutoNumber"},
    FailingStatement{"insert into rj (编号) values ('abc')", {}, "not a number"},
    FailingStatement{"insert into rj (编号) values (?)", {Text("")}, "not a number"},
    FailingStatement{"insert into rj (编号) values (3000000000)", {}, "out of range"},
    FailingStatement{"insert into rj (表情) values ('GIF')", {}, "Data type mismatch"},
    FailingStatement{"insert into rj (标题) values (?)", {Bytes({1})}, "Data type mismatch"},
    FailingStatement{"delete from rj where 编号='539'", {}, "criteria"},
    FailingStatement{"select * from rj", {}, "run it as a query"}));

TEST(TooLongTexts, TheLimitCountsCharactersNotBytes) {
  MemoryTables db;
  db.Add("t", {{"s", ColumnType::Text, 3, false}, {"m", ColumnType::Memo, 0, false}});
  EXPECT_TRUE(ExecuteStatement(db, "insert into t (s) values (?)", {Text("春夏秋")}).ok);
  EXPECT_FALSE(ExecuteStatement(db, "insert into t (s) values (?)", {Text("春夏秋冬")}).ok);
  EXPECT_TRUE(ExecuteStatement(db, "insert into t (s) values (?)", {Text("a😀")}).ok);
  EXPECT_FALSE(ExecuteStatement(db, "insert into t (s) values (?)", {Text("ab😀")}).ok);
  EXPECT_TRUE(ExecuteStatement(db, "insert into t (m) values (?)", {Value::FromText(std::string(100000, 'x'))}).ok);
  EXPECT_EQ(db.Get("t").rows().size(), 3u);
}

TEST_F(DiaryTables, BoundTextsAreStoredAsTheyStand) {
  const std::vector<std::string> titles = {"it's", "O'Neil's \"best\" day", "''", "'; delete from rj where 编号=539; --",
                                           "?", "%_[!]", "  blanks  ", ""};
  for (const std::string& title : titles) {
    ExecuteResult result =
        Execute("INSERT INTO rj ([标题],[日期],[背景颜色],[内容],[表情],[天气]) VALUES (?,?,?,?,?,?)",
                {Value::FromText(title), Text("2012-2-25"), Text(""), Text("<p>x</p>"), Bytes({}), Bytes({})});
    ASSERT_TRUE(result.ok) << title << ": " << result.message;
  }
  ASSERT_EQ(rj().rows().size(), titles.size() + 1);
  for (std::size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(rj().At(i + 1, "标题").text, titles[i]);

  // Each one is found again by = and by LIKE with its own text bound.
  for (const std::string& title : titles) {
    QueryResult equal = Query("select * from rj where 标题=?", {Value::FromText(title)});
    ASSERT_TRUE(equal.ok) << equal.message;
    EXPECT_EQ(Titles(equal), std::vector<std::string>{title});
  }
  EXPECT_EQ(Titles(Query("select * from rj where 标题 like ?", {Text("%'%")})),
            (std::vector<std::string>{"it's", "O'Neil's \"best\" day", "''", "'; delete from rj where 编号=539; --"}));
  EXPECT_EQ(Titles(Query("select * from rj where 标题 like '%''%'")).size(), 4u);
}

// WHERE c = value: how values compare with each column type.
struct Comparison {
  const char* sql;
  std::vector<Value> parameters;
  std::vector<std::string> titles;
};

class Comparisons : public DiaryTables, public ::testing::WithParamInterface<Comparison> {
 protected:
  void SetUp() override {
    DiaryTables::SetUp();
    db.Add("n", {{"标题", ColumnType::Text, 255, false},
                 {"i", ColumnType::Integer, 0, false},
                 {"d", ColumnType::Double, 0, false}});
    db.Get("n").Insert({0, 1, 2}, {Text("one"), Int(1), Value::FromDouble(1.0)});
    db.Get("n").Insert({0, 1, 2}, {Text("ONE half"), Int(2), Value::FromDouble(0.5)});
    db.Get("n").Insert({0}, {Text("none")});
  }
};

TEST_P(Comparisons, SelectTheRightRows) {
  const Comparison& c = GetParam();
  QueryResult result = Query(c.sql, c.parameters);
  ASSERT_TRUE(result.ok) << c.sql << ": " << result.message;
  EXPECT_EQ(Titles(result), c.titles) << c.sql;
}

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
  const ColumnInfo text{"t", ColumnType::Text, 10, false};
  const ColumnInfo memo{"m", ColumnType::Memo, 0, false};
  const ColumnInfo byte{"b", ColumnType::Byte, 0, false};
  const ColumnInfo integer{"i", ColumnType::Integer, 0, false};
  const ColumnInfo lng{"l", ColumnType::Long, 0, false};
  const ColumnInfo dbl{"d", ColumnType::Double, 0, false};
  const ColumnInfo ole{"o", ColumnType::Ole, 0, false};
  const ColumnInfo yesno{"y", ColumnType::Boolean, 0, false};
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
    std::string error;
    const bool ok = ConvertToColumn(*c.column, c.in, &out, &error);
    const std::string what = c.column->name + " <- " + c.in.text + std::to_string(c.in.i) + std::to_string(c.in.d);
    ASSERT_EQ(ok, c.ok) << what << " " << error;
    if (!ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(out.kind, c.out.kind) << what;
    EXPECT_EQ(out.text, c.out.text) << what;
    EXPECT_EQ(out.i, c.out.i) << what;
    EXPECT_EQ(out.d, c.out.d) << what;
    EXPECT_EQ(out.b, c.out.b) << what;
    EXPECT_EQ(out.bytes, c.out.bytes) << what;
  }
}

TEST_F(DiaryTables, AQueryReadsOnlyTheColumnsItNeeds) {
  rj().reads.clear();
  QueryResult result = Query("select 标题 from rj where 编号=539");
  ASSERT_TRUE(result.ok) << result.message;
  ASSERT_EQ(result.rows.size(), 1u);
  EXPECT_EQ(result.rows[0][0].text, "岚笺日记帮助");
  EXPECT_EQ(rj().reads, (std::vector<int>{0, 1}));

  // A row that fails the test has none of its other columns read.
  rj().reads.clear();
  EXPECT_TRUE(Query("select * from rj where 标题 like '%nothing%'").rows.empty());
  EXPECT_EQ(rj().reads, (std::vector<int>{1}));
}

TEST_F(DiaryTables, StorageFailuresFailTheStatementAndUndoItsWrites) {
  // Two rows match; the second delete fails; the first is undone.
  ASSERT_TRUE(Execute("insert into rj (标题) values ('x')").ok);
  ASSERT_TRUE(Execute("insert into rj (标题) values ('X')").ok);
  rj().writes_before_failure = 1;
  ExecuteResult result = Execute("delete from rj where 标题='x'");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "disk full");
  EXPECT_EQ(rj().rows().size(), 3u);
  EXPECT_EQ(db.rolled_back, 1);
  rj().writes_before_failure = -1;

  rj().fail_writes = true;
  EXPECT_FALSE(Execute("insert into rj (标题) values ('y')").ok);
  EXPECT_FALSE(Execute("update rj set 标题='y' where 编号=539").ok);
  EXPECT_EQ(rj().At(0, "标题").text, "岚笺日记帮助");
  rj().fail_writes = false;

  // A read that fails makes the query fail with no rows.
  rj().fail_read_column = 4;
  QueryResult query = Query("select * from rj");
  EXPECT_FALSE(query.ok);
  EXPECT_EQ(query.message, "bad long value chain");
  EXPECT_TRUE(query.rows.empty());
  EXPECT_FALSE(Execute("delete from rj where 内容='x'").ok);
  rj().fail_read_column = -1;

  // A statement that cannot begin (the file is locked) fails before touching anything.
  db.fail_begin = true;
  EXPECT_FALSE(Query("select * from rj").ok);
  ExecuteResult locked = Execute("delete from rj where 编号=539");
  EXPECT_FALSE(locked.ok);
  EXPECT_EQ(locked.message, "database is locked");
  db.fail_begin = false;
  EXPECT_EQ(rj().rows().size(), 3u);
}

TEST_F(DiaryTables, RowsCanBeTakenOneByOne) {
  ASSERT_TRUE(Execute("insert into rj (标题) values ('second')").ok);
  std::vector<std::string> seen_columns;
  std::vector<std::string> titles;
  AccessStatus status = RunQueryEach(
      db, "select 标题, 编号 from rj", {},
      [&](const std::vector<ColumnInfo>& columns) {
        for (const auto& c : columns) seen_columns.push_back(c.name);
      },
      [&](const std::vector<Value>& row) {
        titles.push_back(row[0].text);
        return false;  // stop after the first
      });
  EXPECT_TRUE(status.ok) << status.message;
  EXPECT_EQ(seen_columns, (std::vector<std::string>{"标题", "编号"}));
  EXPECT_EQ(titles, std::vector<std::string>{"岚笺日记帮助"});
  EXPECT_FALSE(db.in_statement);
}

}  // namespace
}  // namespace jet
