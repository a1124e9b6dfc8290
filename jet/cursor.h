// A cursor walks the rows of one table, either in storage order (the data pages its usage map names,
// each page's rows in slot order) or in the order of its primary key, and reads fields by column.
//
//   std::unique_ptr<jet::Cursor> c;
//   db->OpenTable("rj", &c);
//   for (st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) { c->Get("标题", &v); ... }
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/data_page.h"
#include "jet/index_page.h"
#include "jet/pager.h"
#include "jet/status.h"
#include "jet/table_def.h"
#include "jet/value.h"

namespace jet {

class Cursor {
 public:
  enum class Order { kStorage, kPrimaryKey };

  Cursor(Pager* pager, std::shared_ptr<const TableDef> def) : pager_(pager), def_(std::move(def)) {}

  const TableDef& def() const { return *def_; }
  const std::vector<ColumnDef>& columns() const { return def_->columns; }

  // Order of the next First(); kPrimaryKey fails with NotFound if the table has no primary key.
  Status SetOrder(Order order);
  // To the first row (AtEnd() when the table is empty).
  Status First();
  Status Next();
  bool AtEnd() const { return at_end_; }
  // To the row whose single-column Long primary key equals `key`; `found` false leaves the cursor at end.
  Status SeekPrimaryKey(std::int32_t key, bool* found);

  // The rows whose Long column `column` (a position in columns()) holds `key`, found through an index
  // whose only column it is, in row-pointer order: the root-to-leaf path and the leaves holding the key
  // are all that is read. *indexed false (and no rows) when no such index exists. Move to each row with
  // SeekRow.
  Status FindRowsByKey(std::size_t column, std::int32_t key, bool* indexed, std::vector<std::uint32_t>* rows);
  // To the row at `pointer` (a row pointer's 32-bit form), as RowPointer() or an index names it.
  Status SeekRow(std::uint32_t pointer) { return LoadRow(pointer); }

  // Where the current row lives (a row pointer's 32-bit form): what the write side updates and deletes by.
  std::uint32_t RowPointer() const { return row_pointer_; }

  // Field access on the current row, by position in columns() or by column name.
  Status Get(std::size_t column, Value* out);
  Status Get(std::string_view column, Value* out);
  Status IsNull(std::string_view column, bool* null);
  Status GetText(std::string_view column, std::string* out);   // any kind, as text
  Status GetBytes(std::string_view column, Bytes* out);        // Binary, OLE (text: its UTF-8 bytes)
  Status GetNumber(std::string_view column, double* out);      // numeric kinds and Boolean (0/1)
  Status GetType(std::string_view column, ColumnType* type) const;

 private:
  Status LoadPages();
  Status SettleStorage();  // from (page_index_, slot_) forward to the next live row
  Status LoadRow(std::uint32_t pointer);
  Status ColumnIndex(std::string_view column, std::size_t* index) const;

  Pager* pager_;
  std::shared_ptr<const TableDef> def_;
  Order order_ = Order::kStorage;
  bool at_end_ = true;
  bool pages_loaded_ = false;
  std::vector<std::uint32_t> pages_;
  std::size_t page_index_ = 0;
  std::uint32_t slot_ = 0;
  std::vector<IndexEntry> index_entries_;
  std::size_t index_pos_ = 0;
  PageRef page_;
  std::uint32_t row_pointer_ = 0;
  std::vector<FieldRef> fields_;
};

// Text form of a value as Get() returned it: numbers in shortest round-trip form, dates as
// "YYYY-MM-DDTHH:MM:SS", bytes as lower-case hex.
std::string ValueText(const Value& v);

}  // namespace jet
