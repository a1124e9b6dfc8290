/*
 * Reads Jet 4 data pages. It finds the slot count and each slot's byte range and flags, follows
 * moved-row pointers to where a row now lives, and splits a row's bytes into one FieldRef per
 * column that points into the row. ReadRowAt uses DataPageRow for each hop, and CrackRow works on
 * the range a slot names. Each check returns Corrupt rather than read outside the page or the row.
 */
#include "jet/data_page.h"

#include "jet/bytes.h"
#include "jet/row_pointer.h"
#include "jet/table_def.h"

namespace jet {

Status DataPageRowCount(const Page& page, std::uint16_t* count) {
  std::uint16_t n = Le16(page.data() + kDataRowCountOffset);
  // The slot table takes 2 bytes per slot from offset 14, so a page with 3 slots needs bytes 14 to
  // 19 to lie inside the page.
  if (kDataRowTable + kRowOffsetSize * n > kPageSize) return Status::Corrupt("data page row table runs past the page");
  *count = n;
  return Status::Ok();
}

Status DataPageRow(const Page& page, std::uint16_t row, RowSlot* out) {
  std::uint16_t count = 0;
  JET_RETURN_IF_ERROR(DataPageRowCount(page, &count));
  if (row >= count) return Status::Corrupt("row " + std::to_string(row) + " is not on its page");
  std::uint16_t raw = Le16(page.data() + kDataRowTable + kRowOffsetSize * row);
  std::uint32_t end = kPageSize;
  // Rows are stored backwards, so a row ends where the previous slot's row begins. The previous
  // offset is masked so its flags do not count as part of the position.
  if (row > 0) end = Le16(page.data() + kDataRowTable + kRowOffsetSize * (row - 1)) & kRowOffsetMask;
  std::uint32_t start = raw & kRowOffsetMask;
  // Flags must match exactly, so a 0x8000 slot, a row moved here, counts as neither deleted nor
  // moved and is read as a live row.
  out->deleted = (raw & kRowFlagsMask) == kRowDeleted;
  out->moved = (raw & kRowFlagsMask) == kRowMoved;
  std::uint32_t table_end = kDataRowTable + kRowOffsetSize * count;
  // A row must start after the slot table and end no later than the page end.
  if (start < table_end || start > end || end > kPageSize) {
    if (out->deleted) {  // a deleted slot may hold anything; it is never read
      out->start = out->end = 0;
      return Status::Ok();
    }
    return Status::Corrupt("row offsets out of order on a data page");
  }
  out->start = static_cast<std::uint16_t>(start);
  out->end = static_cast<std::uint16_t>(end);
  return Status::Ok();
}

Status ReadRowAt(Pager& pager, std::uint32_t pointer, PageRef* page_out, RowSlot* slot) {
  // A moved row is never moved again in practice; allow a few hops and stop at a loop.
  for (int hop = 0; hop < 4; ++hop) {
    const RowPointer at = RowPointer::Decode(pointer);
    if (at.page == 0) return Status::Corrupt("a row pointer names page 0");
    PageRef page;
    JET_RETURN_IF_ERROR(pager.Get(at.page, &page));
    if ((*page)[0] != kPageTypeData) return Status::Corrupt("a row pointer names a page that holds no rows");
    JET_RETURN_IF_ERROR(DataPageRow(*page, at.slot, slot));
    if (slot->deleted) return Status::Corrupt("a row pointer names a deleted row");
    if (!slot->moved) {
      *page_out = std::move(page);
      return Status::Ok();
    }
    if (slot->end - slot->start < RowPointer::kEncodedLength) return Status::Corrupt("a moved row's pointer is cut short");
    // The moved slot's first 4 bytes, little-endian, are the pointer to the next hop.
    pointer = Le32(page->data() + slot->start);
  }
  return Status::Corrupt("moved-row pointers loop");
}

Status CrackRow(const TableDef& def, const std::uint8_t* row, std::size_t n, std::vector<FieldRef>* out) {
  // Every column gets a FieldRef (null by default) before any check, so on Corrupt the vector
  // still has one entry per column.
  out->assign(def.columns.size(), FieldRef{});
  if (n < 2) return Status::Corrupt("a row is shorter than its column count");
  std::uint32_t cols = Le16(row);
  // For example, 9 columns need 2 mask bytes.
  std::uint32_t mask_len = (cols + 7) / 8;
  if (2 + mask_len > n) return Status::Corrupt("a row's null mask runs past the row");
  const std::uint8_t* mask = row + n - mask_len;
  std::uint32_t var_count = 0;
  std::uint32_t var_table = 0;  // position of the 2-byte variable-column count
  if (def.var_columns > 0) {
    if (2 + mask_len + 2 > n) return Status::Corrupt("a row's variable-column count runs past the row");
    var_table = static_cast<std::uint32_t>(n - mask_len - 2);
    var_count = Le16(row + var_table);
    // The v + 1 two-byte offsets and the 2-byte column count must fit below var_table. With v = 2,
    // that is 6 + 2 = 8 bytes.
    if (static_cast<std::size_t>(2) * (var_count + 1) + 2 > var_table) {
      return Status::Corrupt("a row's variable-column table runs past the row");
    }
  }
  // Offsets of variable column i and i + 1, both inside the data part of the row.
  auto var_offset = [&](std::uint32_t i) -> std::uint32_t { return Le16(row + var_table - 2 * (i + 1)); };
  // The row's data ends where the offset table begins, or where the null mask begins if the table
  // has no variable columns.
  const std::uint32_t data_end = def.var_columns > 0 ? var_table - 2 * (var_count + 1) : static_cast<std::uint32_t>(n - mask_len);

  for (std::size_t c = 0; c < def.columns.size(); ++c) {
    const ColumnDef& col = def.columns[c];
    FieldRef& f = (*out)[c];
    // The mask is indexed by column number, not by position. A number at or past the row's own
    // column count reads as unset, giving null, or false for a Boolean.
    bool bit = col.number < cols && ((mask[col.number / 8] >> (col.number % 8)) & 1);
    if (col.type == ColumnType::Boolean) {
      f.null = false;
      f.bit = bit;
      continue;
    }
    if (!bit) continue;
    if (col.IsFixed()) {
      // Fixed offsets are counted from just after the 2-byte column count.
      std::uint32_t start = 2u + col.fixed_offset;
      std::uint32_t size = col.FixedSize();
      if (start + size > data_end) continue;  // a column added after this row was written
      f.null = false;
      f.data = row + start;
      f.size = size;
    } else {
      // A variable index the row's table does not reach leaves the field null.
      if (col.var_index >= var_count) continue;
      std::uint32_t a = var_offset(col.var_index);
      std::uint32_t b = var_offset(col.var_index + 1);
      if (a > b || b > data_end) return Status::Corrupt("a variable-length field runs past its row");
      f.null = false;
      f.data = row + a;
      f.size = b - a;
    }
  }
  return Status::Ok();
}

}  // namespace jet
