/*
 * Inserts, updates and deletes rows of one table and keeps its pages, counters and Long-only
 * indexes in step with them. Each public operation first runs CheckWritable and then CheckSound.
 * It then reads or encodes the row, places it with PlaceRow or ReplaceSlot, changes the index
 * entries by row pointer, and writes the definition's counts back with UpdateTableCounts. The
 * writer changes def_ in place: row_count, last_auto_number and each index's row_count. It records
 * in sound_ which definition pages passed the full check under which pager generation.
 */
#include "jet/table_writer.h"

#include <algorithm>
#include <bit>
#include <set>
#include <string>
#include <unordered_set>

#include "jet/bytes.h"
#include "jet/check.h"
#include "jet/cursor.h"
#include "jet/data_page.h"
#include "jet/field_codec.h"
#include "jet/index_page.h"
#include "jet/index_tree.h"
#include "jet/long_value.h"
#include "jet/page_layout.h"
#include "jet/row_codec.h"
#include "jet/row_pointer.h"
#include "jet/ucs2.h"
#include "jet/usage_map.h"

namespace jet {
namespace {

// Linear search by column number; *pos is written only on a hit, so on a miss it keeps whatever
// the caller put there.
const ColumnDef* ColumnByNumber(const TableDef& def, std::uint16_t number, std::size_t* pos) {
  for (std::size_t i = 0; i < def.columns.size(); ++i) {
    if (def.columns[i].number == number) {
      *pos = i;
      return &def.columns[i];
    }
  }
  return nullptr;
}

// Rewrites one slot of the page a row pointer names: it reads every slot, swaps in the new content
// and lays the whole page out again; *fitted carries LayOutDataPage's answer on whether the slots
// still fit.
Status ReplaceSlot(Pager& pager, std::uint32_t pointer, SlotContent content, bool* fitted) {
  const RowPointer at = RowPointer::Decode(pointer);
  Page* p;
  JET_RETURN_IF_ERROR(pager.Write(at.page, &p));
  std::vector<SlotContent> slots;
  JET_RETURN_IF_ERROR(ReadSlots(*p, &slots));
  std::size_t row = at.slot;
  // A slot number at or past the page's row count is reported as damage rather than growing the
  // page.
  if (row >= slots.size()) return Status::Corrupt("a row pointer names a missing row");
  slots[row] = std::move(content);
  *fitted = LayOutDataPage(p, slots);
  return Status::Ok();
}

// Every refusal for damage carries this prefix, so a caller can tell it from a read failure.
Status Damaged(const std::string& what) {
  return Status::Corrupt("the table is damaged, nothing is written into it: " + what);
}

// A failed read as damage when it found the file contradicting itself; other failures (busy, I/O) as
// they are.
Status AsDamage(const Status& st, const std::string& what) {
  return st.code() == StatusCode::kCorrupt ? Damaged(what + ": " + st.message()) : st;
}

// What a writer relies on in a table, read from its data pages and the first page of each long value
// (the whole file is the full check's, check.h). The file's end: no usage map, moved row or long value
// names a page past it, so a page the writer appends cannot be one that rows still point to.
Status CheckTableBeforeWriting(Pager& pager, const TableDef& def) {
  std::vector<std::uint32_t> pages;
  if (Status st = ReadUsageMap(pager, def.usage_map, &pages); !st.ok()) return AsDamage(st, "its usage map");
  // Kept as a set so that each free-map page is looked up quickly.
  const std::set<std::uint32_t> mine(pages.begin(), pages.end());
  // The free-space map is checked only when the table has one that is not the usage map itself;
  // each page it names must also be in the usage map.
  if (def.free_map != 0 && def.free_map != def.usage_map) {
    std::vector<std::uint32_t> free_pages;
    if (Status st = ReadUsageMap(pager, def.free_map, &free_pages); !st.ok()) {
      return AsDamage(st, "its free-space map");
    }
    for (std::uint32_t pg : free_pages) {
      if (!mine.count(pg)) return Damaged("its free-space map names page " + std::to_string(pg) + ", which is not one of its pages");
    }
  }
  // The maps its indexes allocate pages from name index pages of this table only.
  for (const RealIndexDef& ix : def.real_indexes) {
    // An index without a usage map has no pages of its own to check.
    if (ix.usage_map == 0) continue;
    std::vector<std::uint32_t> index_pages;
    if (Status st = ReadUsageMap(pager, ix.usage_map, &index_pages); !st.ok()) {
      return AsDamage(st, "the usage map of an index");
    }
    for (std::uint32_t pg : index_pages) {
      PageRef p;
      JET_RETURN_IF_ERROR(pager.Get(pg, &p));
      // An index page counts as the table's only if it is a leaf or node page and its owner is the
      // table's definition page.
      if (((*p)[0] != kPageTypeIndexLeaf && (*p)[0] != kPageTypeIndexNode) || PageOwner(*p) != def.page) {
        return Damaged("the usage map of an index names page " + std::to_string(pg) + ", which is not one of its pages");
      }
    }
  }
  // Every long-value pointer met so far; a second insert of the same pointer means two rows share
  // one value.
  std::unordered_set<std::uint32_t> heads;
  std::map<std::uint32_t, std::string> long_pages;  // long-value pages seen: their fault, "" when whole
  std::vector<FieldRef> refs;
  for (std::uint32_t pg : pages) {
    PageRef p;
    JET_RETURN_IF_ERROR(pager.Get(pg, &p));
    const std::string at = "data page " + std::to_string(pg);
    // Every usage-map page must be a data page owned by this table, or the writer could place rows
    // on another table's page.
    if ((*p)[0] != kPageTypeData || PageOwner(*p) != def.page) {
      return Damaged("its usage map names page " + std::to_string(pg) + ", which is not one of its data pages");
    }
    std::string fault;
    // A Status error here is a failed read; a non-empty fault is a layout the page contradicts,
    // given the file's page count.
    JET_RETURN_IF_ERROR(CheckDataPage(*p, pager.page_count(), &fault));
    if (!fault.empty()) return Damaged(at + ": " + fault);
    std::uint16_t n = 0;
    JET_RETURN_IF_ERROR(DataPageRowCount(*p, &n));
    for (std::uint16_t r = 0; r < n; ++r) {
      RowSlot s;
      JET_RETURN_IF_ERROR(DataPageRow(*p, r, &s));
      // Deleted slots hold no fields, and a moved slot holds only the pointer to its row
      // (ReadRowValues reads it so), so neither is cracked.
      if (s.deleted || s.moved) continue;
      const std::string row_at = "row " + std::to_string(r) + " of " + at;
      if (Status st = CrackRow(def, p->data() + s.start, s.end - s.start, &refs); !st.ok()) {
        return AsDamage(st, row_at);
      }
      for (std::size_t i = 0; i < def.columns.size(); ++i) {
        const ColumnType type = def.columns[i].type;
        // Only non-null Memo and Ole fields carry a long-value header to follow.
        if ((type != ColumnType::Memo && type != ColumnType::Ole) || refs[i].null) continue;
        if (refs[i].size < kLongValueHeader) return Damaged(row_at + ": a long-value field is cut short");
        const std::uint32_t word = Le32(refs[i].data);
        const std::uint32_t length = word & kLongValueLengthMask;
        const std::uint8_t kind = LongValueKind(word);
        // The header word holds the length under kLongValueLengthMask and the kind in its other
        // bits; empty and inline values name no page.
        if (length == 0 || kind == kLongValueInline) continue;
        const std::uint32_t pointer = Le32(refs[i].data + kLongValuePointerOffset);
        const RowPointer lv_at = RowPointer::Decode(pointer);
        const std::uint32_t lv_page = lv_at.page;
        const std::string what = row_at + ", column " + def.columns[i].name + ": its long value ";
        // Page 0 and any page at or past page_count are refused before the page is read.
        if (lv_page == 0 || lv_page >= pager.page_count()) {
          return Damaged(what + "names page " + std::to_string(lv_page) + ", past the end of the file (" +
                         std::to_string(pager.page_count()) + " pages)");
        }
        if (!heads.insert(pointer).second) return Damaged(what + "is another row's too (two rows share one long value)");
        // long_pages keeps one verdict per long-value page, so a page on which many values start
        // is checked once, and the same fault is reported for each value on it.
        auto seen = long_pages.find(lv_page);
        PageRef lv;
        JET_RETURN_IF_ERROR(pager.Get(lv_page, &lv));
        if (seen == long_pages.end()) {
          std::string lv_fault;
          if ((*lv)[0] != kPageTypeData || PageOwner(*lv) != kLongValueOwner) {
            lv_fault = "names page " + std::to_string(lv_page) + ", which is not a long-value page";
          } else {
            JET_RETURN_IF_ERROR(CheckDataPage(*lv, pager.page_count(), &lv_fault));
            if (!lv_fault.empty()) lv_fault = "lies on long-value page " + std::to_string(lv_page) + ": " + lv_fault;
          }
          seen = long_pages.emplace(lv_page, lv_fault).first;
        }
        if (!seen->second.empty()) return Damaged(what + seen->second);
        RowSlot lv_slot;
        // The named slot must exist and hold a live row; a failed lookup counts as damage here,
        // not as a read error.
        if (!DataPageRow(*lv, lv_at.slot, &lv_slot).ok() || lv_slot.deleted || lv_slot.moved) {
          return Damaged(what + "names a row that page " + std::to_string(lv_page) + " does not hold");
        }
        // For a value stored whole in one row, the declared length must fit that row; for other
        // kinds only the first page is checked here.
        if (kind == kLongValueSingle && length > static_cast<std::uint32_t>(lv_slot.end - lv_slot.start)) {
          return Damaged(what + "is longer than the row that holds it");
        }
      }
    }
  }
  return Status::Ok();
}

}  // namespace

// Skips the full check when sound_ records this table's definition page under the current pager
// generation; a result is recorded only after a check passes.
Status TableWriter::CheckSound() {
  if (sound_ != nullptr) {
    auto it = sound_->checked.find(def_.page);
    if (it != sound_->checked.end() && it->second == pager_.generation()) return Status::Ok();
  }
  JET_RETURN_IF_ERROR(CheckTableBeforeWriting(pager_, def_));
  if (sound_ != nullptr) sound_->checked[def_.page] = pager_.generation();
  return Status::Ok();
}

// The same ownership and layout test that the full check makes, for one page, run just before that
// page is written.
Status TableWriter::CheckPageToWrite(std::uint32_t pgno) {
  PageRef p;
  JET_RETURN_IF_ERROR(pager_.Get(pgno, &p));
  if ((*p)[0] != kPageTypeData || PageOwner(*p) != def_.page) {
    return Damaged("page " + std::to_string(pgno) + " is not one of its data pages");
  }
  std::string fault;
  JET_RETURN_IF_ERROR(CheckDataPage(*p, pager_.page_count(), &fault));
  if (!fault.empty()) return Damaged("data page " + std::to_string(pgno) + ": " + fault);
  return Status::Ok();
}

// Every column of every real index must exist and be Long; a missing column is refused the same
// way, and an index with no columns passes.
Status TableWriter::CheckWritable() const {
  for (const RealIndexDef& ix : def_.real_indexes) {
    for (const IndexColumn& ic : ix.columns) {
      std::size_t pos;
      const ColumnDef* c = ColumnByNumber(def_, ic.column_number, &pos);
      if (c == nullptr || c->type != ColumnType::Long) {
        return Status::Unsupported("the table has an index on a column that is not a Long; it cannot be written");
      }
    }
  }
  return Status::Ok();
}

// Concatenates one part per index column: a null is the single byte 0x00 (ascending) or 0xFF
// (descending), and any other value is EncodeLongKey of its low 32 bits. For example, an ascending
// key on (null, 5) is 0x00 followed by the encoding of 5.
Status TableWriter::IndexKey(const RealIndexDef& ix, const std::vector<Value>& row, Bytes* key) const {
  key->clear();
  for (const IndexColumn& ic : ix.columns) {
    std::size_t pos = 0;
    // An index naming a column the definition lacks is damage.
    if (ColumnByNumber(def_, ic.column_number, &pos) == nullptr) return Status::Corrupt("an index names a missing column");
    const Value& v = row[pos];
    if (v.IsNull()) {
      key->push_back(ic.ascending ? 0x00 : 0xFF);
    } else {
      Bytes k = EncodeLongKey(static_cast<std::int32_t>(v.i), ic.ascending);
      key->insert(key->end(), k.begin(), k.end());
    }
  }
  return Status::Ok();
}

// Removes the old row's entry and then inserts the new row's entry in each real index. Either side
// may be null (insert, delete). Removing first lets a row that moves keep its own key under a
// unique index.
Status TableWriter::ChangeIndexes(const std::vector<Value>* old_row, std::uint32_t old_ptr,
                                  const std::vector<Value>* new_row, std::uint32_t new_ptr) {
  for (std::size_t i = 0; i < def_.real_indexes.size(); ++i) {
    RealIndexDef& ix = def_.real_indexes[i];
    bool ignore_nulls = (ix.flags & kIndexIgnoreNulls) != 0;
    bool unique = (ix.flags & kIndexUnique) != 0;
    // A real index is also treated as unique when any logical index on it is the primary key.
    for (const IndexDef& l : def_.indexes) unique = unique || (l.real_index == i && l.IsPrimaryKey());
    // True when every column of the index is null in the row; with kIndexIgnoreNulls set, such a
    // row has no entry to add or remove.
    auto all_null = [&](const std::vector<Value>& row) {
      for (const IndexColumn& ic : ix.columns) {
        std::size_t pos = 0;
        ColumnByNumber(def_, ic.column_number, &pos);
        if (!row[pos].IsNull()) return false;
      }
      return true;
    };
    if (old_row && !(ignore_nulls && all_null(*old_row))) {
      IndexEntry e;
      JET_RETURN_IF_ERROR(IndexKey(ix, *old_row, &e.key));
      e.row_pointer = old_ptr;
      Status st = IndexRemove(pager_, def_.page, ix, e);
      // The row was read from the table, so a missing entry means the index disagrees with the
      // rows.
      if (st.code() == StatusCode::kNotFound) return Status::Corrupt("a row is missing from its index");
      JET_RETURN_IF_ERROR(st);
      // The guard keeps a count that is already 0 from wrapping.
      if (ix.row_count > 0) --ix.row_count;
    }
    if (new_row && !(ignore_nulls && all_null(*new_row))) {
      IndexEntry e;
      JET_RETURN_IF_ERROR(IndexKey(ix, *new_row, &e.key));
      e.row_pointer = new_ptr;
      // The uniqueness test looks up the key alone, so any existing entry with the same key
      // refuses the new row.
      if (unique) {
        bool found = false;
        IndexEntry existing;
        JET_RETURN_IF_ERROR(FindIndexKey(pager_, ix, e.key, &found, &existing));
        if (found) return Status::InvalidArgument("a row with this key exists already");
      }
      JET_RETURN_IF_ERROR(IndexInsert(pager_, def_.page, ix, e));
      ++ix.row_count;
    }
  }
  return Status::Ok();
}

// out is resized to one entry per column; a column whose value pointer is null keeps the bytes out
// already holds, which is how Update keeps unchanged fields.
Status TableWriter::EncodeFields(const std::vector<const Value*>& values, std::vector<FieldBytes>* out) {
  out->resize(def_.columns.size());
  for (std::size_t i = 0; i < def_.columns.size(); ++i) {
    if (!values[i]) continue;
    const ColumnDef& c = def_.columns[i];
    const Value& v = *values[i];
    FieldBytes& f = (*out)[i];
    if (c.type == ColumnType::Memo || c.type == ColumnType::Ole) {
      // A long-value field starts from a fresh FieldBytes and is marked non-null only once a value
      // is to be written; WriteLongValue fills data with the reference that the row stores.
      f = FieldBytes{};
      if (v.IsNull()) continue;
      f.null = false;
      if (c.type == ColumnType::Ole) {
        if (v.kind != Value::Kind::Bytes) return Status::InvalidArgument("OLE column " + c.name + " takes bytes");
        JET_RETURN_IF_ERROR(WriteLongValue(pager_, v.bytes, &f.data));
        continue;
      }
      // Memo takes any non-byte value: text as it stands, and any other kind as its ValueText.
      if (v.kind == Value::Kind::Bytes) return Status::InvalidArgument("a byte value for memo column " + c.name);
      const std::u16string u = v.kind == Value::Kind::Text ? Utf8ToUtf16(v.text) : Utf8ToUtf16(ValueText(v));
      // The format compresses memo values of at most 1024 characters only. Any other is stored as its
      // UTF-16LE code units, which on a little-endian machine are the bytes of u itself: a long document
      // is then converted once on its way to the pages, and not copied again.
      const bool compress = c.IsCompressedUnicode() && u.size() <= 1024;
      // Only uncompressed text on a little-endian machine is handed over as u's own bytes;
      // everything else goes through EncodeJetText, which builds a new byte vector.
      if (std::endian::native == std::endian::little && !compress) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(u.data());
        JET_RETURN_IF_ERROR(WriteLongValue(pager_, std::span(bytes, u.size() * sizeof(char16_t)), &f.data));
      } else {
        JET_RETURN_IF_ERROR(WriteLongValue(pager_, EncodeJetText(u, compress), &f.data));
      }
      continue;
    }
    // All other column types are encoded inline by EncodeFieldValue.
    JET_RETURN_IF_ERROR(EncodeFieldValue(c, v, &f));
  }
  return Status::Ok();
}

Status TableWriter::PlaceRow(const Bytes& row, std::uint16_t flags, std::uint32_t* pointer) {
  // The newest pages have room most often: look from the end, a few pages at most (read from the end
  // of the usage map: a walk over all of a big table's pages cost more than the rest of an insert).
  std::vector<std::uint32_t> pages;
  // At most the last four pages of the usage map are tried before a new page is allocated.
  JET_RETURN_IF_ERROR(ReadLastPagesOfUsageMap(pager_, def_.usage_map, 4, &pages));
  for (auto it = pages.begin(); it != pages.end(); ++it) {
    PageRef ref;
    JET_RETURN_IF_ERROR(pager_.Get(*it, &ref));
    // Pages that are not this table's data pages are passed over here, and any page that will be
    // written is checked in full first.
    if ((*ref)[0] != kPageTypeData || PageOwner(*ref) != def_.page) continue;
    JET_RETURN_IF_ERROR(CheckPageToWrite(*it));
    std::vector<SlotContent> slots;
    JET_RETURN_IF_ERROR(ReadSlots(*ref, &slots));
    std::size_t slot = slots.size();
    // The first deleted slot is reused, so the slot count does not grow while the page has gaps.
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].flags == kRowDeleted) {
        slot = i;
        break;
      }
    }
    if (slot == slots.size()) {
      // A full slot directory without a gap rules the page out.
      if (slots.size() >= kMaxRowsPerPage) continue;
      slots.push_back({});
    }
    slots[slot] = SlotContent{flags, row};
    // A row that would overflow the page sends the search on to the next candidate.
    if (SlotsSize(slots) > kDataPageCapacity) continue;
    Page* p;
    JET_RETURN_IF_ERROR(pager_.Write(*it, &p));
    LayOutDataPage(p, slots);
    *pointer = RowPointer{*it, static_cast<std::uint16_t>(slot)}.Encode();
    return Status::Ok();
  }
  // No candidate had room: a new page is owned by this table's definition page and holds the row
  // in slot 0; a row that does not fit even an empty page is refused.
  std::uint32_t pg;
  Page* p;
  JET_RETURN_IF_ERROR(pager_.Allocate(&pg, &p));
  InitDataPage(p, def_.page);
  std::vector<SlotContent> slots{SlotContent{flags, row}};
  if (!LayOutDataPage(p, slots)) return Status::InvalidArgument("the row is larger than a page");
  // The new page joins the usage map, and also the free-space map when there is a separate one.
  JET_RETURN_IF_ERROR(SetPageInUsageMap(pager_, def_.usage_map, pg, true));
  if (def_.free_map != 0 && def_.free_map != def_.usage_map) {
    JET_RETURN_IF_ERROR(SetPageInUsageMap(pager_, def_.free_map, pg, true));
  }
  *pointer = RowPointer{pg, 0}.Encode();
  return Status::Ok();
}

Status TableWriter::Insert(std::vector<Value> values, std::uint32_t* row_pointer, std::int64_t* auto_value) {
  JET_RETURN_IF_ERROR(CheckWritable());
  JET_RETURN_IF_ERROR(CheckSound());
  if (values.size() != def_.columns.size()) return Status::InvalidArgument("one value per column is needed");
  for (std::size_t i = 0; i < def_.columns.size(); ++i) {
    const ColumnDef& c = def_.columns[i];
    // Only auto-number columns of type Long take part in the counter.
    if (!c.IsAutoNumber() || c.type != ColumnType::Long) continue;
    // The counter holds the last number handed out, as the desktop product keeps it.
    if (values[i].IsNull()) {
      // The counter at 0x7FFFFFFF has nothing left to hand out. Otherwise, for example, with a
      // counter of 41, a null value becomes 42 and the counter becomes 42.
      if (def_.last_auto_number >= 0x7FFFFFFFu) return Status::Unsupported("the auto-number column has run out of numbers");
      std::int64_t next = static_cast<std::int64_t>(def_.last_auto_number) + 1;
      values[i] = Value::FromInt(next);
      def_.last_auto_number = static_cast<std::uint32_t>(next);
      if (auto_value) *auto_value = next;
    } else if (values[i].kind == Value::Kind::Int && values[i].i > static_cast<std::int64_t>(def_.last_auto_number)) {
      def_.last_auto_number = static_cast<std::uint32_t>(values[i].i);
    }
  }
  for (std::size_t i = 0; i < def_.columns.size(); ++i) {
    // Each non-null Long value is swapped for the 32 bits it will be stored as, so its index key
    // matches the stored field whatever kind of Value was given.
    if (def_.columns[i].type == ColumnType::Long && !values[i].IsNull()) {
      FieldBytes probe;
      JET_RETURN_IF_ERROR(EncodeFieldValue(def_.columns[i], values[i], &probe));
      values[i] = Value::FromInt(static_cast<std::int32_t>(Le32(probe.data.data())));
    }
  }
  std::vector<FieldBytes> fields;
  std::vector<const Value*> encode;
  // The pointers refer to values, which is neither resized nor destroyed before EncodeFields has
  // read them.
  for (const Value& v : values) encode.push_back(&v);
  JET_RETURN_IF_ERROR(EncodeFields(encode, &fields));
  Bytes row;
  JET_RETURN_IF_ERROR(EncodeRow(def_, fields, &row));
  std::uint32_t ptr = 0;
  JET_RETURN_IF_ERROR(PlaceRow(row, 0, &ptr));
  // Index entries are added only after placement, because they need the row's pointer.
  JET_RETURN_IF_ERROR(ChangeIndexes(nullptr, 0, &values, ptr));
  // The in-memory row count and counter changes reach the file only through UpdateTableCounts.
  ++def_.row_count;
  JET_RETURN_IF_ERROR(UpdateTableCounts(pager_, def_));
  if (row_pointer) *row_pointer = ptr;
  return Status::Ok();
}

// The values of a row (long values not loaded: Null stands in for them) and its stored field bytes.
Status TableWriter::ReadRowValues(std::uint32_t pointer, std::vector<Value>* values, std::vector<FieldBytes>* raw,
                                  std::uint32_t* stored_at) {
  PageRef page;
  RowSlot slot;
  // First finds where the row's bytes really are: the slot itself, or for a moved slot the pointer
  // stored in its first bytes.
  const RowPointer at = RowPointer::Decode(pointer);
  // Where the bytes are: the slot itself, or the place its moved-row pointer names.
  {
    PageRef first;
    JET_RETURN_IF_ERROR(pager_.Get(at.page, &first));
    // A pointer outside this table is the caller's error, not damage.
    if ((*first)[0] != kPageTypeData || PageOwner(*first) != def_.page) {
      return Status::InvalidArgument("the row pointer does not name a row of this table");
    }
    RowSlot s0;
    JET_RETURN_IF_ERROR(DataPageRow(*first, at.slot, &s0));
    if (s0.deleted) return Status::NotFound("the row was deleted");
    *stored_at = pointer;
    if (s0.moved) {
      // A moved slot shorter than an encoded pointer cannot name its row.
      if (s0.end - s0.start < RowPointer::kEncodedLength) return Status::Corrupt("a moved row's pointer is cut short");
      *stored_at = Le32(first->data() + s0.start);
    }
  }
  // The pages the change will be written into.
  const std::uint32_t stored_page = RowPointer::Decode(*stored_at).page;
  // Both the original slot's page and the page holding the bytes may be rewritten, so both are
  // checked before any write.
  JET_RETURN_IF_ERROR(CheckPageToWrite(at.page));
  if (stored_page != at.page) JET_RETURN_IF_ERROR(CheckPageToWrite(stored_page));
  JET_RETURN_IF_ERROR(ReadRowAt(pager_, pointer, &page, &slot));
  std::vector<FieldRef> refs;
  JET_RETURN_IF_ERROR(CrackRow(def_, page->data() + slot.start, slot.end - slot.start, &refs));
  // Memo and Ole values stay Null here; raw keeps a copy of every field's stored bytes, including
  // the long-value headers that Delete and Update free from.
  values->assign(def_.columns.size(), Value());
  raw->assign(def_.columns.size(), FieldBytes{});
  for (std::size_t i = 0; i < def_.columns.size(); ++i) {
    const ColumnDef& c = def_.columns[i];
    FieldBytes& f = (*raw)[i];
    f.null = refs[i].null;
    f.bit = refs[i].bit;
    if (!refs[i].null && refs[i].data) f.data.assign(refs[i].data, refs[i].data + refs[i].size);
    if (c.type != ColumnType::Memo && c.type != ColumnType::Ole) {
      JET_RETURN_IF_ERROR(DecodeField(pager_, c, refs[i], &(*values)[i]));
    }
  }
  return Status::Ok();
}

// Order: free the row's long values, remove its index entries, mark its slots deleted, then lower
// and write the row count.
Status TableWriter::Delete(std::uint32_t pointer) {
  JET_RETURN_IF_ERROR(CheckWritable());
  JET_RETURN_IF_ERROR(CheckSound());
  std::vector<Value> values;
  std::vector<FieldBytes> raw;
  std::uint32_t stored_at = 0;
  JET_RETURN_IF_ERROR(ReadRowValues(pointer, &values, &raw, &stored_at));
  for (std::size_t i = 0; i < def_.columns.size(); ++i) {
    ColumnType t = def_.columns[i].type;
    if ((t == ColumnType::Memo || t == ColumnType::Ole) && !raw[i].null) {
      JET_RETURN_IF_ERROR(FreeLongValue(pager_, raw[i].data.data(), raw[i].data.size()));
    }
  }
  JET_RETURN_IF_ERROR(ChangeIndexes(&values, pointer, nullptr, 0));
  bool fitted = true;
  // For a moved row, both the slot holding the bytes and the slot its pointer names become
  // deleted; an empty slot always fits, so fitted is not looked at.
  if (stored_at != pointer) JET_RETURN_IF_ERROR(ReplaceSlot(pager_, stored_at, {kRowDeleted, {}}, &fitted));
  JET_RETURN_IF_ERROR(ReplaceSlot(pager_, pointer, {kRowDeleted, {}}, &fitted));
  if (def_.row_count > 0) --def_.row_count;
  return UpdateTableCounts(pager_, def_);
}

Status TableWriter::Update(std::uint32_t pointer, const std::vector<const Value*>& changes,
                           std::uint32_t* new_pointer) {
  JET_RETURN_IF_ERROR(CheckWritable());
  JET_RETURN_IF_ERROR(CheckSound());
  if (changes.size() != def_.columns.size()) return Status::InvalidArgument("one change slot per column is needed");
  std::vector<Value> old_values;
  std::vector<FieldBytes> fields;
  std::uint32_t stored_at = 0;
  JET_RETURN_IF_ERROR(ReadRowValues(pointer, &old_values, &fields, &stored_at));
  // The row's values after the change, for its index keys. Long values are not kept there (no index
  // covers them): they are encoded from the caller's values as they stand.
  std::vector<Value> new_values = old_values;
  // encode starts all null, so unchanged columns keep the bytes ReadRowValues put into fields.
  std::vector<const Value*> encode(def_.columns.size(), nullptr);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (!changes[i]) continue;
    const ColumnDef& c = def_.columns[i];
    if (c.type == ColumnType::Memo || c.type == ColumnType::Ole) {
      // The old long value is freed before the new one is written; the new one is encoded from the
      // caller's value, which must stay alive until EncodeFields returns.
      if (!fields[i].null) JET_RETURN_IF_ERROR(FreeLongValue(pager_, fields[i].data.data(), fields[i].data.size()));
      encode[i] = changes[i];
      continue;
    }
    new_values[i] = *changes[i];
    // Normalized to its stored 32 bits as in Insert, so that the key comparison below matches the
    // stored field.
    if (c.type == ColumnType::Long && !new_values[i].IsNull()) {
      FieldBytes probe;
      JET_RETURN_IF_ERROR(EncodeFieldValue(c, new_values[i], &probe));
      new_values[i] = Value::FromInt(static_cast<std::int32_t>(Le32(probe.data.data())));
    }
    // encode points into new_values, which is not resized after this point.
    encode[i] = &new_values[i];
  }
  JET_RETURN_IF_ERROR(EncodeFields(encode, &fields));
  Bytes row;
  JET_RETURN_IF_ERROR(EncodeRow(def_, fields, &row));
  // In place when the page still has room. Else the row moves to another page and its indexes follow
  // (the engine writes no moved-row pointers: a scan then always meets a row at the pointer its index
  // entries hold, which is what callers update and delete by).
  bool fitted = false;
  // A row whose bytes live away from its pointer keeps kRowMovedHere on the slot being rewritten.
  std::uint16_t flags = stored_at == pointer ? 0 : kRowMovedHere;
  JET_RETURN_IF_ERROR(ReplaceSlot(pager_, stored_at, {flags, row}, &fitted));
  std::uint32_t now_at = pointer;
  // The row no longer fits: every slot it used is deleted, and PlaceRow finds it a new home, whose
  // pointer is returned.
  if (!fitted) {
    JET_RETURN_IF_ERROR(ReplaceSlot(pager_, stored_at, {kRowDeleted, {}}, &fitted));
    if (stored_at != pointer) JET_RETURN_IF_ERROR(ReplaceSlot(pager_, pointer, {kRowDeleted, {}}, &fitted));
    JET_RETURN_IF_ERROR(PlaceRow(row, 0, &now_at));
  }
  // Index entries are rewritten when the row moved or any indexed column changed in nullness or
  // integer value: a key going from 7 to 8, or from null to 0, counts.
  bool key_changed = now_at != pointer;
  for (const RealIndexDef& ix : def_.real_indexes) {
    for (const IndexColumn& ic : ix.columns) {
      std::size_t pos = 0;
      ColumnByNumber(def_, ic.column_number, &pos);
      key_changed = key_changed || old_values[pos].IsNull() != new_values[pos].IsNull() || old_values[pos].i != new_values[pos].i;
    }
  }
  if (key_changed) JET_RETURN_IF_ERROR(ChangeIndexes(&old_values, pointer, &new_values, now_at));
  if (new_pointer) *new_pointer = now_at;
  // The row count is unchanged, but index row counts may have changed, so they are written back
  // too.
  return UpdateTableCounts(pager_, def_);
}

}  // namespace jet
