/*
 * Reads and builds index pages. IndexEntryReader walks the entry bitmap to find where each entry
 * ends and rebuilds each entry from the shared prefix and its stored bytes. ParseIndexPage and
 * ParseLastIndexEntry build on this, the latter reading only the two highest bitmap bits.
 * EncodeIndexEntries does the reverse: it strips the prefix from every entry after the first and
 * sets one bitmap bit per entry end. The sizing, prefix and key-order helpers let a caller choose
 * a prefix and check that the entries fit before encoding.
 */
#include "jet/index_page.h"

#include <algorithm>
#include <cstring>

#include "jet/bytes.h"
#include "jet/row_pointer.h"

namespace jet {

// Resets the walk, so one reader can be reopened on page after page. Only the type byte is checked
// here; damage in the bitmap or entries shows up in Next.
Status IndexEntryReader::Open(const Page& page) {
  p_ = page.data();
  if (p_[0] != kPageTypeIndexNode && p_[0] != kPageTypeIndexLeaf) {
    status_ = Status::Corrupt("an index points to a page that is not an index page");
    return status_;
  }
  node_ = p_[0] == kPageTypeIndexNode;
  prefix_len_ = Le16(p_ + kIndexPrefixOffset);
  bit_ = 0;
  start_ = 0;
  count_ = 0;
  key_size_ = 0;
  status_ = Status::Ok();
  return status_;
}

bool IndexEntryReader::Next() {
  if (!status_.ok() || p_ == nullptr) return false;
  // The next set bit of the entry bitmap: where the next entry ends.
  constexpr std::size_t kBits = (kIndexEntriesStart - kIndexBitmapStart) * 8;
  std::size_t end = kBits;
  while (bit_ < kBits) {
    // The byte is shifted so that bits already consumed drop out. Example: with bit_ = 10 and
    // bitmap byte 1 = 0b00101000, the shift by 2 leaves 0b1010, ctz gives 1, the entry ends at 11,
    // and the scan resumes at 12.
    const std::uint8_t b = static_cast<std::uint8_t>(p_[kIndexBitmapStart + bit_ / 8] >> (bit_ % 8));
    if (b == 0) {
      bit_ = (bit_ / 8 + 1) * 8;
      continue;
    }
    end = bit_ + static_cast<std::size_t>(__builtin_ctz(b));
    bit_ = end + 1;
    break;
  }
  if (end == kBits) return false;
  if (end > kIndexEntrySpace) {
    status_ = Status::Corrupt("an index entry bitmap points past the page");
    return false;
  }
  // Ends only grow in scan order, so this rejects an entry of zero bytes, which is otherwise
  // possible only for a first entry ending at 0.
  if (end <= start_) {
    status_ = Status::Corrupt("index entries out of order");
    return false;
  }
  const std::uint8_t* entries = p_ + kIndexEntriesStart;
  // Every entry but the first is stored without the prefix it shares with the first.
  std::size_t size = end - start_;
  if (count_ == 0) {
    if (prefix_len_ > size) {
      status_ = Status::Corrupt("an index prefix is longer than the first entry");
      return false;
    }
    // The prefix for later entries is copied from the page's first entry, not from full_, which
    // the next call overwrites.
    std::memcpy(full_, entries, size);
  } else {
    std::memcpy(full_, entries, prefix_len_);
    std::memcpy(full_ + prefix_len_, entries + start_, size);
    size += prefix_len_;
  }
  const std::size_t tail_bytes = IndexEntryTail(node_);
  if (size < tail_bytes) {
    status_ = Status::Corrupt("an index entry is shorter than its row pointer");
    return false;
  }
  key_size_ = size - tail_bytes;
  start_ = end;
  ++count_;
  return true;
}

std::uint32_t IndexEntryReader::row_pointer() const {
  return RowPointer::DecodeFromIndexEntry(full_ + key_size_).Encode();
}

std::uint32_t IndexEntryReader::child() const { return node_ ? Be32(full_ + key_size_ + kIndexRowPointerSize) : 0; }

void IndexEntryReader::CopyTo(IndexEntry* out) const {
  out->key.assign(full_, full_ + key_size_);
  out->row_pointer = row_pointer();
  out->child = child();
}

Status ParseIndexPage(const Page& page, IndexPage* out) {
  IndexEntryReader reader;
  JET_RETURN_IF_ERROR(reader.Open(page));
  const std::uint8_t* p = page.data();
  out->type = p[0];
  out->owner = PageOwner(page);
  out->prev = Le32(p + kIndexPrevOffset);
  out->next = Le32(p + kIndexNextOffset);
  out->tail = out->IsNode() ? Le32(p + kIndexTailOffset) : 0;
  out->prefix_len = static_cast<std::uint16_t>(reader.prefix_len());
  // Entries already in *out keep their key buffers: a page parsed into the same IndexPage again (a walk
  // along a level) allocates only for entries it has more of.
  std::size_t used = 0;
  while (reader.Next()) {
    if (used == out->entries.size()) out->entries.emplace_back();
    reader.CopyTo(&out->entries[used++]);
  }
  out->entries.resize(used);
  return reader.status();
}

std::size_t IndexEntriesSize(const IndexEntry* entries, std::size_t count, bool node, std::size_t prefix_len) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; ++i) n += entries[i].key.size() + IndexEntryTail(node);
  // Every entry after the first is stored without the prefix. Example: leaf keys of 6, 6 and 7
  // bytes give 10 + 10 + 11 bytes, and a prefix of 4 takes away 8, for 23.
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

// Byte `i` of an entry as stored whole: key, row pointer and child (both 4 bytes big-endian).
std::uint8_t EntryByte(const IndexEntry& e, std::size_t i) {
  // Past the key, i counts into the big-endian row pointer and then the child. Example: with
  // row_pointer 0x00001203, i = key.size() + 2 shifts by 8 and gives 0x12.
  if (i < e.key.size()) return e.key[i];
  i -= e.key.size();
  if (i < kIndexRowPointerSize) return static_cast<std::uint8_t>(e.row_pointer >> (8 * (kIndexRowPointerSize - 1 - i)));
  return static_cast<std::uint8_t>(e.child >> (8 * (kIndexRowPointerSize + kIndexChildSize - 1 - i)));
}

}  // namespace

Status EncodeIndexEntries(std::uint8_t type, std::uint32_t owner, std::uint32_t prev, std::uint32_t next,
                          std::uint32_t tail, std::size_t prefix, const IndexEntry* entries, std::size_t count, Page* p) {
  const bool node = type == kPageTypeIndexNode;
  const std::size_t tail_bytes = IndexEntryTail(node);
  std::size_t total = 0;
  // All checks run before the page is touched, so a refused set of entries leaves *p as it was.
  // The prefix may reach past a key into its row pointer and child bytes, so it is compared
  // through EntryByte.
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
  PutLe32(p->data() + kPageOwnerOffset, owner);
  PutLe32(p->data() + kIndexPrevOffset, prev);
  PutLe32(p->data() + kIndexNextOffset, next);
  PutLe32(p->data() + kIndexTailOffset, node ? tail : 0);
  PutLe16(p->data() + kIndexPrefixOffset, count == 0 ? 0 : static_cast<std::uint16_t>(prefix));
  std::uint8_t* out = p->data() + kIndexEntriesStart;
  for (std::size_t i = 0; i < count; ++i) {
    const IndexEntry& e = entries[i];
    std::size_t skip = i == 0 ? 0 : prefix;
    const std::size_t size = e.key.size() + tail_bytes;
    // The key bytes past the prefix are copied at once. When the prefix covers the whole key, skip
    // already points into the tail and only the loop below writes.
    if (skip < e.key.size()) {
      std::memcpy(out, e.key.data() + skip, e.key.size() - skip);
      out += e.key.size() - skip;
      skip = e.key.size();
    }
    for (; skip < size; ++skip) *out++ = EntryByte(e, skip);
    // The bit marks the offset at which this entry ends. Example: a single leaf entry with a
    // 5-byte key ends at 9, setting bit 1 of bitmap byte 1.
    const std::size_t bit = static_cast<std::size_t>(out - (p->data() + kIndexEntriesStart));  // where it ends
    (*p)[kIndexBitmapStart + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
  }
  // In the same example the data ends at 0x1E0 + 9 = 489, so the free-space field holds 4096 - 489
  // = 3607.
  PutLe16(p->data() + kPageFreeSpaceOffset, static_cast<std::uint16_t>(kPageSize - static_cast<std::size_t>(out - p->data())));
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
  const std::size_t tail_bytes = IndexEntryTail(node);
  // The last two entry ends.
  std::size_t ends[2] = {0, 0};
  std::size_t found = 0;
  // Scans from the last bitmap byte down, highest bit first, and stops after two ends: ends[0] is
  // where the last entry ends and ends[1] is where it begins.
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
  // With one entry there is no earlier one, so it starts at 0 and is stored whole without the
  // prefix. Otherwise the prefix is taken from the page's first entry, and it must lie within
  // bytes that come before the last entry.
  if (found == 2) {
    const std::size_t prefix = Le16(p + kIndexPrefixOffset);
    if (prefix > start) return Status::Corrupt("an index prefix is longer than the first entry");
    full.assign(p + kIndexEntriesStart, p + kIndexEntriesStart + prefix);
  }
  full.insert(full.end(), p + kIndexEntriesStart + start, p + kIndexEntriesStart + end);
  if (full.size() < tail_bytes) return Status::Corrupt("an index entry is shorter than its row pointer");
  const std::size_t key_len = full.size() - tail_bytes;
  out->key.assign(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(key_len));
  out->row_pointer = RowPointer::DecodeFromIndexEntry(full.data() + key_len).Encode();
  out->child = node ? Be32(full.data() + key_len + kIndexRowPointerSize) : 0;
  return Status::Ok();
}

Bytes EncodeLongKey(std::int32_t v, bool ascending) {
  Bytes k(5);
  k[0] = 0x7F;
  // Flipping the sign bit makes unsigned big-endian byte order follow signed order: -1 becomes 7F
  // FF FF FF and 0 becomes 80 00 00 00. Inverting for descending also turns the 0x7F flag into
  // 0x80.
  PutBe32(k.data() + 1, static_cast<std::uint32_t>(v) ^ 0x80000000u);
  if (!ascending) {
    for (auto& b : k) b = static_cast<std::uint8_t>(~b);
  }
  return k;
}

int CompareIndexKeys(const Bytes& a, const Bytes& b) {
  std::size_t n = std::min(a.size(), b.size());
  // The memcmp call is skipped when either key is empty, so an empty vector's data pointer is
  // never passed to it.
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool IndexEntryLess(const IndexEntry& a, const IndexEntry& b) {
  int c = CompareIndexKeys(a.key, b.key);
  if (c != 0) return c < 0;
  // Entries with equal keys fall back to the 32-bit row pointer, so duplicate keys still have one
  // fixed order.
  return a.row_pointer < b.row_pointer;
}

}  // namespace jet
