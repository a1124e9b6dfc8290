/*
 * Adapts one jet::Database to the executor's TableSource. BeginStatement opens either a read
 * bracket or a write transaction and marks the statement open; FindTable works only while it is
 * open and keeps one EngineTable per requested name in tables_. EndStatement empties that cache
 * before ending the read or committing or rolling back, so a Table pointer from FindTable must not
 * be used after its statement ends. Each EngineTable scans through a new cursor per Scan and
 * writes by turning column indexes into names for Database::Insert/Update/Delete. Engine statuses
 * become AccessStatus through From, keeping only success or the status text.
 */
#include "engine_tables.h"

#include <utility>
#include <vector>

namespace diary_bench {
namespace {

jet::AccessStatus From(const jet::Status& st) {
  return st.ok() ? jet::AccessStatus::Ok() : jet::AccessStatus::Error(st.ToString());
}

class EngineTable : public jet::Table {
 public:
  EngineTable(jet::Database* db, std::string name, std::shared_ptr<const jet::TableDef> def)
      : db_(db), name_(std::move(name)), def_(std::move(def)) {
    for (const jet::ColumnDef& c : def_->columns) {
      jet::ColumnInfo info;
      info.name = c.name;
      info.type = c.type;
      // Text columns report half the definition's length, so a definition length of 510 gives a
      // max_length of 255; every other type reports 0.
      info.max_length = c.type == jet::ColumnType::Text ? c.length / 2 : 0;
      info.auto_number = c.IsAutoNumber();
      columns_.push_back(std::move(info));
    }
  }

  const std::vector<jet::ColumnInfo>& Columns() const override { return columns_; }

  // Rows come in cursor order from First. The loop stops when visit returns false, at the end, or
  // at the first failing First or Next, and that failing status is what is returned; a stop asked
  // for by visit returns Ok. The View reads from this cursor, so a RowView is only usable inside
  // visit.
  jet::AccessStatus Scan(const std::function<bool(jet::RowView&)>& visit) override {
    jet::Cursor cursor(&db_->pager(), def_);
    View view(cursor);
    jet::Status st;
    for (st = cursor.First(); st.ok() && !cursor.AtEnd(); st = cursor.Next()) {
      if (!visit(view)) break;
    }
    return From(st);
  }

  jet::AccessStatus Insert(const std::vector<int>& columns, const std::vector<jet::Value>& values) override {
    return From(db_->Insert(name_, Named(columns, values)));
  }
  jet::AccessStatus Update(jet::RowId row, const std::vector<int>& columns,
                           const std::vector<jet::Value>& values) override {
    // The row id is narrowed to 32 bits for the engine; ids handed out by View::Id are the
    // cursor's RowPointer.
    return From(db_->Update(name_, static_cast<std::uint32_t>(row), Named(columns, values)));
  }
  jet::AccessStatus Delete(jet::RowId row) override {
    return From(db_->Delete(name_, static_cast<std::uint32_t>(row)));
  }

 private:
  class View : public jet::RowView {
   public:
    explicit View(jet::Cursor& cursor) : cursor_(cursor) {}
    jet::RowId Id() const override { return cursor_.RowPointer(); }
    jet::AccessStatus Read(int column, jet::Value* out) override {
      return From(cursor_.Get(static_cast<std::size_t>(column), out));
    }

   private:
    jet::Cursor& cursor_;
  };

  // Pairs index and value by position, so columns and values must be the same length and each
  // index must fall within columns_.
  jet::NamedValues Named(const std::vector<int>& columns, const std::vector<jet::Value>& values) const {
    jet::NamedValues named;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      named.emplace_back(columns_[static_cast<std::size_t>(columns[i])].name, values[i]);
    }
    return named;
  }

  jet::Database* db_;
  std::string name_;
  std::shared_ptr<const jet::TableDef> def_;
  std::vector<jet::ColumnInfo> columns_;
};

}  // namespace

// A statement still open at destruction is ended without commit: a write transaction is rolled
// back, a read bracket ended.
EngineTables::~EngineTables() {
  if (open_) EndStatement(false);
}

jet::AccessStatus EngineTables::BeginStatement(bool writes) {
  if (open_) return jet::AccessStatus::Error("a statement is already open");
  jet::Status st = writes ? db_->Begin() : db_->BeginRead();
  if (!st.ok()) return From(st);
  open_ = true;
  writing_ = writes;
  return jet::AccessStatus::Ok();
}

jet::AccessStatus EngineTables::EndStatement(bool commit) {
  if (!open_) return jet::AccessStatus::Error("no statement is open");
  // The statement counts as closed and the cached tables are dropped before Commit runs, so a
  // failed commit still leaves no statement open.
  open_ = false;
  tables_.clear();
  if (!writing_) {
    db_->EndRead();
    return jet::AccessStatus::Ok();
  }
  if (commit) return From(db_->Commit());
  db_->Rollback();
  return jet::AccessStatus::Ok();
}

jet::Table* EngineTables::FindTable(std::string_view name) {
  if (!open_) return nullptr;
  std::shared_ptr<const jet::TableDef> def;
  // GetTableDef matches ASCII case as the engine does; system tables are not offered.
  if (!db_->GetTableDef(name, &def).ok()) return nullptr;
  for (const jet::CatalogEntry& e : db_->catalog()) {
    // A name that resolves to a system table is refused by matching its definition's page against
    // the catalog's system tables.
    if (e.IsTable() && e.IsSystem() && e.page == def->page) return nullptr;
  }
  // The cache key is the name exactly as given, so two spellings that GetTableDef treats as the
  // same table get separate EngineTable objects.
  auto& slot = tables_[std::string(name)];
  if (!slot) slot = std::make_unique<EngineTable>(db_, std::string(name), std::move(def));
  return slot.get();
}

}  // namespace diary_bench
