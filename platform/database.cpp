// Database unit over the project's Jet 4 engine and its SQL executor. A connection is one read-write
// jet::Database on the file; several connections (of this process or others) share the file through the
// engine's locks, taken for each statement, so a query sees every change committed before it began.
// A query's rows are collected whole when it runs: its record set is a snapshot that later statements
// do not disturb, and no lock is held between calls.
#include "platform/database.h"

#include <cctype>
#include <map>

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

jet::Value ToEngine(const DbValue& value) {
  if (auto s = std::get_if<std::string>(&value.v)) return jet::Value::FromText(*s);
  if (auto b = std::get_if<Bytes>(&value.v)) return jet::Value::FromBytes(*b);
  if (auto n = std::get_if<double>(&value.v)) return jet::Value::FromDouble(*n);
  return jet::Value::Null();
}

std::vector<jet::Value> ToEngine(const std::vector<DbValue>& params) {
  std::vector<jet::Value> out;
  out.reserve(params.size());
  for (const DbValue& p : params) out.push_back(ToEngine(p));
  return out;
}

// A stored value as the unit hands it out: text for Text and Memo, bytes for OLE Object and Binary, a
// number for numeric columns. A missing text or byte value reads as the empty text or bytes.
DbValue FromEngine(const jet::ColumnInfo& column, const jet::Value& value) {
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
    case K::Bytes: return DbValue(value.bytes);
    case K::Text:
    case K::Currency:
    case K::Decimal:
    case K::Guid: return DbValue(value.text);
  }
  return {};
}

struct RecordSet {
  std::vector<jet::ColumnInfo> columns;
  std::vector<std::vector<jet::Value>> rows;
  std::size_t position = 0;
};

}  // namespace

struct DiaryConnection::Impl {
  std::unique_ptr<jet::Database> db;
  std::unique_ptr<jet::EngineTables> tables;
  std::map<RecordSetHandle, RecordSet> recordSets;
  RecordSetHandle lastHandle = 0;

  RecordSet* Find(RecordSetHandle rs) {
    auto it = recordSets.find(rs);
    return it == recordSets.end() ? nullptr : &it->second;
  }
};

DiaryConnection::DiaryConnection() : impl_(std::make_unique<Impl>()) {}
DiaryConnection::~DiaryConnection() { CloseDatabase(); }

bool DiaryConnection::OpenDatabaseFile(const std::string& path, const std::string& user, const std::string& password) {
  CloseDatabase();
  // A file with a database password is opened by its one user, "admin" (spelt in any case).
  if (!SameIgnoringAsciiCase(user, "admin")) return false;
  std::unique_ptr<jet::Database> db;
  jet::Status st = jet::Database::Open(path, password, &db, jet::Database::Mode::kReadWrite);
  // A file that may not be written still answers queries; its statements fail.
  if (st.code() == jet::StatusCode::kIoError || st.code() == jet::StatusCode::kReadOnly) {
    st = jet::Database::Open(path, password, &db);
  }
  if (!st.ok()) return false;
  impl_->db = std::move(db);
  impl_->tables = std::make_unique<jet::EngineTables>(*impl_->db);
  return true;
}

RecordSetHandle DiaryConnection::RunQuery(const std::string& sql, const std::vector<DbValue>& params) {
  RecordSet rs;
  if (impl_->tables) {
    jet::QueryResult result = jet::RunQuery(*impl_->tables, sql, ToEngine(params));
    if (result.ok) {
      rs.columns = std::move(result.columns);
      rs.rows = std::move(result.rows);
    }
  }
  // A rejected query still gets a handle of its own, at its end at once.
  RecordSetHandle handle = ++impl_->lastHandle;
  impl_->recordSets.emplace(handle, std::move(rs));
  return handle;
}

void DiaryConnection::MoveToFirstRecord(RecordSetHandle rs) {
  if (RecordSet* r = impl_->Find(rs)) r->position = 0;
}

void DiaryConnection::MoveToNextRecord(RecordSetHandle rs) {
  if (RecordSet* r = impl_->Find(rs); r && r->position < r->rows.size()) ++r->position;
}

bool DiaryConnection::IsEndOfRecords(RecordSetHandle rs) {
  RecordSet* r = impl_->Find(rs);
  return r == nullptr || r->position >= r->rows.size();
}

DbValue DiaryConnection::ReadField(RecordSetHandle rs, const std::string& column) {
  RecordSet* r = impl_->Find(rs);
  if (r == nullptr || r->position >= r->rows.size()) return {};
  int found = -1;
  for (std::size_t c = 0; c < r->columns.size() && found < 0; ++c) {
    if (r->columns[c].name == column) found = static_cast<int>(c);
  }
  for (std::size_t c = 0; c < r->columns.size() && found < 0; ++c) {
    if (SameIgnoringAsciiCase(r->columns[c].name, column)) found = static_cast<int>(c);
  }
  if (found < 0) return {};
  const auto index = static_cast<std::size_t>(found);
  return FromEngine(r->columns[index], r->rows[r->position][index]);
}

bool DiaryConnection::ExecuteSql(const std::string& sql, const std::vector<DbValue>& params) {
  if (!impl_->tables) return false;
  return jet::ExecuteStatement(*impl_->tables, sql, ToEngine(params)).ok;
}

void DiaryConnection::CloseRecordSet(RecordSetHandle rs) { impl_->recordSets.erase(rs); }

void DiaryConnection::CloseRecordSet() { impl_->recordSets.clear(); }

void DiaryConnection::CloseDatabase() {
  impl_->recordSets.clear();
  impl_->tables.reset();
  impl_->db.reset();
}

bool DiaryConnection::IsOpen() const { return impl_->db != nullptr; }

}  // namespace platform
