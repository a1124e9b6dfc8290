/*
 * Adapts Database to the SQL executor's TableSource. EngineTables runs one statement at a time,
 * opened with BeginRead or Begin. It hands out one EngineTable per name asked for and caches it
 * until EndStatement, which ends with EndRead, Commit or Rollback. EngineTable copies the column
 * list once but opens a fresh cursor for each Scan and LookUp, showing the cursor's current row
 * through CursorRow. Its writes call Database's numbered-column Insert, Update and Delete, which
 * run inside the transaction Begin opened. The destructor ends a statement left open without
 * committing.
 */
#include "jet/engine_tables.h"

#include <cctype>
#include <cstdint>

#include "jet/cursor.h"

namespace jet {
namespace {

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// A RowView over whatever row the cursor is positioned on. It holds a reference, so it is valid
// only while the cursor lives.
class CursorRow : public RowView {
 public:
  explicit CursorRow(Cursor& cursor) : cursor_(cursor) {}
  RowId Id() const override { return cursor_.RowPointer(); }
  Status Read(int column, Value* out) override {
    // The range is checked before the cast, so a negative column fails instead of wrapping to a
    // huge index.
    if (column < 0 || static_cast<std::size_t>(column) >= cursor_.columns().size()) {
      return Status::InvalidArgument("no column number " + std::to_string(column));
    }
    return cursor_.Get(static_cast<std::size_t>(column), out);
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
      // Text reports half the definition's length (a length of 100 gives 50); other types report
      // 0.
      info.max_length = c.type == ColumnType::Text ? c.length / 2 : 0;
      info.auto_number = c.IsAutoNumber();
      columns_.push_back(std::move(info));
    }
  }

  const std::vector<ColumnInfo>& Columns() const override { return columns_; }

  Status Scan(const std::function<bool(RowView&)>& visit) override {
    // The definition is read afresh: an earlier write of the statement may have given the table pages.
    std::unique_ptr<Cursor> cursor;
    JET_RETURN_IF_ERROR(db_.OpenTable(name_, &cursor));
    CursorRow row(*cursor);
    Status st;
    for (st = cursor->First(); st.ok() && !cursor->AtEnd(); st = cursor->Next()) {
      // When visit returns false the scan stops early with Ok; otherwise the status of the last
      // First or Next is returned.
      if (!visit(row)) break;
    }
    return st;
  }

  Status LookUp(int column, const Value& key, const std::function<bool(RowView&)>& visit, bool* indexed) override {
    *indexed = false;
    // A key that is not an Int within 32-bit range, or a column out of range, returns Ok with
    // *indexed false and no rows visited.
    if (column < 0 || static_cast<std::size_t>(column) >= columns_.size() || key.kind != Value::Kind::Int ||
        key.i < INT32_MIN || key.i > INT32_MAX) {
      return Status::Ok();
    }
    std::unique_ptr<Cursor> cursor;
    JET_RETURN_IF_ERROR(db_.OpenTable(name_, &cursor));
    std::vector<std::uint32_t> rows;
    // FindRowsByKey sets *indexed and gathers the row pointers first. Each pointer is then sought
    // and visited, stopping when visit returns false.
    JET_RETURN_IF_ERROR(cursor->FindRowsByKey(static_cast<std::size_t>(column), static_cast<std::int32_t>(key.i),
                                              indexed, &rows));
    CursorRow row(*cursor);
    for (std::uint32_t pointer : rows) {
      JET_RETURN_IF_ERROR(cursor->SeekRow(pointer));
      if (!visit(row)) break;
    }
    return Status::Ok();
  }

  // The column numbers are those of the table's definition (Columns() lists its columns in order), so
  // they go down to the engine as they are.
  Result<std::int64_t> Insert(const std::vector<int>& columns, std::vector<Value> values) override {
    // Returned as it is if the engine leaves it unset.
    std::int64_t drawn = 0;
    JET_RETURN_IF_ERROR(db_.Insert(name_, columns, std::move(values), &drawn));
    return drawn;
  }

  Status Update(RowId row, const std::vector<int>& columns, const std::vector<Value>& values) override {
    // A RowId above 32 bits cannot be a row pointer, so it is refused as not found rather than
    // truncated.
    if (row > 0xFFFFFFFFu) return Status::NotFound("no such row");
    return db_.Update(name_, static_cast<std::uint32_t>(row), columns, values);
  }

  Status Delete(RowId row) override {
    if (row > 0xFFFFFFFFu) return Status::NotFound("no such row");
    return db_.Delete(name_, static_cast<std::uint32_t>(row));
  }

 private:
  Database& db_;
  std::string name_;
  std::vector<ColumnInfo> columns_;
};

EngineTables::EngineTables(Database& db, Database::Mode mode) : db_(db), mode_(mode) {}

EngineTables::~EngineTables() {
  // An open statement is ended without committing: writes are rolled back, a read lock is
  // released, and any error is dropped.
  if (open_) EndStatement(false).IgnoreError();
}

Status EngineTables::BeginStatement(bool writes) {
  // One statement at a time on each connection.
  if (open_) return Status::InvalidArgument("a statement is already running on this connection");
  if (writes && mode_ == Database::Mode::kReadOnly) {
    return Status::ReadOnly("the database was opened read-only: its file or folder may not be written");
  }
  // A writing statement opens an explicit transaction, so every write the executor makes runs as a
  // nested statement inside it.
  JET_RETURN_IF_ERROR(writes ? db_.Begin() : db_.BeginRead());
  // Marked open only after the lock or transaction has been obtained.
  open_ = true;
  writes_ = writes;
  return Status::Ok();
}

Status EngineTables::EndStatement(bool commit) {
  if (!open_) return Status::InvalidArgument("no statement is running on this connection");
  open_ = false;
  // Cleared before the outcome is known, so even a failed commit leaves no statement open and no
  // cached tables.
  tables_.clear();
  if (!writes_) {
    db_.EndRead();
    return Status::Ok();
  }
  // Commit's own status is returned; Database::Commit already rolls back or reloads the catalog on
  // failure.
  if (commit) return db_.Commit();
  db_.Rollback();
  return Status::Ok();
}

Result<Table*> EngineTables::FindTable(std::string_view name) {
  if (!open_) return Status::InvalidArgument("tables are found only inside a statement");
  // The cache is keyed by the name as asked, so T and t get separate entries for the same table.
  auto cached = tables_.find(name);
  if (cached != tables_.end()) return cached->second.get();
  // An exact name first, then one that differs only in ASCII case.
  const std::vector<std::string> names = db_.TableNames(false);
  const std::string* found = nullptr;
  for (const std::string& n : names) {
    // With duplicates the last exact match wins, but the case-blind pass below keeps the first.
    if (n == name) found = &n;
  }
  if (found == nullptr) {
    for (const std::string& n : names) {
      if (found == nullptr && SameIgnoringAsciiCase(n, name)) found = &n;
    }
  }
  if (found == nullptr) return Status::NotFound("no table named " + std::string(name));
  std::shared_ptr<const TableDef> def;
  // Looked up again by the stored name, so the exact definition found above is the one used.
  JET_RETURN_IF_ERROR(db_.GetTableDef(*found, &def));
  auto table = std::make_unique<EngineTable>(db_, *found, *def);
  Table* result = table.get();
  tables_.emplace(std::string(name), std::move(table));
  return result;
}

}  // namespace jet
