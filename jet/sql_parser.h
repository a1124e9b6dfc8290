// The Jet SQL statements the diary runs, parsed into a statement tree.
//
// Grammar (keywords in any case; names bare or in [brackets]; blanks anywhere between tokens; an
// optional ; at the end):
//   statement := select | insert | update | delete
//   select    := SELECT ( * | name {, name} ) FROM name [ WHERE condition ]
//   insert    := INSERT INTO name ( name {, name} ) VALUES ( value {, value} )
//   update    := UPDATE name SET name = value {, name = value} WHERE condition
//   delete    := DELETE FROM name WHERE condition
//   condition := name = value | name LIKE value
//   value     := ? | 'text' | [+|-] number
// UPDATE and DELETE require WHERE: a statement that would change every row is not one the diary makes,
// and a WHERE lost to a missing value ("... where 编号=") must fail, not rewrite the table.
//
// A malformed statement gives kInvalidArgument, its message "Syntax error at character N: ...".
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "jet/status.h"
#include "jet/value.h"

namespace jet::sql {

// A value in a statement: a parameter mark (bound at run time, counted from 0 in order of appearance)
// or a literal (Text, Int or Double).
struct Operand {
  bool is_parameter = false;
  int parameter = -1;
  Value literal;
  std::size_t position = 0;  // character position, for error messages
};

struct Condition {
  enum class Op { Equal, Like };
  std::string column;
  std::size_t column_position = 0;
  Op op = Op::Equal;
  Operand value;
};

struct Assignment {
  std::string column;
  std::size_t column_position = 0;
  Operand value;
};

// Names keep the character position where they stand, for error messages (table_position,
// column_positions[i] for columns[i]).
struct SelectStatement {
  std::string table;
  std::size_t table_position = 0;
  bool all_columns = false;
  std::vector<std::string> columns;  // empty for *
  std::vector<std::size_t> column_positions;
  bool has_where = false;
  Condition where;
};

struct InsertStatement {
  std::string table;
  std::size_t table_position = 0;
  std::vector<std::string> columns;
  std::vector<std::size_t> column_positions;
  std::vector<Operand> values;  // as many as columns
};

struct UpdateStatement {
  std::string table;
  std::size_t table_position = 0;
  std::vector<Assignment> assignments;
  Condition where;
};

struct DeleteStatement {
  std::string table;
  std::size_t table_position = 0;
  Condition where;
};

struct Statement {
  std::variant<SelectStatement, InsertStatement, UpdateStatement, DeleteStatement> body;
  int parameter_count = 0;  // number of ? marks
};

Result<Statement> Parse(std::string_view sql);

}  // namespace jet::sql
