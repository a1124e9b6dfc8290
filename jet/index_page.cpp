#include "jet/index_page.h"

#include <algorithm>
#include <cstring>

#include "jet/bytes.h"

namespace jet {

Status ParseIndexPage(const Page& page, IndexPage* out) {
  const std::uint8_t* p = page.data();
  out->type = p[0];
  if (out->type != kPageTypeIndexNode && out->type != kPageTypeIndexLeaf) {
    return Status::Corrupt("an index points to a page that is not an index page");
  }
  out->owner = Le32(p + 4);
  out->prev = Le32(p + kIndexPrevOffset);
  out->next = Le32(p + kIndexNextOffset);
  out->tail = out->IsNode() ? Le32(p + kIndexTailOffset) : 0;
  out->prefix_len = Le16(p + kIndexPrefixOffset);
  out->entries.clear();
  const std::size_t tail_bytes = out->IsNode() ? 8 : 4;
  // Entry boundaries in the page's (prefix-compressed) entry bytes.
  std::vector<std::size_t> ends;
  for (std::size_t i = kIndexBitmapStart; i < kIndexEntriesStart; ++i) {
    std::uint8_t b = p[i];
    if (b == 0) continue;
    for (int k = 0; k < 8; ++k) {
      if ((b >> k) & 1) {
        std::size_t end = (i - kIndexBitmapStart) * 8 + static_cast<std::size_t>(k);
        if (end > kIndexEntrySpace) return Status::Corrupt("an index entry bitmap points past the page");
        ends.push_back(end);
      }
    }
  }
  Bytes prefix;
  std::size_t start = 0;
  for (std::size_t e = 0; e < ends.size(); ++e) {
    std::size_t end = ends[e];
    if (end <= start) return Status::Corrupt("index entries out of order");
    const std::uint8_t* a = p + kIndexEntriesStart + start;
    const std::uint8_t* b = p + kIndexEntriesStart + end;
    Bytes full;
    if (e == 0) {
      full.assign(a, b);
      if (out->prefix_len > full.size()) return Status::Corrupt("an index prefix is longer than the first entry");
      prefix.assign(full.begin(), full.begin() + out->prefix_len);
    } else {
      full = prefix;
      full.insert(full.end(), a, b);
    }
    if (full.size() < tail_bytes) return Status::Corrupt("an index entry is shorter than its row pointer");
    IndexEntry entry;
    std::size_t key_len = full.size() - tail_bytes;
    entry.key.assign(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(key_len));
    entry.row_pointer = (Be24(full.data() + key_len) << 8) | full[key_len + 3];
    if (out->IsNode()) entry.child = Be32(full.data() + key_len + 4);
    out->entries.push_back(std::move(entry));
    start = end;
  }
  return Status::Ok();
}

std::size_t IndexEntriesSize(const IndexEntry* entries, std::size_t count, bool node, std::size_t prefix_len) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; ++i) n += entries[i].key.size() + (node ? 8 : 4);
  if (count > 1) n -= prefix_len * (count - 1);
  return n;
}

std::size_t IndexEntriesSize(const std::vector<IndexEntry>& entries, bool node, std::size_t prefix_len) {
  return IndexEntriesSize(entries.data(), entries.size(), node, prefix_len);
}

std::uint16_t SharedKeyPrefix(const IndexEntry* entries, std::size_t count) {
  if (count < 2) return 0;
  // Entries are in key order: what the first and the last share, all share.
  const Bytes& a = entries[0].key;
  const Bytes& b = entries[count - 1].key;
  std::size_t n = std::min(a.size(), b.size()), same = 0;
  while (same < n && a[same] == b[same]) ++same;
  return static_cast<std::uint16_t>(same);
}

std::uint16_t SharedKeyPrefix(const std::vector<IndexEntry>& entries) {
  return SharedKeyPrefix(entries.data(), entries.size());
}

namespace {

// Byte `i` of an entry as stored whole: key, row pointer (3 bytes big-endian page, 1 byte row), child.
std::uint8_t EntryByte(const IndexEntry& e, std::size_t i) {
  if (i < e.key.size()) return e.key[i];
  i -= e.key.size();
  if (i < 3) return static_cast<std::uint8_t>(e.row_pointer >> (8 * (3 - i)));
  if (i == 3) return static_cast<std::uint8_t>(e.row_pointer & 0xFF);
  return static_cast<std::uint8_t>(e.child >> (8 * (7 - i)));
}

}  // namespace

Status EncodeIndexEntries(std::uint8_t type, std::uint32_t owner, std::uint32_t prev, std::uint32_t next,
                          std::uint32_t tail, std::size_t prefix, const IndexEntry* entries, std::size_t count, Page* p) {
  const bool node = type == kPageTypeIndexNode;
  const std::size_t tail_bytes = node ? 8 : 4;
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t size = entries[i].key.size() + tail_bytes;
    if (i == 0) {
      if (prefix > size) return Status::InvalidArgument("an index prefix is longer than the first entry");
    } else {
      if (size < prefix) return Status::InvalidArgument("an index entry does not begin with the page's shared prefix");
      for (std::size_t k = 0; k < prefix; ++k) {
        if (EntryByte(entries[i], k) != EntryByte(entries[0], k)) {
          return Status::InvalidArgument("an index entry does not begin with the page's shared prefix");
        }
      }
    }
    total += i == 0 ? size : size - prefix;
  }
  if (total > kIndexEntrySpace) return Status::Unsupported("the index entries do not fit on one index page");
  p->fill(0);
  (*p)[0] = type;
  (*p)[1] = 0x01;
  PutLe32(p->data() + 4, owner);
  PutLe32(p->data() + kIndexPrevOffset, prev);
  PutLe32(p->data() + kIndexNextOffset, next);
  PutLe32(p->data() + kIndexTailOffset, node ? tail : 0);
  PutLe16(p->data() + kIndexPrefixOffset, count == 0 ? 0 : static_cast<std::uint16_t>(prefix));
  std::uint8_t* out = p->data() + kIndexEntriesStart;
  for (std::size_t i = 0; i < count; ++i) {
    const IndexEntry& e = entries[i];
    std::size_t skip = i == 0 ? 0 : prefix;
    const std::size_t size = e.key.size() + tail_bytes;
    if (skip < e.key.size()) {
      std::memcpy(out, e.key.data() + skip, e.key.size() - skip);
      out += e.key.size() - skip;
      skip = e.key.size();
    }
    for (; skip < size; ++skip) *out++ = EntryByte(e, skip);
    const std::size_t bit = static_cast<std::size_t>(out - (p->data() + kIndexEntriesStart));  // where it ends
    (*p)[kIndexBitmapStart + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
  }
  PutLe16(p->data() + 2, static_cast<std::uint16_t>(kPageSize - static_cast<std::size_t>(out - p->data())));
  return Status::Ok();
}

Status EncodeIndexPage(const IndexPage& ip, Page* p) {
  return EncodeIndexEntries(ip.type, ip.owner, ip.prev, ip.next, ip.tail, ip.prefix_len, ip.entries.data(),
                            ip.entries.size(), p);
}

Status ParseLastIndexEntry(const Page& page, IndexEntry* out, bool* empty) {
  const std::uint8_t* p = page.data();
  if (p[0] != kPageTypeIndexNode && p[0] != kPageTypeIndexLeaf) {
    return Status::Corrupt("an index points to a page that is not an index page");
  }
  const bool node = p[0] == kPageTypeIndexNode;
  const std::size_t tail_bytes = node ? 8 : 4;
  // The last two entry ends.
  std::size_t ends[2] = {0, 0};
  std::size_t found = 0;
  for (std::size_t i = kIndexEntriesStart; i-- > kIndexBitmapStart && found < 2;) {
    std::uint8_t b = p[i];
    for (int k = 7; k >= 0 && b != 0 && found < 2; --k) {
      if ((b >> k) & 1) ends[found++] = (i - kIndexBitmapStart) * 8 + static_cast<std::size_t>(k);
    }
  }
  *empty = found == 0;
  if (found == 0) return Status::Ok();
  const std::size_t end = ends[0], start = found == 2 ? ends[1] : 0;
  if (end > kIndexEntrySpace || end <= start) return Status::Corrupt("an index entry bitmap points past the page");
  Bytes full;
  if (found == 2) {
    const std::size_t prefix = Le16(p + kIndexPrefixOffset);
    if (prefix > start) return Status::Corrupt("an index prefix is longer than the first entry");
    full.assign(p + kIndexEntriesStart, p + kIndexEntriesStart + prefix);
  }
  full.insert(full.end(), p + kIndexEntriesStart + start, p + kIndexEntriesStart + end);
  if (full.size() < tail_bytes) return Status::Corrupt("an index entry is shorter than its row pointer");
  const std::size_t key_len = full.size() - tail_bytes;
  out->key.assign(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(key_len));
  out->row_pointer = (Be24(full.data() + key_len) << 8) | full[key_len + 3];
  out->child = node ? Be32(full.data() + key_len + 4) : 0;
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

int CompareIndexKeys(const Bytes& a, const Bytes& b) {
  std::size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool IndexEntryLess(const IndexEntry& a, const IndexEntry& b) {
  int c = CompareIndexKeys(a.key, b.key);
  if (c != 0) return c < 0;
  return a.row_pointer < b.row_pointer;
}

}  // namespace jet
