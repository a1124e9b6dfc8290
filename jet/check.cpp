#include "jet/check.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "jet/bytes.h"
#include "jet/data_page.h"
#include "jet/index_page.h"
#include "jet/index_tree.h"
#include "jet/long_value.h"
#include "jet/page_layout.h"
#include "jet/row_pointer.h"
#include "jet/usage_map.h"

namespace jet {

Status CheckDataPage(const Page& page, std::uint32_t page_count, std::string* fault) {
  fault->clear();
  if (page[1] != 0x01) {
    *fault = "its second byte is " + std::to_string(page[1]) + ", not 1";
    return Status::Ok();
  }
  std::uint16_t n = 0;
  if (Status st = DataPageRowCount(page, &n); !st.ok()) {
    *fault = st.message();
    return Status::Ok();
  }
  std::size_t used = kDataRowTable + 2u * n;
  for (std::uint16_t r = 0; r < n; ++r) {
    RowSlot s;
    if (Status st = DataPageRow(page, r, &s); !st.ok()) {
      *fault = "row " + std::to_string(r) + ": " + st.message();
      return Status::Ok();
    }
    // A deleted row's bytes stay counted until the page is laid out again (the desktop product's
    // pages keep them; this engine's keep none).
    used += s.end - s.start;
    if (s.deleted) continue;
    if (s.moved) {
      if (s.end - s.start < RowPointer::kEncodedLength) {
        *fault = "row " + std::to_string(r) + " is a moved-row pointer cut short";
        return Status::Ok();
      }
      const std::uint32_t target = RowPointer::DecodeFrom(page.data() + s.start).page;
      if (target == 0 || target >= page_count) {
        *fault = "row " + std::to_string(r) + " was moved to page " + std::to_string(target) +
                 ", past the end of the file (" + std::to_string(page_count) + " pages)";
        return Status::Ok();
      }
    }
  }
  // The free-space count is what the rows leave of the page: a count that disagrees means the row
  // table or the count itself was overwritten, and a writer trusting either would lay rows over rows.
  const std::size_t free_space = Le16(page.data() + kPageFreeSpaceOffset);
  if (used > kPageSize || free_space != kPageSize - used) {
    *fault = "its free-space count says " + std::to_string(free_space) + " bytes, its rows leave " +
             std::to_string(used > kPageSize ? 0 : kPageSize - used);
  }
  return Status::Ok();
}

namespace {

std::string RowName(std::uint32_t pointer) {
  const RowPointer at = RowPointer::Decode(pointer);
  return "row " + std::to_string(at.slot) + " of page " + std::to_string(at.page);
}

// One pass over every page of the file, in order (each page read once, whatever the file's size):
// the owner of every data page, the faults of data pages whose layout contradicts itself, the rows of
// long-value pages, and the long-value fields of every table's rows. What refers to what is checked
// afterwards from these, without reading the pages again.
class FileScan {
 public:
  struct LongRow {
    std::uint16_t size = 0;
    std::uint32_t next = 0;  // the first four bytes: a chain row's next pointer
  };
  struct LongField {
    std::uint32_t row = 0;   // the row that holds the field
    std::uint32_t table = 0; // its table's definition page
    std::uint16_t column = 0;
    std::uint32_t word = 0;  // length and kind
    std::uint32_t pointer = 0;
  };

  explicit FileScan(Database& db) : db_(db), pager_(db.pager()) {}

  Status Run() {
    for (const std::string& t : db_.TableNames(true)) {
      std::shared_ptr<const TableDef> def;
      Status st = db_.GetTableDef(t, &def);
      if (!st.ok()) return Status::Corrupt(t + ": its definition cannot be read: " + st.message());
      defs_[def->page] = def;
      names_[def->page] = t;
    }
    const std::uint32_t count = pager_.page_count();
    types_.assign(count, 0);
    owners_.assign(count, 0);
    for (std::uint32_t pg = 1; pg < count; ++pg) {
      PageRef p;
      JET_RETURN_IF_ERROR(pager_.Get(pg, &p));
      types_[pg] = (*p)[0];
      if ((*p)[0] != kPageTypeData) continue;
      const std::uint32_t owner = PageOwner(*p);
      owners_[pg] = owner;
      std::string fault;
      JET_RETURN_IF_ERROR(CheckDataPage(*p, count, &fault));
      if (!fault.empty()) {
        faults_[pg] = fault;
        continue;
      }
      if (owner == kLongValueOwner) {
        ScanLongValuePage(pg, *p);
      } else if (auto d = defs_.find(owner); d != defs_.end()) {
        if (Status st = ScanTablePage(pg, *p, *d->second); !st.ok()) row_faults_.emplace(owner, st);
      }
    }
    return Status::Ok();
  }

  std::uint32_t page_count() const { return static_cast<std::uint32_t>(types_.size()); }
  std::uint8_t type(std::uint32_t pg) const { return types_[pg]; }
  std::uint32_t owner(std::uint32_t pg) const { return owners_[pg]; }
  const std::map<std::uint32_t, std::string>& faults() const { return faults_; }
  const std::string& name(std::uint32_t def_page) const { return names_.at(def_page); }
  // The first row of the table `def_page` that does not split into its fields, or a long-value field
  // that cannot be whole (all tables when 0).
  Status RowFaults(std::uint32_t def_page) const {
    for (const auto& [table, st] : row_faults_) {
      if (def_page == 0 || table == def_page) return st;
    }
    return Status::Ok();
  }

  // Every long value of the table `def_page` (all tables when 0) reads whole from long-value rows
  // that no other value (of any table) uses too.
  Status CheckLongValues(std::uint32_t def_page) {
    std::unordered_map<std::uint32_t, std::uint32_t> owner_of;  // long-value row -> the row using it
    owner_of.reserve(long_rows_.size());
    for (const LongField& f : fields_) {
      std::string fault = FollowLongValue(f, &owner_of);
      if (!fault.empty() && (def_page == 0 || f.table == def_page)) {
        return Status::Corrupt(name(f.table) + ": column " + ColumnName(f) + " of " + RowName(f.row) + ": " + fault);
      }
    }
    return Status::Ok();
  }

 private:
  void ScanLongValuePage(std::uint32_t pg, const Page& p) {
    std::uint16_t n = 0;
    DataPageRowCount(p, &n).IgnoreError();  // checked by CheckDataPage
    for (std::uint16_t r = 0; r < n; ++r) {
      RowSlot s;
      if (!DataPageRow(p, r, &s).ok() || s.deleted || s.moved) continue;
      LongRow row;
      row.size = static_cast<std::uint16_t>(s.end - s.start);
      if (row.size >= RowPointer::kEncodedLength) row.next = Le32(p.data() + s.start);
      long_rows_[RowPointer{pg, r}.Encode()] = row;
    }
  }

  Status ScanTablePage(std::uint32_t pg, const Page& p, const TableDef& def) {
    std::uint16_t n = 0;
    DataPageRowCount(p, &n).IgnoreError();
    std::vector<FieldRef> refs;
    for (std::uint16_t r = 0; r < n; ++r) {
      RowSlot s;
      if (!DataPageRow(p, r, &s).ok() || s.deleted || s.moved) continue;
      const std::uint32_t row = RowPointer{pg, r}.Encode();
      Status st = CrackRow(def, p.data() + s.start, s.end - s.start, &refs);
      if (!st.ok()) return Status::Corrupt(name(def.page) + ": " + RowName(row) + ": " + st.message());
      for (std::size_t i = 0; i < def.columns.size(); ++i) {
        const ColumnDef& c = def.columns[i];
        if ((c.type != ColumnType::Memo && c.type != ColumnType::Ole) || refs[i].null) continue;
        if (refs[i].size < kLongValueHeader) {
          return Status::Corrupt(name(def.page) + ": column " + c.name + " of " + RowName(row) +
                                 ": a long-value field is shorter than its header");
        }
        LongField f;
        f.row = row;
        f.table = def.page;
        f.column = static_cast<std::uint16_t>(i);
        f.word = Le32(refs[i].data);
        f.pointer = Le32(refs[i].data + kLongValuePointerOffset);
        const std::uint32_t length = f.word & kLongValueLengthMask;
        const std::uint8_t kind = LongValueKind(f.word);
        if (length == 0) continue;
        if (kind == kLongValueInline) {
          if (length > refs[i].size - kLongValueHeader) {
            return Status::Corrupt(name(def.page) + ": column " + c.name + " of " + RowName(row) +
                                   ": an inline long value runs past its row");
          }
          continue;
        }
        fields_.push_back(f);
      }
    }
    return Status::Ok();
  }

  std::string ColumnName(const LongField& f) const { return defs_.at(f.table)->columns[f.column].name; }

  // Why a long value does not read whole from rows of its own, or "" when it does; marks its rows.
  std::string FollowLongValue(const LongField& f, std::unordered_map<std::uint32_t, std::uint32_t>* owner_of) const {
    const std::uint32_t length = f.word & kLongValueLengthMask;
    const std::uint8_t kind = LongValueKind(f.word);
    if (kind != kLongValueSingle && kind != kLongValueChain) return "unknown long-value kind";
    std::uint64_t done = 0;
    std::uint32_t pointer = f.pointer;
    for (std::size_t hops = 0;; ++hops) {
      if (pointer == 0) return "a long-value chain ends before the value does";
      const std::uint32_t pg = RowPointer::Decode(pointer).page;
      if (pg == 0 || pg >= page_count()) {
        return "the long value names page " + std::to_string(pg) + ", past the end of the file (" +
               std::to_string(page_count()) + " pages)";
      }
      if (types_[pg] != kPageTypeData || owners_[pg] != kLongValueOwner) {
        return "the long value names page " + std::to_string(pg) + ", which is not a long-value page";
      }
      if (auto fault = faults_.find(pg); fault != faults_.end()) {
        return "long-value page " + std::to_string(pg) + ": " + fault->second;
      }
      auto row = long_rows_.find(pointer);
      if (row == long_rows_.end()) return "the long value names " + RowName(pointer) + ", which holds no row";
      auto [at, fresh] = owner_of->emplace(pointer, f.row);
      if (!fresh) {
        if (at->second == f.row) return "a long-value chain loops";
        return "two rows share one long value: " + RowName(pointer) + " belongs to " + RowName(at->second) + " too";
      }
      if (kind == kLongValueSingle) {
        if (length > row->second.size) return "a long value is longer than the row that holds it";
        return "";
      }
      if (row->second.size <= RowPointer::kEncodedLength) return "a long-value chain row holds no data";
      done += row->second.size - RowPointer::kEncodedLength;
      if (done >= length) return "";
      pointer = row->second.next;
    }
  }

  Database& db_;
  Pager& pager_;
  std::map<std::uint32_t, std::shared_ptr<const TableDef>> defs_;  // by definition page
  std::map<std::uint32_t, std::string> names_;
  std::vector<std::uint8_t> types_;
  std::vector<std::uint32_t> owners_;  // data pages: the owner field
  std::map<std::uint32_t, std::string> faults_;
  std::unordered_map<std::uint32_t, LongRow> long_rows_;
  std::vector<LongField> fields_;
  std::map<std::uint32_t, Status> row_faults_;  // by table: the first row fault found
};

// The table's pages: its usage map names exactly the data pages that say they are its own, whole
// ones; its map of pages with free space names none but those.
Status CheckTablePages(const FileScan& scan, const TableDef& def, Pager& pager, const std::string& table,
                       std::set<std::uint32_t>* owned) {
  auto fail = [&](const std::string& what) { return Status::Corrupt(table + ": " + what); };
  std::vector<std::uint32_t> mapped;
  if (Status st = ReadUsageMap(pager, def.usage_map, &mapped); !st.ok()) return fail("its usage map: " + st.message());
  for (std::uint32_t pg = 1; pg < scan.page_count(); ++pg) {
    if (scan.type(pg) == kPageTypeData && scan.owner(pg) == def.page) owned->insert(pg);
  }
  for (std::uint32_t pg : *owned) {
    if (auto fault = scan.faults().find(pg); fault != scan.faults().end()) {
      return fail("data page " + std::to_string(pg) + ": " + fault->second);
    }
    if (!std::binary_search(mapped.begin(), mapped.end(), pg)) {
      return fail("data page " + std::to_string(pg) + " is missing from the usage map");
    }
  }
  for (std::uint32_t pg : mapped) {
    if (!owned->count(pg)) return fail("the usage map names page " + std::to_string(pg) + ", which is not the table's");
  }
  if (def.free_map != 0 && def.free_map != def.usage_map) {
    std::vector<std::uint32_t> free_pages;
    if (Status st = ReadUsageMap(pager, def.free_map, &free_pages); !st.ok()) {
      return fail("its free-space map: " + st.message());
    }
    for (std::uint32_t pg : free_pages) {
      if (!owned->count(pg)) {
        return fail("the free-space map names page " + std::to_string(pg) + ", which is not one of the table's data pages");
      }
    }
  }
  return Status::Ok();
}

// The rows, indexes and counters of a table whose pages and long values were checked.
Status CheckTableRows(Database& db, const std::string& table, const std::set<std::uint32_t>& owned) {
  auto fail = [&](const std::string& what) { return Status::Corrupt(table + ": " + what); };
  std::shared_ptr<const TableDef> def;
  JET_RETURN_IF_ERROR(db.GetTableDef(table, &def));
  Pager& pager = db.pager();
  std::unique_ptr<Cursor> c;
  JET_RETURN_IF_ERROR(db.OpenTable(table, &c));
  std::vector<std::vector<Value>> rows;
  std::vector<std::uint32_t> pointers;
  Status st = c->First();
  for (; st.ok() && !c->AtEnd(); st = c->Next()) {
    std::vector<Value> row(def->columns.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
      // Long values were followed by the scan (each read once); the rest is read here.
      const ColumnType type = def->columns[i].type;
      if (type == ColumnType::Memo || type == ColumnType::Ole) continue;
      Status fs = c->Get(i, &row[i]);
      if (!fs.ok()) return fail("column " + def->columns[i].name + ": " + fs.message());
    }
    rows.push_back(std::move(row));
    pointers.push_back(c->RowPointer());
  }
  JET_RETURN_IF_ERROR(st);
  // Moved rows are found where they live; their index entries name the slot that points there.
  std::set<std::uint32_t> moved_targets;
  for (std::uint32_t pg : owned) {
    PageRef p;
    JET_RETURN_IF_ERROR(pager.Get(pg, &p));
    std::uint16_t n = 0;
    JET_RETURN_IF_ERROR(DataPageRowCount(*p, &n));
    for (std::uint16_t r = 0; r < n; ++r) {
      RowSlot s;
      JET_RETURN_IF_ERROR(DataPageRow(*p, r, &s));
      if (s.moved && s.end - s.start >= RowPointer::kEncodedLength) {
        std::uint32_t target = Le32(p->data() + s.start);
        for (std::size_t k = 0; k < pointers.size(); ++k) {
          if (pointers[k] == target) pointers[k] = RowPointer{pg, r}.Encode();
        }
        moved_targets.insert(target);
      }
    }
  }
  if (def->table_type != 0x53 && rows.size() != def->row_count) {
    return fail("the definition counts " + std::to_string(def->row_count) + " rows, the pages hold " +
                std::to_string(rows.size()));
  }

  for (const ColumnDef& col : def->columns) {
    if (!col.IsAutoNumber() || col.type != ColumnType::Long) continue;
    int k = def->FindColumn(col.name);
    for (const auto& row : rows) {
      const Value& v = row[static_cast<std::size_t>(k)];
      if (!v.IsNull() && v.i > static_cast<std::int64_t>(def->last_auto_number)) {
        return fail("auto-number " + std::to_string(v.i) + " is above the last number handed out, " +
                    std::to_string(def->last_auto_number));
      }
    }
  }

  for (const RealIndexDef& ix : def->real_indexes) {
    bool keyable = true;
    std::vector<std::size_t> cols;
    for (const IndexColumn& ic : ix.columns) {
      auto it = std::find_if(def->columns.begin(), def->columns.end(),
                             [&](const ColumnDef& cd) { return cd.number == ic.column_number; });
      if (it == def->columns.end() || it->type != ColumnType::Long) keyable = false;
      else cols.push_back(static_cast<std::size_t>(it - def->columns.begin()));
    }
    // Its pages: the index's usage map names every one of them and nothing but index pages of this table.
    std::vector<std::uint32_t> index_pages, index_mapped;
    JET_RETURN_IF_ERROR(CollectIndexPages(pager, ix.root_page, &index_pages));
    if (ix.usage_map == 0) return fail("an index has no usage map");
    JET_RETURN_IF_ERROR(ReadUsageMap(pager, ix.usage_map, &index_mapped));
    for (std::uint32_t pg : index_pages) {
      if (!std::binary_search(index_mapped.begin(), index_mapped.end(), pg)) {
        return fail("index page " + std::to_string(pg) + " is missing from the index's usage map");
      }
    }
    for (std::uint32_t pg : index_mapped) {
      PageRef p;
      JET_RETURN_IF_ERROR(pager.Get(pg, &p));
      if (((*p)[0] != kPageTypeIndexLeaf && (*p)[0] != kPageTypeIndexNode) || PageOwner(*p) != def->page) {
        return fail("the usage map of an index names page " + std::to_string(pg) + ", which is not one of its pages");
      }
    }
    // Its entries, read forward and backward.
    std::vector<IndexEntry> entries, backward;
    JET_RETURN_IF_ERROR(ReadIndexEntries(pager, ix, &entries));
    JET_RETURN_IF_ERROR(ReadIndexEntriesBackward(pager, ix, &backward));
    for (std::size_t i = 1; i < entries.size(); ++i) {
      if (IndexEntryLess(entries[i], entries[i - 1])) return fail("index entries out of order");
    }
    bool same = backward.size() == entries.size();
    for (std::size_t i = 0; same && i < entries.size(); ++i) {
      const IndexEntry& b = backward[entries.size() - 1 - i];
      same = b.key == entries[i].key && b.row_pointer == entries[i].row_pointer;
    }
    if (!same) return fail("an index reads differently backward than forward");
    if (!keyable) continue;  // keys of other types are the desktop product's to check
    std::vector<IndexEntry> expected;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      IndexEntry e;
      bool all_null = true;
      for (std::size_t k = 0; k < cols.size(); ++k) {
        const Value& v = rows[r][cols[k]];
        if (v.IsNull()) {
          e.key.push_back(ix.columns[k].ascending ? 0x00 : 0xFF);
        } else {
          all_null = false;
          Bytes kb = EncodeLongKey(static_cast<std::int32_t>(v.i), ix.columns[k].ascending);
          e.key.insert(e.key.end(), kb.begin(), kb.end());
        }
      }
      if (all_null && (ix.flags & kIndexIgnoreNulls)) continue;
      e.row_pointer = pointers[r];
      expected.push_back(std::move(e));
    }
    std::sort(expected.begin(), expected.end(), IndexEntryLess);
    if (expected.size() != entries.size()) {
      return fail("an index holds " + std::to_string(entries.size()) + " entries for " + std::to_string(expected.size()) + " rows");
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].key != expected[i].key || entries[i].row_pointer != expected[i].row_pointer) {
        return fail("index entry " + std::to_string(i) + " does not match its row");
      }
    }
  }
  return Status::Ok();
}

}  // namespace

Status CheckTable(Database& db, const std::string& table) {
  std::shared_ptr<const TableDef> def;
  JET_RETURN_IF_ERROR(db.GetTableDef(table, &def));
  FileScan scan(db);
  JET_RETURN_IF_ERROR(scan.Run());
  std::set<std::uint32_t> owned;
  JET_RETURN_IF_ERROR(CheckTablePages(scan, *def, db.pager(), table, &owned));
  JET_RETURN_IF_ERROR(scan.RowFaults(def->page));
  JET_RETURN_IF_ERROR(scan.CheckLongValues(def->page));
  return CheckTableRows(db, table, owned);
}

Status CheckDatabase(Database& db) {
  FileScan scan(db);
  JET_RETURN_IF_ERROR(scan.Run());
  const std::vector<std::string> tables = db.TableNames(true);
  std::vector<std::set<std::uint32_t>> owned(tables.size());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    std::shared_ptr<const TableDef> def;
    JET_RETURN_IF_ERROR(db.GetTableDef(tables[i], &def));
    JET_RETURN_IF_ERROR(CheckTablePages(scan, *def, db.pager(), tables[i], &owned[i]));
  }
  // Pages no table owns: long-value pages and the pages that hold usage maps must be whole too.
  if (!scan.faults().empty()) {
    const auto& [pg, fault] = *scan.faults().begin();
    return Status::Corrupt("data page " + std::to_string(pg) + ": " + fault);
  }
  JET_RETURN_IF_ERROR(scan.RowFaults(0));
  JET_RETURN_IF_ERROR(scan.CheckLongValues(0));
  for (std::size_t i = 0; i < tables.size(); ++i) JET_RETURN_IF_ERROR(CheckTableRows(db, tables[i], owned[i]));
  return Status::Ok();
}

}  // namespace jet
