/*
 * Checks the SQL parser on its own. The diary's statements and variants in case, brackets, blanks
 * and semicolons must parse into the right statement kind, table and parameter count. Malformed
 * ones must fail with kInvalidArgument and a message starting "Syntax error at character N", where
 * N counts characters from 1. A randomized test mutates the diary statements and holds the parser
 * to parsing or failing that way, and to counting ? marks outside quotes and brackets.
 */
#include "jet/sql_parser.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

namespace jet::sql {
namespace {

// The statements the diary runs, with user text in quotes where it pastes it.
struct GoodCase {
  const char* sql;
  const char* kind;  // select, insert, update, delete
  const char* table;
  // The number of ? marks the parse must count.
  int parameters;
};

class GoodStatements : public ::testing::TestWithParam<GoodCase> {};

// The body is a variant of four statement kinds; the matching get_if branch checks the kind and
// reads the table name.
TEST_P(GoodStatements, Parse) {
  const GoodCase& c = GetParam();
  Result<Statement> parsed = Parse(c.sql);
  ASSERT_TRUE(parsed.ok()) << c.sql << "\n" << parsed.status().message();
  EXPECT_EQ(parsed->parameter_count, c.parameters);
  const std::string kind = c.kind;
  std::string table;
  if (auto* s = std::get_if<SelectStatement>(&parsed->body)) {
    EXPECT_EQ(kind, "select");
    table = s->table;
  } else if (auto* i = std::get_if<InsertStatement>(&parsed->body)) {
    EXPECT_EQ(kind, "insert");
    table = i->table;
  } else if (auto* u = std::get_if<UpdateStatement>(&parsed->body)) {
    EXPECT_EQ(kind, "update");
    table = u->table;
  } else {
    // A body that is none of the first three is taken as a delete; std::get throws if it is not.
    EXPECT_EQ(kind, "delete");
    table = std::get<DeleteStatement>(parsed->body).table;
  }
  EXPECT_EQ(table, c.table);
}

// Includes a where on a column the entry table lacks: the parser does not check names against
// tables, so it accepts that statement and the executor rejects it.
INSTANTIATE_TEST_SUITE_P(Diary, GoodStatements, ::testing::Values(
    GoodCase{"select * from 用户 ", "select", "用户", 0},
    GoodCase{"select * from 用户", "select", "用户", 0},
    GoodCase{"select * from rj", "select", "rj", 0},
    GoodCase{"select * from rj where 标题 like '%春天%'", "select", "rj", 0},
    GoodCase{"select * from rj where 标题 like ?", "select", "rj", 1},
    GoodCase{"select * from rj where 日期 like '%2012-2-5%'", "select", "rj", 0},
    GoodCase{"select * from rj where 编号=539", "select", "rj", 0},
    GoodCase{"select * from 用户 where 编号=22", "select", "用户", 0},
    GoodCase{"select * from rj where 编号=?", "select", "rj", 1},
    GoodCase{"select 标题 from rj", "select", "rj", 0},
    GoodCase{"select 编号, 标题 ,日期 from rj", "select", "rj", 0},
    GoodCase{"select * from rj where 选择查询类别=5", "select", "rj", 0},
    GoodCase{"INSERT INTO rj ([标题],[日期],[背景颜色],[内容],[表情],[天气]) VALUES ('春游','2012-2-25','', ?,?,? )",
             "insert", "rj", 3},
    GoodCase{"INSERT INTO rj ([标题],[日期],[背景颜色],[内容],[表情],[天气]) VALUES (?,?,?,?,?,?)", "insert", "rj", 6},
    GoodCase{"update rj set 标题='春游',日期='2012-2-25',背景颜色='',内容=? where 编号=539", "update", "rj", 1},
    GoodCase{"update rj set 标题=?,日期=?,背景颜色=?,内容=? where 编号=?", "update", "rj", 5},
    GoodCase{"update 用户 set 用户名='岚笺' ,密码='c4ca4238a0b923820dcc509a6f75849b'where 编号=22", "update", "用户", 0},
    GoodCase{"delete from rj where 编号=539", "delete", "rj", 0},
    GoodCase{"delete from rj where 编号=?", "delete", "rj", 1}));

// Keywords ignore case but names keep their spelling, so RJ stays RJ. Brackets allow blanks and
// reserved words in names, and one trailing semicolon plus any blanks, tabs or line breaks are
// accepted. A doubled quote inside a literal counts as one quote.
INSTANTIATE_TEST_SUITE_P(Forms, GoodStatements, ::testing::Values(
    GoodCase{"SELECT * FROM RJ", "select", "RJ", 0},
    GoodCase{"SeLeCt * FrOm rj WhErE 标题 LiKe ?", "select", "rj", 1},
    GoodCase{"select * from [rj]", "select", "rj", 0},
    GoodCase{"select * from [my table] where [the title] = 'x'", "select", "my table", 0},
    GoodCase{"select * from [select]", "select", "select", 0},
    GoodCase{"select * from rj;", "select", "rj", 0},
    GoodCase{"select * from rj ;  ", "select", "rj", 0},
    GoodCase{"\t select\n*\r\nfrom rj\n", "select", "rj", 0},
    GoodCase{"select*from rj where 编号=-5", "select", "rj", 0},
    GoodCase{"select * from rj where 编号 = + 5", "select", "rj", 0},
    GoodCase{"select * from rj where x=1.5e3", "select", "rj", 0},
    GoodCase{"select * from rj where x=.5", "select", "rj", 0},
    GoodCase{"select * from t_1 where c_2 = 'it''s'", "select", "t_1", 0},
    GoodCase{"insert into rj (标题) values ('x');", "insert", "rj", 0},
    GoodCase{"DELETE FROM rj WHERE 编号 = ?;", "delete", "rj", 1}));

// Bracketed names come back without brackets, and '' becomes one quote. Parameters are numbered
// from 0 in the order their ? marks appear, so in the update the where value is number 2, after
// the two assignments.
TEST(Parser, KeepsNamesValuesAndParameterOrder) {
  Result<Statement> parsed = Parse(
      "INSERT INTO rj ([标题],[日期],[背景颜色],[内容],[表情],[天气]) VALUES ('it''s','2012-2-25','', ?,?,? )");
  ASSERT_TRUE(parsed.ok()) << parsed.status().message();
  const auto& insert = std::get<InsertStatement>(parsed->body);
  EXPECT_EQ(insert.columns, (std::vector<std::string>{"标题", "日期", "背景颜色", "内容", "表情", "天气"}));
  ASSERT_EQ(insert.values.size(), 6u);
  EXPECT_EQ(insert.values[0].literal.kind, Value::Kind::Text);
  EXPECT_EQ(insert.values[0].literal.text, "it's");
  EXPECT_EQ(insert.values[2].literal.text, "");
  for (int i = 3; i < 6; ++i) {
    EXPECT_TRUE(insert.values[i].is_parameter);
    EXPECT_EQ(insert.values[i].parameter, i - 3);
  }

  parsed = Parse("update rj set 标题=?, 内容=? where 编号=?");
  ASSERT_TRUE(parsed.ok()) << parsed.status().message();
  const auto& update = std::get<UpdateStatement>(parsed->body);
  ASSERT_EQ(update.assignments.size(), 2u);
  EXPECT_EQ(update.assignments[1].column, "内容");
  EXPECT_EQ(update.assignments[1].value.parameter, 1);
  EXPECT_EQ(update.where.column, "编号");
  EXPECT_EQ(update.where.value.parameter, 2);

  parsed = Parse("select 标题, [日期] from rj where 编号 = -42");
  ASSERT_TRUE(parsed.ok()) << parsed.status().message();
  const auto& select = std::get<SelectStatement>(parsed->body);
  EXPECT_FALSE(select.all_columns);
  EXPECT_EQ(select.columns, (std::vector<std::string>{"标题", "日期"}));
  ASSERT_TRUE(select.has_where);
  EXPECT_EQ(select.where.op, Condition::Op::Equal);
  EXPECT_EQ(select.where.value.literal.kind, Value::Kind::Int);
  EXPECT_EQ(select.where.value.literal.i, -42);

  parsed = Parse("select * from rj where 标题 like '%a%'");
  ASSERT_TRUE(parsed.ok()) << parsed.status().message();
  const auto& like = std::get<SelectStatement>(parsed->body).where;
  EXPECT_EQ(like.op, Condition::Op::Like);
  EXPECT_EQ(like.value.literal.text, "%a%");

  parsed = Parse("select * from t where x = 2.5");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(std::get<SelectStatement>(parsed->body).where.value.literal.kind, Value::Kind::Double);
  // Too large for a 64-bit integer, so the literal becomes a Double instead of failing.
  parsed = Parse("select * from t where x = 99999999999999999999");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(std::get<SelectStatement>(parsed->body).where.value.literal.kind, Value::Kind::Double);
}

// Malformed statements, and the character position their message names.
struct BadCase {
  const char* sql;
  int position;  // 0: any
  // Text the message must contain; the empty string matches any message.
  const char* says;
};

class BadStatements : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadStatements, FailWithAPosition) {
  const BadCase& c = GetParam();
  Result<Statement> parsed = Parse(c.sql);
  ASSERT_FALSE(parsed.ok()) << c.sql;
  const std::string& message = parsed.status().message();
  EXPECT_EQ(parsed.status().code(), StatusCode::kInvalidArgument) << message;
  EXPECT_NE(message.find("Syntax error at character "), std::string::npos) << message;
  // The message puts a colon after the position, so "character 6" cannot match "character 60".
  if (c.position > 0) {
    EXPECT_NE(message.find("character " + std::to_string(c.position) + ":"), std::string::npos) << message;
  }
  EXPECT_NE(message.find(c.says), std::string::npos) << message;
}

// In the quote cases the quote in it's closes the text early. In the LIKE case it closes after %it
// at character 36, s follows at 37, and the % at 38 is the one reported.
INSTANTIATE_TEST_SUITE_P(Diary, BadStatements, ::testing::Values(
    // 修 改 after 新 建: the id is missing.
    BadCase{"update rj set 标题='春游',日期='2012-2-25',背景颜色='',内容=? where 编号=", 60, "expected a value"},
    // A quote in a pasted title ends the text early.
    BadCase{"INSERT INTO rj ([标题],[日期],[背景颜色],[内容],[表情],[天气]) VALUES ('it's','2012-2-25','', ?,?,? )", 0, ""},
    BadCase{"select * from rj where 标题 like '%it's%'", 38, "unexpected character '%'"},
    BadCase{"update 用户 set 用户名='o'neil' ,密码='x'where 编号=22", 0, ""}));

// Positions name where the parse stopped: the start of the token it could not use, or one past the
// end. Three blanks give 4 and 'select * from' gives 14. The value-count errors point at the first
// value in the list.
INSTANTIATE_TEST_SUITE_P(Forms, BadStatements, ::testing::Values(
    BadCase{"", 1, "expected SELECT, INSERT, UPDATE or DELETE"},
    BadCase{"   ", 4, "the end of the statement"},
    BadCase{"drop table rj", 1, "expected SELECT"},
    BadCase{"select from rj", 8, "expected a column name"},
    BadCase{"select * rj", 10, "expected FROM"},
    BadCase{"select * from", 14, "expected a table name"},
    BadCase{"select * from rj order by 编号", 18, "unexpected text after the end"},
    BadCase{"select * from rj where", 23, "expected a column name"},
    BadCase{"select * from rj where 编号", 26, "expected '=' or LIKE"},
    BadCase{"select * from rj where 编号 > 5", 27, "unexpected character '>'"},
    BadCase{"select * from rj where 编号 = 5 and 标题 = 'x'", 31, "unexpected text"},
    BadCase{"select * from rj where 标题 = \"x\"", 29, "unexpected character '\"'"},
    BadCase{"select * from rj where 标题 = 'x", 29, "no closing quote"},
    BadCase{"select * from [rj", 15, "no closing ']'"},
    BadCase{"select * from []", 15, "empty name"},
    BadCase{"select * from select", 15, "reserved word"},
    BadCase{"select * from rj;;", 18, "unexpected text"},
    BadCase{"select * from rj where 编号=5x", 27, "runs into a name"},
    BadCase{"select * from rj where 编号=-", 28, "expected a number"},
    BadCase{"select * from rj where 编号=1e999", 27, "out of range"},
    BadCase{"select a,, b from rj", 10, "expected a column name"},
    BadCase{"insert into rj values ('x')", 16, "expected '('"},
    BadCase{"insert into rj (a, b) values ('x')", 31, "2 columns but gives 1 values"},
    BadCase{"insert into rj (a) values ('x', 'y')", 28, "1 columns but gives 2 values"},
    BadCase{"insert into rj (a) values ()", 28, "expected a value"},
    BadCase{"insert into rj (a) values (b)", 28, "expected a value"},
    BadCase{"insert rj (a) values (1)", 8, "expected INTO"},
    BadCase{"update rj set a=1", 18, "expected WHERE"},
    BadCase{"update rj set where a=1", 15, "expected a column name"},
    BadCase{"update rj a=1 where b=2", 11, "expected SET"},
    BadCase{"delete from rj", 15, "expected WHERE"},
    BadCase{"delete * from rj where a=1", 8, "expected FROM"},
    BadCase{"select * from rj where 编号=5 where 编号=6", 29, "unexpected text"}));

// The diary's statements with random bytes cut out and random pieces put in: each either parses or fails
// with a positioned message, and a parsed one has as many parameters as ? marks outside quotes and brackets.
TEST(Parser, MutatedStatementsParseOrFailCleanly) {
  // Seed statements from the diary, each parseable as written.
  const std::string bases[] = {
      "select * from 用户 ", "select * from rj where 标题 like '%春天%'", "select * from rj where 编号=539",
      "INSERT INTO rj ([标题],[日期],[背景颜色],[内容],[表情],[天气]) VALUES ('春游','2012-2-25','', ?,?,? )",
      "update rj set 标题='春游',日期='2012-2-25',背景颜色='',内容=? where 编号=539",
      "update 用户 set 用户名='a' ,密码='b'where 编号=22", "delete from rj where 编号=?"};
  // Pieces chosen to break quoting, brackets, numbers and parameters; one is a byte that is not
  // valid UTF-8 and one is a character beyond the BMP.
  const char* pieces[] = {" ", "*", ",", "(", ")", "=", "?", ";", "-", "+", "'", "''", "[", "]", "5", ".",
                          "e", "where", "like", "😀", "\xff", "\t", "%", "?,?"};
  // A fixed seed, so every run sees the same 50000 mutations.
  std::mt19937 random(3);
  int parsed_count = 0;
  for (int round = 0; round < 50000; ++round) {
    std::string sql = bases[random() % std::size(bases)];
    // Zero to three edits per round. Positions are byte offsets, so a cut or insert can split a
    // multi-byte character.
    for (std::size_t n = random() % 4; n > 0; --n) {
      const std::size_t at = random() % (sql.size() + 1);
      if (random() % 2) {
        // Erases 0 to 3 bytes; erase stops at the end of the string.
        sql.erase(at, random() % 4);
      } else {
        sql.insert(at, pieces[random() % std::size(pieces)]);
      }
    }
    Result<Statement> parsed = Parse(sql);
    if (!parsed.ok()) {
      ASSERT_EQ(parsed.status().code(), StatusCode::kInvalidArgument) << sql;
      // rfind from position 0 tests that the message starts with the prefix.
      ASSERT_EQ(parsed.status().message().rfind("Syntax error at character ", 0), 0u)
          << sql << "\n" << parsed.status().message();
      continue;
    }
    ++parsed_count;
    int marks = 0;
    // A quote toggles text mode only outside brackets, so a doubled quote toggles twice and leaves
    // the mode unchanged. Brackets count only outside text, and a ? counts only outside both.
    bool quoted = false, bracketed = false;
    for (char c : sql) {
      if (c == '\'' && !bracketed) quoted = !quoted;
      if (c == '[' && !quoted) bracketed = true;
      if (c == ']' && !quoted) bracketed = false;
      if (c == '?' && !quoted && !bracketed) ++marks;
    }
    EXPECT_EQ(parsed->parameter_count, marks) << sql;
  }
  // Guards against mutations that nearly always fail, which would leave the mark count untested.
  EXPECT_GT(parsed_count, 5000);
}

}  // namespace
}  // namespace jet::sql
