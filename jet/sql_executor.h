// Runs the statements of sql_parser.h against the tables of a TableSource.
//
// Every failure is a Status: a query that fails gives no rows, a statement that fails changes nothing.
// The codes say what kind of failure it was:
// - kInvalidArgument: a malformed statement; a number of values that differs from the number of ?
//   marks; a value that does not convert to its column's type; a text longer than its Text column
//   holds; an invalid LIKE pattern; a SELECT run as a statement or another statement run as a query.
// - kNotFound: an unknown table or column (the message names it and its character position).
// - Whatever the storage side reports, with its own code and message (kBusy, kReadOnly, kDiskFull,
//   kCorrupt, kIoError, ...); the statement's writes are then undone.
//
// Values and conversions (how the engine converts, kept to what the diary can meet):
// - Text and Memo columns take Text values as they are, and numbers as their decimal text (integers
//   exactly, other numbers with up to 15 significant digits: 1.5, 0.1, 1E+20). A Text column rejects a
//   text of more UTF-16 code units than its maximum length (a character beyond the BMP counts twice, as
//   the file stores it).
// - Byte, Integer, Long, Single and Double columns take numbers, and texts that hold one decimal number
//   (blanks around it allowed: ' 42 ', '-1.5', '2e3'); a fraction stored into an integer column is
//   rounded half to even, as the engine rounds; a value outside the column's range is rejected. Boolean
//   values give -1 (true) and 0.
// - OLE Object and Binary columns take Bytes. Boolean, DateTime, Currency, Decimal and Guid columns take
//   values of their own kind (Boolean also numbers: non-zero is true; DateTime also numbers: a day count).
// - Null is taken by every column. Everything else is a type mismatch.
// - An AutoNumber column gets its value from the storage side; UPDATE rejects it in SET.
//
// WHERE c = v:
// - v is converted to c's type as for a stored value. A literal must already be of the column's kind
//   (a text literal for a Text or Memo column, a number for a number column): otherwise the engine
//   reports a data type mismatch in the criteria, and so does this executor.
// - Texts compare without regard to case, as the engine does ('abc' = 'ABC'; Microsoft describes the
//   Jet engine as inherently case-insensitive in its knowledge-base article Q244693, and the database's
//   sort order decides text comparisons), by the simple case folding of like.h, and otherwise character
//   by character: no accents are ignored and trailing blanks count. Numbers compare numerically.
// - Null never equals anything. Only Text, Memo and number columns can be compared.
// WHERE c LIKE v: v is a text (a number is taken as its decimal text); the rules are in like.h. Text
// and Memo columns match their text, number columns their decimal text; Null matches nothing.
//
// Rows come in the table's storage order. An equality on a column the storage side keeps an index on
// is looked up in that index (Table::LookUp) instead of reading every row; the rows are the same. SELECT * gives the table's columns in their defined order,
// SELECT a, b the named columns in the order named (with their stored names).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/status.h"
#include "jet/table_access.h"
#include "jet/value.h"

namespace jet {

// The rows of a query: its columns, and each row's values in the order of those columns.
struct QueryRows {
  std::vector<ColumnInfo> columns;
  std::vector<std::vector<Value>> rows;
};

// What an INSERT, UPDATE or DELETE did.
struct ExecuteSummary {
  std::int64_t rows_affected = 0;
  // INSERT into a table with an auto-number column: the number the new row got (drawn by the storage
  // side, or given by the statement); 0 otherwise.
  std::int64_t new_id = 0;
};

// Runs a SELECT and collects its rows. Any other statement fails.
Result<QueryRows> RunQuery(TableSource& source, std::string_view sql, const std::vector<Value>& parameters);

// Runs a SELECT and hands each row to on_row as it is found (on_row returns false to stop early);
// on_columns is called once, before the first row, when the statement is valid. Only the columns the
// statement names (and the one its WHERE tests) are read. On failure, rows delivered before the failure
// stay delivered. The statement stays open while on_row runs, so on_row must not run another statement
// on the same source.
Status RunQueryEach(TableSource& source, std::string_view sql, const std::vector<Value>& parameters,
                    const std::function<void(const std::vector<ColumnInfo>&)>& on_columns,
                    const std::function<bool(const std::vector<Value>&)>& on_row);

// Runs an INSERT, UPDATE or DELETE as one atomic statement. A SELECT fails here. The parameters are
// taken by value: a caller that moves them in hands a long text on to the storage side without a copy.
Result<ExecuteSummary> ExecuteStatement(TableSource& source, std::string_view sql, std::vector<Value> parameters);

// The conversion of a value to a column's type described above, for callers that store values
// themselves. A value that does not convert gives kInvalidArgument with the reason. The value is taken by
// value: one moved in gives its text or bytes on to *out without a copy.
Status ConvertToColumn(const ColumnInfo& column, Value value, Value* out);

}  // namespace jet
