// Table definitions (TDEF pages, type 0x02). A definition may span several pages: each page starts with
// 0x02 0x01, 2 bytes free space (bytes after its part of the definition, less 8), 4 bytes next definition
// page (0: last); the definition is the first page whole followed by every further page from byte 8.
// Offsets in that buffer (Jet 4):
//    8 4 length of the definition (these header bytes included)   12 4 1625   16 4 number of rows
//   20 4 last auto-number value handed out (0: none yet)   24 1 0x01   25..39 unknown
//   40 1 table type (0x4E user, 0x53 system)                          41 2 highest column number + 1
//   43 2 variable columns   45 2 columns   47 4 logical indexes   51 4 real indexes
//   55 4 usage map of the table's pages (row pointer)   59 4 map of pages with free space
//   63 12 per real index (rows counted at +4); then 25 bytes per column:
//      +0 type, +1 1625, +5 column number (null-mask bit), +7 position in the variable table,
//      +9 unknown (written: the column number), +11 sort order (Decimal: +11 precision, +12 scale),
//      +15 flags (0x01 fixed length, 0x02 nullable, 0x04 auto-number, 0x40 GUID auto-number),
//      +16 0x01 Unicode compression, +21 offset among the fixed columns, +23 length
//   then the column names (2-byte byte length, UCS-2) in the same order, 52 bytes per real index
//      (+0 1923, +4 10 x (2 column number or 0xFFFF, 1 order 0x01 ascending), +34 usage map of the
//      index's pages (row pointer), +38 root page, +42 unknown, +46 flags 0x01 unique 0x02 ignore
//      nulls 0x08 required 0x80 always set by the desktop product),
//   28 bytes per logical index (+0 1625, +4 number, +8 real index, +12 related table's type, +13
//      related index (-1: none), +17 related table page, +21 cascade updates, +22 cascade deletes (0x04
//      both when not a foreign key), +23 type 1 primary key 2 foreign key), the logical index names,
//   then per long-value column (2 column number, 4 usage map, 4 free-space map) up to a 0xFFFF column
//   number, which ends the definition.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "jet/pager.h"
#include "jet/status.h"
#include "jet/value.h"

namespace jet {

constexpr std::uint8_t kPageTypeTableDef = 0x02;

// Each definition page starts with 8 header bytes: type, 0x01, free space, next definition page. The
// first page's header bytes also begin the definition; a further page adds what follows them.
constexpr std::size_t kTableDefFreeSpaceOffset = 2;
constexpr std::size_t kTableDefNextPageOffset = 4;
constexpr std::size_t kTableDefPageHeader = 8;
constexpr std::size_t kTableDefPagePayload = kPageSize - kTableDefPageHeader;  // of a further page
// The free space a definition page records is this much short of what is left after the definition.
constexpr std::size_t kTableDefFreeSpaceShortfall = 8;
constexpr std::uint32_t kTableDefMagic = 1625;  // at 12, and in every column and logical index entry
// A column number of 0xFFFF ends the definition (and marks an unused column slot of a real index).
constexpr std::uint16_t kNoColumnNumber = 0xFFFF;

// The fixed start of a definition (bytes 0 to 62 of its first page); the per-index row counts follow it.
struct TableDefHeader {
  enum Offset : std::size_t {
    kLengthOffset = 8, kMagicOffset = 12, kRowCountOffset = 16, kLastAutoNumberOffset = 20,
    kAlwaysOneOffset = 24,  // 0x01 in every table the desktop product makes
    kTableTypeOffset = 40, kMaxColumnsOffset = 41, kVarColumnsOffset = 43, kColumnCountOffset = 45,
    kIndexCountOffset = 47, kRealIndexCountOffset = 51, kUsageMapOffset = 55, kFreeMapOffset = 59,
  };
  static constexpr std::size_t kEncodedLength = 63;

  std::uint32_t length = 0;  // of the whole definition, these bytes included
  std::uint32_t row_count = 0, last_auto_number = 0;
  std::uint8_t table_type = 0;
  std::uint16_t max_columns = 0, var_columns = 0, column_count = 0;
  std::uint32_t index_count = 0, real_index_count = 0;  // logical and real indexes
  std::uint32_t usage_map = 0, free_map = 0;            // row pointers

  // Appends kEncodedLength bytes to `dst`: the fields, the page type and the constant bytes (the rest of
  // the page header is left zero for the page layout to fill).
  void EncodeTo(Bytes* dst) const;
  // Reads the fields from the start of a definition; kCorrupt when `n` is shorter than kEncodedLength.
  Status DecodeFrom(const std::uint8_t* data, std::size_t n);
};

// After the header, per real index (kEncodedLength onwards) 12 bytes: the index's row count at +4.
constexpr std::size_t kRealIndexCountEntry = 12;
constexpr std::size_t kRealIndexRowCountOffset = 4;

constexpr std::uint8_t kColumnFixed = 0x01;
constexpr std::uint8_t kColumnNullable = 0x02;
constexpr std::uint8_t kColumnAutoNumber = 0x04;
constexpr std::uint8_t kColumnAutoGuid = 0x40;
constexpr std::uint8_t kColumnCompressedUnicode = 0x01;  // in extra_flags

constexpr std::uint8_t kIndexUnique = 0x01;
constexpr std::uint8_t kIndexIgnoreNulls = 0x02;
constexpr std::uint8_t kIndexRequired = 0x08;
constexpr std::uint8_t kIndexAlwaysSet = 0x80;

// The type of a logical index.
enum : std::uint8_t { kIndexTypePrimaryKey = 1, kIndexTypeForeignKey = 2 };

struct ColumnDef {
  std::string name;  // UTF-8
  ColumnType type = ColumnType::Text;
  std::uint8_t raw_type = 0;
  std::uint16_t number = 0;        // position in the null mask; counts deleted columns
  std::uint16_t var_index = 0;     // position in the row's variable-offset table
  std::uint16_t fixed_offset = 0;  // offset among the fixed-length columns
  std::uint16_t length = 0;        // bytes (text: twice the character limit); 0 for memo and OLE
  std::uint8_t flags = 0;
  std::uint8_t extra_flags = 0;
  std::uint8_t precision = 0;      // Decimal
  std::uint8_t scale = 0;          // Decimal
  std::uint16_t sort_order = 0;    // text columns: collation locale

  bool IsFixed() const { return (flags & kColumnFixed) != 0; }
  bool IsAutoNumber() const { return (flags & kColumnAutoNumber) != 0; }
  bool IsCompressedUnicode() const { return (extra_flags & kColumnCompressedUnicode) != 0; }
  std::uint32_t FixedSize() const { return length; }
};

struct IndexColumn {
  std::uint16_t column_number = 0;
  bool ascending = true;
};

// An index as stored (what the pages hold).
struct RealIndexDef {
  std::vector<IndexColumn> columns;
  std::uint32_t row_count = 0;
  std::uint32_t usage_map = 0;  // row pointer of the map of the index's pages
  std::uint32_t root_page = 0;
  std::uint8_t flags = 0;       // kIndexUnique, kIndexIgnoreNulls, kIndexRequired, kIndexAlwaysSet
};

// An index as the user sees it; several may share one real index.
struct IndexDef {
  std::string name;
  std::uint32_t number = 0;
  std::uint32_t real_index = 0;  // position in TableDef::real_indexes
  std::uint8_t type = 0;         // kIndexTypePrimaryKey, kIndexTypeForeignKey, or 0
  // Foreign keys: the other table's type, index and definition page, and the cascade flags.
  std::uint8_t related_table_type = 0;
  std::uint32_t related_index = 0xFFFFFFFFu;
  std::uint32_t related_table_page = 0;
  std::uint8_t cascade_updates = 0x04;
  std::uint8_t cascade_deletes = 0x04;
  bool IsPrimaryKey() const { return type == kIndexTypePrimaryKey; }
};

// The usage maps (row pointers) of a Memo or OLE column's long-value pages.
struct LongValueMaps {
  std::uint16_t column_number = 0;
  std::uint32_t usage_map = 0;
  std::uint32_t free_map = 0;
};

struct TableDef {
  std::uint32_t page = 0;                 // first definition page: the table's identity
  std::vector<std::uint32_t> def_pages;  // every page of the definition
  std::uint32_t row_count = 0;
  std::uint32_t last_auto_number = 0;  // the last number the auto-number column handed out
  std::uint8_t table_type = 0;
  std::uint16_t max_columns = 0;
  std::uint16_t var_columns = 0;
  std::uint32_t usage_map = 0;  // row pointer
  std::uint32_t free_map = 0;   // row pointer
  std::vector<ColumnDef> columns;  // ordered by column number
  // The order of the column entries in the definition, as positions in `columns` (the desktop product
  // sorts the columns of its system tables by name); empty: by column number.
  std::vector<std::size_t> entry_order;
  std::vector<RealIndexDef> real_indexes;
  std::vector<IndexDef> indexes;
  std::vector<LongValueMaps> long_value_maps;

  // Position of a column in `columns` (exact name first, then ignoring ASCII case), or -1.
  int FindColumn(std::string_view name) const;
  const IndexDef* PrimaryKey() const;
};

// Reads the definition whose first page is `page`.
Status ReadTableDef(Pager& pager, std::uint32_t page, TableDef* out);

}  // namespace jet

namespace jet {

// The definition bytes of `def` (first page whole, as ReadTableDef assembles them), for writing.
Bytes EncodeTableDef(const TableDef& def);
// The definition pages for the bytes `def`: `pages` names them, first page first (as many as the bytes
// need: 4096 on the first page, 4088 on each further one).
std::vector<Page> LayOutTableDefPages(const Bytes& def, const std::vector<std::uint32_t>& pages);
// How many pages the definition bytes need.
std::size_t TableDefPageCount(std::size_t def_size);
// Writes `def` over its definition pages (def->def_pages; more are allocated and linked when the
// definition grows; def->page is the first). Needs an open write transaction.
Status WriteTableDef(Pager& pager, TableDef* def);
// Patches the row count, last auto-number value and per-index row counts in the first page.
Status UpdateTableCounts(Pager& pager, const TableDef& def);

}  // namespace jet
