// An index as a tree of index pages (index_page.h): the root page never moves (the table definition
// names it); leaves hold every entry in key order and are linked both ways on their level, as are the
// intermediate pages above them. An intermediate page has one entry per child, equal to the last entry
// below that child, except that when it has two children or more the last child has no entry: the
// page's tail names it, and the page's last entry is the last entry below the tail.
//
// Every page the engine adds to an index is recorded in the index's usage map (RealIndexDef::usage_map).
// Pages an index no longer needs after it is rewritten stay in that map as empty leaves nothing points
// to, and the next rewrite takes them back first.
#pragma once
#include <cstdint>
#include <vector>

#include "jet/index_page.h"
#include "jet/pager.h"
#include "jet/status.h"
#include "jet/table_def.h"

namespace jet {

// Every leaf entry in ascending key order: down the first children, then along the next links.
Status ReadIndexEntries(Pager& pager, const RealIndexDef& index, std::vector<IndexEntry>* out);
// Every leaf entry in descending key order: down the tails, then along the previous links.
Status ReadIndexEntriesBackward(Pager& pager, const RealIndexDef& index, std::vector<IndexEntry>* out);
// The entry with exactly this key (searching from the root), if any.
Status FindIndexKey(Pager& pager, const RealIndexDef& index, const Bytes& key, bool* found, IndexEntry* entry);
// The row pointers of every entry with exactly this key, in index order (by row pointer), read from the
// root down and along the leaves that hold the key.
Status FindIndexRows(Pager& pager, const RealIndexDef& index, const Bytes& key, std::vector<std::uint32_t>* rows);
// The pages of an index reachable from its root (root first).
Status CollectIndexPages(Pager& pager, std::uint32_t root, std::vector<std::uint32_t>* pages);

// Rewrites a whole index from its sorted leaf entries: leaves linked both ways, intermediate levels
// above them as needed, the top page at index.root_page. Pages the index held before are reused; more
// are allocated. `owner` is the table definition page. Needs a write transaction.
Status WriteIndex(Pager& pager, std::uint32_t owner, const RealIndexDef& index, const std::vector<IndexEntry>& entries);
// Adds one entry, changing as few pages as possible: the leaf it belongs in and the entries above it;
// a full leaf is split in two (a new page linked in after it, an entry added to its parent). When the
// parent cannot take the change, or the leaf is the root, the index is rewritten whole.
Status IndexInsert(Pager& pager, std::uint32_t owner, const RealIndexDef& index, const IndexEntry& entry);
// Removes one entry (key and row pointer must both match); rewrites the index whole when a leaf would
// become empty. NotFound when the entry is not there.
Status IndexRemove(Pager& pager, std::uint32_t owner, const RealIndexDef& index, const IndexEntry& entry);

}  // namespace jet
