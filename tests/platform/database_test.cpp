// The database unit on files the engine creates: opening and the kinds of failure it tells apart,
// queries and their record sets, rows streamed one by one, statements with bound values and what they
// report, read-only files, closing, and two connections on one file.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "jet/check.h"
#include "jet/database.h"
#include "jet/schema.h"
#include "platform/database.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

using platform::Bytes;
using platform::DbValue;
using platform::DiaryConnection;
using platform::ExecuteSummary;
using platform::RecordSet;
using platform::Result;
using platform::Status;
using platform::StatusCode;

constexpr const char* kPassword = "qmtzavk.604937262.pr";

// A diary-shaped database with two entries (one with every value missing) and one user.
std::string MakeDatabase(const testsupport::TempFolder& folder) {
  const std::string path = folder.file("rj.fdb");
  jet::CreateOptions options;
  options.creation_date = 39837;
  options.password = kPassword;
  EXPECT_TRUE(jet::CreateDatabaseFile(path, options).ok());
  std::unique_ptr<jet::Database> db;
  EXPECT_TRUE(jet::Database::Open(path, kPassword, &db, jet::Database::Mode::kReadWrite).ok());
  jet::TableSpec rj{"rj",
                    {{"编号", jet::ColumnType::Long, 0, true},
                     {"标题", jet::ColumnType::Text, 255},
                     {"日期", jet::ColumnType::Text, 255},
                     {"背景颜色", jet::ColumnType::Text, 255},
                     {"内容", jet::ColumnType::Memo},
                     {"表情", jet::ColumnType::Ole},
                     {"天气", jet::ColumnType::Ole}},
                    "编号"};
  jet::TableSpec users{"用户",
                       {{"编号", jet::ColumnType::Long, 0, true},
                        {"用户名", jet::ColumnType::Text, 255},
                        {"密码", jet::ColumnType::Text, 255}},
                       "编号"};
  EXPECT_TRUE(db->CreateTable(rj, 39837).ok());
  EXPECT_TRUE(db->CreateTable(users, 39837).ok());
  EXPECT_TRUE(db->Insert("用户", {{"编号", jet::Value::FromInt(22)},
                                 {"用户名", jet::Value::FromText("岚笺")},
                                 {"密码", jet::Value::FromText("c4ca4238a0b923820dcc509a6f75849b")}}).ok());
  EXPECT_TRUE(db->Insert("rj", {{"编号", jet::Value::FromInt(539)},
                               {"标题", jet::Value::FromText("岚笺日记帮助")},
                               {"日期", jet::Value::FromText("2009-1-24")},
                               {"背景颜色", jet::Value::FromText("")},
                               {"内容", jet::Value::FromText("<p>help</p>")},
                               {"表情", jet::Value::FromBytes({'G', 'I', 'F'})}}).ok());
  EXPECT_TRUE(db->Insert("rj", {}).ok());
  return path;
}

// The engine's consistency check on the file as it stands.
void ExpectConsistent(const std::string& path) {
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, kPassword, &db).ok());
  const jet::Status st = jet::CheckDatabase(*db);
  EXPECT_TRUE(st.ok()) << st.ToString();
}

// Every row's value of one column, as text, of a query that is expected to succeed.
std::vector<std::string> Column(DiaryConnection& c, const std::string& sql, const std::string& column,
                                const std::vector<DbValue>& params = {}) {
  Result<RecordSet> rs = c.Query(sql, params);
  EXPECT_TRUE(rs.ok()) << sql << ": " << rs.status().ToString();
  if (!rs.ok()) return {};
  std::vector<std::string> out;
  for (rs->MoveToFirst(); !rs->AtEnd(); rs->MoveToNext()) out.push_back(platform::ToText(rs->Field(column)));
  return out;
}

// A connection that is not open answers every call with a failure, and none of them does harm.
void ExpectAnswersNothing(DiaryConnection& c) {
  EXPECT_FALSE(c.IsOpen());
  EXPECT_FALSE(c.IsReadOnly());
  const Result<RecordSet> rs = c.Query("select * from 用户 ");
  EXPECT_FALSE(rs.ok());
  EXPECT_EQ(rs.status().code(), StatusCode::kInvalidArgument);
  int rows = 0;
  const Status each = c.QueryEach("select * from 用户 ", {}, [&](const std::vector<DbValue>&) { return ++rows > 0; });
  EXPECT_EQ(each.code(), StatusCode::kInvalidArgument);
  EXPECT_EQ(rows, 0);
  const Result<ExecuteSummary> done = c.Execute("delete from rj where 编号 = 539");
  EXPECT_FALSE(done.ok());
  EXPECT_EQ(done.status().code(), StatusCode::kInvalidArgument);
  c.Close();
}

TEST(DiaryConnection, FailedOpensSayWhyAndLeaveAConnectionThatAnswersNothing) {
  testsupport::TempFolder folder;
  const std::string good = MakeDatabase(folder);
  const Bytes original = platform::ReadWholeFile(good);
  Bytes masked = original;
  for (int i = 0; i < 16; ++i) masked[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xA0 + i);
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("masked.fdb"), masked).ok());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("text.fdb"), platform::ToBytes("not a database at all")).ok());
  // Page 0 whole, the catalog's definition page cut off.
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("cut.fdb"), Bytes(original.begin(), original.begin() + 4096 + 100)).ok());
  struct Case {
    const char* what;
    std::string path, user, password;
    StatusCode code;
  };
  const Case cases[] = {
      {"missing file", folder.file("none.fdb"), "admin", kPassword, StatusCode::kNotFound},
      {"missing folder", folder.file("none/rj.fdb"), "admin", kPassword, StatusCode::kNotFound},
      {"wrong password", good, "admin", "qmtzavk.604937262.pR", StatusCode::kWrongPassword},
      {"no password", good, "admin", "", StatusCode::kWrongPassword},
      {"another user", good, "guest", kPassword, StatusCode::kWrongPassword},
      {"masked header", folder.file("masked.fdb"), "admin", kPassword, StatusCode::kNotJet},
      {"not a database", folder.file("text.fdb"), "admin", kPassword, StatusCode::kNotJet},
      {"a folder", folder.path(), "admin", kPassword, StatusCode::kNotJet},
      {"cut short", folder.file("cut.fdb"), "admin", kPassword, StatusCode::kCorrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiaryConnection connection;
    const Status st = connection.Open(c.path, c.user, c.password);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.code(), c.code) << st.ToString();
    EXPECT_FALSE(st.message().empty());
    ExpectAnswersNothing(connection);
  }
  // A failed open closes the connection that was open before.
  DiaryConnection connection;
  ASSERT_TRUE(connection.Open(good, "admin", kPassword).ok());
  EXPECT_EQ(connection.Open(good, "admin", "").code(), StatusCode::kWrongPassword);
  ExpectAnswersNothing(connection);
  // The good file was not touched by any of the failed opens and still opens.
  EXPECT_EQ(platform::ReadWholeFile(good), original);
  const Status st = connection.Open(good, "Admin", kPassword);
  ASSERT_TRUE(st.ok()) << st.ToString();
  EXPECT_TRUE(connection.IsOpen());
  EXPECT_FALSE(connection.IsReadOnly());
  EXPECT_EQ(Column(connection, "select * from 用户 ", "用户名"), std::vector<std::string>{"岚笺"});
}

TEST(DiaryConnection, AFailedQueryIsAFailureWithItsKindNotAnEmptySet) {
  testsupport::TempFolder folder;
  DiaryConnection c;
  ASSERT_TRUE(c.Open(MakeDatabase(folder), "admin", kPassword).ok());
  struct Case {
    const char* sql;
    std::vector<DbValue> params;
    StatusCode code;
  };
  const Case cases[] = {
      {"select * from", {}, StatusCode::kInvalidArgument},
      {"select * from nosuch", {}, StatusCode::kNotFound},
      {"select nosuch from rj", {}, StatusCode::kNotFound},
      {"select * from rj where 标题 = ?", {}, StatusCode::kInvalidArgument},
      {"select * from rj where 编号 = 'x'", {}, StatusCode::kInvalidArgument},
      {"select * from rj where 标题 like '[a'", {}, StatusCode::kInvalidArgument},
      {"delete from rj", {}, StatusCode::kInvalidArgument},
      {"delete from rj where 编号 = 539", {}, StatusCode::kInvalidArgument},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    const Result<RecordSet> rs = c.Query(k.sql, k.params);
    ASSERT_FALSE(rs.ok());
    EXPECT_EQ(rs.status().code(), k.code) << rs.status().ToString();
    EXPECT_FALSE(rs.status().message().empty());
    int rows = 0;
    const Status each = c.QueryEach(k.sql, k.params, [&](const std::vector<DbValue>&) { return ++rows > 0; });
    EXPECT_EQ(each.code(), k.code);
    EXPECT_EQ(each.message(), rs.status().message());
    EXPECT_EQ(rows, 0);
  }
  // A query that finds nothing is no failure.
  const Result<RecordSet> none = c.Query("select * from rj where 编号 = 1");
  ASSERT_TRUE(none.ok()) << none.status().ToString();
  EXPECT_TRUE(none->Empty());
  EXPECT_TRUE(none->AtEnd());
  EXPECT_EQ(none->Columns().size(), 7u);
  EXPECT_EQ(Column(c, "select * from rj", "编号").size(), 2u);  // the deletes did not run
}

TEST(DiaryConnection, RejectedStatementsSayWhyAndChangeNothing) {
  testsupport::TempFolder folder;
  const std::string path = MakeDatabase(folder);
  DiaryConnection c;
  ASSERT_TRUE(c.Open(path, "admin", kPassword).ok());
  struct Case {
    const char* sql;
    std::vector<DbValue> params;
    StatusCode code;
  };
  const Case cases[] = {
      {"select * from rj", {}, StatusCode::kInvalidArgument},
      {"insert into rj (标题) values (?)", {}, StatusCode::kInvalidArgument},
      {"insert into rj (标题) values (?)", {DbValue("a"), DbValue("b")}, StatusCode::kInvalidArgument},
      {"insert into rj (标题) values (?)", {DbValue(std::string(256, 'x'))}, StatusCode::kInvalidArgument},
      {"insert into nosuch (标题) values ('a')", {}, StatusCode::kNotFound},
      {"insert into rj (作者) values ('a')", {}, StatusCode::kNotFound},
      {"update rj set 编号 = 1 where 编号 = 539", {}, StatusCode::kInvalidArgument},
      {"delete from rj", {}, StatusCode::kInvalidArgument},  // no WHERE: never the whole table
      {"update rj set 表情 = ? where 编号 = 539", {DbValue("text is no picture")}, StatusCode::kInvalidArgument},
      {"delete from rj where", {}, StatusCode::kInvalidArgument},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    const Result<ExecuteSummary> done = c.Execute(k.sql, k.params);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.status().code(), k.code) << done.status().ToString();
    EXPECT_FALSE(done.status().message().empty());
  }
  EXPECT_EQ(Column(c, "select * from rj", "标题"), (std::vector<std::string>{"岚笺日记帮助", ""}));
  // The failed inserts did not spend an auto number.
  const Result<ExecuteSummary> added = c.Execute("insert into rj (标题) values ('x')");
  ASSERT_TRUE(added.ok()) << added.status().ToString();
  EXPECT_EQ(added->newId, 541);
  ExpectConsistent(path);
}

TEST(DiaryConnection, FieldsReadWithTheirKinds) {
  testsupport::TempFolder folder;
  DiaryConnection c;
  ASSERT_TRUE(c.Open(MakeDatabase(folder), "admin", kPassword).ok());
  Result<RecordSet> rs = c.Query("select * from rj where 编号 = 539");
  ASSERT_TRUE(rs.ok()) << rs.status().ToString();
  ASSERT_FALSE(rs->AtEnd());  // stands on its first row without a move
  EXPECT_EQ(rs->RowCount(), 1u);
  struct Case {
    const char* column;
    DbValue expected;
  };
  const Case present[] = {
      {"编号", DbValue(539)},
      {"标题", DbValue("岚笺日记帮助")},
      {"背景颜色", DbValue("")},
      {"内容", DbValue("<p>help</p>")},
      {"表情", DbValue(Bytes{'G', 'I', 'F'})},
      {"天气", DbValue(Bytes{})},  // missing: empty bytes
      {"nosuch", DbValue()},
  };
  for (const Case& k : present) {
    SCOPED_TRACE(k.column);
    EXPECT_EQ(rs->Field(k.column).v, k.expected.v);
  }
  // Values by position, in the table's column order.
  ASSERT_EQ(rs->Columns(), (std::vector<std::string>{"编号", "标题", "日期", "背景颜色", "内容", "表情", "天气"}));
  EXPECT_EQ(rs->At(0, 0).v, DbValue(539).v);
  EXPECT_EQ(rs->At(0, 2).v, DbValue("2009-1-24").v);

  rs = c.Query("select * from rj where 编号 = 540");
  ASSERT_TRUE(rs.ok()) << rs.status().ToString();
  const Case missing[] = {
      {"标题", DbValue("")}, {"日期", DbValue("")}, {"内容", DbValue("")}, {"表情", DbValue(Bytes{})},
  };
  ASSERT_FALSE(rs->AtEnd());
  for (const Case& k : missing) {
    SCOPED_TRACE(k.column);
    EXPECT_EQ(rs->Field(k.column).v, k.expected.v);
  }
  rs->MoveToNext();
  EXPECT_TRUE(rs->AtEnd());
  EXPECT_TRUE(rs->Field("标题").IsNull());  // no current row
  rs->MoveToNext();                         // past the end stays at the end
  EXPECT_TRUE(rs->AtEnd());
  rs->MoveToFirst();
  EXPECT_FALSE(rs->AtEnd());
  EXPECT_EQ(platform::ToNumber(rs->Field("编号")), 540);
}

TEST(RecordSet, FieldMatchesTheExactNameFirstThenIgnoresAsciiCase) {
  const RecordSet rs({"Title", "title", "Other", "标题"},
                     {{DbValue("upper"), DbValue("lower"), DbValue(7), DbValue("中")}});
  struct Case {
    const char* column;
    DbValue expected;
  };
  const Case cases[] = {
      {"Title", DbValue("upper")}, {"title", DbValue("lower")}, {"TITLE", DbValue("upper")},
      {"other", DbValue(7)},       {"OTHER", DbValue(7)},       {"标题", DbValue("中")},
      {"Titl", DbValue()},         {"title ", DbValue()},       {"", DbValue()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.column);
    EXPECT_EQ(rs.Field(k.column).v, k.expected.v);
  }
  const RecordSet empty;
  EXPECT_TRUE(empty.Empty());
  EXPECT_TRUE(empty.AtEnd());
  EXPECT_TRUE(empty.Field("Title").IsNull());
}

TEST(DiaryConnection, ValuesAreBoundInOrder) {
  testsupport::TempFolder folder;
  DiaryConnection c;
  ASSERT_TRUE(c.Open(MakeDatabase(folder), "admin", kPassword).ok());
  const std::string title = "it's a \"quote\" -- and ? and [x] %_";
  const std::string memo(70000, 'm');
  const Bytes picture(5000, 0x33);
  const Result<ExecuteSummary> added =
      c.Execute("insert into rj (标题, 日期, 内容, 表情, 背景颜色) values (?, ?, ?, ?, ?)",
                {DbValue(title), DbValue("2024-2-29"), DbValue(memo), DbValue(picture), DbValue("")});
  ASSERT_TRUE(added.ok()) << added.status().ToString();
  EXPECT_EQ(added->newId, 541);  // after the highest id, 540
  EXPECT_EQ(added->rowsAffected, 1);
  Result<RecordSet> rs = c.Query("select * from rj where 标题 = ?", {DbValue(title)});
  ASSERT_TRUE(rs.ok()) << rs.status().ToString();
  ASSERT_FALSE(rs->AtEnd());
  EXPECT_EQ(platform::ToNumber(rs->Field("编号")), 541);
  EXPECT_EQ(platform::ToText(rs->Field("内容")), memo);
  EXPECT_EQ(platform::ToBytes(rs->Field("表情")), picture);

  ASSERT_TRUE(c.Execute("update rj set 标题 = ?, 天气 = ? where 编号 = ?",
                        {DbValue("新"), DbValue(Bytes{1, 2}), DbValue(541)}).ok());
  EXPECT_EQ(Column(c, "select 标题 from rj where 编号 = ?", "标题", {DbValue(541)}), std::vector<std::string>{"新"});
  // The record set taken before the update keeps what it read.
  EXPECT_EQ(platform::ToText(rs->Field("标题")), title);
  ASSERT_TRUE(c.Execute("delete from rj where 编号 = ?", {DbValue(541)}).ok());
  EXPECT_EQ(Column(c, "select * from rj where 标题 like ?", "编号", {DbValue("%新%")}).size(), 0u);
}

// What Execute reports: the rows a statement changed, and the number an inserted row got.
TEST(DiaryConnection, ExecuteSaysWhatTheStatementDid) {
  testsupport::TempFolder folder;
  DiaryConnection c;
  ASSERT_TRUE(c.Open(MakeDatabase(folder), "admin", kPassword).ok());
  struct Case {
    const char* sql;
    std::vector<DbValue> params;
    std::int64_t rowsAffected;
    std::int64_t newId;
  };
  const Case cases[] = {
      {"insert into rj (标题) values (?)", {DbValue("a")}, 1, 541},
      {"insert into rj (标题, 日期) values ('b', '2024-1-1')", {}, 1, 542},
      {"insert into rj (编号, 标题) values (?, 'given')", {DbValue(900)}, 1, 900},
      {"insert into rj (标题) values ('after it')", {}, 1, 901},
      {"insert into 用户 (用户名, 密码) values (?, ?)", {DbValue("乙"), DbValue("x")}, 1, 23},
      // Every row but 540, whose missing title matches no pattern.
      {"update rj set 日期 = ? where 标题 like ?", {DbValue("2025-5-5"), DbValue("%")}, 5, 0},
      {"update rj set 日期 = '' where 编号 = 1", {}, 0, 0},
      {"delete from rj where 编号 = ?", {DbValue(900)}, 1, 0},
      {"delete from rj where 编号 = ?", {DbValue(900)}, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    const Result<ExecuteSummary> done = c.Execute(k.sql, k.params);
    ASSERT_TRUE(done.ok()) << done.status().ToString();
    EXPECT_EQ(done->rowsAffected, k.rowsAffected);
    EXPECT_EQ(done->newId, k.newId);
  }
  EXPECT_EQ(Column(c, "select 标题 from rj where 编号 = 901", "标题"), std::vector<std::string>{"after it"});
}

TEST(DiaryConnection, QueryEachHandsOnTheRowsOfTheNamedColumns) {
  testsupport::TempFolder folder;
  DiaryConnection c;
  ASSERT_TRUE(c.Open(MakeDatabase(folder), "admin", kPassword).ok());
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(c.Execute("insert into rj (标题, 日期, 表情) values (?, ?, ?)",
                          {DbValue("第" + std::to_string(i)), DbValue("2024-1-1"), DbValue(Bytes(3000, 1))}).ok());
  }
  // Values come in the order the statement names its columns, with the same kinds as in a record set.
  std::vector<std::vector<DbValue>> rows;
  Status st = c.QueryEach("select 日期, 编号, 天气, 标题 from rj", {}, [&](const std::vector<DbValue>& row) {
    rows.push_back(row);
    return true;
  });
  ASSERT_TRUE(st.ok()) << st.ToString();
  ASSERT_EQ(rows.size(), 52u);
  EXPECT_EQ(rows[0][0].v, DbValue("2009-1-24").v);
  EXPECT_EQ(rows[0][1].v, DbValue(539).v);
  EXPECT_EQ(rows[0][2].v, DbValue(Bytes{}).v);  // missing OLE value: empty bytes
  EXPECT_EQ(rows[1][3].v, DbValue("").v);       // missing text: ""
  EXPECT_EQ(rows[51][3].v, DbValue("第49").v);
  EXPECT_EQ(rows[51][1].v, DbValue(590).v);
  // The same rows as the record set of the same query.
  const Result<RecordSet> whole = c.Query("select 日期, 编号, 天气, 标题 from rj");
  ASSERT_TRUE(whole.ok());
  ASSERT_EQ(whole->RowCount(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t col = 0; col < 4; ++col) EXPECT_EQ(whole->At(r, col).v, rows[r][col].v) << r << " " << col;
  }

  // onRow stops the scan, and a bound WHERE picks the rows.
  std::vector<std::string> titles;
  st = c.QueryEach("select 标题 from rj where 标题 like ?", {DbValue("第1%")}, [&](const std::vector<DbValue>& row) {
    titles.push_back(platform::ToText(row[0]));
    return titles.size() < 3;
  });
  ASSERT_TRUE(st.ok()) << st.ToString();
  EXPECT_EQ(titles, (std::vector<std::string>{"第1", "第10", "第11"}));
  // The statement ended with the stop: the connection goes on working.
  EXPECT_TRUE(c.Execute("delete from rj where 标题 = '第1'").ok());
  EXPECT_EQ(Column(c, "select 标题 from rj where 标题 like '第1%'", "标题").size(), 10u);
}

TEST(DiaryConnection, ClosesAreHarmlessAndRecordSetsOutliveThem) {
  testsupport::TempFolder folder;
  const std::string path = MakeDatabase(folder);
  DiaryConnection c;
  c.Close();  // never opened
  ASSERT_TRUE(c.Open(path, "admin", kPassword).ok());
  Result<RecordSet> a = c.Query("select * from rj");
  Result<RecordSet> b = c.Query("select * from 用户");
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  a->MoveToNext();
  a->MoveToNext();
  EXPECT_TRUE(a->AtEnd());
  EXPECT_FALSE(b->AtEnd());  // each record set keeps its own position
  c.Close();
  EXPECT_FALSE(c.IsOpen());
  c.Close();
  ExpectAnswersNothing(c);
  // The rows were read when the query ran: they stay readable after the close.
  EXPECT_EQ(platform::ToText(b->Field("用户名")), "岚笺");
  a->MoveToFirst();
  EXPECT_EQ(platform::ToNumber(a->Field("编号")), 539);
  // The connection opens again.
  ASSERT_TRUE(c.Open(path, "admin", kPassword).ok());
  EXPECT_EQ(Column(c, "select * from rj", "编号"), (std::vector<std::string>{"539", "540"}));
  // An open connection opened again is closed first and then open on the new file.
  testsupport::TempFolder other;
  const std::string second = MakeDatabase(other);
  ASSERT_TRUE(c.Execute("delete from rj where 编号 = 540").ok());
  ASSERT_TRUE(c.Open(second, "admin", kPassword).ok());
  EXPECT_EQ(Column(c, "select * from rj", "编号"), (std::vector<std::string>{"539", "540"}));
}

// The checks on a database file that may not be written, or whose folder may not be written: it opens
// read-only, answers queries, and refuses statements with kReadOnly before it touches the file. Returns
// what went wrong, empty when nothing did.
std::string ReadOnlyProblems(const std::string& path) {
  std::string problems;
  const auto check = [&](bool ok, const std::string& what) {
    if (!ok) problems += what + "; ";
  };
  DiaryConnection c;
  const Status opened = c.Open(path, "admin", kPassword);
  check(opened.ok(), "open: " + opened.ToString());
  if (!opened.ok()) return problems;
  check(c.IsOpen(), "not open");
  check(c.IsReadOnly(), "not read-only");
  const Result<RecordSet> rs = c.Query("select * from rj");
  check(rs.ok() && rs->RowCount() == 2, "query: " + rs.status().ToString());
  int rows = 0;
  const Status each = c.QueryEach("select 标题 from rj", {}, [&](const std::vector<DbValue>&) { return ++rows > 0; });
  check(each.ok() && rows == 2, "query each: " + each.ToString());
  const char* statements[] = {"insert into rj (标题) values ('x')", "update rj set 标题 = 'x' where 编号 = 539",
                              "delete from rj where 编号 = 539"};
  for (const char* sql : statements) {
    const Result<ExecuteSummary> done = c.Execute(sql);
    check(!done.ok() && done.status().code() == StatusCode::kReadOnly,
          std::string(sql) + ": " + (done.ok() ? "succeeded" : done.status().ToString()));
  }
  // A malformed statement is still reported as such.
  check(c.Execute("delete from rj").status().code() == StatusCode::kInvalidArgument, "malformed statement");
  return problems;
}

// Runs ReadOnlyProblems as a user that the file's permissions bind: the process itself unless it runs
// as root, for whom no permission bit stops a write; then a child process that gives up root first.
// Returns what went wrong; sets *skipped when the child cannot give up root.
std::string ReadOnlyProblemsAsAnOrdinaryUser(const std::string& path, bool* skipped) {
  *skipped = false;
  if (::geteuid() != 0) return ReadOnlyProblems(path);
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(channel[0]);
    constexpr uid_t kNobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) std::_Exit(77);
    const std::string problems = ReadOnlyProblems(path);
    if (!problems.empty()) (void)!::write(channel[1], problems.data(), problems.size());
    std::_Exit(problems.empty() ? 0 : 1);
  }
  ::close(channel[1]);
  std::string problems;
  char buffer[512];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) problems.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return "the child did not exit";
  if (WEXITSTATUS(status) == 77) {
    *skipped = true;
    return {};
  }
  if (WEXITSTATUS(status) != 0 && problems.empty()) return "the child failed";
  return problems;
}

TEST(DiaryConnection, AFileThatMayNotBeWrittenOpensReadOnly) {
  struct Case {
    const char* what;
    mode_t file, folder;
  };
  const Case cases[] = {
      {"file without write permission", 0444, 0755},
      {"folder without write permission (no room for the journal)", 0666, 0555},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    testsupport::TempFolder folder;
    const std::string path = MakeDatabase(folder);
    const Bytes before = platform::ReadWholeFile(path);
    ASSERT_EQ(::chmod(path.c_str(), k.file), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), k.folder), 0);
    bool skipped = false;
    const std::string problems = ReadOnlyProblemsAsAnOrdinaryUser(path, &skipped);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0700), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    if (skipped) GTEST_SKIP() << "running as root, and a child process cannot give up root to be bound by permissions";
    EXPECT_EQ(problems, "");
    EXPECT_EQ(platform::ReadWholeFile(path), before);
    EXPECT_FALSE(platform::FileExists(path + "-journal"));
  }
  // With write permission back, the same file opens for writing.
  testsupport::TempFolder folder;
  const std::string path = MakeDatabase(folder);
  DiaryConnection c;
  ASSERT_TRUE(c.Open(path, "admin", kPassword).ok());
  EXPECT_FALSE(c.IsReadOnly());
  EXPECT_TRUE(c.Execute("insert into rj (标题) values ('x')").ok());
}

TEST(DiaryConnection, TwoConnectionsOnOneFile) {
  testsupport::TempFolder folder;
  const std::string path = MakeDatabase(folder);
  DiaryConnection main, settings;
  ASSERT_TRUE(main.Open(path, "admin", kPassword).ok());
  ASSERT_TRUE(settings.Open(path, "admin", kPassword).ok());
  const Result<RecordSet> before = main.Query("select * from 用户 ");
  ASSERT_TRUE(before.ok());
  EXPECT_EQ(Column(main, "select * from rj", "编号").size(), 2u);

  const Result<ExecuteSummary> renamed =
      settings.Execute("update 用户 set 用户名 = ?, 密码 = ? where 编号 = ?",
                       {DbValue("新名"), DbValue("d41d8cd98f00b204e9800998ecf8427e"), DbValue(22)});
  ASSERT_TRUE(renamed.ok()) << renamed.status().ToString();
  EXPECT_EQ(renamed->rowsAffected, 1);
  EXPECT_EQ(Column(main, "select * from 用户 ", "用户名"), std::vector<std::string>{"新名"});
  EXPECT_EQ(platform::ToText(before->Field("用户名")), "岚笺");

  for (int i = 0; i < 5; ++i) {
    DiaryConnection& writer = i % 2 ? main : settings;
    const Result<ExecuteSummary> added = writer.Execute("insert into rj (标题) values (?)", {DbValue("第" + std::to_string(i))});
    ASSERT_TRUE(added.ok()) << added.status().ToString();
    EXPECT_EQ(added->newId, 541 + i);  // each connection draws after the other's rows
  }
  EXPECT_EQ(Column(main, "select * from rj", "编号"), Column(settings, "select * from rj", "编号"));
  EXPECT_EQ(Column(settings, "select 标题 from rj where 标题 like '第%'", "标题").size(), 5u);
  main.Close();
  EXPECT_EQ(Column(settings, "select * from rj", "编号").size(), 7u);
  ExpectConsistent(path);
}

// Changes that keep the file's size, made in quick turns by two connections: each sees the other's
// latest change on its next statement and never writes over it from a stale view.
TEST(DiaryConnection, QuickSameSizeChangesByTurns) {
  testsupport::TempFolder folder;
  const std::string path = MakeDatabase(folder);
  DiaryConnection a, b;
  ASSERT_TRUE(a.Open(path, "admin", kPassword).ok());
  ASSERT_TRUE(b.Open(path, "admin", kPassword).ok());
  for (int i = 0; i < 100; ++i) {
    DiaryConnection& writer = i % 2 ? a : b;
    DiaryConnection& reader = i % 2 ? b : a;
    const std::string title = "t" + std::to_string(1000 + i);
    ASSERT_TRUE(writer.Execute("update rj set 标题 = ? where 编号 = 539", {DbValue(title)}).ok());
    ASSERT_TRUE(writer.Execute("update rj set 日期 = ? where 编号 = 540", {DbValue(title)}).ok());
    ASSERT_EQ(Column(reader, "select 标题 from rj where 编号 = 539", "标题"), std::vector<std::string>{title});
    ASSERT_EQ(Column(reader, "select 日期 from rj where 编号 = 540", "日期"), std::vector<std::string>{title});
  }
  ExpectConsistent(path);
}

}  // namespace
