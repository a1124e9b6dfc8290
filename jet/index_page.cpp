#include "jet/index_page.h"

#include <algorithm>
#include <cstring>

#include "jet/bytes.h"

namespace jet {
namespace {

Bytes EntryBytes(const IndexEntry& e, bool node) {
  Bytes b = e.key;
  std::uint8_t tail[8];
  PutBe24(tail, e.row_pointer >> 8);
  tail[3] = static_cast<std::uint8_t>(e.row_pointer & 0xFF);
  PutBe32(tail + 4, e.child);
  b.insert(b.end(), tail, tail + (node ? 8 : 4));
  return b;
}

}  // namespace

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

std::size_t IndexEntriesSize(const std::vector<IndexEntry>& entries, bool node, std::size_t prefix_len) {
  std::size_t n = 0;
  for (const IndexEntry& e : entries) n += e.key.size() + (node ? 8 : 4);
  if (entries.size() > 1) n -= prefix_len * (entries.size() - 1);
  return n;
}

std::uint16_t SharedKeyPrefix(const std::vector<IndexEntry>& entries) {
  if (entries.size() < 2) return 0;
  std::size_t n = entries.front().key.size();
  for (std::size_t i = 1; i < entries.size() && n > 0; ++i) {
    const Bytes& k = entries[i].key;
    n = std::min(n, k.size());
    std::size_t same = 0;
    while (same < n && k[same] == entries.front().key[same]) ++same;
    n = same;
  }
  return static_cast<std::uint16_t>(n);
}

Status EncodeIndexPage(const IndexPage& ip, Page* p) {
  const bool node = ip.IsNode();
  std::vector<Bytes> bytes;
  bytes.reserve(ip.entries.size());
  for (const IndexEntry& e : ip.entries) bytes.push_back(EntryBytes(e, node));
  const std::size_t prefix = ip.prefix_len;
  if (!bytes.empty() && prefix > bytes.front().size()) {
    return Status::InvalidArgument("an index prefix is longer than the first entry");
  }
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    if (bytes[i].size() < prefix || !std::equal(bytes[i].begin(), bytes[i].begin() + static_cast<std::ptrdiff_t>(prefix),
                                                 bytes.front().begin())) {
      return Status::InvalidArgument("an index entry does not begin with the page's shared prefix");
    }
  }
  if (IndexEntriesSize(ip.entries, node, prefix) > kIndexEntrySpace) {
    return Status::Unsupported("the index entries do not fit on one index page");
  }
  p->fill(0);
  (*p)[0] = ip.type;
  (*p)[1] = 0x01;
  PutLe32(p->data() + 4, ip.owner);
  PutLe32(p->data() + kIndexPrevOffset, ip.prev);
  PutLe32(p->data() + kIndexNextOffset, ip.next);
  PutLe32(p->data() + kIndexTailOffset, node ? ip.tail : 0);
  PutLe16(p->data() + kIndexPrefixOffset, bytes.empty() ? 0 : static_cast<std::uint16_t>(prefix));
  std::size_t pos = kIndexEntriesStart;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::size_t skip = i == 0 ? 0 : prefix;
    std::memcpy(p->data() + pos, bytes[i].data() + skip, bytes[i].size() - skip);
    pos += bytes[i].size() - skip;
    std::size_t bit = pos - kIndexEntriesStart;  // where this entry ends
    (*p)[kIndexBitmapStart + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
  }
  PutLe16(p->data() + 2, static_cast<std::uint16_t>(kPageSize - pos));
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
