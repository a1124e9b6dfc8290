/*
 * Walks a table's rows and reads their fields. In storage order, LoadPages reads the usage map's
 * page list once, and SettleStorage moves the (page_index_, slot_) pair forward to the next live
 * row on a page this table owns. In primary-key order, First reads every entry of the primary
 * key's index into index_entries_, and Next steps index_pos_ through them, with LoadRow reading
 * each row. Each positioning call sets at_end_ first, and only a row that cracks cleanly clears
 * it, so a failed or empty move leaves the cursor off any row. Fields read through fields_, which
 * point into the bytes of the page that page_ holds.
 */
#include "jet/cursor.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "jet/bytes.h"
#include "jet/field_codec.h"
#include "jet/index_tree.h"
#include "jet/row_pointer.h"
#include "jet/usage_map.h"

namespace jet {

// The cursor is left at end, so Get fails until the next First starts the new order.
Status Cursor::SetOrder(Order order) {
  if (order == Order::kPrimaryKey && def_->PrimaryKey() == nullptr) {
    return Status::NotFound("the table has no primary key");
  }
  order_ = order;
  at_end_ = true;
  return Status::Ok();
}

// pages_loaded_ is never reset, so every later First in storage order reuses the list read the
// first time.
Status Cursor::LoadPages() {
  if (pages_loaded_) return Status::Ok();
  JET_RETURN_IF_ERROR(ReadUsageMap(*pager_, def_->usage_map, &pages_));
  pages_loaded_ = true;
  return Status::Ok();
}

Status Cursor::First() {
  at_end_ = true;
  fields_.clear();
  if (order_ == Order::kPrimaryKey) {
    const IndexDef* pk = def_->PrimaryKey();
    // Each First rereads the whole index, so index_entries_ reflects the index as it is at that
    // call.
    JET_RETURN_IF_ERROR(ReadIndexEntries(*pager_, def_->real_indexes[pk->real_index], &index_entries_));
    index_pos_ = 0;
    // With no entries, at_end_ stays true from the start of this method.
    if (index_entries_.empty()) return Status::Ok();
    return LoadRow(index_entries_[0].row_pointer);
  }
  JET_RETURN_IF_ERROR(LoadPages());
  page_index_ = 0;
  slot_ = 0;
  return SettleStorage();
}

Status Cursor::Next() {
  if (at_end_) return Status::Ok();
  if (order_ == Order::kPrimaryKey) {
    ++index_pos_;
    if (index_pos_ >= index_entries_.size()) {
      at_end_ = true;
      return Status::Ok();
    }
    return LoadRow(index_entries_[index_pos_].row_pointer);
  }
  // Steps past the current row; SettleStorage resumes on the same page from the next slot.
  ++slot_;
  return SettleStorage();
}

// For example, on a page whose slot 1 is deleted, Next from slot 0 raises slot_ to 1, skips it,
// and stops on slot 2. When the last page runs out, page_index_ equals pages_.size() and at_end_
// stays true.
Status Cursor::SettleStorage() {
  at_end_ = true;
  for (; page_index_ < pages_.size(); ++page_index_, slot_ = 0) {
    std::uint32_t pgno = pages_[page_index_];
    PageRef page;
    // Read as a scan: the table's next pages with it, none of them kept in the page cache.
    JET_RETURN_IF_ERROR(pager_->GetForScan(pgno, pages_.data() + page_index_ + 1, pages_.size() - page_index_ - 1, &page));
    // A map may name pages the table has since given up; only its own data pages hold its rows.
    if ((*page)[0] != kPageTypeData || PageOwner(*page) != def_->page) continue;
    std::uint16_t count = 0;
    JET_RETURN_IF_ERROR(DataPageRowCount(*page, &count));
    for (; slot_ < count; ++slot_) {
      RowSlot slot;
      JET_RETURN_IF_ERROR(DataPageRow(*page, static_cast<std::uint16_t>(slot_), &slot));
      // A moved row is read where it now lives (that page is the table's too).
      if (slot.deleted || slot.moved) continue;
      // The row's bytes run from slot.start to slot.end, one past its last byte.
      JET_RETURN_IF_ERROR(CrackRow(*def_, page->data() + slot.start, slot.end - slot.start, &fields_));
      page_ = std::move(page);
      // The pointer is built from the page number and slot, the same form LoadRow and SeekRow
      // accept.
      row_pointer_ = jet::RowPointer{pgno, static_cast<std::uint16_t>(slot_)}.Encode();
      at_end_ = false;
      return Status::Ok();
    }
  }
  return Status::Ok();
}

// ReadRowAt may follow a moved-row pointer, so the ownership check applies to the page where the
// row finally lives.
Status Cursor::LoadRow(std::uint32_t pointer) {
  PageRef page;
  RowSlot slot;
  JET_RETURN_IF_ERROR(ReadRowAt(*pager_, pointer, &page, &slot));
  if (PageOwner(*page) != def_->page) return Status::Corrupt("an index points to a row of another table");
  JET_RETURN_IF_ERROR(CrackRow(*def_, page->data() + slot.start, slot.end - slot.start, &fields_));
  page_ = std::move(page);
  row_pointer_ = pointer;
  at_end_ = false;
  return Status::Ok();
}

Status Cursor::SeekPrimaryKey(std::int32_t key, bool* found) {
  *found = false;
  at_end_ = true;
  const IndexDef* pk = def_->PrimaryKey();
  if (pk == nullptr) return Status::NotFound("the table has no primary key");
  const RealIndexDef& real = def_->real_indexes[pk->real_index];
  if (real.columns.size() != 1) return Status::InvalidArgument("the primary key has more than one column");
  // Maps the index's column number to a position in columns(), which is what fields_ and Get use.
  int col = -1;
  for (std::size_t i = 0; i < def_->columns.size(); ++i) {
    if (def_->columns[i].number == real.columns[0].column_number) col = static_cast<int>(i);
  }
  if (col < 0 || def_->columns[static_cast<std::size_t>(col)].type != ColumnType::Long) {
    return Status::InvalidArgument("the primary key is not a Long column");
  }
  IndexEntry entry;
  // The ascending flag goes into the encoding so the key's bytes compare the way the index stores
  // them.
  JET_RETURN_IF_ERROR(FindIndexKey(*pager_, real, EncodeLongKey(key, real.columns[0].ascending), found, &entry));
  if (!*found) return Status::Ok();
  return LoadRow(entry.row_pointer);
}

// Only the first single-column index on the column is searched. The cursor is left at end; the
// caller moves to each returned row with SeekRow.
Status Cursor::FindRowsByKey(std::size_t column, std::int32_t key, bool* indexed, std::vector<std::uint32_t>* rows) {
  *indexed = false;
  rows->clear();
  at_end_ = true;
  // An out-of-range or non-Long column is not an error; it returns Ok with *indexed false and no
  // rows.
  if (column >= def_->columns.size() || def_->columns[column].type != ColumnType::Long) return Status::Ok();
  const std::uint16_t number = def_->columns[column].number;
  for (const RealIndexDef& real : def_->real_indexes) {
    if (real.columns.size() != 1 || real.columns[0].column_number != number) continue;
    *indexed = true;
    JET_RETURN_IF_ERROR(FindIndexRows(*pager_, real, EncodeLongKey(key, real.columns[0].ascending), rows));
    // In storage order, as a scan would meet them (an index of another writer may order equal keys
    // otherwise).
    std::sort(rows->begin(), rows->end());
    return Status::Ok();
  }
  return Status::Ok();
}

Status Cursor::ColumnIndex(std::string_view column, std::size_t* index) const {
  int i = def_->FindColumn(column);
  if (i < 0) return Status::NotFound("no column named " + std::string(column));
  *index = static_cast<std::size_t>(i);
  return Status::Ok();
}

Status Cursor::Get(std::size_t column, Value* out) {
  if (at_end_) return Status::InvalidArgument("the cursor is not on a row");
  // Both sizes are checked because fields_ is empty until a row has been cracked.
  if (column >= def_->columns.size() || column >= fields_.size()) return Status::NotFound("no such column");
  return DecodeField(*pager_, def_->columns[column], fields_[column], out);
}

Status Cursor::Get(std::string_view column, Value* out) {
  std::size_t i = 0;
  JET_RETURN_IF_ERROR(ColumnIndex(column, &i));
  return Get(i, out);
}

// The name is looked up before the row check, so an unknown name gives NotFound even when the
// cursor is off a row.
Status Cursor::IsNull(std::string_view column, bool* null) {
  std::size_t i = 0;
  JET_RETURN_IF_ERROR(ColumnIndex(column, &i));
  if (at_end_ || i >= fields_.size()) return Status::InvalidArgument("the cursor is not on a row");
  *null = def_->columns[i].type != ColumnType::Boolean && fields_[i].null;
  return Status::Ok();
}

Status Cursor::GetText(std::string_view column, std::string* out) {
  Value v;
  JET_RETURN_IF_ERROR(Get(column, &v));
  *out = ValueText(v);
  return Status::Ok();
}

Status Cursor::GetBytes(std::string_view column, Bytes* out) {
  Value v;
  JET_RETURN_IF_ERROR(Get(column, &v));
  if (v.kind == Value::Kind::Bytes) {
    *out = std::move(v.bytes);
  } else {
    // Non-byte kinds give the bytes of their text, so an Int 42 gives the two bytes '4' and '2'.
    std::string t = ValueText(v);
    out->assign(t.begin(), t.end());
  }
  return Status::Ok();
}

Status Cursor::GetNumber(std::string_view column, double* out) {
  Value v;
  JET_RETURN_IF_ERROR(Get(column, &v));
  switch (v.kind) {
    case Value::Kind::Bool: *out = v.b ? 1 : 0; return Status::Ok();
    case Value::Kind::Int: *out = static_cast<double>(v.i); return Status::Ok();
    case Value::Kind::Double:
    case Value::Kind::DateTime: *out = v.d; return Status::Ok();
    case Value::Kind::Currency:
    // These kinds carry their value as text, so "12.50" parses to 12.5. Text that does not start
    // with a number gives InvalidArgument.
    case Value::Kind::Decimal: {
      double d = 0;
      auto r = std::from_chars(v.text.data(), v.text.data() + v.text.size(), d);
      if (r.ec != std::errc()) return Status::InvalidArgument("not a number");
      *out = d;
      return Status::Ok();
    }
    default: return Status::InvalidArgument("column " + std::string(column) + " does not hold a number");
  }
}

Status Cursor::GetType(std::string_view column, ColumnType* type) const {
  std::size_t i = 0;
  JET_RETURN_IF_ERROR(ColumnIndex(column, &i));
  *type = def_->columns[i].type;
  return Status::Ok();
}

std::string ValueText(const Value& v) {
  switch (v.kind) {
    // Null becomes empty text, so GetText cannot tell a null field from empty text.
    case Value::Kind::Null: return "";
    case Value::Kind::Bool: return v.b ? "true" : "false";
    case Value::Kind::Int: return std::to_string(v.i);
    case Value::Kind::Double: {
      char buf[64];
      // 64 characters is more than the longest shortest round-trip form of a double.
      auto r = std::to_chars(buf, buf + sizeof buf, v.d);
      return std::string(buf, r.ptr);
    }
    case Value::Kind::DateTime: return DateTimeText(v.d);
    case Value::Kind::Bytes: {
      static const char* hex = "0123456789abcdef";
      std::string s;
      s.reserve(v.bytes.size() * 2);
      // Each byte becomes two digits, high nibble first, so bytes 0x0A 0xFF give "0aff".
      for (std::uint8_t b : v.bytes) {
        s.push_back(hex[b >> 4]);
        s.push_back(hex[b & 15]);
      }
      return s;
    }
    default: return v.text;
  }
}

}  // namespace jet
