// Data pages (type 0x01) and long-value pages (type 0x01 with "LVAL" as owner). Layout (Jet 4):
//   0 1 page type 0x01         1 1 always 0x01        2 2 free space in bytes
//   4 4 owner: table definition page, or "LVAL"        8 4 unknown
//  12 2 number of row slots   14 2*n row offsets: offset & 0x1FFF and two flags in the top bits:
//       0xC000 deleted; 0x4000 alone: the slot holds a row pointer (row_pointer.h) to where the row
//       was moved; 0x8000 alone: a row that was moved here (a live row, reached through its pointer).
// Rows are stored from the end of the page backwards: row i runs from its offset up to the offset of
// row i-1 (row 0 up to the end of the page).
//
// A Jet 4 row: 2 bytes column count, the fixed-length columns at their offsets, the variable-length
// columns, then from the end backwards: the null mask ((count + 7) / 8 bytes, bit set = not null; for
// Boolean columns the bit is the value), 2 bytes number of variable columns v, and v + 1 two-byte
// offsets (offset of variable column 0 is nearest the count; the last one is the end of the data).
#pragma once
#include <cstdint>
#include <vector>

#include "jet/pager.h"
#include "jet/status.h"

namespace jet {

struct TableDef;

constexpr std::uint8_t kPageTypeData = 0x01;
constexpr std::uint16_t kRowFlagsMask = 0xC000;
constexpr std::uint16_t kRowDeleted = 0xC000;
constexpr std::uint16_t kRowMoved = 0x4000;    // the slot points to the moved row
constexpr std::uint16_t kRowMovedHere = 0x8000;  // the moved row itself
constexpr std::uint16_t kRowOffsetMask = 0x1FFF;
constexpr std::size_t kDataRowTable = 14;
// The row count at 12, before the row table; each row table entry takes 2 bytes.
enum : std::size_t { kDataRowCountOffset = 12, kRowOffsetSize = 2 };

struct RowSlot {
  std::uint16_t start = 0;
  std::uint16_t end = 0;  // one past the last byte
  bool deleted = false;
  bool moved = false;     // the bytes are a pointer to where the row went
};

// The number of row slots of a data page, checked against the page size.
Status DataPageRowCount(const Page& page, std::uint16_t* count);
// Slot `row` of a data page, with bounds checked (deleted slots are returned, flagged).
Status DataPageRow(const Page& page, std::uint16_t row, RowSlot* out);
// The row that a row pointer (RowPointer's 32-bit form) designates, following moved-row pointers. On success
// `page_out` holds the page and `slot` the row's bytes in it.
Status ReadRowAt(Pager& pager, std::uint32_t pointer, PageRef* page_out, RowSlot* slot);

// One field of a cracked row. For Boolean columns `bit` is the value and `null` is false.
struct FieldRef {
  bool null = true;
  bool bit = false;
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
};

// Splits a row into its fields, one per column of `def` (in the order of def.columns).
Status CrackRow(const TableDef& def, const std::uint8_t* row, std::size_t n, std::vector<FieldRef>* out);

}  // namespace jet
