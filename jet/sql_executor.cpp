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


bool IsTextColumn(ColumnType type) { return type == ColumnType::Text || type == ColumnType::Memo; }

bool IsIntegerColumn(ColumnType type) {
  return type == ColumnType::Byte || type == ColumnType::Integer || type == ColumnType::Long;
}

bool IsNumberColumn(ColumnType type) {
  return IsIntegerColumn(type) || type == ColumnType::Single || type == ColumnType::Double;
}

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

std::string DoubleText(double d) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15G", d);
  return buffer;
}

// The decimal text of a number value (Int or Double).
std::string NumberText(const Value& v) {
  return v.kind == Value::Kind::Int ? std::to_string(v.i) : DoubleText(v.d);
}

// Reads a text that holds one decimal number, blanks around it allowed.
std::optional<Value> ParseNumber(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  const std::string s(text);
  // Only digits, one sign in front, a point and an exponent: no hex, no "inf", no "nan".
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
      return std::nullopt;
  }
  errno = 0;
  char* end = nullptr;
  if (s.find_first_of(".eE") == std::string::npos) {
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (end == s.c_str() + s.size() && errno == 0) return Value::FromInt(v);
    errno = 0;
  }
  const double d = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(d)) return std::nullopt;
  return Value::FromDouble(d);
}

std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
  }
  return units;
}

bool Mismatch(const ColumnInfo& column, const Value& value, std::string* error) {
  *error = "Data type mismatch: " + std::string(KindName(value.kind)) + " cannot be stored in " +
           TypeName(column.type) + " column '" + column.name + "'";
  return false;
}

bool IntegerInRange(ColumnType type, std::int64_t v) {
  switch (type) {
    case ColumnType::Byte: return v >= 0 && v <= 255;
    case ColumnType::Integer: return v >= -32768 && v <= 32767;
    case ColumnType::Long: return v >= INT32_MIN && v <= INT32_MAX;
    default: return true;
  }
}

// Stores a number (Int or Double) into a number column.
bool NumberToColumn(const ColumnInfo& column, const Value& number, Value* out, std::string* error) {
  if (!IsIntegerColumn(column.type)) {
    *out = Value::FromDouble(number.kind == Value::Kind::Int ? static_cast<double>(number.i) : number.d);
    if (column.type == ColumnType::Single && std::fabs(out->d) > 3.402823466e38) {
      *error = "The value " + NumberText(number) + " is out of range for Single column '" + column.name + "'";
      return false;
    }
    return true;
  }
  std::int64_t v = number.i;
  if (number.kind == Value::Kind::Double) {
    const double r = std::nearbyint(number.d);  // the default rounding mode rounds half to even
    if (!(r >= -9.2e18 && r <= 9.2e18)) {
      *error = "The value " + NumberText(number) + " is out of range for " + TypeName(column.type) +
               " column '" + column.name + "'";
      return false;
    }
    v = static_cast<std::int64_t>(r);
  }
  if (!IntegerInRange(column.type, v)) {
    *error = "The value " + NumberText(number) + " is out of range for " + TypeName(column.type) +
             " column '" + column.name + "'";
    return false;
  }
  *out = Value::FromInt(v);
  return true;
}

}  // namespace

bool ConvertToColumn(const ColumnInfo& column, const Value& value, Value* out, std::string* error) {
  using K = Value::Kind;
  if (value.kind == K::Null) {
    *out = Value::Null();
    return true;
  }
  if (IsTextColumn(column.type)) {
    std::string text;
    switch (value.kind) {
      case K::Text:
      case K::Currency:
      case K::Decimal:
      case K::Guid: text = value.text; break;
      case K::Int:
      case K::Double: text = NumberText(value); break;
      default: return Mismatch(column, value, error);
    }
    if (column.type == ColumnType::Text) {
      const std::size_t length = Utf16Length(text);
      if (length > static_cast<std::size_t>(column.max_length)) {
        *error = "The text for column '" + column.name + "' is " + std::to_string(length) +
                 " characters long; the column holds at most " + std::to_string(column.max_length);
        return false;
      }
    }
    *out = Value::FromText(std::move(text));
    return true;
  }
  if (IsNumberColumn(column.type)) {
    switch (value.kind) {
      case K::Int:
      case K::Double: return NumberToColumn(column, value, out, error);
      case K::Bool: return NumberToColumn(column, Value::FromInt(value.b ? -1 : 0), out, error);
      case K::Text: {
        const std::optional<Value> number = ParseNumber(value.text);
        if (!number) {
          *error = "Data type mismatch: the text '" + value.text + "' is not a number for " +
                   TypeName(column.type) + " column '" + column.name + "'";
          return false;
        }
        return NumberToColumn(column, *number, out, error);
      }
      default: return Mismatch(column, value, error);
    }
  }
  switch (column.type) {
    case ColumnType::Ole:
    case ColumnType::Binary:
      if (value.kind != K::Bytes) return Mismatch(column, value, error);
      *out = value;
      return true;
    case ColumnType::Boolean:
      if (value.kind == K::Bool) {
        *out = value;
      } else if (value.kind == K::Int || value.kind == K::Double) {
        *out = Value::FromBool(value.kind == K::Int ? value.i != 0 : value.d != 0);
      } else {
        return Mismatch(column, value, error);
      }
      return true;
    case ColumnType::DateTime:
      if (value.kind == K::DateTime) {
        *out = value;
      } else if (value.kind == K::Int || value.kind == K::Double) {
        *out = Value::FromDateTime(value.kind == K::Int ? static_cast<double>(value.i) : value.d);
      } else {
        return Mismatch(column, value, error);
      }
      return true;
    case ColumnType::Currency:
      if (value.kind != K::Currency) return Mismatch(column, value, error);
      *out = value;
      return true;
    case ColumnType::Decimal:
      if (value.kind != K::Decimal) return Mismatch(column, value, error);
      *out = value;
      return true;
    case ColumnType::Guid:
      if (value.kind != K::Guid) return Mismatch(column, value, error);
      *out = value;
      return true;
    default: return Mismatch(column, value, error);
  }
}

namespace {

int FindColumn(const std::vector<ColumnInfo>& columns, std::string_view name) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (sql::EqualsAsciiNoCase(columns[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

std::string UnknownColumn(std::string_view name, std::size_t position, std::string_view table) {
  return "Unknown column '" + std::string(name) + "' at character " + std::to_string(position) +
         ": table '" + std::string(table) + "' has no such column";
}

std::string UnknownTable(std::string_view name, std::size_t position) {
  return "Unknown table '" + std::string(name) + "' at character " + std::to_string(position);
}

// The value an operand stands for, with parameters bound.
const Value& OperandValue(const sql::Operand& operand, const std::vector<Value>& parameters) {
  return operand.is_parameter ? parameters[static_cast<std::size_t>(operand.parameter)] : operand.literal;
}

// A WHERE condition made ready for testing rows.
class Filter {
 public:
  // Prepares `condition` on `table`; false with *error when it cannot be tested.
  bool Prepare(const sql::Condition& condition, const Table& table, std::string_view table_name,
               const std::vector<Value>& parameters, std::string* error) {
    const auto& columns = table.Columns();
    column_ = FindColumn(columns, condition.column);
    if (column_ < 0) {
      *error = UnknownColumn(condition.column, condition.column_position, table_name);
      return false;
    }
    const ColumnInfo& info = columns[static_cast<std::size_t>(column_)];
    type_ = info.type;
    const Value& operand = OperandValue(condition.value, parameters);
    like_ = condition.op == sql::Condition::Op::Like;
    if (operand.IsNull()) {
      never_ = true;  // Null equals nothing and matches no pattern
      return true;
    }
    const bool comparable = IsTextColumn(type_) || IsNumberColumn(type_);
    if (!comparable) {
      *error = std::string("Column '") + info.name + "' of type " + TypeName(type_) + " cannot be compared" +
               (like_ ? " with LIKE" : " with =");
      return false;
    }
    if (like_) {
      std::string pattern;
      if (operand.kind == Value::Kind::Text) {
        pattern = operand.text;
      } else if (operand.kind == Value::Kind::Int || operand.kind == Value::Kind::Double) {
        pattern = NumberText(operand);
      } else {
        *error = std::string("Data type mismatch in criteria expression: LIKE needs a text, not ") +
                 KindName(operand.kind);
        return false;
      }
      pattern_ = std::make_unique<LikePattern>(pattern);
      if (!pattern_->Valid()) {
        *error = pattern_->Error();
        return false;
      }
      return true;
    }
    if (!condition.value.is_parameter) {
      const bool text_literal = operand.kind == Value::Kind::Text;
      if (text_literal != IsTextColumn(type_)) {
        *error = "Data type mismatch in criteria expression: column '" + info.name + "' is " +
                 TypeName(type_) + " and the value is " + KindName(operand.kind);
        return false;
      }
    }
    ColumnInfo unlimited = info;
    unlimited.type = IsTextColumn(type_) ? ColumnType::Memo : type_;  // no length limit on a criterion
    if (!ConvertToColumn(unlimited, operand, &value_, error)) {
      *error = "Data type mismatch in criteria expression: " + *error;
      return false;
    }
    if (IsTextColumn(type_)) AppendFolded(value_.text, folded_);
    return true;
  }

  int column() const { return column_; }

  // True when the row's value of the condition's column satisfies the condition.
  bool Test(const Value& v) const {
    if (never_ || v.IsNull()) return false;
    if (like_) {
      if (v.kind == Value::Kind::Text) return pattern_->Matches(v.text);
      if (v.kind == Value::Kind::Int || v.kind == Value::Kind::Double) return pattern_->Matches(NumberText(v));
      return false;
    }
    if (IsTextColumn(type_)) {
      if (v.kind != Value::Kind::Text) return false;
      scratch_.clear();
      AppendFolded(v.text, scratch_);
      return scratch_ == folded_;
    }
    if (v.kind == Value::Kind::Int && value_.kind == Value::Kind::Int) return v.i == value_.i;
    const auto as_double = [](const Value& x) -> std::optional<double> {
      if (x.kind == Value::Kind::Int) return static_cast<double>(x.i);
      if (x.kind == Value::Kind::Double) return x.d;
      return std::nullopt;
    };
    const auto a = as_double(v), b = as_double(value_);
    return a && b && *a == *b;
  }

 private:
  int column_ = -1;
  ColumnType type_ = ColumnType::Text;
  bool like_ = false;
  bool never_ = false;
  Value value_;
  std::string folded_;
  mutable std::string scratch_;
  std::unique_ptr<LikePattern> pattern_;
};

// Begins a statement on construction and makes sure it ends exactly once.
class StatementScope {
 public:
  StatementScope(TableSource& source, bool writes) : source_(source) {
    status_ = source_.BeginStatement(writes);
    open_ = status_.ok;
  }
  ~StatementScope() {
    if (open_) source_.EndStatement(false);
  }
  const AccessStatus& begin_status() const { return status_; }
  AccessStatus End(bool commit) {
    open_ = false;
    return source_.EndStatement(commit);
  }

 private:
  TableSource& source_;
  AccessStatus status_;
  bool open_ = false;
};

std::string CountMismatch(int marks, std::size_t values) {
  return "The statement has " + std::to_string(marks) + " parameter mark" + (marks == 1 ? "" : "s") +
         " (?) but " + std::to_string(values) + " value" + (values == 1 ? " was" : "s were") + " given";
}

// Parses sql and checks the parameter count; on failure returns false with *error.
bool Prepare(std::string_view sql, const std::vector<Value>& parameters, sql::Statement* statement,
             std::string* error) {
  sql::ParseResult parsed = sql::Parse(sql);
  if (!parsed.ok) {
    *error = std::move(parsed.message);
    return false;
  }
  if (static_cast<std::size_t>(parsed.statement.parameter_count) != parameters.size()) {
    *error = CountMismatch(parsed.statement.parameter_count, parameters.size());
    return false;
  }
  *statement = std::move(parsed.statement);
  return true;
}

// Reads one column of the row a scan stands on; records a failure in *status.
bool ReadColumn(RowView& row, int column, Value* out, AccessStatus* status) {
  AccessStatus read = row.Read(column, out);
  if (!read.ok) {
    *status = std::move(read);
    return false;
  }
  return true;
}

// Collects the ids of the rows that satisfy filter.
AccessStatus MatchingRows(Table& table, const Filter& filter, std::vector<RowId>* rows) {
  AccessStatus failure;
  Value value;
  AccessStatus scanned = table.Scan([&](RowView& row) {
    if (!ReadColumn(row, filter.column(), &value, &failure)) return false;
    if (filter.Test(value)) rows->push_back(row.Id());
    return true;
  });
  if (!scanned.ok) return scanned;
  return failure;
}

AccessStatus RunInsert(TableSource& source, const sql::InsertStatement& insert,
                       const std::vector<Value>& parameters) {
  Table* table = source.FindTable(insert.table);
  if (!table) return AccessStatus::Error(UnknownTable(insert.table, insert.table_position));
  const auto& columns = table->Columns();
  std::vector<int> indexes;
  std::vector<Value> values;
  for (std::size_t i = 0; i < insert.columns.size(); ++i) {
    const int index = FindColumn(columns, insert.columns[i]);
    if (index < 0)
      return AccessStatus::Error(UnknownColumn(insert.columns[i], insert.column_positions[i], insert.table));
    for (int seen : indexes) {
      if (seen == index) return AccessStatus::Error("Column '" + insert.columns[i] + "' is named twice");
    }
    Value converted;
    std::string error;
    if (!ConvertToColumn(columns[static_cast<std::size_t>(index)], OperandValue(insert.values[i], parameters),
                         &converted, &error))
      return AccessStatus::Error(std::move(error));
    indexes.push_back(index);
    values.push_back(std::move(converted));
  }
  return table->Insert(indexes, values);
}

AccessStatus RunUpdate(TableSource& source, const sql::UpdateStatement& update,
                       const std::vector<Value>& parameters, std::int64_t* affected) {
  Table* table = source.FindTable(update.table);
  if (!table) return AccessStatus::Error(UnknownTable(update.table, update.table_position));
  const auto& columns = table->Columns();
  std::vector<int> indexes;
  std::vector<Value> values;
  for (const sql::Assignment& assignment : update.assignments) {
    const int index = FindColumn(columns, assignment.column);
    if (index < 0)
      return AccessStatus::Error(UnknownColumn(assignment.column, assignment.column_position, update.table));
    const ColumnInfo& info = columns[static_cast<std::size_t>(index)];
    if (info.auto_number) return AccessStatus::Error("Column '" + info.name + "' is an AutoNumber and cannot be updated");
    for (int seen : indexes) {
      if (seen == index) return AccessStatus::Error("Column '" + assignment.column + "' is set twice");
    }
    Value converted;
    std::string error;
    if (!ConvertToColumn(info, OperandValue(assignment.value, parameters), &converted, &error))
      return AccessStatus::Error(std::move(error));
    indexes.push_back(index);
    values.push_back(std::move(converted));
  }
  Filter filter;
  std::string error;
  if (!filter.Prepare(update.where, *table, update.table, parameters, &error))
    return AccessStatus::Error(std::move(error));
  std::vector<RowId> rows;
  AccessStatus status = MatchingRows(*table, filter, &rows);
  if (!status.ok) return status;
  for (RowId row : rows) {
    status = table->Update(row, indexes, values);
    if (!status.ok) return status;
    ++*affected;
  }
  return status;
}

AccessStatus RunDelete(TableSource& source, const sql::DeleteStatement& remove,
                       const std::vector<Value>& parameters, std::int64_t* affected) {
  Table* table = source.FindTable(remove.table);
  if (!table) return AccessStatus::Error(UnknownTable(remove.table, remove.table_position));
  Filter filter;
  std::string error;
  if (!filter.Prepare(remove.where, *table, remove.table, parameters, &error))
    return AccessStatus::Error(std::move(error));
  std::vector<RowId> rows;
  AccessStatus status = MatchingRows(*table, filter, &rows);
  if (!status.ok) return status;
  for (RowId row : rows) {
    status = table->Delete(row);
    if (!status.ok) return status;
    ++*affected;
  }
  return status;
}

}  // namespace

AccessStatus RunQueryEach(TableSource& source, std::string_view sql, const std::vector<Value>& parameters,
                          const std::function<void(const std::vector<ColumnInfo>&)>& on_columns,
                          const std::function<bool(const std::vector<Value>&)>& on_row) {
  sql::Statement statement;
  std::string error;
  if (!Prepare(sql, parameters, &statement, &error)) return AccessStatus::Error(std::move(error));
  const auto* select = std::get_if<sql::SelectStatement>(&statement.body);
  if (!select) return AccessStatus::Error("Only a SELECT statement gives rows");

  StatementScope scope(source, false);
  if (!scope.begin_status().ok) return scope.begin_status();
  Table* table = source.FindTable(select->table);
  if (!table) return AccessStatus::Error(UnknownTable(select->table, select->table_position));
  const auto& columns = table->Columns();
  std::vector<int> projection;
  if (select->all_columns) {
    for (std::size_t i = 0; i < columns.size(); ++i) projection.push_back(static_cast<int>(i));
  } else {
    for (std::size_t i = 0; i < select->columns.size(); ++i) {
      const int index = FindColumn(columns, select->columns[i]);
      if (index < 0)
        return AccessStatus::Error(UnknownColumn(select->columns[i], select->column_positions[i], select->table));
      projection.push_back(index);
    }
  }
  Filter filter;
  if (select->has_where && !filter.Prepare(select->where, *table, select->table, parameters, &error))
    return AccessStatus::Error(std::move(error));

  std::vector<ColumnInfo> result_columns;
  for (int index : projection) result_columns.push_back(columns[static_cast<std::size_t>(index)]);
  if (on_columns) on_columns(result_columns);

  AccessStatus failure;
  std::vector<Value> values(projection.size());
  Value tested;
  AccessStatus scanned = table->Scan([&](RowView& row) {
    if (select->has_where) {
      if (!ReadColumn(row, filter.column(), &tested, &failure)) return false;
      if (!filter.Test(tested)) return true;
    }
    for (std::size_t i = 0; i < projection.size(); ++i) {
      if (select->has_where && projection[i] == filter.column()) {
        values[i] = tested;
      } else if (!ReadColumn(row, projection[i], &values[i], &failure)) {
        return false;
      }
    }
    return on_row(values);
  });
  if (!scanned.ok) return scanned;
  if (!failure.ok) return failure;
  return scope.End(true);
}

QueryResult RunQuery(TableSource& source, std::string_view sql, const std::vector<Value>& parameters) {
  QueryResult result;
  AccessStatus status = RunQueryEach(
      source, sql, parameters, [&](const std::vector<ColumnInfo>& columns) { result.columns = columns; },
      [&](const std::vector<Value>& row) {
        result.rows.push_back(row);
        return true;
      });
  result.ok = status.ok;
  if (!status.ok) {
    result.message = std::move(status.message);
    result.columns.clear();
    result.rows.clear();
  }
  return result;
}

ExecuteResult ExecuteStatement(TableSource& source, std::string_view sql,
                               const std::vector<Value>& parameters) {
  ExecuteResult result;
  sql::Statement statement;
  std::string error;
  if (!Prepare(sql, parameters, &statement, &error)) {
    result.message = std::move(error);
    return result;
  }
  if (std::holds_alternative<sql::SelectStatement>(statement.body)) {
    result.message = "A SELECT statement gives rows: run it as a query";
    return result;
  }
  StatementScope scope(source, true);
  if (!scope.begin_status().ok) {
    result.message = scope.begin_status().message;
    return result;
  }
  std::int64_t affected = 0;
  AccessStatus status;
  if (const auto* insert = std::get_if<sql::InsertStatement>(&statement.body)) {
    status = RunInsert(source, *insert, parameters);
    if (status.ok) affected = 1;
  } else if (const auto* update = std::get_if<sql::UpdateStatement>(&statement.body)) {
    status = RunUpdate(source, *update, parameters, &affected);
  } else {
    status = RunDelete(source, std::get<sql::DeleteStatement>(statement.body), parameters, &affected);
  }
  if (!status.ok) {
    scope.End(false);
    result.message = std::move(status.message);
    return result;
  }
  status = scope.End(true);
  if (!status.ok) {
    result.message = std::move(status.message);
    return result;
  }
  result.ok = true;
  result.rows_affected = affected;
  return result;
}

}  // namespace jet
