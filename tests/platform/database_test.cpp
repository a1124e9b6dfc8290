// The database unit on files the engine creates: opening, queries and their record sets, statements
// with bound values, closing, and two connections on one file.
#include <gtest/gtest.h>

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

// Every row's value of one column, as text.
std::vector<std::string> Column(DiaryConnection& c, const std::string& sql, const std::string& column,
                                const std::vector<DbValue>& params = {}) {
  std::vector<std::string> out;
  platform::RecordSetHandle rs = c.RunQuery(sql, params);
  c.MoveToFirstRecord(rs);
  while (!c.IsEndOfRecords(rs)) {
    out.push_back(platform::ToText(c.ReadField(rs, column)));
    c.MoveToNextRecord(rs);
  }
  c.CloseRecordSet(rs);
  return out;
}

// A record set that is at its end and can be moved, read and closed without harm.
void ExpectInert(DiaryConnection& c, platform::RecordSetHandle rs) {
  EXPECT_NE(rs, 0);
  EXPECT_TRUE(c.IsEndOfRecords(rs));
  c.MoveToFirstRecord(rs);
  c.MoveToNextRecord(rs);
  EXPECT_TRUE(c.IsEndOfRecords(rs));
  EXPECT_TRUE(c.ReadField(rs, "编号").IsNull());
  c.CloseRecordSet(rs);
  c.CloseRecordSet(rs);
}

TEST(DiaryConnection, FailedOpensLeaveAConnectionThatAnswersNothing) {
  testsupport::TempFolder folder;
  const std::string good = MakeDatabase(folder);
  Bytes masked = platform::ReadWholeFile(good);
  for (int i = 0; i < 16; ++i) masked[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xA0 + i);
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("masked.fdb"), masked));
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("text.fdb"), platform::ToBytes("not a database at all")));
  struct Case {
    const char* what;
    std::string path, user, password;
  };
  const Case cases[] = {
      {"missing file", folder.file("none.fdb"), "admin", kPassword},
      {"wrong password", good, "admin", "qmtzavk.604937262.pR"},
      {"no password", good, "admin", ""},
      {"another user", good, "guest", kPassword},
      {"masked header", folder.file("masked.fdb"), "admin", kPassword},
      {"not a database", folder.file("text.fdb"), "admin", kPassword},
      {"a folder", folder.path(), "admin", kPassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiaryConnection connection;
    EXPECT_FALSE(connection.OpenDatabaseFile(c.path, c.user, c.password));
    EXPECT_FALSE(connection.IsOpen());
    ExpectInert(connection, connection.RunQuery("select * from 用户 "));
    EXPECT_FALSE(connection.ExecuteSql("delete from rj"));
    connection.CloseRecordSet(0);
    connection.CloseDatabase();
  }
  // The good file was not touched by any of the failed opens and still opens.
  DiaryConnection connection;
  EXPECT_TRUE(connection.OpenDatabaseFile(good, "Admin", kPassword));
  EXPECT_EQ(Column(connection, "select * from 用户 ", "用户名"), std::vector<std::string>{"岚笺"});
}

TEST(DiaryConnection, RejectedQueriesAreAtTheirEndAtOnce) {
  testsupport::TempFolder folder;
  DiaryConnection c;
  ASSERT_TRUE(c.OpenDatabaseFile(MakeDatabase(folder), "admin", kPassword));
  struct Case {
    const char* sql;
    std::vector<DbValue> params;
  };
  const Case cases[] = {
      {"select * from", {}},
      {"select * from nosuch", {}},
      {"select nosuch from rj", {}},
      {"select * from rj where 标题 = ?", {}},
      {"select * from rj where 编号 = 'x'", {}},
      {"delete from rj", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    ExpectInert(c, c.RunQuery(k.sql, k.params));
  }
  EXPECT_EQ(Column(c, "select * from rj", "编号").size(), 2u);  // the delete did not run
}

TEST(DiaryConnection, RejectedStatementsReturnFalseAndChangeNothing) {
  testsupport::TempFolder folder;
  DiaryConnection c;
  ASSERT_TRUE(c.OpenDatabaseFile(MakeDatabase(folder), "admin", kPassword));
  struct Case {
    const char* sql;
    std::vector<DbValue> params;
  };
  const Case cases[] = {
      {"select * from rj", {}},
      {"insert into rj (标题) values (?)", {}},
      {"insert into rj (标题) values (?)", {DbValue("a"), DbValue("b")}},
      {"insert into rj (标题) values (?)", {DbValue(std::string(256, 'x'))}},
      {"insert into nosuch (标题) values ('a')", {}},
      {"update rj set 编号 = 1 where 编号 = 539", {}},
      {"delete from rj", {}},  // no WHERE: never the whole table
      {"update rj set 表情 = ? where 编号 = 539", {DbValue("text is no picture")}},
      {"delete from rj where", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    EXPECT_FALSE(c.ExecuteSql(k.sql, k.params));
  }
  EXPECT_EQ(Column(c, "select * from rj", "标题"), (std::vector<std::string>{"岚笺日记帮助", ""}));
}

TEST(DiaryConnection, FieldsReadWithTheirKinds) {
  testsupport::TempFolder folder;
  DiaryConnection c;
  ASSERT_TRUE(c.OpenDatabaseFile(MakeDatabase(folder), "admin", kPassword));
  platform::RecordSetHandle rs = c.RunQuery("select * from rj where 编号 = 539");
  ASSERT_FALSE(c.IsEndOfRecords(rs));  // stands on its first row without a move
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
    EXPECT_EQ(c.ReadField(rs, k.column).v, k.expected.v);
  }
  rs = c.RunQuery("select * from rj where 编号 = 540");
  const Case missing[] = {
      {"标题", DbValue("")}, {"日期", DbValue("")}, {"内容", DbValue("")}, {"表情", DbValue(Bytes{})},
  };
  ASSERT_FALSE(c.IsEndOfRecords(rs));
  for (const Case& k : missing) {
    SCOPED_TRACE(k.column);
    EXPECT_EQ(c.ReadField(rs, k.column).v, k.expected.v);
  }
  c.MoveToNextRecord(rs);
  EXPECT_TRUE(c.IsEndOfRecords(rs));
  EXPECT_TRUE(c.ReadField(rs, "标题").IsNull());  // no current row
  c.MoveToFirstRecord(rs);
  EXPECT_FALSE(c.IsEndOfRecords(rs));
}

TEST(DiaryConnection, ValuesAreBoundInOrder) {
  testsupport::TempFolder folder;
  DiaryConnection c;
  ASSERT_TRUE(c.OpenDatabaseFile(MakeDatabase(folder), "admin", kPassword));
  const std::string title = "it's a \"quote\" -- and ? and [x] %_";
  const std::string memo(70000, 'm');
  const Bytes picture(5000, 0x33);
  ASSERT_TRUE(c.ExecuteSql("insert into rj (标题, 日期, 内容, 表情, 背景颜色) values (?, ?, ?, ?, ?)",
                           {DbValue(title), DbValue("2024-2-29"), DbValue(memo), DbValue(picture), DbValue("")}));
  platform::RecordSetHandle rs = c.RunQuery("select * from rj where 标题 = ?", {DbValue(title)});
  ASSERT_FALSE(c.IsEndOfRecords(rs));
  EXPECT_EQ(platform::ToNumber(c.ReadField(rs, "编号")), 541);  // after the highest id, 540
  EXPECT_EQ(platform::ToText(c.ReadField(rs, "内容")), memo);
  EXPECT_EQ(platform::ToBytes(c.ReadField(rs, "表情")), picture);

  ASSERT_TRUE(c.ExecuteSql("update rj set 标题 = ?, 天气 = ? where 编号 = ?", {DbValue("新"), DbValue(Bytes{1, 2}), DbValue(541)}));
  EXPECT_EQ(Column(c, "select 标题 from rj where 编号 = ?", "标题", {DbValue(541)}), std::vector<std::string>{"新"});
  // The record set taken before the update keeps what it read.
  EXPECT_EQ(platform::ToText(c.ReadField(rs, "标题")), title);
  ASSERT_TRUE(c.ExecuteSql("delete from rj where 编号 = ?", {DbValue(541)}));
  EXPECT_EQ(Column(c, "select * from rj where 标题 like ?", "编号", {DbValue("%新%")}).size(), 0u);
}

TEST(DiaryConnection, ClosesAreHarmless) {
  testsupport::TempFolder folder;
  const std::string path = MakeDatabase(folder);
  DiaryConnection c;
  c.CloseDatabase();  // never opened
  c.CloseRecordSet(0);
  c.CloseRecordSet();
  ASSERT_TRUE(c.OpenDatabaseFile(path, "admin", kPassword));
  platform::RecordSetHandle a = c.RunQuery("select * from rj");
  platform::RecordSetHandle b = c.RunQuery("select * from 用户");
  EXPECT_NE(a, b);
  c.CloseRecordSet(a);
  c.CloseRecordSet(a);
  EXPECT_TRUE(c.IsEndOfRecords(a));
  EXPECT_FALSE(c.IsEndOfRecords(b));
  c.CloseDatabase();
  EXPECT_FALSE(c.IsOpen());
  c.CloseRecordSet(b);  // after CloseDatabase
  c.CloseDatabase();
  // A handle of the closed connection never names a record set of the next one.
  ASSERT_TRUE(c.OpenDatabaseFile(path, "admin", kPassword));
  platform::RecordSetHandle d = c.RunQuery("select * from rj");
  EXPECT_NE(d, a);
  EXPECT_NE(d, b);
  c.CloseRecordSet();
  EXPECT_TRUE(c.IsEndOfRecords(d));
}

TEST(DiaryConnection, TwoConnectionsOnOneFile) {
  testsupport::TempFolder folder;
  const std::string path = MakeDatabase(folder);
  DiaryConnection main, settings;
  ASSERT_TRUE(main.OpenDatabaseFile(path, "admin", kPassword));
  ASSERT_TRUE(settings.OpenDatabaseFile(path, "admin", kPassword));
  platform::RecordSetHandle before = main.RunQuery("select * from 用户 ");
  EXPECT_EQ(Column(main, "select * from rj", "编号").size(), 2u);

  ASSERT_TRUE(settings.ExecuteSql("update 用户 set 用户名 = ?, 密码 = ? where 编号 = ?",
                                  {DbValue("新名"), DbValue("d41d8cd98f00b204e9800998ecf8427e"), DbValue(22)}));
  EXPECT_EQ(Column(main, "select * from 用户 ", "用户名"), std::vector<std::string>{"新名"});
  EXPECT_EQ(platform::ToText(main.ReadField(before, "用户名")), "岚笺");

  for (int i = 0; i < 5; ++i) {
    DiaryConnection& writer = i % 2 ? main : settings;
    ASSERT_TRUE(writer.ExecuteSql("insert into rj (标题) values (?)", {DbValue("第" + std::to_string(i))}));
  }
  EXPECT_EQ(Column(main, "select * from rj", "编号"), Column(settings, "select * from rj", "编号"));
  EXPECT_EQ(Column(settings, "select 标题 from rj where 标题 like '第%'", "标题").size(), 5u);
  main.CloseDatabase();
  EXPECT_EQ(Column(settings, "select * from rj", "编号").size(), 7u);
  ExpectConsistent(path);
}

// Changes that keep the file's size, made in quick turns by two connections: each sees the other's
// latest change on its next statement and never writes over it from a stale view.
TEST(DiaryConnection, QuickSameSizeChangesByTurns) {
  testsupport::TempFolder folder;
  const std::string path = MakeDatabase(folder);
  DiaryConnection a, b;
  ASSERT_TRUE(a.OpenDatabaseFile(path, "admin", kPassword));
  ASSERT_TRUE(b.OpenDatabaseFile(path, "admin", kPassword));
  for (int i = 0; i < 100; ++i) {
    DiaryConnection& writer = i % 2 ? a : b;
    DiaryConnection& reader = i % 2 ? b : a;
    const std::string title = "t" + std::to_string(1000 + i);
    ASSERT_TRUE(writer.ExecuteSql("update rj set 标题 = ? where 编号 = 539", {DbValue(title)}));
    ASSERT_TRUE(writer.ExecuteSql("update rj set 日期 = ? where 编号 = 540", {DbValue(title)}));
    ASSERT_EQ(Column(reader, "select 标题 from rj where 编号 = 539", "标题"), std::vector<std::string>{title});
    ASSERT_EQ(Column(reader, "select 日期 from rj where 编号 = 540", "日期"), std::vector<std::string>{title});
  }
  ExpectConsistent(path);
}

}  // namespace
