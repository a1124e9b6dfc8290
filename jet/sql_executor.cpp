/*
 * Runs parsed SQL statements (SELECT, INSERT, UPDATE and DELETE) against the tables a TableSource
 * supplies. Each entry point parses the text, checks that the number of ? marks equals the number
 * of parameter values, and then opens a statement through StatementScope. StatementScope ends that
 * statement with commit only when End(true) is reached; any early return ends it with false
 * instead. Literal and parameter values are converted to the column's kind by ConvertToColumn,
 * which also enforces text lengths and integer ranges. A WHERE condition becomes a Filter, and
 * ForEachMatch finds its rows through an index for an equality, or through a full scan otherwise;
 * UPDATE and DELETE collect the matching row ids first and change the rows afterwards.
 */
#include "jet/sql_executor.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "jet/like.h"
#include "jet/sql_lexer.h"
#include "jet/sql_parser.h"

namespace jet {
namespace {

// Text and Memo both take text values; ConvertToColumn enforces a length limit only for Text.
bool IsTextColumn(ColumnType type) { return type == ColumnType::Text || type == ColumnType::Memo; }

// Values for these columns are kept as Int; NumberToColumn rounds doubles for them and checks
// their ranges.
bool IsIntegerColumn(ColumnType type) {
  return type == ColumnType::Byte || type == ColumnType::Integer || type == ColumnType::Long;
}

// Currency and Decimal are not number columns here; they accept only values of their own kind.
bool IsNumberColumn(ColumnType type) {
  return IsIntegerColumn(type) || type == ColumnType::Single || type == ColumnType::Double;
}

// The names used in error messages; the final return is reached only for a value outside the
// enumeration.
const char* TypeName(ColumnType type) {
  switch (type) {
    case ColumnType::Boolean: return "Yes/No";
    case ColumnType::Byte: return "Byte";
    case ColumnType::Integer: return "Integer";
    case ColumnType::Long: return "Long Integer";
    case ColumnType::Currency: return "Currency";
    case ColumnType::Single: return "Single";
    case ColumnType::Double: return "Double";
    case ColumnType::DateTime: return "Date/Time";
    case ColumnType::Binary: return "Binary";
    case ColumnType::Text: return "Text";
    case ColumnType::Ole: return "OLE Object";
    case ColumnType::Memo: return "Memo";
    case ColumnType::Guid: return "Replication ID";
    case ColumnType::Decimal: return "Decimal";
  }
  return "unknown";
}

// The phrases fit messages such as "Data type mismatch: a date cannot be stored in ...". Int and
// Double both read "a number".
const char* KindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Null: return "Null";
    case Value::Kind::Bool: return "a Yes/No value";
    case Value::Kind::Int:
    case Value::Kind::Double: return "a number";
    case Value::Kind::DateTime: return "a date";
    case Value::Kind::Text: return "a text";
    case Value::Kind::Bytes: return "bytes";
    case Value::Kind::Currency: return "a currency value";
    case Value::Kind::Decimal: return "a decimal value";
    case Value::Kind::Guid: return "a GUID";
  }
  return "a value";
}

// %.15G gives at most 15 significant digits without trailing zeros and with an upper-case
// exponent: 2.5 gives "2.5" and 1e20 gives "1E+20". The longest result, such as
// "-1.23456789012346E-308", fits in 40 bytes.
std::string DoubleText(double d) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15G", d);
  return buffer;
}

// The decimal text of a number value (Int or Double).
std::string NumberText(const Value& v) {
  // Int goes through to_string, so a large integer such as 9007199254740993 keeps every digit that
  // a double would lose.
  return v.kind == Value::Kind::Int ? std::to_string(v.i) : DoubleText(v.d);
}

// Reads a text that holds one decimal number, blanks around it allowed.
std::optional<Value> ParseNumber(std::string_view text) {
  // Only space, tab, CR and LF are trimmed as blanks.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // An empty or all-blank text is not a number.
  if (text.empty()) return std::nullopt;
  const std::string s(text);
  // Only digits, one sign in front, a point and an exponent: no hex, no "inf", no "nan".
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
      return std::nullopt;
  }
  // Cleared so that an ERANGE left over from an earlier call is not mistaken for an overflow here.
  errno = 0;
  char* end = nullptr;
  // A text with no point or exponent is tried as an integer first, so "12" becomes Int 12. When
  // strtoll overflows (for example "99999999999999999999"), errno is ERANGE, and the text falls
  // through to strtod and becomes Double 1E+20.
  if (s.find_first_of(".eE") == std::string::npos) {
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (end == s.c_str() + s.size() && errno == 0) return Value::FromInt(v);
    errno = 0;
  }
  const double d = std::strtod(s.c_str(), &end);
  // This rejects a partial parse, overflow such as "1e400", and any non-finite result. strtod may
  // also set ERANGE on underflow, so a text like "1e-400" can be refused as well.
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(d)) return std::nullopt;
  return Value::FromDouble(d);
}

// Counts the UTF-16 code units in UTF-8 text. Every byte that is not a continuation byte
// (10xxxxxx) starts a character, and a lead byte of 0xF0 or above starts a four-byte sequence that
// needs a surrogate pair. For example, "é" (C3 A9) counts 1 and F0 9F 98 80 counts 2.
std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
  }
  return units;
}

Status Mismatch(const ColumnInfo& column, const Value& value) {
  return Status::InvalidArgument("Data type mismatch: " + std::string(KindName(value.kind)) +
                                 " cannot be stored in " + TypeName(column.type) + " column '" + column.name + "'");
}

// The number is shown as it was given, before rounding, so 300.4 for a Byte column reads "The
// value 300.4 is out of range for Byte column ...".
Status OutOfRange(const ColumnInfo& column, const Value& number) {
  return Status::InvalidArgument("The value " + NumberText(number) + " is out of range for " +
                                 TypeName(column.type) + " column '" + column.name + "'");
}

// Byte is 0..255, Integer is a signed 16-bit value and Long is a signed 32-bit value; any other
// type passes unchecked.
bool IntegerInRange(ColumnType type, std::int64_t v) {
  switch (type) {
    case ColumnType::Byte: return v >= 0 && v <= 255;
    case ColumnType::Integer: return v >= -32768 && v <= 32767;
    case ColumnType::Long: return v >= INT32_MIN && v <= INT32_MAX;
    default: return true;
  }
}

// Stores a number (Int or Double) into a number column.
Status NumberToColumn(const ColumnInfo& column, const Value& number, Value* out) {
  // For Single and Double columns an Int is widened to double. Only a Single whose magnitude is
  // above the largest finite float is refused; a loss of precision is not checked, and Double has
  // no range check at all.
  if (!IsIntegerColumn(column.type)) {
    const double d = number.kind == Value::Kind::Int ? static_cast<double>(number.i) : number.d;
    if (column.type == ColumnType::Single && std::fabs(d) > 3.402823466e38) return OutOfRange(column, number);
    *out = Value::FromDouble(d);
    return Status::Ok();
  }
  std::int64_t v = number.i;
  if (number.kind == Value::Kind::Double) {
    // For example, 2.5 becomes 2, 3.5 becomes 4 and 255.5 becomes 256, which is then out of range
    // for Byte.
    const double r = std::nearbyint(number.d);  // the default rounding mode rounds half to even
    // The bound stays inside the int64 limits (about 9.22e18), so the cast is defined. NaN fails
    // both comparisons and is reported as out of range.
    if (!(r >= -9.2e18 && r <= 9.2e18)) return OutOfRange(column, number);
    v = static_cast<std::int64_t>(r);
  }
  // The narrower range of the column's type is checked after rounding, on the integer value.
  if (!IntegerInRange(column.type, v)) return OutOfRange(column, number);
  *out = Value::FromInt(v);
  return Status::Ok();
}

}  // namespace

// The value is taken by value so that its text can be moved into the result instead of copied. On
// failure *out is left unchanged.
Status ConvertToColumn(const ColumnInfo& column, Value value, Value* out) {
  using K = Value::Kind;
  // Null passes for every column type; this function does not check whether a column may hold
  // Null.
  if (value.kind == K::Null) {
    *out = Value::Null();
    return Status::Ok();
  }
  if (IsTextColumn(column.type)) {
    std::string text;
    switch (value.kind) {
      // Currency, Decimal and Guid values go into a text column as the text they carry, moved as
      // it is.
      case K::Text:
      case K::Currency:
      case K::Decimal:
      case K::Guid: text = std::move(value.text); break;
      case K::Int:
      // A number is stored as its decimal text, for example Double 1.5 becomes "1.5".
      case K::Double: text = NumberText(value); break;
      default: return Mismatch(column, value);
    }
    // Memo has no limit. Text is measured in UTF-16 units against max_length: with max_length 3,
    // "abcd" counts 4 and is refused.
    if (column.type == ColumnType::Text) {
      const std::size_t length = Utf16Length(text);
      if (length > static_cast<std::size_t>(column.max_length)) {
        return Status::InvalidArgument("The text for column '" + column.name + "' is " + std::to_string(length) +
                                       " characters long; the column holds at most " +
                                       std::to_string(column.max_length));
      }
    }
    *out = Value::FromText(std::move(text));
    return Status::Ok();
  }
  if (IsNumberColumn(column.type)) {
    switch (value.kind) {
      case K::Int:
      case K::Double: return NumberToColumn(column, value, out);
      // Yes becomes -1 and No becomes 0, so storing Yes in a Byte column fails as out of range.
      case K::Bool: return NumberToColumn(column, Value::FromInt(value.b ? -1 : 0), out);
      // The text goes through ParseNumber: " 42 " gives Int 42, and "4.2e1" gives Double 42, which
      // an Integer column then rounds to 42.
      case K::Text: {
        const std::optional<Value> number = ParseNumber(value.text);
        if (!number) {
          return Status::InvalidArgument("Data type mismatch: the text '" + value.text + "' is not a number for " +
                                         TypeName(column.type) + " column '" + column.name + "'");
        }
        return NumberToColumn(column, *number, out);
      }
      default: return Mismatch(column, value);
    }
  }
  switch (column.type) {
    case ColumnType::Ole:
    case ColumnType::Binary:
      // OLE and Binary columns take only Bytes; a length limit is not checked here.
      if (value.kind != K::Bytes) return Mismatch(column, value);
      *out = std::move(value);
      return Status::Ok();
    case ColumnType::Boolean:
      // A number becomes Yes/No by comparing it with zero, so 5 and -1 are both Yes.
      if (value.kind == K::Bool) {
        *out = value;
      } else if (value.kind == K::Int || value.kind == K::Double) {
        *out = Value::FromBool(value.kind == K::Int ? value.i != 0 : value.d != 0);
      } else {
        return Mismatch(column, value);
      }
      return Status::Ok();
    case ColumnType::DateTime:
      // A number is taken unchanged as the date's day count, so Int 1 becomes DateTime 1.0.
      if (value.kind == K::DateTime) {
        *out = value;
      } else if (value.kind == K::Int || value.kind == K::Double) {
        *out = Value::FromDateTime(value.kind == K::Int ? static_cast<double>(value.i) : value.d);
      } else {
        return Mismatch(column, value);
      }
      return Status::Ok();
    // Currency, Decimal and Guid columns accept only their own kind; even a text in the right form
    // is refused.
    case ColumnType::Currency:
      if (value.kind != K::Currency) return Mismatch(column, value);
      *out = value;
      return Status::Ok();
    case ColumnType::Decimal:
      if (value.kind != K::Decimal) return Mismatch(column, value);
      *out = value;
      return Status::Ok();
    case ColumnType::Guid:
      if (value.kind != K::Guid) return Mismatch(column, value);
      *out = value;
      return Status::Ok();
    default: return Mismatch(column, value);
  }
}

namespace {

// Names are matched without regard to ASCII case. The first match wins, and -1 means that no
// column matched.
int FindColumn(const std::vector<ColumnInfo>& columns, std::string_view name) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (sql::EqualsAsciiNoCase(columns[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

Status UnknownColumn(std::string_view name, std::size_t position, std::string_view table) {
  return Status::NotFound("Unknown column '" + std::string(name) + "' at character " + std::to_string(position) +
                          ": table '" + std::string(table) + "' has no such column");
}

// The table a statement names. A table the storage side does not have is reported with the name's
// position in the statement; any other failure of the storage side passes through as it is.
Result<Table*> FindTable(TableSource& source, std::string_view name, std::size_t position) {
  // Success and every failure other than NotFound are returned unchanged.
  Result<Table*> table = source.FindTable(name);
  if (table.ok() || table.status().code() != StatusCode::kNotFound) return table;
  return Status::NotFound("Unknown table '" + std::string(name) + "' at character " + std::to_string(position));
}

// The value an operand stands for, with parameters bound.
const Value& OperandValue(const sql::Operand& operand, const std::vector<Value>& parameters) {
  // Prepare has checked that parameters has one entry per ? mark, so the index the parser assigned
  // is in range.
  return operand.is_parameter ? parameters[static_cast<std::size_t>(operand.parameter)] : operand.literal;
}

// The value an operand of a statement's column list or SET stands for, taken out of the parameters when
// it is one: each ? mark has its own parameter, read once, so a long text is moved on, never copied.
Value TakeOperandValue(const sql::Operand& operand, std::vector<Value>& parameters) {
  // A literal is copied, because the statement stays const and owns it.
  if (!operand.is_parameter) return operand.literal;
  // The parameter is left moved-from. Any later read of the same index would see the emptied
  // value, which is why each mark must be read only once.
  return std::move(parameters[static_cast<std::size_t>(operand.parameter)]);
}

// A WHERE condition made ready for testing rows.
class Filter {
 public:
  // Prepares `condition` on `table`; fails when it cannot be tested.
  Status Prepare(const sql::Condition& condition, const Table& table, std::string_view table_name,
                 const std::vector<Value>& parameters) {
    const auto& columns = table.Columns();
    column_ = FindColumn(columns, condition.column);
    // The parser's character position of the column name goes into the message.
    if (column_ < 0) return UnknownColumn(condition.column, condition.column_position, table_name);
    const ColumnInfo& info = columns[static_cast<std::size_t>(column_)];
    type_ = info.type;
    const Value& operand = OperandValue(condition.value, parameters);
    like_ = condition.op == sql::Condition::Op::Like;
    // This is set before the type check, so comparing even a Yes/No column with Null prepares
    // without error and matches no row.
    if (operand.IsNull()) {
      never_ = true;  // Null equals nothing and matches no pattern
      return Status::Ok();
    }
    // Only text and number columns can be tested; Yes/No, dates, currency and the like are
    // refused.
    const bool comparable = IsTextColumn(type_) || IsNumberColumn(type_);
    if (!comparable) {
      return Status::InvalidArgument(std::string("Column '") + info.name + "' of type " + TypeName(type_) +
                                     " cannot be compared" + (like_ ? " with LIKE" : " with ="));
    }
    // A LIKE operand can be a text or a number; a number becomes its decimal text, so 12 becomes
    // the pattern "12".
    if (like_) {
      std::string pattern;
      if (operand.kind == Value::Kind::Text) {
        pattern = operand.text;
      } else if (operand.kind == Value::Kind::Int || operand.kind == Value::Kind::Double) {
        pattern = NumberText(operand);
      } else {
        return Status::InvalidArgument(
            std::string("Data type mismatch in criteria expression: LIKE needs a text, not ") +
            KindName(operand.kind));
      }
      // The pattern is compiled once here and reused by every call to Test.
      pattern_ = std::make_unique<LikePattern>(pattern);
      if (!pattern_->Valid()) return Status::InvalidArgument(pattern_->Error());
      return Status::Ok();
    }
    // Only literals are checked strictly: a text literal against a number column, or a number
    // literal against a text column, is refused. A parameter instead goes through conversion, so a
    // text parameter "42" can match a number column.
    if (!condition.value.is_parameter) {
      const bool text_literal = operand.kind == Value::Kind::Text;
      if (text_literal != IsTextColumn(type_)) {
        return Status::InvalidArgument("Data type mismatch in criteria expression: column '" + info.name +
                                       "' is " + TypeName(type_) + " and the value is " + KindName(operand.kind));
      }
    }
    // The operand is converted as if the column were Memo, so a criterion longer than the column's
    // limit still converts (and matches no row) instead of failing.
    ColumnInfo unlimited = info;
    unlimited.type = IsTextColumn(type_) ? ColumnType::Memo : type_;  // no length limit on a criterion
    const Status converted = ConvertToColumn(unlimited, operand, &value_);
    if (!converted.ok()) {
      return Status::InvalidArgument("Data type mismatch in criteria expression: " + converted.message());
    }
    // The criterion is folded once here; Test folds each row's text the same way before comparing.
    if (IsTextColumn(type_)) AppendFolded(value_.text, folded_);
    return Status::Ok();
  }

  int column() const { return column_; }
  // True when no row can satisfy the condition (it compares with Null).
  bool never() const { return never_; }
  // True for `column = value`: the rows an index on the column finds for value() are the candidates.
  bool equality() const { return !like_ && !never_; }
  // The value an equality compares with, converted to the column's kind.
  const Value& value() const { return value_; }

  // True when the row's value of the condition's column satisfies the condition.
  bool Test(const Value& v) const {
    // A row whose value is Null never satisfies the condition.
    if (never_ || v.IsNull()) return false;
    if (like_) {
      if (v.kind == Value::Kind::Text) return pattern_->Matches(v.text);
      // A number read from the row is matched against its decimal text, the same text NumberText
      // gives a number pattern.
      if (v.kind == Value::Kind::Int || v.kind == Value::Kind::Double) return pattern_->Matches(NumberText(v));
      return false;
    }
    if (IsTextColumn(type_)) {
      if (v.kind != Value::Kind::Text) return false;
      // scratch_ is a buffer reused across calls, so that folding does not allocate a new string
      // for every row; that is why it is mutable.
      scratch_.clear();
      AppendFolded(v.text, scratch_);
      return scratch_ == folded_;
    }
    // Two Ints are compared exactly, so 64-bit values beyond double precision do not collide. Any
    // other pair is compared as doubles, so Int 3 equals Double 3.0.
    if (v.kind == Value::Kind::Int && value_.kind == Value::Kind::Int) return v.i == value_.i;
    const auto as_double = [](const Value& x) -> std::optional<double> {
      if (x.kind == Value::Kind::Int) return static_cast<double>(x.i);
      if (x.kind == Value::Kind::Double) return x.d;
      return std::nullopt;
    };
    const auto a = as_double(v), b = as_double(value_);
    // When either side is not numeric, the row does not match.
    return a && b && *a == *b;
  }

 private:
  // column_ is the index into Columns() of the tested column; it is -1 until Prepare finds the
  // column.
  int column_ = -1;
  ColumnType type_ = ColumnType::Text;
  bool like_ = false;
  bool never_ = false;
  Value value_;
  // folded_ is the folded criterion and is set only for text columns; pattern_ is set only for
  // LIKE with a non-Null operand.
  std::string folded_;
  mutable std::string scratch_;
  std::unique_ptr<LikePattern> pattern_;
};

// Begins a statement on construction and makes sure it ends exactly once.
class StatementScope {
 public:
  // open_ is set only when the statement actually began, so a failed begin is never ended.
  StatementScope(TableSource& source, bool writes) : source_(source), status_(source.BeginStatement(writes)) {
    open_ = status_.ok();
  }
  // When End was never called, the statement is ended without commit.
  ~StatementScope() {
    // Undoing a failed statement: the failure that got here is the one to report.
    if (open_) source_.EndStatement(false).IgnoreError();
  }
  const Status& begin_status() const { return status_; }
  // open_ is cleared first, so the destructor does not end the statement a second time, even when
  // EndStatement fails.
  Status End(bool commit) {
    open_ = false;
    return source_.EndStatement(commit);
  }

 private:
  TableSource& source_;
  Status status_;
  bool open_ = false;
};

// For example, marks 1 and values 2 give "The statement has 1 parameter mark (?) but 2 values were
// given".
Status CountMismatch(int marks, std::size_t values) {
  return Status::InvalidArgument("The statement has " + std::to_string(marks) + " parameter mark" +
                                 (marks == 1 ? "" : "s") + " (?) but " + std::to_string(values) + " value" +
                                 (values == 1 ? " was" : "s were") + " given");
}

// Parses sql and checks the parameter count.
Result<sql::Statement> Prepare(std::string_view sql, const std::vector<Value>& parameters) {
  Result<sql::Statement> parsed = sql::Parse(sql);
  if (!parsed.ok()) return parsed;
  // The count is checked before any statement begins; OperandValue and TakeOperandValue depend on
  // it.
  if (static_cast<std::size_t>(parsed->parameter_count) != parameters.size()) {
    return CountMismatch(parsed->parameter_count, parameters.size());
  }
  return parsed;
}

// Reads one column of the row a scan stands on; records a failure in *status.
bool ReadColumn(RowView& row, int column, Value* out, Status* status) {
  Status read = row.Read(column, out);
  if (!read.ok()) {
    *status = std::move(read);
    return false;
  }
  return true;
}

// Hands each row that satisfies filter to visit, with the value of the tested column (visit returns
// false to stop). An equality is looked up in the table's index on its column when it has one, so that
// finding a row by its key costs the same in a table of any size; otherwise every row is read. Every
// row found either way is tested against the condition.
Status ForEachMatch(Table& table, const Filter& filter, const std::function<bool(RowView&, const Value&)>& visit) {
  // A condition against Null reads no rows at all.
  if (filter.never()) return Status::Ok();
  // The callbacks can only return a bool, so a read error is carried out in failure and returned
  // after LookUp or Scan.
  Status failure;
  Value tested;
  // The callback returns false to stop on a read error, true to skip a row that does not match,
  // and otherwise whatever visit returns.
  const std::function<bool(RowView&)> test = [&](RowView& row) {
    if (!ReadColumn(row, filter.column(), &tested, &failure)) return false;
    if (!filter.Test(tested)) return true;
    return visit(row, tested);
  };
  if (filter.equality()) {
    bool indexed = false;
    JET_RETURN_IF_ERROR(table.LookUp(filter.column(), filter.value(), test, &indexed));
    // indexed set to true means the table answered through an index, so no scan follows. Otherwise
    // the code falls through to a full scan.
    if (indexed) return failure;
  }
  JET_RETURN_IF_ERROR(table.Scan(test));
  return failure;
}

// Collects the ids of the rows that satisfy filter.
Status MatchingRows(Table& table, const Filter& filter, std::vector<RowId>* rows) {
  // The ids are gathered before any change, so Update and Delete do not run while Scan or LookUp
  // is still walking the table.
  return ForEachMatch(table, filter, [&](RowView& row, const Value&) {
    rows->push_back(row.Id());
    return true;
  });
}

// The columns an INSERT or UPDATE writes and the values it stores into them, converted.
struct Targets {
  // Parallel vectors, in the order the statement names the columns.
  std::vector<int> indexes;
  std::vector<Value> values;
};

// Adds column number `index`, named `named` in the statement, with its value. Each column may be named
// once; `twice` completes the message for one named again ("named twice", "set twice").
Status AddTarget(const ColumnInfo& column, int index, std::string_view named, Value value, const char* twice,
                 Targets* targets) {
  for (int seen : targets->indexes) {
    if (seen == index) return Status::InvalidArgument("Column '" + std::string(named) + "' is " + twice);
  }
  Value converted;
  // When the conversion fails (for example a text that is too long), nothing is added.
  JET_RETURN_IF_ERROR(ConvertToColumn(column, std::move(value), &converted));
  targets->indexes.push_back(index);
  targets->values.push_back(std::move(converted));
  return Status::Ok();
}

Status RunInsert(TableSource& source, const sql::InsertStatement& insert, std::vector<Value>& parameters,
                 ExecuteSummary* summary) {
  Result<Table*> table = FindTable(source, insert.table, insert.table_position);
  if (!table.ok()) return table.status();
  const auto& columns = (*table)->Columns();
  Targets targets;
  // given_id is the value given for the AutoNumber column, or 0 when the statement gives none.
  std::int64_t given_id = 0;
  for (std::size_t i = 0; i < insert.columns.size(); ++i) {
    const int index = FindColumn(columns, insert.columns[i]);
    if (index < 0) return UnknownColumn(insert.columns[i], insert.column_positions[i], insert.table);
    const ColumnInfo& info = columns[static_cast<std::size_t>(index)];
    JET_RETURN_IF_ERROR(AddTarget(info, index, insert.columns[i], TakeOperandValue(insert.values[i], parameters),
                                  "named twice", &targets));
    // The value is read here, before targets.values is moved into Insert.
    if (info.auto_number && targets.values.back().kind == Value::Kind::Int) given_id = targets.values.back().i;
  }
  // The values go on moved: given_id was read from them above.
  Result<std::int64_t> drawn = (*table)->Insert(targets.indexes, std::move(targets.values));
  if (!drawn.ok()) return drawn.status();
  summary->rows_affected = 1;
  // A nonzero result of Insert is taken as the new id; a zero result falls back to given_id.
  summary->new_id = *drawn != 0 ? *drawn : given_id;
  return Status::Ok();
}

Status RunUpdate(TableSource& source, const sql::UpdateStatement& update, std::vector<Value>& parameters,
                 ExecuteSummary* summary) {
  Result<Table*> found = FindTable(source, update.table, update.table_position);
  if (!found.ok()) return found.status();
  Table& table = **found;
  const auto& columns = table.Columns();
  Targets targets;
  for (const sql::Assignment& assignment : update.assignments) {
    const int index = FindColumn(columns, assignment.column);
    if (index < 0) return UnknownColumn(assignment.column, assignment.column_position, update.table);
    const ColumnInfo& info = columns[static_cast<std::size_t>(index)];
    // AutoNumber columns are refused before any conversion is done.
    if (info.auto_number) {
      return Status::InvalidArgument("Column '" + info.name + "' is an AutoNumber and cannot be updated");
    }
    JET_RETURN_IF_ERROR(AddTarget(info, index, assignment.column, TakeOperandValue(assignment.value, parameters),
                                  "set twice", &targets));
  }
  // The WHERE is prepared after every SET value has converted, so an error in SET is reported
  // first.
  Filter filter;
  JET_RETURN_IF_ERROR(filter.Prepare(update.where, table, update.table, parameters));
  std::vector<RowId> rows;
  JET_RETURN_IF_ERROR(MatchingRows(table, filter, &rows));
  // The same targets are written to every row. When one Update fails, the early return lets
  // ExecuteStatement's scope end the statement without commit.
  for (RowId row : rows) {
    JET_RETURN_IF_ERROR(table.Update(row, targets.indexes, targets.values));
    ++summary->rows_affected;
  }
  return Status::Ok();
}

Status RunDelete(TableSource& source, const sql::DeleteStatement& remove, const std::vector<Value>& parameters,
                 ExecuteSummary* summary) {
  Result<Table*> found = FindTable(source, remove.table, remove.table_position);
  if (!found.ok()) return found.status();
  Table& table = **found;
  Filter filter;
  JET_RETURN_IF_ERROR(filter.Prepare(remove.where, table, remove.table, parameters));
  std::vector<RowId> rows;
  JET_RETURN_IF_ERROR(MatchingRows(table, filter, &rows));
  for (RowId row : rows) {
    JET_RETURN_IF_ERROR(table.Delete(row));
    ++summary->rows_affected;
  }
  return Status::Ok();
}

}  // namespace

Status RunQueryEach(TableSource& source, std::string_view sql, const std::vector<Value>& parameters,
                    const std::function<void(const std::vector<ColumnInfo>&)>& on_columns,
                    const std::function<bool(const std::vector<Value>&)>& on_row) {
  Result<sql::Statement> statement = Prepare(sql, parameters);
  if (!statement.ok()) return statement.status();
  const auto* select = std::get_if<sql::SelectStatement>(&statement->body);
  // A statement that is not a SELECT is refused before any statement begins.
  if (!select) return Status::InvalidArgument("Only a SELECT statement gives rows");

  // The statement is opened for reading only.
  StatementScope scope(source, false);
  JET_RETURN_IF_ERROR(scope.begin_status());
  Result<Table*> found = FindTable(source, select->table, select->table_position);
  if (!found.ok()) return found.status();
  Table& table = **found;
  const auto& columns = table.Columns();
  std::vector<int> projection;
  // SELECT * gives every column in table order.
  if (select->all_columns) {
    for (std::size_t i = 0; i < columns.size(); ++i) projection.push_back(static_cast<int>(i));
  } else {
    for (std::size_t i = 0; i < select->columns.size(); ++i) {
      const int index = FindColumn(columns, select->columns[i]);
      if (index < 0) return UnknownColumn(select->columns[i], select->column_positions[i], select->table);
      projection.push_back(index);
    }
  }
  Filter filter;
  if (select->has_where) JET_RETURN_IF_ERROR(filter.Prepare(select->where, table, select->table, parameters));

  std::vector<ColumnInfo> result_columns;
  for (int index : projection) result_columns.push_back(columns[static_cast<std::size_t>(index)]);
  // on_columns is called before any row, even when no row matches; it may be empty.
  if (on_columns) on_columns(result_columns);

  Status failure;
  // The same vector is refilled for each row, so on_row must copy it to keep the values.
  std::vector<Value> values(projection.size());
  // The requested columns of a row that matched; `tested` is the WHERE column's value, read already.
  auto deliver = [&](RowView& row, const Value* tested) {
    for (std::size_t i = 0; i < projection.size(); ++i) {
      // The WHERE column's value, already read for the test, is reused instead of read a second
      // time.
      if (tested && projection[i] == filter.column()) {
        values[i] = *tested;
      } else if (!ReadColumn(row, projection[i], &values[i], &failure)) {
        return false;
      }
    }
    return on_row(values);
  };
  if (select->has_where) {
    JET_RETURN_IF_ERROR(ForEachMatch(table, filter, [&](RowView& row, const Value& tested) { return deliver(row, &tested); }));
  } else {
    JET_RETURN_IF_ERROR(table.Scan([&](RowView& row) { return deliver(row, nullptr); }));
  }
  // On the path without WHERE, a read error recorded in failure is reported here; Scan itself only
  // saw the stop.
  JET_RETURN_IF_ERROR(failure);
  // Even a read-only statement is ended with commit, and a failure there is returned.
  return scope.End(true);
}

Result<QueryRows> RunQuery(TableSource& source, std::string_view sql, const std::vector<Value>& parameters) {
  QueryRows result;
  JET_RETURN_IF_ERROR(RunQueryEach(
      source, sql, parameters, [&](const std::vector<ColumnInfo>& columns) { result.columns = columns; },
      [&](const std::vector<Value>& row) {
        // Each row is copied, because RunQueryEach reuses its vector.
        result.rows.push_back(row);
        return true;
      }));
  return result;
}

// parameters is taken by value so that TakeOperandValue can move texts out of it.
Result<ExecuteSummary> ExecuteStatement(TableSource& source, std::string_view sql, std::vector<Value> parameters) {
  Result<sql::Statement> statement = Prepare(sql, parameters);
  if (!statement.ok()) return statement.status();
  if (std::holds_alternative<sql::SelectStatement>(statement->body)) {
    return Status::InvalidArgument("A SELECT statement gives rows: run it as a query");
  }
  StatementScope scope(source, true);
  JET_RETURN_IF_ERROR(scope.begin_status());
  ExecuteSummary summary;
  Status status;
  if (const auto* insert = std::get_if<sql::InsertStatement>(&statement->body)) {
    status = RunInsert(source, *insert, parameters, &summary);
  } else if (const auto* update = std::get_if<sql::UpdateStatement>(&statement->body)) {
    status = RunUpdate(source, *update, parameters, &summary);
  } else {
    status = RunDelete(source, std::get<sql::DeleteStatement>(statement->body), parameters, &summary);
  }
  // Returning here leaves the scope open, so its destructor ends the statement without commit.
  if (!status.ok()) return status;  // the scope undoes the statement's writes
  // A failure to commit is reported in place of the summary.
  JET_RETURN_IF_ERROR(scope.End(true));
  return summary;
}

}  // namespace jet
