// Database unit over the project's Jet 4 engine and its SQL executor. A connection is one jet::Database
// on the file; several connections (of this process or others) share the file through the engine's
// locks, taken for each statement, so a query sees every change committed before it began. Query
// collects a query's rows whole when it runs: its record set is a snapshot that later statements do not
// disturb, and no lock is held between calls. QueryEach hands rows on as the engine reads them.
//
// Open tells the kinds of failure apart: a file that is not there (kNotFound), a user other than admin
// or a password that does not match (kWrongPassword), a file that is not a Jet database (kNotJet) or is
// damaged (kCorrupt). A file that may not be written, or whose folder may not be written (the engine
// writes its rollback journal beside the file), opens read-only: queries work and statements fail with
// kReadOnly before they touch the file.
#include "platform/database.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <utility>

#include "jet/database.h"
#include "jet/engine_tables.h"
#include "jet/sql_executor.h"
#include "platform/text.h"

namespace platform {

std::string ToText(const DbValue& value) {
  if (auto s = std::get_if<std::string>(&value.v)) return *s;
  if (auto n = std::get_if<double>(&value.v)) return ToText(*n);
  if (auto b = std::get_if<Bytes>(&value.v)) return ToText(*b);
  return {};
}
Bytes ToBytes(const DbValue& value) {
  if (auto b = std::get_if<Bytes>(&value.v)) return *b;
  if (auto s = std::get_if<std::string>(&value.v)) return ToBytes(std::string_view(*s));
  return {};
}
double ToNumber(const DbValue& value) {
  if (auto n = std::get_if<double>(&value.v)) return *n;
  if (auto s = std::get_if<std::string>(&value.v)) return ToNumber(std::string_view(*s));
  return 0;
}

namespace {

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The value in the engine's form; a text or bytes moved on, not copied.
jet::Value ToEngine(DbValue&& value) {
  if (auto s = std::get_if<std::string>(&value.v)) return jet::Value::FromText(std::move(*s));
  if (auto b = std::get_if<Bytes>(&value.v)) return jet::Value::FromBytes(std::move(*b));
  if (auto n = std::get_if<double>(&value.v)) return jet::Value::FromDouble(*n);
  return jet::Value::Null();
}

std::vector<jet::Value> ToEngine(std::vector<DbValue> params) {
  std::vector<jet::Value> out;
  out.reserve(params.size());
  for (DbValue& p : params) out.push_back(ToEngine(std::move(p)));
  return out;
}

// A stored value as the unit hands it out: text for Text and Memo, bytes for OLE Object and Binary, a
// number for numeric columns. A missing text or byte value reads as the empty text or bytes.
DbValue FromEngine(const jet::ColumnInfo& column, jet::Value&& value) {
  using K = jet::Value::Kind;
  switch (value.kind) {
    case K::Null:
      if (column.type == jet::ColumnType::Text || column.type == jet::ColumnType::Memo) return DbValue(std::string());
      if (column.type == jet::ColumnType::Ole || column.type == jet::ColumnType::Binary) return DbValue(Bytes());
      return {};
    case K::Bool: return DbValue(value.b ? -1.0 : 0.0);
    case K::Int: return DbValue(static_cast<double>(value.i));
    case K::Double:
    case K::DateTime: return DbValue(value.d);
    case K::Bytes: return DbValue(std::move(value.bytes));
    case K::Text:
    case K::Currency:
    case K::Decimal:
    case K::Guid: return DbValue(std::move(value.text));
  }
  return {};
}

Status NotOpen() { return Status::InvalidArgument("the database connection is not open"); }

// False when the file, or the folder that must take its rollback journal, may not be written.
bool MayWrite(const std::string& path) {
  const auto refused = [](const std::string& p) {
    return ::access(p.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
  };
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return !refused(path) && !refused(folder);
}

}  // namespace

RecordSet::RecordSet(std::vector<std::string> columns, std::vector<std::vector<DbValue>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

const DbValue& RecordSet::Field(std::string_view column) const {
  static const DbValue kNone;
  if (AtEnd()) return kNone;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    if (columns_[c] == column) return rows_[position_][c];
  }
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    if (SameIgnoringAsciiCase(columns_[c], column)) return rows_[position_][c];
  }
  return kNone;
}

struct DiaryConnection::Impl {
  std::unique_ptr<jet::Database> db;
  std::unique_ptr<jet::EngineTables> tables;
  bool readOnly = false;
};

DiaryConnection::DiaryConnection() : impl_(std::make_unique<Impl>()) {}
DiaryConnection::~DiaryConnection() { Close(); }

Status DiaryConnection::Open(const std::string& path, const std::string& user, const std::string& password) {
  Close();
  // A file with a database password is opened by its one user, "admin" (spelt in any case); Jet answers
  // another name as it answers a wrong password.
  if (!SameIgnoringAsciiCase(user, "admin")) {
    return Status::WrongPassword("not a valid account name or password: a database without a workgroup file "
                                 "has only the user admin");
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Status::NotFound("no database file at " + path);
    return Status::FromErrno(errno, "cannot open " + path);
  }
  if (S_ISDIR(info.st_mode)) return Status::NotJet(path + " is a folder, not a database file");

  std::unique_ptr<jet::Database> db;
  jet::Database::Mode mode = MayWrite(path) ? jet::Database::Mode::kReadWrite : jet::Database::Mode::kReadOnly;
  Status st = jet::Database::Open(path, password, &db, mode);
  if (st.code() == StatusCode::kReadOnly && mode == jet::Database::Mode::kReadWrite) {
    // The system refused to open the file for writing after all: it still answers queries.
    mode = jet::Database::Mode::kReadOnly;
    st = jet::Database::Open(path, password, &db, mode);
  }
  if (!st.ok()) return st;
  impl_->db = std::move(db);
  impl_->tables = std::make_unique<jet::EngineTables>(*impl_->db, mode);
  impl_->readOnly = mode == jet::Database::Mode::kReadOnly;
  return Status::Ok();
}

Status DiaryConnection::OpenWithoutWriting(const std::string& path, const std::string& password,
                                          const jet::HeaderBytes& headerAlias) {
  Close();
  std::unique_ptr<jet::Database> db;
  jet::Database::OpenOptions options;
  options.mode = jet::Database::Mode::kProbe;
  options.header_alias = headerAlias;
  JET_RETURN_IF_ERROR(jet::Database::Open(path, password, options, &db));
  impl_->db = std::move(db);
  // Statements are refused as on a file opened read-only.
  impl_->tables = std::make_unique<jet::EngineTables>(*impl_->db, jet::Database::Mode::kReadOnly);
  impl_->readOnly = true;
  return Status::Ok();
}

Result<RecordSet> DiaryConnection::Query(const std::string& sql, const std::vector<DbValue>& params) {
  if (!impl_->tables) return NotOpen();
  Result<jet::QueryRows> result = jet::RunQuery(*impl_->tables, sql, ToEngine(params));
  if (!result.ok()) return result.status();
  jet::QueryRows& found = *result;
  std::vector<std::string> columns;
  columns.reserve(found.columns.size());
  for (const jet::ColumnInfo& c : found.columns) columns.push_back(c.name);
  std::vector<std::vector<DbValue>> rows;
  rows.reserve(found.rows.size());
  for (std::vector<jet::Value>& row : found.rows) {
    std::vector<DbValue> values;
    values.reserve(row.size());
    for (std::size_t c = 0; c < row.size(); ++c) values.push_back(FromEngine(found.columns[c], std::move(row[c])));
    rows.push_back(std::move(values));
  }
  return RecordSet(std::move(columns), std::move(rows));
}

Status DiaryConnection::QueryEach(const std::string& sql, const std::vector<DbValue>& params,
                                  const std::function<bool(const std::vector<DbValue>& row)>& onRow) {
  if (!impl_->tables) return NotOpen();
  std::vector<jet::ColumnInfo> columns;
  std::vector<DbValue> values;
  return jet::RunQueryEach(
      *impl_->tables, sql, ToEngine(params),
      [&](const std::vector<jet::ColumnInfo>& found) {
        columns = found;
        values.resize(found.size());
      },
      [&](const std::vector<jet::Value>& row) {
        for (std::size_t c = 0; c < row.size(); ++c) values[c] = FromEngine(columns[c], jet::Value(row[c]));
        return onRow(values);
      });
}

Result<ExecuteSummary> DiaryConnection::Execute(const std::string& sql, std::vector<DbValue> params) {
  if (!impl_->tables) return NotOpen();
  Result<jet::ExecuteSummary> done = jet::ExecuteStatement(*impl_->tables, sql, ToEngine(std::move(params)));
  if (!done.ok()) return done.status();
  return ExecuteSummary{done->rows_affected, done->new_id};
}

void DiaryConnection::Close() {
  impl_->tables.reset();
  impl_->db.reset();
  impl_->readOnly = false;
}

bool DiaryConnection::IsOpen() const { return impl_->db != nullptr; }

bool DiaryConnection::IsReadOnly() const { return impl_->readOnly; }

}  // namespace platform
