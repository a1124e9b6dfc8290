// Tables held in memory behind the TableSource interface, for testing the SQL executor without the
// storage engine. Statements are atomic: BeginStatement(true) takes a copy of every table and
// EndStatement(false) puts it back. Faults can be injected to test how the executor handles them; they
// come with the codes the storage engine gives (kDiskFull, kCorrupt, kBusy).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jet/table_access.h"

namespace jet::testing {

class MemoryTable : public Table {
 public:
  MemoryTable(std::vector<ColumnInfo> columns, std::int64_t next_auto = 1)
      : columns_(std::move(columns)), next_auto_(next_auto) {}

  struct Row {
    RowId id;
    std::vector<Value> values;
  };

  const std::vector<ColumnInfo>& Columns() const override { return columns_; }

  Status Scan(const std::function<bool(RowView&)>& visit) override {
    ++scans;
    for (Row& row : rows_) {
      View view(*this, row);
      if (!visit(view)) break;
    }
    return Status::Ok();
  }

  // Draws the next auto number unless the auto-number column is given, as the engine does.
  Result<std::int64_t> Insert(const std::vector<int>& columns, std::vector<Value> values) override {
    if (WriteFails()) return Status::DiskFull("disk full");
    Row row{next_row_id_++, std::vector<Value>(columns_.size())};
    for (std::size_t i = 0; i < columns.size(); ++i) row.values[static_cast<std::size_t>(columns[i])] = values[i];
    std::int64_t drawn = 0;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (!columns_[c].auto_number) continue;
      if (row.values[c].IsNull()) {
        drawn = next_auto_++;
        row.values[c] = Value::FromInt(drawn);
      } else if (row.values[c].kind == Value::Kind::Int && row.values[c].i >= next_auto_) {
        next_auto_ = row.values[c].i + 1;
      }
    }
    rows_.push_back(std::move(row));
    return drawn;
  }

  Status Update(RowId id, const std::vector<int>& columns, const std::vector<Value>& values) override {
    if (WriteFails()) return Status::DiskFull("disk full");
    for (Row& row : rows_) {
      if (row.id != id) continue;
      for (std::size_t i = 0; i < columns.size(); ++i) row.values[static_cast<std::size_t>(columns[i])] = values[i];
      return Status::Ok();
    }
    return Status::NotFound("no such row");
  }

  Status Delete(RowId id) override {
    if (WriteFails()) return Status::DiskFull("disk full");
    for (auto it = rows_.begin(); it != rows_.end(); ++it) {
      if (it->id == id) {
        rows_.erase(it);
        return Status::Ok();
      }
    }
    return Status::NotFound("no such row");
  }

  const std::vector<Row>& rows() const { return rows_; }

  bool WriteFails() {
    if (fail_writes || writes_before_failure == 0) return true;
    if (writes_before_failure > 0) --writes_before_failure;
    return false;
  }

  // The value of a column (by name) in row n.
  const Value& At(std::size_t n, const std::string& column) const {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (columns_[c].name == column) return rows_.at(n).values[c];
    }
    static const Value none;
    return none;
  }

  bool fail_writes = false;  // every write fails
  int writes_before_failure = -1;  // when >= 0: that many writes succeed, then every write fails
  int fail_read_column = -1;  // reading this column fails
  std::vector<int> reads;    // the columns read, in order
  int scans = 0;

 private:
  class View : public RowView {
   public:
    View(MemoryTable& table, Row& row) : table_(table), row_(row) {}
    RowId Id() const override { return row_.id; }
    Status Read(int column, Value* out) override {
      table_.reads.push_back(column);
      if (column == table_.fail_read_column) return Status::Corrupt("bad long value chain");
      if (column < 0 || static_cast<std::size_t>(column) >= row_.values.size())
        return Status::InvalidArgument("no such column");
      *out = row_.values[static_cast<std::size_t>(column)];
      return Status::Ok();
    }

   private:
    MemoryTable& table_;
    Row& row_;
  };

  std::vector<ColumnInfo> columns_;
  std::vector<Row> rows_;
  std::int64_t next_auto_;
  RowId next_row_id_ = 1;
};

class MemoryTables : public TableSource {
 public:
  MemoryTable& Add(const std::string& name, std::vector<ColumnInfo> columns, std::int64_t next_auto = 1) {
    auto& slot = tables_[name];
    slot = std::make_unique<MemoryTable>(std::move(columns), next_auto);
    return *slot;
  }

  MemoryTable& Get(const std::string& name) { return *tables_.at(name); }

  Status BeginStatement(bool writes) override {
    if (in_statement) return Status::InvalidArgument("statement already open");
    if (fail_begin) return Status::Busy("database is locked");
    in_statement = true;
    ++begun;
    writing_ = writes;
    saved_.clear();
    if (writes) {
      for (auto& [name, table] : tables_) saved_[name] = std::make_unique<MemoryTable>(*table);
    }
    return Status::Ok();
  }

  Status EndStatement(bool commit) override {
    if (!in_statement) return Status::InvalidArgument("no statement open");
    in_statement = false;
    if (!commit) {
      ++rolled_back;
      if (writing_) {
        for (auto& [name, table] : saved_) *tables_.at(name) = *table;  // references stay valid
      }
    } else {
      ++committed;
    }
    saved_.clear();
    return Status::Ok();
  }

  Result<Table*> FindTable(std::string_view name) override {
    if (!in_statement) return Status::InvalidArgument("no statement open");  // the executor must ask inside one
    if (fail_find) return Status::Corrupt("bad table definition");
    for (auto& [stored, table] : tables_) {
      if (stored.size() != name.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < stored.size() && same; ++i) {
        char a = stored[i], b = name[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
        same = a == b;
      }
      if (same) return table.get();
    }
    return Status::NotFound("no table named " + std::string(name));
  }

  bool fail_begin = false;  // BeginStatement fails as on a file another connection keeps locked
  bool fail_find = false;   // FindTable fails as on a table whose definition does not load
  bool in_statement = false;
  int begun = 0;
  int committed = 0;
  int rolled_back = 0;

 private:
  std::map<std::string, std::unique_ptr<MemoryTable>> tables_;
  std::map<std::string, std::unique_ptr<MemoryTable>> saved_;
  bool writing_ = false;
};

}  // namespace jet::testing
