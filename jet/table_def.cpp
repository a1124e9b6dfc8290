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
  out->next_auto_number = v.U32(20);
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
    r.flags = e.U8(42);
    pos += kRealIndexEntry;
  }
  out->indexes.resize(num_indexes);
  for (std::uint32_t i = 0; i < num_indexes; ++i) {
    ByteView e = v.Sub(pos, kLogicalIndexEntry);
    if (v.bad()) return Status::Corrupt("table definition logical index entries are cut short");
    IndexDef& ix = out->indexes[i];
    ix.number = e.U32(4);
    ix.real_index = e.U32(8);
    ix.type = e.U8(23);
    pos += kLogicalIndexEntry;
  }
  for (std::uint32_t i = 0; i < num_indexes; ++i) {
    if (!ReadName(v, pos, &out->indexes[i].name)) return Status::Corrupt("index names are cut short");
  }
  std::stable_sort(out->columns.begin(), out->columns.end(),
                   [](const ColumnDef& a, const ColumnDef& b) { return a.number < b.number; });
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
  Put32(b, 16, def.row_count);
  Put32(b, 20, def.next_auto_number);
  bool has_auto = false;
  for (const ColumnDef& c : def.columns) has_auto = has_auto || c.IsAutoNumber();
  b[24] = has_auto ? 1 : 0;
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
    Bytes e(12, 0);
    PutLe32(e.data() + 4, r.row_count);
    b.insert(b.end(), e.begin(), e.end());
  }
  for (const ColumnDef& c : def.columns) {
    Bytes e(25, 0);
    e[0] = c.raw_type ? c.raw_type : static_cast<std::uint8_t>(c.type);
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
  for (const ColumnDef& c : def.columns) AppendName(b, c.name);
  for (const RealIndexDef& r : def.real_indexes) {
    Bytes e(52, 0);
    for (int k = 0; k < 10; ++k) {
      if (static_cast<std::size_t>(k) < r.columns.size()) {
        PutLe16(e.data() + 4 + 3 * k, r.columns[static_cast<std::size_t>(k)].column_number);
        e[6 + 3 * k] = r.columns[static_cast<std::size_t>(k)].ascending ? 0x01 : 0x02;
      } else {
        PutLe16(e.data() + 4 + 3 * k, 0xFFFF);
      }
    }
    PutLe32(e.data() + 34, r.usage_map);
    PutLe32(e.data() + 38, r.root_page);
    e[42] = r.flags;
    b.insert(b.end(), e.begin(), e.end());
  }
  for (const IndexDef& ix : def.indexes) {
    Bytes e(28, 0);
    PutLe32(e.data() + 4, ix.number);
    PutLe32(e.data() + 8, ix.real_index);
    PutLe32(e.data() + 13, 0xFFFFFFFFu);
    e[23] = ix.type;
    b.insert(b.end(), e.begin(), e.end());
  }
  for (const IndexDef& ix : def.indexes) AppendName(b, ix.name);
  b.push_back(0xFF);  // no usage maps of variable columns
  b.push_back(0xFF);
  Put32(b, 8, static_cast<std::uint32_t>(b.size() - 8));
  return b;
}

Status WriteTableDef(Pager& pager, TableDef* def) {
  Bytes b = EncodeTableDef(*def);
  // Pieces: the first page takes 4096 bytes, each further page 4088 after its 8-byte header.
  std::vector<std::pair<std::size_t, std::size_t>> pieces;
  pieces.push_back({0, std::min(b.size(), kPageSize)});
  for (std::size_t at = kPageSize; at < b.size(); at += kPageSize - 8) {
    pieces.push_back({at, std::min(b.size() - at, kPageSize - 8)});
  }
  if (def->def_pages.empty()) def->def_pages.push_back(def->page);
  while (def->def_pages.size() < pieces.size()) {
    std::uint32_t pg;
    Page* p;
    JET_RETURN_IF_ERROR(pager.Allocate(&pg, &p));
    def->def_pages.push_back(pg);
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Page* p;
    JET_RETURN_IF_ERROR(pager.Write(def->def_pages[i], &p));
    p->fill(0);
    std::size_t header = i == 0 ? 0 : 8;
    std::memcpy(p->data() + header, b.data() + pieces[i].first, pieces[i].second);
    (*p)[0] = kPageTypeTableDef;
    (*p)[1] = 0x01;
    PutLe16(p->data() + 2, static_cast<std::uint16_t>(kPageSize - header - pieces[i].second));
    PutLe32(p->data() + 4, i + 1 < pieces.size() ? def->def_pages[i + 1] : 0);
  }
  def->def_pages.resize(pieces.size());
  return Status::Ok();
}

Status UpdateTableCounts(Pager& pager, const TableDef& def) {
  Page* p;
  JET_RETURN_IF_ERROR(pager.Write(def.page, &p));
  PutLe32(p->data() + 16, def.row_count);
  PutLe32(p->data() + 20, def.next_auto_number);
  for (std::size_t i = 0; i < def.real_indexes.size() && 63 + 12 * i + 8 <= kPageSize; ++i) {
    PutLe32(p->data() + 63 + 12 * i + 4, def.real_indexes[i].row_count);
  }
  return Status::Ok();
}

}  // namespace jet
