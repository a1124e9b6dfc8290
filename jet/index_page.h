// Index pages: 0x03 intermediate, 0x04 leaf. Layout (Jet 4):
//    0 1 type   2 2 free space   4 4 owning table definition page   8 4 previous page on this level
//   12 4 next page on this level   16 4 tail leaf page   20 2 length of the prefix shared by all entries
//   0x1B..0x1E0 entry bitmap: bit i set = an entry starts at 0x1E0 + i (the first entry starts at 0x1E0
//   unmarked; the last set bit marks the end of the last entry)
//   entries from 0x1E0: the first whole, every later one without the shared prefix.
// An entry is the key (per column a flag byte 0x7F ascending / 0x80 descending / 0x00 null, then the
// column's sort bytes) followed by the row's data page (3 bytes, big-endian) and row (1 byte); entries
// of intermediate pages then hold the child page (4 bytes, big-endian), whose last entry they equal.
// A Long key is stored big-endian with its sign bit flipped (bytes inverted when descending).
#pragma once
#include <cstdint>
#include <vector>

#include "jet/pager.h"
#include "jet/status.h"
#include "jet/table_def.h"
#include "jet/value.h"

namespace jet {

constexpr std::uint8_t kPageTypeIndexNode = 0x03;
constexpr std::uint8_t kPageTypeIndexLeaf = 0x04;
constexpr std::size_t kIndexBitmapStart = 0x1B;
constexpr std::size_t kIndexEntriesStart = 0x1E0;

struct IndexEntry {
  Bytes key;                  // without the row pointer and child page
  std::uint32_t row_pointer;  // page << 8 | row
  std::uint32_t child = 0;    // intermediate pages only
};

struct IndexPage {
  std::uint8_t type = 0;
  std::uint32_t owner = 0, prev = 0, next = 0, tail = 0;
  std::vector<IndexEntry> entries;
};

Status ParseIndexPage(const Page& page, IndexPage* out);

// The sort bytes of a Long key (flag byte included).
Bytes EncodeLongKey(std::int32_t v, bool ascending = true);

// Every leaf entry of an index in key order.
Status ReadIndexEntries(Pager& pager, const RealIndexDef& index, std::vector<IndexEntry>* out);
// The entry with exactly this key (searching from the root), if any.
Status FindIndexKey(Pager& pager, const RealIndexDef& index, const Bytes& key, bool* found, IndexEntry* entry);

}  // namespace jet

namespace jet {

// Rewrites a whole index from its sorted leaf entries: leaves linked left to right, intermediate levels
// above them as needed, the top page at index.root_page (which never moves). Pages the index held
// before are reused; more are allocated. `owner` is the table definition page. Needs a write transaction.
Status WriteIndex(Pager& pager, std::uint32_t owner, const RealIndexDef& index, const std::vector<IndexEntry>& entries);
// Orders entries as the index does (by key, then row pointer).
bool IndexEntryLess(const IndexEntry& a, const IndexEntry& b);

}  // namespace jet

namespace jet {

// Adds one entry, changing as few pages as possible: the leaf it belongs in and the separators above
// it; a full leaf is split in two (a new page linked in after it, a separator added to its parent).
// When the parent cannot take the separator, or the leaf is the root, the index is rewritten whole.
Status IndexInsert(Pager& pager, std::uint32_t owner, const RealIndexDef& index, const IndexEntry& entry);
// Removes one entry (key and row pointer must both match); rewrites the index whole when a leaf would
// become empty. NotFound when the entry is not there.
Status IndexRemove(Pager& pager, std::uint32_t owner, const RealIndexDef& index, const IndexEntry& entry);

}  // namespace jet
