/*
 * Reads a table definition that may span several linked pages, decodes it into a TableDef, and
 * encodes a TableDef back into pages. ReadTableDef joins the pages into one buffer: the first page
 * whole, each further page without its 8-byte header. It then walks the buffer's sections in
 * order: header, per-index row counts, column entries and names, real index entries, logical index
 * entries and names, and long-value maps. The writer emits the same sections in the same order. It
 * reuses the column entry order that ReadTableDef recorded in entry_order. UpdateTableCounts
 * patches the counts in place on the first page without re-encoding anything.
 */
#include "jet/table_def.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "jet/bytes.h"
#include "jet/ucs2.h"

namespace jet {
namespace {

// The entries that follow the header and the per-index row counts: their sizes and fields' offsets.
namespace column_entry {
// Precision and scale share bytes 11 and 12 with the two-byte sort order. The reader fills all
// three fields, and the writer picks one reading by column type.
enum : std::size_t {
  kType = 0, kMagic = 1, kNumber = 5, kVarIndex = 7,
  kNumberAgain = 9,                           // not read; written as the column number
  kSortOrder = 11, kPrecision = 11, kScale = 12,  // the sort order of text, or a Decimal's precision and scale
  kFlags = 15, kExtraFlags = 16, kFixedOffset = 21, kLength = 23, kSize = 25,
};
}  // namespace column_entry

namespace real_index_entry {
// kColumnSlots slots of 3 bytes from kColumns: the column number (kNoColumnNumber: unused) and its order.
enum : std::size_t {
  // Slot k starts at 4 + 3k, so the ten slots take bytes 4 to 33 and end where the usage map
  // starts at 34. For example, slot 9 has its column number at 31 and its order byte at 33.
  kMagic = 0, kColumns = 4, kColumnSlots = 10, kColumnSlotSize = 3, kSlotColumnNumber = 0, kSlotOrder = 2,
  kUsageMap = 34, kRootPage = 38, kFlags = 46, kSize = 52,
};
// Written at +0 of each real index entry; the reader does not check it.
constexpr std::uint32_t kMagicValue = 1923;
constexpr std::uint8_t kAscending = 0x01;
}  // namespace real_index_entry

namespace logical_index_entry {
// Related index sits at the odd offset 13, so the 4-byte fields after the type bytes are
// unaligned; Le32/U32 read them byte-wise.
enum : std::size_t {
  kMagic = 0, kNumber = 4, kRealIndex = 8, kRelatedTableType = 12, kRelatedIndex = 13, kRelatedTablePage = 17,
  kCascadeUpdates = 21, kCascadeDeletes = 22, kType = 23, kSize = 28,
};
}  // namespace logical_index_entry

namespace long_value_maps_entry {
// Ten bytes per long-value column: a 2-byte column number and two 4-byte row pointers.
enum : std::size_t { kColumnNumber = 0, kUsageMap = 2, kFreeMap = 6, kSize = 10 };
}  // namespace long_value_maps_entry

// The format allows 255 columns and 32 indexes per table; counts are checked against these, which leave
// some room and refuse the absurd.
constexpr std::uint32_t kMaxColumnEntries = 4096;
// One cap serves both the logical and the real index counts.
constexpr std::uint32_t kMaxIndexEntries = 1000;
constexpr std::size_t kMaxLongValueMaps = 4096;

// Where the row count entry of real index `i` starts (for i = the count: where the column entries do).
std::size_t RealIndexCountAt(std::size_t i) {
  // Each count entry is 12 bytes after the 63-byte header: i = 0 gives 63, i = 2 gives 87, and
  // that index's row count is at 87 + 4 = 91.
  return TableDefHeader::kEncodedLength + kRealIndexCountEntry * i;
}

// A name stored as 2-byte length + text; advances `pos`.
bool ReadName(ByteView& v, std::size_t& pos, std::string* out) {
  // `len` is a byte count (twice the UCS-2 characters). v.bad() is tested after both reads, so an
  // out-of-range name returns false before `pos` moves.
  std::uint16_t len = v.U16(pos);
  ByteView s = v.Sub(pos + 2, len);
  if (v.bad()) return false;
  *out = DecodeJetText(s.data(), s.size());
  pos += 2u + len;
  return true;
}

}  // namespace

// The bytes are zero-filled first. This leaves bytes 2 to 7 (free space and next page) zero for
// LayOutTableDefPages, and leaves the unknown bytes 25 to 39 zero as well.
void TableDefHeader::EncodeTo(Bytes* dst) const {
  const std::size_t at = dst->size();
  dst->resize(at + kEncodedLength, 0);
  std::uint8_t* p = dst->data() + at;
  p[0] = kPageTypeTableDef;
  p[1] = 0x01;
  PutLe32(p + kLengthOffset, length);
  PutLe32(p + kMagicOffset, kTableDefMagic);
  PutLe32(p + kRowCountOffset, row_count);
  PutLe32(p + kLastAutoNumberOffset, last_auto_number);
  p[kAlwaysOneOffset] = 0x01;
  p[kTableTypeOffset] = table_type;
  PutLe16(p + kMaxColumnsOffset, max_columns);
  PutLe16(p + kVarColumnsOffset, var_columns);
  PutLe16(p + kColumnCountOffset, column_count);
  PutLe32(p + kIndexCountOffset, index_count);
  PutLe32(p + kRealIndexCountOffset, real_index_count);
  PutLe32(p + kUsageMapOffset, usage_map);
  PutLe32(p + kFreeMapOffset, free_map);
}

// Neither the page type nor the magic at 12 is checked here; ReadTableDef checks the type of each
// page.
Status TableDefHeader::DecodeFrom(const std::uint8_t* data, std::size_t n) {
  if (n < kEncodedLength) return Status::Corrupt("table definition is cut short");
  length = Le32(data + kLengthOffset);
  row_count = Le32(data + kRowCountOffset);
  last_auto_number = Le32(data + kLastAutoNumberOffset);
  table_type = data[kTableTypeOffset];
  max_columns = Le16(data + kMaxColumnsOffset);
  var_columns = Le16(data + kVarColumnsOffset);
  column_count = Le16(data + kColumnCountOffset);
  index_count = Le32(data + kIndexCountOffset);
  real_index_count = Le32(data + kRealIndexCountOffset);
  usage_map = Le32(data + kUsageMapOffset);
  free_map = Le32(data + kFreeMapOffset);
  return Status::Ok();
}

// The exact pass runs first, so with columns "id" and "ID" a search for "ID" returns the second
// even though the first also matches when folded.
int TableDef::FindColumn(std::string_view name) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return static_cast<int>(i);
  }
  // Jet matches names without regard to case: ASCII letters here (names in other scripts match exactly).
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string& n = columns[i].name;
    if (n.size() != name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < n.size() && same; ++k) same = lower(n[k]) == lower(name[k]);
    if (same) return static_cast<int>(i);
  }
  return -1;
}

const IndexDef* TableDef::PrimaryKey() const {
  for (const IndexDef& ix : indexes) {
    // A primary key entry whose real_index lies past real_indexes is skipped, so a returned key
    // can always be used to index real_indexes. The first qualifying entry wins.
    if (ix.IsPrimaryKey() && ix.real_index < real_indexes.size()) return &ix;
  }
  return nullptr;
}

Status ReadTableDef(Pager& pager, std::uint32_t first, TableDef* out) {
  *out = TableDef{};
  out->page = first;
  std::vector<std::uint8_t> buf;
  // Remembers each visited page, so a next-page chain that cycles is reported as kCorrupt instead
  // of looping.
  std::unordered_set<std::uint32_t> seen;
  std::uint32_t pgno = first;
  while (pgno != 0) {
    if (!seen.insert(pgno).second) return Status::Corrupt("table definition pages loop");
    PageRef page;
    JET_RETURN_IF_ERROR(pager.Get(pgno, &page));
    if ((*page)[0] != kPageTypeTableDef) {
      return Status::Corrupt("page " + std::to_string(pgno) + " is not a table definition page");
    }
    out->def_pages.push_back(pgno);
    // The first page is kept whole because its header bytes are also the definition's first bytes.
    // Later pages add only what follows their own 8-byte header.
    if (buf.empty()) {
      buf.assign(page->begin(), page->end());
    } else {
      buf.insert(buf.end(), page->begin() + kTableDefPageHeader, page->end());
    }
    // The next pointer comes from each page's own header; 0 ends the chain.
    pgno = Le32(page->data() + kTableDefNextPageOffset);
  }
  // `v` spans every assembled byte, which can run past header.length into page padding;
  // header.length only bounds the long-value maps.
  ByteView v(buf.data(), buf.size());
  TableDefHeader header;
  JET_RETURN_IF_ERROR(header.DecodeFrom(buf.data(), buf.size()));
  out->row_count = header.row_count;
  out->last_auto_number = header.last_auto_number;
  out->table_type = header.table_type;
  out->max_columns = header.max_columns;
  out->var_columns = header.var_columns;
  out->usage_map = header.usage_map;
  out->free_map = header.free_map;
  const std::uint16_t num_columns = header.column_count;
  const std::uint32_t num_indexes = header.index_count;
  const std::uint32_t num_real = header.real_index_count;
  // The column count field is 16 bits, but each count is capped far lower so a damaged header
  // cannot drive huge allocations.
  if (num_columns > kMaxColumnEntries || num_indexes > kMaxIndexEntries || num_real > kMaxIndexEntries ||
      out->var_columns > kMaxColumnEntries) {
    return Status::Corrupt("table definition counts are out of range");
  }

  out->real_indexes.resize(num_real);
  for (std::uint32_t i = 0; i < num_real; ++i) {
    out->real_indexes[i].row_count = v.U32(RealIndexCountAt(i) + kRealIndexRowCountOffset);
  }
  std::size_t pos = RealIndexCountAt(num_real);
  // Names start after all column entries and are read in step with them through `names`. With 2
  // real indexes and 3 columns, pos = 87 and names = 87 + 3 × 25 = 162.
  std::size_t names = pos + static_cast<std::size_t>(num_columns) * column_entry::kSize;
  for (std::uint16_t i = 0; i < num_columns; ++i) {
    ByteView e = v.Sub(pos, column_entry::kSize);
    if (v.bad()) return Status::Corrupt("table definition column entries are cut short");
    ColumnDef c;
    c.raw_type = e.U8(column_entry::kType);
    // raw_type keeps the stored byte, so EncodeTableDef writes unknown types back unchanged.
    c.type = static_cast<ColumnType>(c.raw_type);
    c.number = e.U16(column_entry::kNumber);
    c.var_index = e.U16(column_entry::kVarIndex);
    c.precision = e.U8(column_entry::kPrecision);
    c.scale = e.U8(column_entry::kScale);
    c.sort_order = e.U16(column_entry::kSortOrder);
    c.flags = e.U8(column_entry::kFlags);
    c.extra_flags = e.U8(column_entry::kExtraFlags);
    c.fixed_offset = e.U16(column_entry::kFixedOffset);
    c.length = e.U16(column_entry::kLength);
    // Types the engine does not know (0x0D, 0x0E, 0x11 in some system tables) are read as bytes.
    if (c.type == ColumnType::Boolean) c.flags |= kColumnFixed;
    if (c.IsFixed() && c.type != ColumnType::Boolean && c.length == 0) {
      return Status::Corrupt("a fixed-length column has length 0");
    }
    if (!ReadName(v, names, &c.name)) return Status::Corrupt("table definition column names are cut short");
    out->columns.push_back(std::move(c));
    pos += column_entry::kSize;
  }
  // After the column loop, `names` points just past the last column name, where the real index
  // entries begin.
  pos = names;
  for (std::uint32_t i = 0; i < num_real; ++i) {
    ByteView e = v.Sub(pos, real_index_entry::kSize);
    if (v.bad()) return Status::Corrupt("table definition index entries are cut short");
    RealIndexDef& r = out->real_indexes[i];
    for (std::size_t k = 0; k < real_index_entry::kColumnSlots; ++k) {
      const std::size_t slot = real_index_entry::kColumns + real_index_entry::kColumnSlotSize * k;
      std::uint16_t col = e.U16(slot + real_index_entry::kSlotColumnNumber);
      // Unused slots are dropped, so r.columns holds only the used slots in slot order. The
      // encoder writes them back packed from slot 0.
      if (col == kNoColumnNumber) continue;
      r.columns.push_back({col, (e.U8(slot + real_index_entry::kSlotOrder) & real_index_entry::kAscending) != 0});
    }
    r.usage_map = e.U32(real_index_entry::kUsageMap);
    r.root_page = e.U32(real_index_entry::kRootPage);
    r.flags = e.U8(real_index_entry::kFlags);
    pos += real_index_entry::kSize;
  }
  out->indexes.resize(num_indexes);
  for (std::uint32_t i = 0; i < num_indexes; ++i) {
    ByteView e = v.Sub(pos, logical_index_entry::kSize);
    if (v.bad()) return Status::Corrupt("table definition logical index entries are cut short");
    // The magic at +0 is not checked; names stay empty until the name loop below.
    out->indexes[i] = IndexDef{
        .name = {},  // read with the other names below
        .number = e.U32(logical_index_entry::kNumber),
        .real_index = e.U32(logical_index_entry::kRealIndex),
        .type = e.U8(logical_index_entry::kType),
        .related_table_type = e.U8(logical_index_entry::kRelatedTableType),
        .related_index = e.U32(logical_index_entry::kRelatedIndex),
        .related_table_page = e.U32(logical_index_entry::kRelatedTablePage),
        .cascade_updates = e.U8(logical_index_entry::kCascadeUpdates),
        .cascade_deletes = e.U8(logical_index_entry::kCascadeDeletes),
    };
    pos += logical_index_entry::kSize;
  }
  // The logical index names follow all logical index entries, in the same order.
  for (std::uint32_t i = 0; i < num_indexes; ++i) {
    if (!ReadName(v, pos, &out->indexes[i].name)) return Status::Corrupt("index names are cut short");
  }
  // Usage maps of long-value columns, up to the 0xFFFF that ends the definition (a definition cut short
  // here only loses them).
  for (std::size_t k = 0; k < kMaxLongValueMaps && pos + long_value_maps_entry::kSize <= header.length; ++k) {
    std::uint16_t col = v.U16(pos + long_value_maps_entry::kColumnNumber);
    if (v.bad() || col == kNoColumnNumber) break;
    LongValueMaps m{col, v.U32(pos + long_value_maps_entry::kUsageMap), v.U32(pos + long_value_maps_entry::kFreeMap)};
    if (v.bad()) break;
    out->long_value_maps.push_back(m);
    pos += long_value_maps_entry::kSize;
  }
  // Columns by number; the entries' order is kept for writing the definition back.
  std::vector<std::size_t> by_number(out->columns.size());
  for (std::size_t i = 0; i < by_number.size(); ++i) by_number[i] = i;
  std::stable_sort(by_number.begin(), by_number.end(),
                   [&](std::size_t a, std::size_t b) { return out->columns[a].number < out->columns[b].number; });
  std::vector<ColumnDef> sorted;
  std::vector<std::size_t> order(by_number.size());
  for (std::size_t i = 0; i < by_number.size(); ++i) {
    sorted.push_back(std::move(out->columns[by_number[i]]));
    order[by_number[i]] = i;
  }
  out->columns = std::move(sorted);
  bool in_order = true;
  for (std::size_t i = 0; i < order.size(); ++i) in_order = in_order && order[i] == i;
  // The identity order is not stored; entry_order stays empty, as TableDef documents.
  if (!in_order) out->entry_order = std::move(order);
  return Status::Ok();
}

}  // namespace jet

namespace jet {
namespace {

// The prefix is the byte length, little-endian. "Id" becomes 04 00 49 00 64 00, with no Unicode
// compression.
void AppendName(Bytes& b, const std::string& name) {
  std::u16string u = Utf8ToUtf16(name);
  b.push_back(static_cast<std::uint8_t>((u.size() * 2) & 0xFF));
  b.push_back(static_cast<std::uint8_t>((u.size() * 2) >> 8));
  for (char16_t c : u) {
    b.push_back(static_cast<std::uint8_t>(c & 0xFF));
    b.push_back(static_cast<std::uint8_t>(c >> 8));
  }
}

}  // namespace

Bytes EncodeTableDef(const TableDef& def) {
  std::uint16_t var_cols = 0;
  for (const ColumnDef& c : def.columns) {
    if (!c.IsFixed()) ++var_cols;
  }
  TableDefHeader header;  // its length is set when the rest is known
  header.row_count = def.row_count;
  header.last_auto_number = def.last_auto_number;
  header.table_type = def.table_type;
  header.max_columns = def.max_columns;
  // Takes the larger of the counted non-fixed columns and the stored value, so the header never
  // claims fewer variable columns than the definition has.
  header.var_columns = std::max(var_cols, def.var_columns);
  header.column_count = static_cast<std::uint16_t>(def.columns.size());
  header.index_count = static_cast<std::uint32_t>(def.indexes.size());
  header.real_index_count = static_cast<std::uint32_t>(def.real_indexes.size());
  header.usage_map = def.usage_map;
  header.free_map = def.free_map;
  Bytes b;
  header.EncodeTo(&b);
  for (const RealIndexDef& r : def.real_indexes) {
    Bytes e(kRealIndexCountEntry, 0);
    PutLe32(e.data() + kRealIndexRowCountOffset, r.row_count);
    b.insert(b.end(), e.begin(), e.end());
  }
  // A stored order whose size no longer matches the columns is ignored and replaced by number
  // order, so adding or removing a column needs no matching edit of entry_order.
  std::vector<std::size_t> order = def.entry_order;
  if (order.size() != def.columns.size()) {
    order.resize(def.columns.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  }
  for (std::size_t at : order) {
    const ColumnDef& c = def.columns[at];
    Bytes e(column_entry::kSize, 0);
    // A zero raw_type (a column built in code) falls back to the enum value.
    e[column_entry::kType] = c.raw_type ? c.raw_type : static_cast<std::uint8_t>(c.type);
    PutLe32(e.data() + column_entry::kMagic, kTableDefMagic);
    PutLe16(e.data() + column_entry::kNumber, c.number);
    PutLe16(e.data() + column_entry::kVarIndex, c.var_index);
    PutLe16(e.data() + column_entry::kNumberAgain, c.number);
    // Decimal writes precision and scale at 11 and 12 instead of the sort order, since they share
    // those bytes.
    if (c.type == ColumnType::Decimal) {
      e[column_entry::kPrecision] = c.precision;
      e[column_entry::kScale] = c.scale;
    } else {
      PutLe16(e.data() + column_entry::kSortOrder, c.sort_order);
    }
    e[column_entry::kFlags] = c.flags;
    e[column_entry::kExtraFlags] = c.extra_flags;
    PutLe16(e.data() + column_entry::kFixedOffset, c.fixed_offset);
    PutLe16(e.data() + column_entry::kLength, c.length);
    b.insert(b.end(), e.begin(), e.end());
  }
  // Names go in the same order as the entries just written, as the reader expects.
  for (std::size_t at : order) AppendName(b, def.columns[at].name);
  for (const RealIndexDef& r : def.real_indexes) {
    Bytes e(real_index_entry::kSize, 0);
    PutLe32(e.data() + real_index_entry::kMagic, real_index_entry::kMagicValue);
    for (std::size_t k = 0; k < real_index_entry::kColumnSlots; ++k) {
      std::uint8_t* slot = e.data() + real_index_entry::kColumns + real_index_entry::kColumnSlotSize * k;
      // Columns past the tenth are not written; empty slots get the 0xFFFF column number the
      // reader skips.
      if (k < r.columns.size()) {
        const IndexColumn& ic = r.columns[k];
        PutLe16(slot + real_index_entry::kSlotColumnNumber, ic.column_number);
        slot[real_index_entry::kSlotOrder] = ic.ascending ? real_index_entry::kAscending : 0x00;
      } else {
        PutLe16(slot + real_index_entry::kSlotColumnNumber, kNoColumnNumber);
      }
    }
    PutLe32(e.data() + real_index_entry::kUsageMap, r.usage_map);
    PutLe32(e.data() + real_index_entry::kRootPage, r.root_page);
    e[real_index_entry::kFlags] = r.flags;
    b.insert(b.end(), e.begin(), e.end());
  }
  for (const IndexDef& ix : def.indexes) {
    Bytes e(logical_index_entry::kSize, 0);
    PutLe32(e.data() + logical_index_entry::kMagic, kTableDefMagic);
    PutLe32(e.data() + logical_index_entry::kNumber, ix.number);
    PutLe32(e.data() + logical_index_entry::kRealIndex, ix.real_index);
    e[logical_index_entry::kRelatedTableType] = ix.related_table_type;
    PutLe32(e.data() + logical_index_entry::kRelatedIndex, ix.related_index);
    PutLe32(e.data() + logical_index_entry::kRelatedTablePage, ix.related_table_page);
    e[logical_index_entry::kCascadeUpdates] = ix.cascade_updates;
    e[logical_index_entry::kCascadeDeletes] = ix.cascade_deletes;
    e[logical_index_entry::kType] = ix.type;
    b.insert(b.end(), e.begin(), e.end());
  }
  for (const IndexDef& ix : def.indexes) AppendName(b, ix.name);
  for (const LongValueMaps& m : def.long_value_maps) {
    std::uint8_t e[long_value_maps_entry::kSize];
    PutLe16(e + long_value_maps_entry::kColumnNumber, m.column_number);
    PutLe32(e + long_value_maps_entry::kUsageMap, m.usage_map);
    PutLe32(e + long_value_maps_entry::kFreeMap, m.free_map);
    b.insert(b.end(), e, e + long_value_maps_entry::kSize);
  }
  // The 0xFFFF end mark is appended before the length is patched at 8, so the length counts every
  // byte, including the first page's header bytes.
  b.resize(b.size() + 2);
  PutLe16(b.data() + b.size() - 2, kNoColumnNumber);
  PutLe32(b.data() + TableDefHeader::kLengthOffset, static_cast<std::uint32_t>(b.size()));
  return b;
}

// With 4096 on the first page and 4088 on each further one: 4096 bytes need 1 page, 5000 bytes
// need 1 + (904 + 4087) / 4088 = 2, and 8185 bytes need 3.
std::size_t TableDefPageCount(std::size_t def_size) {
  if (def_size <= kPageSize) return 1;
  return 1 + (def_size - kPageSize + kTableDefPagePayload - 1) / kTableDefPagePayload;
}

std::vector<Page> LayOutTableDefPages(const Bytes& b, const std::vector<std::uint32_t>& pages) {
  std::vector<Page> out(TableDefPageCount(b.size()));
  std::size_t at = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    Page& p = out[i];
    p.fill(0);
    const std::size_t header = i == 0 ? 0 : kTableDefPageHeader;
    // For 5000 bytes, page 0 takes 4096 bytes, leaving 0 free. Page 1 takes 904 bytes after its
    // header, leaving 4096 − 8 − 904 = 3184, recorded as 3176.
    const std::size_t n = std::min(b.size() - at, kPageSize - header);
    std::memcpy(p.data() + header, b.data() + at, n);
    at += n;
    // Set after the copy because page 0's first bytes come from the definition, where EncodeTo
    // left the free space and next page at zero.
    p[0] = kPageTypeTableDef;
    p[1] = 0x01;
    const std::size_t left = kPageSize - header - n;
    PutLe16(p.data() + kTableDefFreeSpaceOffset,
            static_cast<std::uint16_t>(left > kTableDefFreeSpaceShortfall ? left - kTableDefFreeSpaceShortfall : 0));
    // The last page, or a page with no entry after it in `pages`, gets next page 0.
    PutLe32(p.data() + kTableDefNextPageOffset, i + 1 < out.size() && i + 1 < pages.size() ? pages[i + 1] : 0);
  }
  return out;
}

Status WriteTableDef(Pager& pager, TableDef* def) {
  Bytes b = EncodeTableDef(*def);
  const std::size_t count = TableDefPageCount(b.size());
  // A definition never written before starts its page list from def->page.
  if (def->def_pages.empty()) def->def_pages.push_back(def->page);
  while (def->def_pages.size() < count) {
    std::uint32_t pg;
    Page* p;
    // The page is only reserved here; its contents are set in the write loop below.
    JET_RETURN_IF_ERROR(pager.Allocate(&pg, &p));
    def->def_pages.push_back(pg);
  }
  // Shrinks the list when the definition needs fewer pages, so def_pages names exactly the pages
  // the layout links.
  def->def_pages.resize(count);
  std::vector<Page> pages = LayOutTableDefPages(b, def->def_pages);
  for (std::size_t i = 0; i < count; ++i) {
    Page* p;
    // Each page is replaced whole, its header included.
    JET_RETURN_IF_ERROR(pager.Write(def->def_pages[i], &p));
    *p = pages[i];
  }
  return Status::Ok();
}

// Only the first page is touched. The row counts sit in the header and right after it; with
// 4096-byte pages, real index counts up to index 335 fit, and later ones are skipped by the bound.
Status UpdateTableCounts(Pager& pager, const TableDef& def) {
  Page* p;
  JET_RETURN_IF_ERROR(pager.Write(def.page, &p));
  PutLe32(p->data() + TableDefHeader::kRowCountOffset, def.row_count);
  PutLe32(p->data() + TableDefHeader::kLastAutoNumberOffset, def.last_auto_number);
  for (std::size_t i = 0; i < def.real_indexes.size() && RealIndexCountAt(i) + kRealIndexRowCountOffset + 4 <= kPageSize; ++i) {
    PutLe32(p->data() + RealIndexCountAt(i) + kRealIndexRowCountOffset, def.real_indexes[i].row_count);
  }
  return Status::Ok();
}

}  // namespace jet
