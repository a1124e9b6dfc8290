#include "jet/engine_tables.h"

#include <cctype>

#include "jet/cursor.h"

namespace jet {
namespace {

AccessStatus FromStatus(const Status& st) {
  if (st.ok()) return AccessStatus::Ok();
  return AccessStatus::Error(st.ToString());
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

class CursorRow : public RowView {
 public:
  explicit CursorRow(Cursor& cursor) : cursor_(cursor) {}
  RowId Id() const override { return cursor_.RowPointer(); }
  AccessStatus Read(int column, Value* out) override {
    if (column < 0 || static_cast<std::size_t>(column) >= cursor_.columns().size()) {
      return AccessStatus::Error("no column number " + std::to_string(column));
    }
    return FromStatus(cursor_.Get(static_cast<std::size_t>(column), out));
  }

 private:
  Cursor& cursor_;
};

}  // namespace

class EngineTable : public Table {
 public:
  EngineTable(Database& db, std::string name, const TableDef& def) : db_(db), name_(std::move(name)) {
    for (const ColumnDef& c : def.columns) {
      ColumnInfo info;
      info.name = c.name;
      info.type = c.type;
      info.max_length = c.type == ColumnType::Text ? c.length / 2 : 0;
      info.auto_number = c.IsAutoNumber();
      columns_.push_back(std::move(info));
    }
  }

  const std::vector<ColumnInfo>& Columns() const override { return columns_; }

  AccessStatus Scan(const std::function<bool(RowView&)>& visit) override {
    // The definition is read afresh: an earlier write of the statement may have given the table pages.
    std::unique_ptr<Cursor> cursor;
    Status st = db_.OpenTable(name_, &cursor);
    if (!st.ok()) return FromStatus(st);
    CursorRow row(*cursor);
    for (st = cursor->First(); st.ok() && !cursor->AtEnd(); st = cursor->Next()) {
      if (!visit(row)) break;
    }
    return FromStatus(st);
  }

  AccessStatus Insert(const std::vector<int>& columns, const std::vector<Value>& values) override {
    NamedValues named;
    if (!Name(columns, values, &named)) return AccessStatus::Error("a column number is out of range");
    return FromStatus(db_.Insert(name_, named));
  }

  AccessStatus Update(RowId row, const std::vector<int>& columns, const std::vector<Value>& values) override {
    NamedValues named;
    if (!Name(columns, values, &named)) return AccessStatus::Error("a column number is out of range");
    if (row > 0xFFFFFFFFu) return AccessStatus::Error("no such row");
    return FromStatus(db_.Update(name_, static_cast<std::uint32_t>(row), named));
  }

  AccessStatus Delete(RowId row) override {
    if (row > 0xFFFFFFFFu) return AccessStatus::Error("no such row");
    return FromStatus(db_.Delete(name_, static_cast<std::uint32_t>(row)));
  }

 private:
  bool Name(const std::vector<int>& columns, const std::vector<Value>& values, NamedValues* out) const {
    if (columns.size() != values.size()) return false;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i] < 0 || static_cast<std::size_t>(columns[i]) >= columns_.size()) return false;
      out->emplace_back(columns_[static_cast<std::size_t>(columns[i])].name, values[i]);
    }
    return true;
  }

  Database& db_;
  std::string name_;
  std::vector<ColumnInfo> columns_;
};

EngineTables::EngineTables(Database& db) : db_(db) {}

EngineTables::~EngineTables() {
  if (open_) (void)EndStatement(false);
}

AccessStatus EngineTables::BeginStatement(bool writes) {
  if (open_) return AccessStatus::Error("a statement is already running on this connection");
  Status st = writes ? db_.Begin() : db_.BeginRead();
  if (!st.ok()) return FromStatus(st);
  open_ = true;
  writes_ = writes;
  return AccessStatus::Ok();
}

AccessStatus EngineTables::EndStatement(bool commit) {
  if (!open_) return AccessStatus::Error("no statement is running on this connection");
  open_ = false;
  tables_.clear();
  if (!writes_) {
    db_.EndRead();
    return AccessStatus::Ok();
  }
  if (commit) return FromStatus(db_.Commit());
  db_.Rollback();
  return AccessStatus::Ok();
}

Table* EngineTables::FindTable(std::string_view name) {
  if (!open_) return nullptr;
  auto cached = tables_.find(name);
  if (cached != tables_.end()) return cached->second.get();
  // An exact name first, then one that differs only in ASCII case.
  const std::vector<std::string> names = db_.TableNames(false);
  const std::string* found = nullptr;
  for (const std::string& n : names) {
    if (n == name) found = &n;
  }
  if (found == nullptr) {
    for (const std::string& n : names) {
      if (found == nullptr && SameIgnoringAsciiCase(n, name)) found = &n;
    }
  }
  if (found == nullptr) return nullptr;
  std::shared_ptr<const TableDef> def;
  if (!db_.GetTableDef(*found, &def).ok()) return nullptr;
  auto table = std::make_unique<EngineTable>(db_, *found, *def);
  Table* result = table.get();
  tables_.emplace(std::string(name), std::move(table));
  return result;
}

}  // namespace jet
