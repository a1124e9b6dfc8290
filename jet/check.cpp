#include "jet/check.h"

#include <algorithm>
#include <set>

#include "jet/bytes.h"
#include "jet/data_page.h"
#include "jet/index_page.h"
#include "jet/index_tree.h"
#include "jet/usage_map.h"

namespace jet {

Status CheckTable(Database& db, const std::string& table) {
  auto fail = [&](const std::string& what) { return Status::Corrupt(table + ": " + what); };
  std::shared_ptr<const TableDef> def;
  JET_RETURN_IF_ERROR(db.GetTableDef(table, &def));
  Pager& pager = db.pager();

  std::vector<std::uint32_t> mapped;
  JET_RETURN_IF_ERROR(ReadUsageMap(pager, def->usage_map, &mapped));
  std::set<std::uint32_t> owned;
  for (std::uint32_t pg = 1; pg < pager.page_count(); ++pg) {
    PageRef p;
    JET_RETURN_IF_ERROR(pager.Get(pg, &p));
    if ((*p)[0] == kPageTypeData && Le32(p->data() + 4) == def->page) {
      std::uint16_t n = 0;
      JET_RETURN_IF_ERROR(DataPageRowCount(*p, &n));
      owned.insert(pg);
    }
  }
  for (std::uint32_t pg : owned) {
    if (!std::binary_search(mapped.begin(), mapped.end(), pg)) {
      return fail("data page " + std::to_string(pg) + " is missing from the usage map");
    }
  }
  for (std::uint32_t pg : mapped) {
    if (!owned.count(pg)) return fail("the usage map names page " + std::to_string(pg) + ", which is not the table's");
  }

  std::unique_ptr<Cursor> c;
  JET_RETURN_IF_ERROR(db.OpenTable(table, &c));
  std::vector<std::vector<Value>> rows;
  std::vector<std::uint32_t> pointers;
  Status st = c->First();
  for (; st.ok() && !c->AtEnd(); st = c->Next()) {
    std::vector<Value> row(def->columns.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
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
      if (s.moved && s.end - s.start >= 4) {
        std::uint32_t target = Le32(p->data() + s.start);
        for (std::size_t k = 0; k < pointers.size(); ++k) {
          if (pointers[k] == target) pointers[k] = (pg << 8) | r;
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
      if (((*p)[0] != kPageTypeIndexLeaf && (*p)[0] != kPageTypeIndexNode) || Le32(p->data() + 4) != def->page) {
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
      if (all_null && (ix.flags & 0x02)) continue;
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

Status CheckDatabase(Database& db) {
  for (const std::string& t : db.TableNames(true)) JET_RETURN_IF_ERROR(CheckTable(db, t));
  return Status::Ok();
}

}  // namespace jet
