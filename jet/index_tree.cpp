#include "jet/index_tree.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "jet/bytes.h"
#include "jet/row_pointer.h"
#include "jet/usage_map.h"

namespace jet {
namespace {

constexpr int kMaxDepth = 16;

Status LoadIndexPage(Pager& pager, std::uint32_t pgno, std::unordered_set<std::uint32_t>* seen, IndexPage* out) {
  if (pgno == 0 || pgno >= pager.page_count()) return Status::Corrupt("an index names a page past the end of the file");
  if (seen && !seen->insert(pgno).second) return Status::Corrupt("index page pointers loop");
  PageRef page;
  JET_RETURN_IF_ERROR(pager.Get(pgno, &page));
  return ParseIndexPage(*page, out);
}

std::uint32_t FirstChild(const IndexPage& node) { return node.entries.empty() ? node.tail : node.entries.front().child; }
std::uint32_t LastChild(const IndexPage& node) {
  if (node.tail != 0) return node.tail;
  return node.entries.empty() ? 0 : node.entries.back().child;
}

// The last entry below a page: the last leaf entry of its subtree.
Status LastEntryBelow(Pager& pager, std::uint32_t pgno, IndexEntry* out) {
  std::unordered_set<std::uint32_t> seen;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    if (pgno == 0 || pgno >= pager.page_count()) return Status::Corrupt("an index names a page past the end of the file");
    if (!seen.insert(pgno).second) return Status::Corrupt("index page pointers loop");
    PageRef page;
    JET_RETURN_IF_ERROR(pager.Get(pgno, &page));
    if ((*page)[0] == kPageTypeIndexNode) {
      const std::uint32_t tail = Le32(page->data() + kIndexTailOffset);
      if (tail != 0) {
        pgno = tail;
        continue;
      }
    }
    bool empty = false;
    JET_RETURN_IF_ERROR(ParseLastIndexEntry(*page, out, &empty));
    if (empty) return Status::Corrupt("an index page below an intermediate page is empty");
    out->child = 0;
    return Status::Ok();
  }
  return Status::Corrupt("an index deeper than 16 levels");
}

// A page with one entry per child: an intermediate page's tail becomes its last entry (the last entry
// below the tail, pointing to it). Leaves are as stored.
Status LoadWithTailEntry(Pager& pager, std::uint32_t pgno, std::unordered_set<std::uint32_t>* seen, IndexPage* out) {
  JET_RETURN_IF_ERROR(LoadIndexPage(pager, pgno, seen, out));
  if (out->IsNode() && out->tail != 0) {
    IndexEntry last;
    JET_RETURN_IF_ERROR(LastEntryBelow(pager, out->tail, &last));
    last.child = out->tail;
    out->entries.push_back(std::move(last));
    out->tail = 0;
  }
  return Status::Ok();
}

// A page with one entry per child is stored with its last child as the tail, without an entry, when it
// has two children or more: how many entries are stored, and the tail.
std::size_t StoredCount(const IndexPage& per_child, std::uint32_t* tail) {
  *tail = 0;
  if (per_child.IsNode() && per_child.entries.size() >= 2) {
    *tail = per_child.entries.back().child;
    return per_child.entries.size() - 1;
  }
  return per_child.entries.size();
}

bool Fits(const IndexPage& per_child) {
  std::uint32_t tail;
  const std::size_t n = StoredCount(per_child, &tail);
  const IndexEntry* es = per_child.entries.data();
  return IndexEntriesSize(es, n, per_child.IsNode(), SharedKeyPrefix(es, n)) <= kIndexEntrySpace;
}

// Stores a page with one entry per child, with the shared prefix the engine writes.
Status StoreIndexPage(Pager& pager, std::uint32_t owner, std::uint32_t pgno, const IndexPage& per_child) {
  std::uint32_t tail;
  const std::size_t n = StoredCount(per_child, &tail);
  const IndexEntry* es = per_child.entries.data();
  // A page whose bytes stay as they are is not written: an intermediate page whose changed entry is
  // the one its tail stands for (an insert at the end of the index) would otherwise cost every commit
  // a journal record and a page write for nothing.
  Page encoded;
  JET_RETURN_IF_ERROR(
      EncodeIndexEntries(per_child.type, owner, per_child.prev, per_child.next, tail, SharedKeyPrefix(es, n), es, n, &encoded));
  PageRef current;
  JET_RETURN_IF_ERROR(pager.Get(pgno, &current));
  if (*current == encoded) return Status::Ok();
  Page* p;
  JET_RETURN_IF_ERROR(pager.Write(pgno, &p));
  *p = encoded;
  return Status::Ok();
}

// A new page for the index, recorded in its usage map.
Status AllocateIndexPage(Pager& pager, const RealIndexDef& index, std::uint32_t* pgno) {
  Page* p;
  JET_RETURN_IF_ERROR(pager.Allocate(pgno, &p));
  if (index.usage_map != 0) JET_RETURN_IF_ERROR(SetPageInUsageMap(pager, index.usage_map, *pgno, true));
  return Status::Ok();
}

std::size_t CommonPrefixLength(const Bytes& a, const Bytes& b) {
  std::size_t n = std::min(a.size(), b.size()), i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

Status ReadIndexEntries(Pager& pager, const RealIndexDef& index, std::vector<IndexEntry>* out) {
  out->clear();
  std::unordered_set<std::uint32_t> seen;
  IndexPage page;
  JET_RETURN_IF_ERROR(LoadIndexPage(pager, index.root_page, &seen, &page));
  while (page.IsNode()) {
    std::uint32_t child = FirstChild(page);
    if (child == 0) return Status::Ok();
    JET_RETURN_IF_ERROR(LoadIndexPage(pager, child, &seen, &page));
  }
  for (;;) {
    for (IndexEntry& e : page.entries) out->push_back(std::move(e));
    if (page.next == 0) return Status::Ok();
    JET_RETURN_IF_ERROR(LoadIndexPage(pager, page.next, &seen, &page));
    if (page.IsNode()) return Status::Corrupt("an index leaf links to a non-leaf page");
  }
}

Status ReadIndexEntriesBackward(Pager& pager, const RealIndexDef& index, std::vector<IndexEntry>* out) {
  out->clear();
  std::unordered_set<std::uint32_t> seen;
  IndexPage page;
  JET_RETURN_IF_ERROR(LoadIndexPage(pager, index.root_page, &seen, &page));
  while (page.IsNode()) {
    std::uint32_t child = LastChild(page);
    if (child == 0) return Status::Ok();
    JET_RETURN_IF_ERROR(LoadIndexPage(pager, child, &seen, &page));
  }
  for (;;) {
    for (auto it = page.entries.rbegin(); it != page.entries.rend(); ++it) out->push_back(std::move(*it));
    if (page.prev == 0) return Status::Ok();
    JET_RETURN_IF_ERROR(LoadIndexPage(pager, page.prev, &seen, &page));
    if (page.IsNode()) return Status::Corrupt("an index leaf links to a non-leaf page");
  }
}

namespace {

// Walks from the root to the first leaf entry whose key equals `key` and hands it and every following
// entry with that key (in row-pointer order, across leaves) to on_entry, which returns false to stop.
// Only the pages on the way down and the leaves that hold the key are read.
template <class OnEntry>
Status SeekIndexKey(Pager& pager, const RealIndexDef& index, const Bytes& key, OnEntry on_entry) {
  std::unordered_set<std::uint32_t> seen;
  // The keys are compared where they lie on the page: no entry is built but the ones found.
  IndexEntryReader reader;
  auto compare = [&] {
    const std::size_t n = std::min(reader.key_size(), key.size());
    const int c = n ? std::memcmp(reader.key(), key.data(), n) : 0;
    if (c != 0) return c;
    return reader.key_size() < key.size() ? -1 : (reader.key_size() > key.size() ? 1 : 0);
  };
  std::uint32_t pgno = index.root_page;
  bool on_leaves = false;
  for (;;) {
    if (pgno == 0 || pgno >= pager.page_count()) return Status::Corrupt("an index names a page past the end of the file");
    if (!seen.insert(pgno).second) return Status::Corrupt("index page pointers loop");
    PageRef page;
    JET_RETURN_IF_ERROR(pager.Get(pgno, &page));
    JET_RETURN_IF_ERROR(reader.Open(*page));
    if (reader.node()) {
      if (on_leaves) return Status::Corrupt("an index leaf links to a non-leaf page");
      // Each entry equals the last entry below its child: the first child whose last key is >= key,
      // else the last child (the tail, or the last entry's child). Equal keys that span several
      // children begin below the first of them.
      std::uint32_t child = 0, last = 0;
      while (reader.Next()) {
        last = reader.child();
        if (compare() >= 0) {
          child = last;
          break;
        }
      }
      JET_RETURN_IF_ERROR(reader.status());
      if (child == 0) {
        const std::uint32_t tail = Le32(page->data() + kIndexTailOffset);
        child = tail != 0 ? tail : last;
      }
      if (child == 0) return Status::Ok();
      pgno = child;
      continue;
    }
    // A key past the page's last entry is not on it: an auto-number drawn for a new row is past every
    // key, and the unique check before its insert would otherwise read the whole last leaf.
    IndexEntry last;
    bool empty = false;
    JET_RETURN_IF_ERROR(ParseLastIndexEntry(*page, &last, &empty));
    const std::uint32_t next = Le32(page->data() + kIndexNextOffset);
    if (!empty && CompareIndexKeys(last.key, key) < 0) {
      if (next == 0) return Status::Ok();
      on_leaves = true;
      pgno = next;
      continue;
    }
    while (reader.Next()) {
      const int c = compare();
      if (c > 0) return Status::Ok();
      if (c == 0 && !on_entry(reader)) return Status::Ok();
    }
    JET_RETURN_IF_ERROR(reader.status());
    on_leaves = true;
    pgno = next;
    if (pgno == 0) return Status::Ok();
  }
}

}  // namespace

Status FindIndexKey(Pager& pager, const RealIndexDef& index, const Bytes& key, bool* found, IndexEntry* entry) {
  *found = false;
  return SeekIndexKey(pager, index, key, [&](const IndexEntryReader& reader) {
    *found = true;
    reader.CopyTo(entry);
    entry->child = 0;
    return false;
  });
}

Status FindIndexRows(Pager& pager, const RealIndexDef& index, const Bytes& key, std::vector<std::uint32_t>* rows) {
  rows->clear();
  return SeekIndexKey(pager, index, key, [&](const IndexEntryReader& reader) {
    rows->push_back(reader.row_pointer());
    return true;
  });
}

Status CollectIndexPages(Pager& pager, std::uint32_t root, std::vector<std::uint32_t>* pages) {
  std::unordered_set<std::uint32_t> seen;
  std::vector<std::uint32_t> level{root};
  for (int depth = 0; !level.empty(); ++depth) {
    if (depth >= kMaxDepth) return Status::Corrupt("an index deeper than 16 levels");
    std::vector<std::uint32_t> below;
    for (std::uint32_t pg : level) {
      IndexPage ip;
      JET_RETURN_IF_ERROR(LoadIndexPage(pager, pg, &seen, &ip));
      pages->push_back(pg);
      if (!ip.IsNode()) continue;
      for (const IndexEntry& e : ip.entries) below.push_back(e.child);
      if (ip.tail != 0) below.push_back(ip.tail);
    }
    level.swap(below);
  }
  return Status::Ok();
}

}  // namespace jet

namespace jet {

Status WriteIndex(Pager& pager, std::uint32_t owner, const RealIndexDef& index, const std::vector<IndexEntry>& entries) {
  for (const IndexEntry& e : entries) {
    if (e.key.size() + 8 > kIndexEntrySpace / 2) return Status::InvalidArgument("an index key too long for a page");
  }
  // Pages to reuse: those the index holds now, then empty ones an earlier rewrite left in its map.
  std::vector<std::uint32_t> old_pages;
  JET_RETURN_IF_ERROR(CollectIndexPages(pager, index.root_page, &old_pages));
  if (index.usage_map != 0) {
    std::vector<std::uint32_t> mapped;
    JET_RETURN_IF_ERROR(ReadUsageMap(pager, index.usage_map, &mapped));
    std::unordered_set<std::uint32_t> held(old_pages.begin(), old_pages.end());
    for (std::uint32_t pg : mapped) {
      if (held.count(pg)) continue;
      PageRef ref;
      JET_RETURN_IF_ERROR(pager.Get(pg, &ref));
      if ((*ref)[0] == kPageTypeIndexLeaf && PageOwner(*ref) == owner && Le16(ref->data() + kPageFreeSpaceOffset) == kIndexEntrySpace) {
        old_pages.push_back(pg);
      }
    }
  }
  std::size_t reuse = 1;  // old_pages[0] is the root, kept for the top page
  auto next_page = [&](std::uint32_t* pg) -> Status {
    if (reuse < old_pages.size()) {
      *pg = old_pages[reuse++];
      return Status::Ok();
    }
    return AllocateIndexPage(pager, index, pg);
  };

  // Splits one level into pages: each takes entries while they fit with their shared prefix.
  auto split = [](const std::vector<IndexEntry>& level, bool node) {
    std::vector<std::vector<IndexEntry>> pages(1);
    std::size_t sum = 0, prefix = 0;
    for (const IndexEntry& e : level) {
      const std::size_t size = e.key.size() + (node ? 8 : 4);
      auto& page = pages.back();
      if (!page.empty()) {
        std::size_t p = std::min(prefix, CommonPrefixLength(page.front().key, e.key));
        if (sum + size - p * page.size() <= kIndexEntrySpace) {
          page.push_back(e);
          sum += size;
          prefix = p;
          continue;
        }
        pages.emplace_back();
      }
      pages.back().push_back(e);
      sum = size;
      prefix = e.key.size();
    }
    return pages;
  };

  std::vector<IndexEntry> level = entries;
  bool node = false;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    std::vector<std::vector<IndexEntry>> pages = split(level, node);
    const bool top = pages.size() == 1;
    std::vector<std::uint32_t> numbers(pages.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (top) {
        numbers[i] = index.root_page;
      } else {
        JET_RETURN_IF_ERROR(next_page(&numbers[i]));
      }
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      IndexPage ip;
      ip.type = node ? kPageTypeIndexNode : kPageTypeIndexLeaf;
      ip.prev = i ? numbers[i - 1] : 0;
      ip.next = i + 1 < numbers.size() ? numbers[i + 1] : 0;
      ip.entries = pages[i];
      JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, numbers[i], ip));
    }
    if (top) {
      // Pages the index no longer needs become empty leaves that nothing points to.
      for (; reuse < old_pages.size(); ++reuse) {
        IndexPage empty;
        empty.type = kPageTypeIndexLeaf;
        JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, old_pages[reuse], empty));
      }
      return Status::Ok();
    }
    std::vector<IndexEntry> parents;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      IndexEntry e = pages[i].back();
      e.child = numbers[i];
      parents.push_back(std::move(e));
    }
    level.swap(parents);
    node = true;
  }
  return Status::Corrupt("an index deeper than 16 levels");
}

}  // namespace jet

namespace jet {
namespace {

struct PathStep {
  std::uint32_t page = 0;
  // One entry per child (see LoadWithTailEntry); read only when needed (`loaded`): the walk down reads
  // the keys where they lie, and most inserts change no intermediate page.
  IndexPage content;
  bool loaded = false;
  std::size_t child_at = 0;  // for intermediate pages: which entry the path went down
  bool via_tail = false;     // ... and that entry is the page's tail, for which it stores no bytes
};

Status EnsureLoaded(Pager& pager, PathStep* step) {
  if (step->loaded) return Status::Ok();
  step->content = IndexPage{};
  JET_RETURN_IF_ERROR(LoadWithTailEntry(pager, step->page, nullptr, &step->content));
  step->loaded = true;
  return Status::Ok();
}

// From the root down to the leaf where `target` belongs. The leaf's entries are read when
// `leaf_entries` is true; those of the pages above only when a caller asks (EnsureLoaded).
Status Descend(Pager& pager, const RealIndexDef& index, const IndexEntry& target, std::vector<PathStep>* path,
               bool leaf_entries = true) {
  std::unordered_set<std::uint32_t> seen;
  std::uint32_t pg = index.root_page;
  IndexEntryReader reader;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    if (pg == 0 || pg >= pager.page_count()) return Status::Corrupt("an index names a page past the end of the file");
    if (!seen.insert(pg).second) return Status::Corrupt("index page pointers loop");
    PageRef page;
    JET_RETURN_IF_ERROR(pager.Get(pg, &page));
    JET_RETURN_IF_ERROR(reader.Open(*page));
    PathStep step;
    step.page = pg;
    if (!reader.node()) {
      step.content.type = kPageTypeIndexLeaf;
      if (leaf_entries) {
        JET_RETURN_IF_ERROR(ParseIndexPage(*page, &step.content));
        step.loaded = true;
      }
      path->push_back(std::move(step));
      return Status::Ok();
    }
    // The first child whose entry (the last entry below it) does not sort before the target; past the
    // stored entries, the tail; without a tail, the last stored entry's child.
    std::size_t count = 0;
    std::uint32_t child = 0, last_child = 0;
    bool found = false;
    while (reader.Next()) {
      const std::size_t n = std::min(reader.key_size(), target.key.size());
      int c = n ? std::memcmp(reader.key(), target.key.data(), n) : 0;
      if (c == 0) c = reader.key_size() < target.key.size() ? -1 : (reader.key_size() > target.key.size() ? 1 : 0);
      if (c > 0 || (c == 0 && reader.row_pointer() >= target.row_pointer)) {
        child = reader.child();
        found = true;
        break;
      }
      last_child = reader.child();
      ++count;
    }
    JET_RETURN_IF_ERROR(reader.status());
    const std::uint32_t tail = Le32(page->data() + kIndexTailOffset);
    if (found) {
      step.child_at = count;
    } else if (tail != 0) {
      step.child_at = count;
      step.via_tail = true;
      child = tail;
    } else if (count > 0) {
      step.child_at = count - 1;
      child = last_child;
    } else {
      return Status::Corrupt("an empty intermediate index page");
    }
    pg = child;
    path->push_back(std::move(step));
  }
  return Status::Corrupt("an index deeper than 16 levels");
}

// After the last page of `path` changed (its entries loaded and as they are now), brings the entries
// above it up to date (each equals the last entry below its child). *too_full: a page above cannot take
// its changed entry (keys differ in size); nothing was written for it.
Status FixEntriesAbove(Pager& pager, std::uint32_t owner, std::vector<PathStep>& path, bool* too_full) {
  *too_full = false;
  if (path.back().content.entries.empty()) return Status::Ok();
  IndexEntry above = path.back().content.entries.back();  // the last entry below the page changed
  for (std::size_t i = path.size() - 1; i > 0; --i) {
    PathStep& parent = path[i - 1];
    above.child = path[i].page;
    if (parent.via_tail && !parent.loaded) continue;  // the tail's entry is not stored: its bytes stay
    JET_RETURN_IF_ERROR(EnsureLoaded(pager, &parent));
    IndexEntry& cur = parent.content.entries[parent.child_at];
    if (cur.key == above.key && cur.row_pointer == above.row_pointer && cur.child == above.child) return Status::Ok();
    cur = above;
    if (!Fits(parent.content)) {
      *too_full = true;
      return Status::Ok();
    }
    JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, parent.page, parent.content));
    if (parent.child_at + 1 != parent.content.entries.size()) return Status::Ok();
  }
  return Status::Ok();
}

// The index written anew from its leaves (which are complete and linked), with one entry added or removed.
Status RewriteWith(Pager& pager, std::uint32_t owner, const RealIndexDef& index, const IndexEntry* add,
                   const IndexEntry* remove) {
  std::vector<IndexEntry> all;
  JET_RETURN_IF_ERROR(ReadIndexEntries(pager, index, &all));
  if (remove) {
    auto it = std::find_if(all.begin(), all.end(), [&](const IndexEntry& e) {
      return e.key == remove->key && e.row_pointer == remove->row_pointer;
    });
    if (it == all.end()) return Status::NotFound("the entry is not in the index");
    all.erase(it);
  }
  if (add) {
    IndexEntry e = *add;
    e.child = 0;
    all.insert(std::lower_bound(all.begin(), all.end(), e, IndexEntryLess), e);
  }
  return WriteIndex(pager, owner, index, all);
}

Status FixAboveOrRewrite(Pager& pager, std::uint32_t owner, const RealIndexDef& index, std::vector<PathStep>& path) {
  bool too_full = false;
  JET_RETURN_IF_ERROR(FixEntriesAbove(pager, owner, path, &too_full));
  return too_full ? RewriteWith(pager, owner, index, nullptr, nullptr) : Status::Ok();
}

// Adds `e` after the last entry of a leaf in place, when it sorts after it, the page has room and its
// entries keep the bytes they are stored with: the page is then what StoreIndexPage would write for the
// leaf with `e` added, made without taking every entry apart and putting the page together again (an
// insert with a new auto-number lands here). *appended false: nothing was changed; the caller goes the
// general way.
Status AppendToLeaf(Pager& pager, std::uint32_t pgno, const IndexEntry& e, bool* appended) {
  *appended = false;
  PageRef page;
  JET_RETURN_IF_ERROR(pager.Get(pgno, &page));
  const std::uint8_t* p = page->data();
  if (p[0] != kPageTypeIndexLeaf) return Status::Ok();
  IndexEntry last;
  bool empty = false;
  JET_RETURN_IF_ERROR(ParseLastIndexEntry(*page, &last, &empty));
  if (empty || !IndexEntryLess(last, e)) return Status::Ok();
  // Where the first entry ends (it is stored whole from the start of the entry space) and where the
  // last one ends, from the bitmap; the free space must agree with the last.
  std::size_t first_end = 0, last_end = 0;
  for (std::size_t i = kIndexBitmapStart; i < kIndexEntriesStart && first_end == 0; ++i) {
    if (p[i] != 0) first_end = (i - kIndexBitmapStart) * 8 + static_cast<std::size_t>(__builtin_ctz(p[i]));
  }
  for (std::size_t i = kIndexEntriesStart; i-- > kIndexBitmapStart && last_end == 0;) {
    if (p[i] != 0) last_end = (i - kIndexBitmapStart) * 8 + 7 - static_cast<std::size_t>(__builtin_clz(p[i]) - 24);
  }
  if (first_end < 4 || last_end < first_end || last_end > kIndexEntrySpace ||
      Le16(p + 2) != kIndexEntrySpace - last_end) {
    return Status::Ok();
  }
  const std::uint8_t* first_key = p + kIndexEntriesStart;
  const std::size_t first_key_len = first_end - 4;
  auto shared_with_first = [&](const Bytes& key) {
    const std::size_t n = std::min(first_key_len, key.size());
    std::size_t same = 0;
    while (same < n && first_key[same] == key[same]) ++same;
    return same;
  };
  // The shared prefix the engine writes is what the first and last keys share (none for one entry). The
  // stored entries keep their bytes only when the page has that prefix now and keeps it with `e` last;
  // a page of one entry is stored whole either way, and gains the prefix with its second entry.
  const std::size_t prefix = Le16(p + kIndexPrefixOffset);
  const bool single = first_end == last_end;
  const std::size_t new_prefix = shared_with_first(e.key);
  if (single ? prefix != 0 : (prefix != shared_with_first(last.key) || new_prefix != prefix)) return Status::Ok();
  const std::size_t add = e.key.size() + IndexEntryTail(false) - new_prefix;
  if (last_end + add > kIndexEntrySpace) return Status::Ok();
  Page* w;
  JET_RETURN_IF_ERROR(pager.Write(pgno, &w));
  std::uint8_t* out = w->data() + kIndexEntriesStart + last_end;
  std::memcpy(out, e.key.data() + new_prefix, e.key.size() - new_prefix);
  out += e.key.size() - new_prefix;
  RowPointer::Decode(e.row_pointer).EncodeToIndexEntry(out);
  const std::size_t end = last_end + add;
  (*w)[kIndexBitmapStart + end / 8] |= static_cast<std::uint8_t>(1u << (end % 8));
  PutLe16(w->data() + kPageFreeSpaceOffset, static_cast<std::uint16_t>(kIndexEntrySpace - end));
  PutLe16(w->data() + kIndexPrefixOffset, static_cast<std::uint16_t>(new_prefix));
  *appended = true;
  return Status::Ok();
}

}  // namespace

Status IndexInsert(Pager& pager, std::uint32_t owner, const RealIndexDef& index, const IndexEntry& entry) {
  if (entry.key.size() + 8 > kIndexEntrySpace / 2) return Status::InvalidArgument("an index key too long for a page");
  std::vector<PathStep> path;
  JET_RETURN_IF_ERROR(Descend(pager, index, entry, &path, /*leaf_entries=*/false));
  PathStep& leaf = path.back();
  IndexEntry e = entry;
  e.child = 0;
  bool appended = false;
  JET_RETURN_IF_ERROR(AppendToLeaf(pager, leaf.page, e, &appended));
  if (appended) {
    // The entries above only need the leaf's last entry, which is the new one.
    leaf.content.entries.assign(1, e);
    return FixAboveOrRewrite(pager, owner, index, path);
  }
  JET_RETURN_IF_ERROR(LoadIndexPage(pager, leaf.page, nullptr, &leaf.content));
  leaf.loaded = true;
  auto& es = leaf.content.entries;
  es.insert(std::lower_bound(es.begin(), es.end(), e, IndexEntryLess), e);
  if (Fits(leaf.content)) {
    JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, leaf.page, leaf.content));
    return FixAboveOrRewrite(pager, owner, index, path);
  }
  if (path.size() == 1) return RewriteWith(pager, owner, index, &entry, nullptr);
  PathStep& parent = path[path.size() - 2];
  JET_RETURN_IF_ERROR(EnsureLoaded(pager, &parent));
  // Split: the upper part goes to a new page linked in after the leaf. Appending at the very end (the
  // usual case: increasing keys) keeps the old leaf full and starts the new one nearly empty.
  const bool at_end = !IndexEntryLess(e, es[es.size() - 2]) && leaf.content.next == 0;
  const std::size_t keep = at_end ? es.size() - 1 : es.size() / 2;
  IndexPage right;
  right.type = kPageTypeIndexLeaf;
  right.entries.assign(es.begin() + static_cast<std::ptrdiff_t>(keep), es.end());
  IndexPage left = leaf.content;
  left.entries.resize(keep);
  // In the parent, the leaf's entry becomes the left part's last entry and the right part's last entry
  // is added after it (keys differ in size: a null key is shorter). When a part or the parent does not
  // fit, the index is written anew.
  IndexPage new_parent = parent.content;
  auto& pes = new_parent.entries;
  IndexEntry left_above = left.entries.back();
  left_above.child = leaf.page;
  IndexEntry right_above = right.entries.back();
  pes[parent.child_at] = left_above;
  pes.insert(pes.begin() + static_cast<std::ptrdiff_t>(parent.child_at + 1), right_above);
  if (!Fits(left) || !Fits(right) || !Fits(new_parent)) return RewriteWith(pager, owner, index, &entry, nullptr);

  std::uint32_t right_pg;
  JET_RETURN_IF_ERROR(AllocateIndexPage(pager, index, &right_pg));
  right.prev = leaf.page;
  right.next = leaf.content.next;
  if (right.next != 0) {
    IndexPage next;
    JET_RETURN_IF_ERROR(LoadIndexPage(pager, right.next, nullptr, &next));
    next.prev = right_pg;
    Page* p;
    JET_RETURN_IF_ERROR(pager.Write(right.next, &p));
    JET_RETURN_IF_ERROR(EncodeIndexPage(next, p));  // as it was, with its own prefix
  }
  left.next = right_pg;
  JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, leaf.page, left));
  JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, right_pg, right));
  pes[parent.child_at + 1].child = right_pg;
  parent.content = std::move(new_parent);
  JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, parent.page, parent.content));
  // The parent's last entry may have changed: continue above it.
  path.pop_back();
  return FixAboveOrRewrite(pager, owner, index, path);
}

Status IndexRemove(Pager& pager, std::uint32_t owner, const RealIndexDef& index, const IndexEntry& entry) {
  std::vector<PathStep> path;
  JET_RETURN_IF_ERROR(Descend(pager, index, entry, &path));
  PathStep& leaf = path.back();
  auto& es = leaf.content.entries;
  auto it = std::find_if(es.begin(), es.end(), [&](const IndexEntry& e) {
    return e.key == entry.key && e.row_pointer == entry.row_pointer;
  });
  if (it == es.end() || (es.size() == 1 && path.size() > 1)) return RewriteWith(pager, owner, index, nullptr, &entry);
  es.erase(it);
  JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, leaf.page, leaf.content));
  return FixAboveOrRewrite(pager, owner, index, path);
}

}  // namespace jet
