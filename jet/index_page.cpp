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

void FillIndexPage(Page* p, bool node, std::uint32_t owner, std::uint32_t prev, std::uint32_t next,
                   const std::vector<Bytes>& entries) {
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
      FillIndexPage(p, node, owner, i ? numbers[i - 1] : 0, i + 1 < numbers.size() ? numbers[i + 1] : 0, b.pages[i]);
    }
    if (top) {
      // Pages the index no longer needs become empty leaves that nothing points to.
      for (; reuse < old_pages.size(); ++reuse) {
        Page* p;
        JET_RETURN_IF_ERROR(pager.Write(old_pages[reuse], &p));
        FillIndexPage(p, false, owner, 0, 0, {});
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
