// Tables held in memory behind the TableSource interface, for testing the SQL executor without the
// storage engine. Statements are atomic: BeginStatement(true) takes a copy of every table and
// EndStatement(false) puts it back. Faults can be injected to test how the executor handles them.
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

  AccessStatus Scan(const std::function<bool(RowView&)>& visit) override {
    ++scans;
    for (Row& row : rows_) {
      View view(*this, row);
      if (!visit(view)) break;
    }
    return AccessStatus::Ok();
  }

  AccessStatus Insert(const std::vector<int>& columns, const std::vector<Value>& values) override {
    if (WriteFails()) return AccessStatus::Error("disk full");
    Row row{next_row_id_++, std::vector<Value>(columns_.size())};
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (columns_[c].auto_number) row.values[c] = Value::FromInt(next_auto_++);
    }
    for (std::size_t i = 0; i < columns.size(); ++i) row.values[static_cast<std::size_t>(columns[i])] = values[i];
    rows_.push_back(std::move(row));
    return AccessStatus::Ok();
  }

  AccessStatus Update(RowId id, const std::vector<int>& columns, const std::vector<Value>& values) override {
    if (WriteFails()) return AccessStatus::Error("disk full");
    for (Row& row : rows_) {
      if (row.id != id) continue;
      for (std::size_t i = 0; i < columns.size(); ++i) row.values[static_cast<std::size_t>(columns[i])] = values[i];
      return AccessStatus::Ok();
    }
    return AccessStatus::Error("no such row");
  }

  AccessStatus Delete(RowId id) override {
    if (WriteFails()) return AccessStatus::Error("disk full");
    for (auto it = rows_.begin(); it != rows_.end(); ++it) {
      if (it->id == id) {
        rows_.erase(it);
        return AccessStatus::Ok();
      }
    }
    return AccessStatus::Error("no such row");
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
    AccessStatus Read(int column, Value* out) override {
      table_.reads.push_back(column);
      if (column == table_.fail_read_column) return AccessStatus::Error("bad long value chain");
      if (column < 0 || static_cast<std::size_t>(column) >= row_.values.size())
        return AccessStatus::Error("no such column");
      *out = row_.values[static_cast<std::size_t>(column)];
      return AccessStatus::Ok();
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

  AccessStatus BeginStatement(bool writes) override {
    if (in_statement) return AccessStatus::Error("statement already open");
    if (fail_begin) return AccessStatus::Error("database is locked");
    in_statement = true;
    ++begun;
    writing_ = writes;
    saved_.clear();
    if (writes) {
      for (auto& [name, table] : tables_) saved_[name] = std::make_unique<MemoryTable>(*table);
    }
    return AccessStatus::Ok();
  }

  AccessStatus EndStatement(bool commit) override {
    if (!in_statement) return AccessStatus::Error("no statement open");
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
    return AccessStatus::Ok();
  }

  Table* FindTable(std::string_view name) override {
    if (!in_statement) return nullptr;  // the executor must ask inside a statement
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
    return nullptr;
  }

  bool fail_begin = false;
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
