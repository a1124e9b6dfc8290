#include "jet/index_page.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "jet/bytes.h"

namespace jet {

Status ParseIndexPage(const Page& page, IndexPage* out) {
  const std::uint8_t* p = page.data();
  out->type = p[0];
  if (out->type != kPageTypeIndexNode && out->type != kPageTypeIndexLeaf) {
    return Status::Corrupt("an index points to a page that is not an index page");
  }
  out->owner = Le32(p + 4);
  out->prev = Le32(p + 8);
  out->next = Le32(p + 12);
  out->tail = Le32(p + 16);
  std::uint16_t prefix_len = Le16(p + 20);
  out->entries.clear();
  const std::size_t tail_bytes = out->type == kPageTypeIndexLeaf ? 4 : 8;
  std::vector<std::size_t> starts{kIndexEntriesStart};
  for (std::size_t i = kIndexBitmapStart; i < kIndexEntriesStart; ++i) {
    std::uint8_t b = p[i];
    if (b == 0) continue;
    for (int k = 0; k < 8; ++k) {
      if ((b >> k) & 1) {
        std::size_t off = kIndexEntriesStart + (i - kIndexBitmapStart) * 8 + static_cast<std::size_t>(k);
        if (off > kPageSize) return Status::Corrupt("an index entry bitmap points past the page");
        starts.push_back(off);
      }
    }
  }
  if (starts.size() == 1) return Status::Ok();  // no entries
  Bytes prefix;
  for (std::size_t e = 0; e + 1 < starts.size(); ++e) {
    std::size_t a = starts[e], b = starts[e + 1];
    if (b <= a) return Status::Corrupt("index entries out of order");
    Bytes full;
    if (e == 0) {
      full.assign(p + a, p + b);
      if (prefix_len > full.size()) return Status::Corrupt("an index prefix is longer than the first entry");
      prefix.assign(full.begin(), full.begin() + prefix_len);
    } else {
      full = prefix;
      full.insert(full.end(), p + a, p + b);
    }
    if (full.size() < tail_bytes) return Status::Corrupt("an index entry is shorter than its row pointer");
    IndexEntry entry;
    std::size_t key_len = full.size() - tail_bytes;
    entry.key.assign(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(key_len));
    entry.row_pointer = (Be24(full.data() + key_len) << 8) | full[key_len + 3];
    if (out->type == kPageTypeIndexNode) entry.child = Be32(full.data() + key_len + 4);
    out->entries.push_back(std::move(entry));
  }
  return Status::Ok();
}

Bytes EncodeLongKey(std::int32_t v, bool ascending) {
  Bytes k(5);
  k[0] = 0x7F;
  PutBe32(k.data() + 1, static_cast<std::uint32_t>(v) ^ 0x80000000u);
  if (!ascending) {
    for (auto& b : k) b = static_cast<std::uint8_t>(~b);
  }
  return k;
}

namespace {

// Byte-wise order of two keys (a shorter key that is a prefix of a longer one sorts first).
int CompareKeys(const Bytes& a, const Bytes& b) {
  std::size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

Status LoadIndexPage(Pager& pager, std::uint32_t pgno, std::unordered_set<std::uint32_t>& seen, IndexPage* out) {
  if (!seen.insert(pgno).second) return Status::Corrupt("index page pointers loop");
  PageRef page;
  JET_RETURN_IF_ERROR(pager.Get(pgno, &page));
  return ParseIndexPage(*page, out);
}

}  // namespace

Status ReadIndexEntries(Pager& pager, const RealIndexDef& index, std::vector<IndexEntry>* out) {
  out->clear();
  std::unordered_set<std::uint32_t> seen;
  IndexPage page;
  JET_RETURN_IF_ERROR(LoadIndexPage(pager, index.root_page, seen, &page));
  // Down the leftmost path to the first leaf.
  while (page.type == kPageTypeIndexNode) {
    if (page.entries.empty()) return Status::Ok();
    std::uint32_t child = page.entries.front().child;
    JET_RETURN_IF_ERROR(LoadIndexPage(pager, child, seen, &page));
  }
  // Along the leaves.
  for (;;) {
    for (IndexEntry& e : page.entries) out->push_back(std::move(e));
    if (page.next == 0) break;
    JET_RETURN_IF_ERROR(LoadIndexPage(pager, page.next, seen, &page));
    if (page.type != kPageTypeIndexLeaf) return Status::Corrupt("an index leaf links to a non-leaf page");
  }
  return Status::Ok();
}

Status FindIndexKey(Pager& pager, const RealIndexDef& index, const Bytes& key, bool* found, IndexEntry* entry) {
  *found = false;
  std::unordered_set<std::uint32_t> seen;
  IndexPage page;
  JET_RETURN_IF_ERROR(LoadIndexPage(pager, index.root_page, seen, &page));
  while (page.type == kPageTypeIndexNode) {
    if (page.entries.empty()) return Status::Ok();
    // Each entry equals the last entry of its child: take the first child whose last key is >= key.
    auto it = std::find_if(page.entries.begin(), page.entries.end(),
                           [&](const IndexEntry& e) { return CompareKeys(e.key, key) >= 0; });
    std::uint32_t child = it == page.entries.end() ? (page.tail ? page.tail : page.entries.back().child) : it->child;
    JET_RETURN_IF_ERROR(LoadIndexPage(pager, child, seen, &page));
  }
  for (;;) {
    for (const IndexEntry& e : page.entries) {
      int c = CompareKeys(e.key, key);
      if (c == 0) {
        *found = true;
        *entry = e;
        return Status::Ok();
      }
      if (c > 0) return Status::Ok();
    }
    if (page.next == 0) return Status::Ok();
    JET_RETURN_IF_ERROR(LoadIndexPage(pager, page.next, seen, &page));
  }
}

}  // namespace jet

namespace jet {
namespace {

constexpr std::size_t kIndexEntrySpace = kPageSize - kIndexEntriesStart;

Bytes EntryBytes(const IndexEntry& e, bool node) {
  Bytes b = e.key;
  std::uint8_t tail[8];
  PutBe24(tail, e.row_pointer >> 8);
  tail[3] = static_cast<std::uint8_t>(e.row_pointer & 0xFF);
  PutBe32(tail + 4, e.child);
  b.insert(b.end(), tail, tail + (node ? 8 : 4));
  return b;
}

// Fails, leaving the page as it was, when the entries do not fit on one page.
Status FillIndexPage(Page* p, bool node, std::uint32_t owner, std::uint32_t prev, std::uint32_t next,
                     const std::vector<Bytes>& entries) {
  std::size_t total = 0;
  for (const Bytes& e : entries) total += e.size();
  if (total > kIndexEntrySpace) return Status::Unsupported("the index entries do not fit on one index page");
  p->fill(0);
  (*p)[0] = node ? kPageTypeIndexNode : kPageTypeIndexLeaf;
  (*p)[1] = 0x01;
  PutLe32(p->data() + 4, owner);
  PutLe32(p->data() + 8, prev);
  PutLe32(p->data() + 12, next);
  std::size_t pos = kIndexEntriesStart;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::memcpy(p->data() + pos, entries[i].data(), entries[i].size());
    pos += entries[i].size();
    std::size_t bit = pos - kIndexEntriesStart;  // where the next entry (or the end) begins
    (*p)[kIndexBitmapStart + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
  }
  PutLe16(p->data() + 2, static_cast<std::uint16_t>(kPageSize - pos));
  return Status::Ok();
}

// Every page the index holds now (root first), bounded and loop-safe.
Status CollectIndexPages(Pager& pager, std::uint32_t root, std::vector<std::uint32_t>* pages) {
  std::unordered_set<std::uint32_t> seen;
  std::vector<std::uint32_t> level{root};
  while (!level.empty()) {
    std::vector<std::uint32_t> below;
    for (std::uint32_t pg : level) {
      if (!seen.insert(pg).second) return Status::Corrupt("index page pointers loop");
      pages->push_back(pg);
      PageRef ref;
      JET_RETURN_IF_ERROR(pager.Get(pg, &ref));
      IndexPage ip;
      JET_RETURN_IF_ERROR(ParseIndexPage(*ref, &ip));
      if (ip.type == kPageTypeIndexNode) {
        for (const auto& e : ip.entries) {
          if (!seen.count(e.child)) below.push_back(e.child);
        }
      }
    }
    level.swap(below);
  }
  return Status::Ok();
}

}  // namespace

bool IndexEntryLess(const IndexEntry& a, const IndexEntry& b) {
  int c = CompareKeys(a.key, b.key);
  if (c != 0) return c < 0;
  return a.row_pointer < b.row_pointer;
}

Status WriteIndex(Pager& pager, std::uint32_t owner, const RealIndexDef& index, const std::vector<IndexEntry>& entries) {
  for (const IndexEntry& e : entries) {
    if (e.key.size() + 8 > kIndexEntrySpace / 2) return Status::InvalidArgument("an index key too long for a page");
  }
  std::vector<std::uint32_t> old_pages;
  JET_RETURN_IF_ERROR(CollectIndexPages(pager, index.root_page, &old_pages));
  std::size_t reuse = 1;  // old_pages[0] is the root, kept for the top page
  auto next_page = [&](std::uint32_t* pg) -> Status {
    if (reuse < old_pages.size()) {
      *pg = old_pages[reuse++];
      return Status::Ok();
    }
    Page* p;
    return pager.Allocate(pg, &p);
  };

  // Split the entries of one level into pages.
  struct Built {
    std::vector<std::vector<Bytes>> pages;
    std::vector<IndexEntry> last;  // last entry of each page
  };
  auto split = [](const std::vector<IndexEntry>& level, bool node) {
    Built b;
    std::size_t used = kIndexEntrySpace + 1;
    for (const IndexEntry& e : level) {
      Bytes eb = EntryBytes(e, node);
      if (used + eb.size() > kIndexEntrySpace) {
        b.pages.emplace_back();
        b.last.emplace_back();
        used = 0;
      }
      used += eb.size();
      b.pages.back().push_back(std::move(eb));
      b.last.back() = e;
    }
    if (b.pages.empty()) {
      b.pages.emplace_back();
      b.last.emplace_back();
    }
    return b;
  };

  std::vector<IndexEntry> level = entries;
  bool node = false;
  for (int depth = 0; depth < 16; ++depth) {
    Built b = split(level, node);
    bool top = b.pages.size() == 1;
    std::vector<std::uint32_t> numbers(b.pages.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (top) {
        numbers[i] = index.root_page;
      } else {
        JET_RETURN_IF_ERROR(next_page(&numbers[i]));
      }
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      Page* p;
      JET_RETURN_IF_ERROR(pager.Write(numbers[i], &p));
      JET_RETURN_IF_ERROR(
          FillIndexPage(p, node, owner, i ? numbers[i - 1] : 0, i + 1 < numbers.size() ? numbers[i + 1] : 0, b.pages[i]));
    }
    if (top) {
      // Pages the index no longer needs become empty leaves that nothing points to.
      for (; reuse < old_pages.size(); ++reuse) {
        Page* p;
        JET_RETURN_IF_ERROR(pager.Write(old_pages[reuse], &p));
        JET_RETURN_IF_ERROR(FillIndexPage(p, false, owner, 0, 0, {}));
      }
      return Status::Ok();
    }
    std::vector<IndexEntry> parents;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      IndexEntry e = b.last[i];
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
  IndexPage content;
  std::size_t child_at = 0;  // for node pages: which entry the path went down
};

std::size_t EntriesSize(const std::vector<IndexEntry>& entries, bool node) {
  std::size_t n = 0;
  for (const IndexEntry& e : entries) n += e.key.size() + (node ? 8 : 4);
  return n;
}

Status StoreIndexPage(Pager& pager, std::uint32_t owner, std::uint32_t pgno, const IndexPage& ip) {
  bool node = ip.type == kPageTypeIndexNode;
  std::vector<Bytes> bytes;
  for (const IndexEntry& e : ip.entries) bytes.push_back(EntryBytes(e, node));
  Page* p;
  JET_RETURN_IF_ERROR(pager.Write(pgno, &p));
  return FillIndexPage(p, node, owner, ip.prev, ip.next, bytes);
}

// From the root down to the leaf where `target` belongs.
Status Descend(Pager& pager, const RealIndexDef& index, const IndexEntry& target, std::vector<PathStep>* path) {
  std::unordered_set<std::uint32_t> seen;
  std::uint32_t pg = index.root_page;
  for (;;) {
    PathStep step;
    step.page = pg;
    JET_RETURN_IF_ERROR(LoadIndexPage(pager, pg, seen, &step.content));
    if (step.content.type == kPageTypeIndexLeaf) {
      path->push_back(std::move(step));
      return Status::Ok();
    }
    if (step.content.entries.empty()) return Status::Corrupt("an empty intermediate index page");
    auto& es = step.content.entries;
    auto it = std::find_if(es.begin(), es.end(), [&](const IndexEntry& e) { return !IndexEntryLess(e, target); });
    step.child_at = it == es.end() ? es.size() - 1 : static_cast<std::size_t>(it - es.begin());
    pg = es[step.child_at].child;
    path->push_back(std::move(step));
  }
}

// After a page's entries changed, brings the separators above it up to date (each separator equals
// the last entry of its child).
Status FixSeparators(Pager& pager, std::uint32_t owner, std::vector<PathStep>& path) {
  for (std::size_t i = path.size() - 1; i > 0; --i) {
    PathStep& child = path[i];
    PathStep& parent = path[i - 1];
    if (child.content.entries.empty()) return Status::Ok();
    IndexEntry sep = child.content.entries.back();
    sep.child = child.page;
    IndexEntry& cur = parent.content.entries[parent.child_at];
    if (cur.key == sep.key && cur.row_pointer == sep.row_pointer) return Status::Ok();
    cur = sep;
    JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, parent.page, parent.content));
    if (parent.child_at + 1 != parent.content.entries.size()) return Status::Ok();
  }
  return Status::Ok();
}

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
  if (add) all.insert(std::lower_bound(all.begin(), all.end(), *add, IndexEntryLess), *add);
  return WriteIndex(pager, owner, index, all);
}

}  // namespace

Status IndexInsert(Pager& pager, std::uint32_t owner, const RealIndexDef& index, const IndexEntry& entry) {
  if (entry.key.size() + 8 > kIndexEntrySpace / 2) return Status::InvalidArgument("an index key too long for a page");
  std::vector<PathStep> path;
  JET_RETURN_IF_ERROR(Descend(pager, index, entry, &path));
  PathStep& leaf = path.back();
  auto& es = leaf.content.entries;
  IndexEntry e = entry;
  e.child = 0;
  es.insert(std::lower_bound(es.begin(), es.end(), e, IndexEntryLess), e);
  if (EntriesSize(es, false) <= kIndexEntrySpace) {
    JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, leaf.page, leaf.content));
    return FixSeparators(pager, owner, path);
  }
  if (path.size() == 1) return RewriteWith(pager, owner, index, &entry, nullptr);
  PathStep& parent = path[path.size() - 2];
  // Split: the upper half goes to a new page linked in after the leaf. Appending at the very end
  // (the usual case: increasing keys) keeps the old leaf full and starts the new one nearly empty.
  bool at_end = !IndexEntryLess(e, es[es.size() - 2]) && leaf.content.next == 0;
  std::size_t keep = at_end ? es.size() - 1 : es.size() / 2;
  // In the parent, the leaf's entry becomes the left half's last key and the right half's last key is
  // added (keys differ in size: a null key is shorter): when the parent cannot take both, the index
  // is written anew.
  const std::size_t parent_after = EntriesSize(parent.content.entries, true) -
                                   (parent.content.entries[parent.child_at].key.size() + 8) +
                                   (es[keep - 1].key.size() + 8) + (es.back().key.size() + 8);
  if (parent_after > kIndexEntrySpace) return RewriteWith(pager, owner, index, &entry, nullptr);
  IndexPage right;
  right.type = kPageTypeIndexLeaf;
  right.entries.assign(es.begin() + static_cast<std::ptrdiff_t>(keep), es.end());
  es.resize(keep);
  std::uint32_t right_pg;
  Page* p;
  JET_RETURN_IF_ERROR(pager.Allocate(&right_pg, &p));
  right.prev = leaf.page;
  right.next = leaf.content.next;
  if (right.next != 0) {
    PageRef nref;
    JET_RETURN_IF_ERROR(pager.Get(right.next, &nref));
    IndexPage next;
    JET_RETURN_IF_ERROR(ParseIndexPage(*nref, &next));
    next.prev = right_pg;
    JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, right.next, next));
  }
  leaf.content.next = right_pg;
  JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, leaf.page, leaf.content));
  JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, right_pg, right));
  IndexEntry left_sep = es.back();
  left_sep.child = leaf.page;
  IndexEntry right_sep = right.entries.back();
  right_sep.child = right_pg;
  auto& pes = parent.content.entries;
  pes[parent.child_at] = left_sep;
  pes.insert(pes.begin() + static_cast<std::ptrdiff_t>(parent.child_at + 1), right_sep);
  JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, parent.page, parent.content));
  // The parent's last entry may have changed: continue above it.
  path.pop_back();
  parent.child_at = parent.content.entries.size() - 1;
  if (pes.back().child == right_pg && path.size() > 1) {
    std::vector<PathStep> up(path.begin(), path.end());
    for (std::size_t i = up.size() - 1; i > 0; --i) {
      PathStep& child = up[i];
      PathStep& par = up[i - 1];
      IndexEntry sep = child.content.entries.back();
      sep.child = child.page;
      par.content.entries[par.child_at] = sep;
      JET_RETURN_IF_ERROR(StoreIndexPage(pager, owner, par.page, par.content));
      if (par.child_at + 1 != par.content.entries.size()) break;
    }
  }
  return Status::Ok();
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
  return FixSeparators(pager, owner, path);
}

}  // namespace jet
