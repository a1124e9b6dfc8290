#include "jet/table_def.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "jet/bytes.h"
#include "jet/ucs2.h"

namespace jet {
namespace {

constexpr std::size_t kRealIndexHeader = 12;
constexpr std::size_t kColumnEntry = 25;
constexpr std::size_t kRealIndexEntry = 52;
constexpr std::size_t kLogicalIndexEntry = 28;
constexpr std::uint32_t kTableMagic = 1625;   // at 12, in every column entry and logical index entry
constexpr std::uint32_t kRealIndexMagic = 1923;
constexpr std::size_t kRealIndexFlags = 46;

// A name stored as 2-byte length + text; advances `pos`.
bool ReadName(ByteView& v, std::size_t& pos, std::string* out) {
  std::uint16_t len = v.U16(pos);
  ByteView s = v.Sub(pos + 2, len);
  if (v.bad()) return false;
  *out = DecodeJetText(s.data(), s.size());
  pos += 2u + len;
  return true;
}

}  // namespace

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
    if (ix.IsPrimaryKey() && ix.real_index < real_indexes.size()) return &ix;
  }
  return nullptr;
}

Status ReadTableDef(Pager& pager, std::uint32_t first, TableDef* out) {
  *out = TableDef{};
  out->page = first;
  std::vector<std::uint8_t> buf;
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
    if (buf.empty()) {
      buf.assign(page->begin(), page->end());
    } else {
      buf.insert(buf.end(), page->begin() + 8, page->end());
    }
    pgno = Le32(page->data() + 4);
  }
  ByteView v(buf.data(), buf.size());
  out->row_count = v.U32(16);
  out->last_auto_number = v.U32(20);
  out->table_type = v.U8(40);
  out->max_columns = v.U16(41);
  out->var_columns = v.U16(43);
  std::uint16_t num_columns = v.U16(45);
  std::uint32_t num_indexes = v.U32(47);
  std::uint32_t num_real = v.U32(51);
  out->usage_map = v.U32(55);
  out->free_map = v.U32(59);
  if (v.bad()) return Status::Corrupt("table definition is cut short");
  // The format allows 255 columns and 32 indexes per table; leave some room, refuse the absurd.
  if (num_columns > 4096 || num_indexes > 1000 || num_real > 1000 || out->var_columns > 4096) {
    return Status::Corrupt("table definition counts are out of range");
  }

  std::size_t pos = 63;
  out->real_indexes.resize(num_real);
  for (std::uint32_t i = 0; i < num_real; ++i) {
    out->real_indexes[i].row_count = v.U32(pos + 4);
    pos += kRealIndexHeader;
  }
  std::size_t names = pos + static_cast<std::size_t>(num_columns) * kColumnEntry;
  for (std::uint16_t i = 0; i < num_columns; ++i) {
    ByteView e = v.Sub(pos, kColumnEntry);
    if (v.bad()) return Status::Corrupt("table definition column entries are cut short");
    ColumnDef c;
    c.raw_type = e.U8(0);
    c.type = static_cast<ColumnType>(c.raw_type);
    c.number = e.U16(5);
    c.var_index = e.U16(7);
    c.precision = e.U8(11);
    c.scale = e.U8(12);
    c.sort_order = e.U16(11);
    c.flags = e.U8(15);
    c.extra_flags = e.U8(16);
    c.fixed_offset = e.U16(21);
    c.length = e.U16(23);
    // Types the engine does not know (0x0D, 0x0E, 0x11 in some system tables) are read as bytes.
    if (c.type == ColumnType::Boolean) c.flags |= kColumnFixed;
    if (c.IsFixed() && c.type != ColumnType::Boolean && c.length == 0) {
      return Status::Corrupt("a fixed-length column has length 0");
    }
    if (!ReadName(v, names, &c.name)) return Status::Corrupt("table definition column names are cut short");
    out->columns.push_back(std::move(c));
    pos += kColumnEntry;
  }
  pos = names;
  for (std::uint32_t i = 0; i < num_real; ++i) {
    ByteView e = v.Sub(pos, kRealIndexEntry);
    if (v.bad()) return Status::Corrupt("table definition index entries are cut short");
    RealIndexDef& r = out->real_indexes[i];
    for (int k = 0; k < 10; ++k) {
      std::uint16_t col = e.U16(4 + 3 * k);
      if (col == 0xFFFF) continue;
      r.columns.push_back({col, (e.U8(6 + 3 * k) & 0x01) != 0});
    }
    r.usage_map = e.U32(34);
    r.root_page = e.U32(38);
    r.flags = e.U8(kRealIndexFlags);
    pos += kRealIndexEntry;
  }
  out->indexes.resize(num_indexes);
  for (std::uint32_t i = 0; i < num_indexes; ++i) {
    ByteView e = v.Sub(pos, kLogicalIndexEntry);
    if (v.bad()) return Status::Corrupt("table definition logical index entries are cut short");
    IndexDef& ix = out->indexes[i];
    ix.number = e.U32(4);
    ix.real_index = e.U32(8);
    ix.related_table_type = e.U8(12);
    ix.related_index = e.U32(13);
    ix.related_table_page = e.U32(17);
    ix.cascade_updates = e.U8(21);
    ix.cascade_deletes = e.U8(22);
    ix.type = e.U8(23);
    pos += kLogicalIndexEntry;
  }
  for (std::uint32_t i = 0; i < num_indexes; ++i) {
    if (!ReadName(v, pos, &out->indexes[i].name)) return Status::Corrupt("index names are cut short");
  }
  // Usage maps of long-value columns, up to the 0xFFFF that ends the definition (a definition cut short
  // here only loses them).
  const std::uint32_t def_length = v.U32(8);
  for (std::size_t k = 0; k < 4096 && pos + 10 <= def_length; ++k) {
    std::uint16_t col = v.U16(pos);
    if (v.bad() || col == 0xFFFF) break;
    LongValueMaps m{col, v.U32(pos + 2), v.U32(pos + 6)};
    if (v.bad()) break;
    out->long_value_maps.push_back(m);
    pos += 10;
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
  if (!in_order) out->entry_order = std::move(order);
  return Status::Ok();
}

}  // namespace jet

namespace jet {
namespace {

void Put16(Bytes& b, std::size_t at, std::uint16_t v) { PutLe16(b.data() + at, v); }
void Put32(Bytes& b, std::size_t at, std::uint32_t v) { PutLe32(b.data() + at, v); }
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
  Bytes b(63, 0);
  b[0] = kPageTypeTableDef;
  b[1] = 0x01;
  Put32(b, 12, kTableMagic);
  Put32(b, 16, def.row_count);
  Put32(b, 20, def.last_auto_number);
  b[24] = 0x01;  // the desktop product sets it in every table
  b[40] = def.table_type;
  std::uint16_t var_cols = 0;
  for (const ColumnDef& c : def.columns) {
    if (!c.IsFixed()) ++var_cols;
  }
  Put16(b, 41, def.max_columns);
  Put16(b, 43, std::max(var_cols, def.var_columns));
  Put16(b, 45, static_cast<std::uint16_t>(def.columns.size()));
  Put32(b, 47, static_cast<std::uint32_t>(def.indexes.size()));
  Put32(b, 51, static_cast<std::uint32_t>(def.real_indexes.size()));
  Put32(b, 55, def.usage_map);
  Put32(b, 59, def.free_map);
  for (const RealIndexDef& r : def.real_indexes) {
    Bytes e(kRealIndexHeader, 0);
    PutLe32(e.data() + 4, r.row_count);
    b.insert(b.end(), e.begin(), e.end());
  }
  std::vector<std::size_t> order = def.entry_order;
  if (order.size() != def.columns.size()) {
    order.resize(def.columns.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  }
  for (std::size_t at : order) {
    const ColumnDef& c = def.columns[at];
    Bytes e(kColumnEntry, 0);
    e[0] = c.raw_type ? c.raw_type : static_cast<std::uint8_t>(c.type);
    PutLe32(e.data() + 1, kTableMagic);
    PutLe16(e.data() + 5, c.number);
    PutLe16(e.data() + 7, c.var_index);
    PutLe16(e.data() + 9, c.number);
    if (c.type == ColumnType::Decimal) {
      e[11] = c.precision;
      e[12] = c.scale;
    } else {
      PutLe16(e.data() + 11, c.sort_order);
    }
    e[15] = c.flags;
    e[16] = c.extra_flags;
    PutLe16(e.data() + 21, c.fixed_offset);
    PutLe16(e.data() + 23, c.length);
    b.insert(b.end(), e.begin(), e.end());
  }
  for (std::size_t at : order) AppendName(b, def.columns[at].name);
  for (const RealIndexDef& r : def.real_indexes) {
    Bytes e(kRealIndexEntry, 0);
    PutLe32(e.data(), kRealIndexMagic);
    for (int k = 0; k < 10; ++k) {
      if (static_cast<std::size_t>(k) < r.columns.size()) {
        PutLe16(e.data() + 4 + 3 * k, r.columns[static_cast<std::size_t>(k)].column_number);
        e[6 + 3 * k] = r.columns[static_cast<std::size_t>(k)].ascending ? 0x01 : 0x00;
      } else {
        PutLe16(e.data() + 4 + 3 * k, 0xFFFF);
      }
    }
    PutLe32(e.data() + 34, r.usage_map);
    PutLe32(e.data() + 38, r.root_page);
    e[kRealIndexFlags] = r.flags;
    b.insert(b.end(), e.begin(), e.end());
  }
  for (const IndexDef& ix : def.indexes) {
    Bytes e(kLogicalIndexEntry, 0);
    PutLe32(e.data(), kTableMagic);
    PutLe32(e.data() + 4, ix.number);
    PutLe32(e.data() + 8, ix.real_index);
    e[12] = ix.related_table_type;
    PutLe32(e.data() + 13, ix.related_index);
    PutLe32(e.data() + 17, ix.related_table_page);
    e[21] = ix.cascade_updates;
    e[22] = ix.cascade_deletes;
    e[23] = ix.type;
    b.insert(b.end(), e.begin(), e.end());
  }
  for (const IndexDef& ix : def.indexes) AppendName(b, ix.name);
  for (const LongValueMaps& m : def.long_value_maps) {
    std::uint8_t e[10];
    PutLe16(e, m.column_number);
    PutLe32(e + 2, m.usage_map);
    PutLe32(e + 6, m.free_map);
    b.insert(b.end(), e, e + 10);
  }
  b.push_back(0xFF);
  b.push_back(0xFF);
  Put32(b, 8, static_cast<std::uint32_t>(b.size()));
  return b;
}

std::size_t TableDefPageCount(std::size_t def_size) {
  if (def_size <= kPageSize) return 1;
  return 1 + (def_size - kPageSize + (kPageSize - 8) - 1) / (kPageSize - 8);
}

std::vector<Page> LayOutTableDefPages(const Bytes& b, const std::vector<std::uint32_t>& pages) {
  std::vector<Page> out(TableDefPageCount(b.size()));
  std::size_t at = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    Page& p = out[i];
    p.fill(0);
    const std::size_t header = i == 0 ? 0 : 8;
    const std::size_t n = std::min(b.size() - at, kPageSize - header);
    std::memcpy(p.data() + header, b.data() + at, n);
    at += n;
    p[0] = kPageTypeTableDef;
    p[1] = 0x01;
    // The free space the desktop product records is 8 bytes short of what is left.
    const std::size_t left = kPageSize - header - n;
    PutLe16(p.data() + 2, static_cast<std::uint16_t>(left > 8 ? left - 8 : 0));
    PutLe32(p.data() + 4, i + 1 < out.size() && i + 1 < pages.size() ? pages[i + 1] : 0);
  }
  return out;
}

Status WriteTableDef(Pager& pager, TableDef* def) {
  Bytes b = EncodeTableDef(*def);
  const std::size_t count = TableDefPageCount(b.size());
  if (def->def_pages.empty()) def->def_pages.push_back(def->page);
  while (def->def_pages.size() < count) {
    std::uint32_t pg;
    Page* p;
    JET_RETURN_IF_ERROR(pager.Allocate(&pg, &p));
    def->def_pages.push_back(pg);
  }
  def->def_pages.resize(count);
  std::vector<Page> pages = LayOutTableDefPages(b, def->def_pages);
  for (std::size_t i = 0; i < count; ++i) {
    Page* p;
    JET_RETURN_IF_ERROR(pager.Write(def->def_pages[i], &p));
    *p = pages[i];
  }
  return Status::Ok();
}

Status UpdateTableCounts(Pager& pager, const TableDef& def) {
  Page* p;
  JET_RETURN_IF_ERROR(pager.Write(def.page, &p));
  PutLe32(p->data() + 16, def.row_count);
  PutLe32(p->data() + 20, def.last_auto_number);
  for (std::size_t i = 0; i < def.real_indexes.size() && 63 + 12 * i + 8 <= kPageSize; ++i) {
    PutLe32(p->data() + 63 + 12 * i + 4, def.real_indexes[i].row_count);
  }
  return Status::Ok();
}

}  // namespace jet
