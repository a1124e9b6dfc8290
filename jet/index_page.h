// Index pages: 0x03 intermediate, 0x04 leaf. Layout (Jet 4):
//    0 1 type   1 1 0x01   2 2 free space (bytes after the last entry)   4 4 owning table definition page
//    8 4 zero   12 4 previous page on this level   16 4 next page on this level
//   20 4 tail: on an intermediate page with two children or more, its last child (which has no entry)
//   24 2 length of the prefix every entry shares with the first   26 1 zero
//   0x1B..0x1E0 entry bitmap: bit i set = an entry ends at 0x1E0 + i (the first entry starts at 0x1E0,
//   each later one where the one before it ends)
//   entries from 0x1E0: the first whole, every later one without the shared prefix.
// An entry is the key (per column a flag byte 0x7F ascending / 0x80 descending / 0x00 null ascending /
// 0xFF null descending, then the column's sort bytes) followed by the row's data page (3 bytes,
// big-endian) and row (1 byte); entries of intermediate pages then hold the child page (4 bytes,
// big-endian), whose last entry they equal. A Long key is stored big-endian with its sign bit flipped
// (bytes inverted when descending).
#pragma once
#include <cstdint>
#include <vector>

#include "jet/pager.h"
#include "jet/status.h"
#include "jet/value.h"

namespace jet {

constexpr std::uint8_t kPageTypeIndexNode = 0x03;
constexpr std::uint8_t kPageTypeIndexLeaf = 0x04;
constexpr std::size_t kIndexPrevOffset = 12;
constexpr std::size_t kIndexNextOffset = 16;
constexpr std::size_t kIndexTailOffset = 20;
constexpr std::size_t kIndexPrefixOffset = 24;
constexpr std::size_t kIndexBitmapStart = 0x1B;
constexpr std::size_t kIndexEntriesStart = 0x1E0;
constexpr std::size_t kIndexEntrySpace = kPageSize - kIndexEntriesStart;
// What an entry holds after its key: the row pointer, and on an intermediate page the child page.
constexpr std::size_t kIndexRowPointerSize = 4;
constexpr std::size_t kIndexChildSize = 4;
constexpr std::size_t IndexEntryTail(bool node) { return kIndexRowPointerSize + (node ? kIndexChildSize : 0); }

struct IndexEntry {
  Bytes key;                  // without the row pointer and child page
  std::uint32_t row_pointer;  // RowPointer's 32-bit form
  std::uint32_t child = 0;    // intermediate pages only
};

// One index page as stored: on an intermediate page with a tail, `entries` names every child but the
// last, which only `tail` names.
struct IndexPage {
  std::uint8_t type = 0;
  std::uint32_t owner = 0, prev = 0, next = 0, tail = 0;
  std::uint16_t prefix_len = 0;
  std::vector<IndexEntry> entries;
  bool IsNode() const { return type == kPageTypeIndexNode; }
};

// Walks the entries of an index page in order without building an IndexEntry for each: every entry is
// put together (the shared prefix, then the bytes stored for it) in the reader's own buffer, valid until
// the next call of Next. A search that looks at a few keys of a page of hundreds costs no allocation.
class IndexEntryReader {
 public:
  // kCorrupt when the page is not an index page.
  Status Open(const Page& page);
  // Moves to the next entry: false at the end of the page, or when the page is damaged (status()).
  bool Next();
  const Status& status() const { return status_; }
  bool node() const { return node_; }
  std::size_t prefix_len() const { return prefix_len_; }
  const std::uint8_t* key() const { return full_; }
  std::size_t key_size() const { return key_size_; }
  std::uint32_t row_pointer() const;
  std::uint32_t child() const;  // intermediate pages; 0 on a leaf
  // The current entry as an IndexEntry (its key's buffer reused).
  void CopyTo(IndexEntry* out) const;

 private:
  const std::uint8_t* p_ = nullptr;
  bool node_ = false;
  std::size_t prefix_len_ = 0;
  std::size_t bit_ = 0;    // the next bitmap position to look at
  std::size_t start_ = 0;  // where the next entry's stored bytes begin
  std::size_t count_ = 0;  // entries read so far
  std::size_t key_size_ = 0;
  Status status_;
  // An entry whole: a prefix of at most one entry's size and the rest of another.
  std::uint8_t full_[2 * kIndexEntrySpace];
};

Status ParseIndexPage(const Page& page, IndexPage* out);
// Only the last entry of a page (*empty: the page has none).
Status ParseLastIndexEntry(const Page& page, IndexEntry* out, bool* empty);
// Lays out `ip` on `out` with ip.prefix_len as its shared prefix. Fails, leaving the page as it was, when
// the entries do not fit or do not all begin with that many bytes of the first entry.
Status EncodeIndexPage(const IndexPage& ip, Page* out);
// The same from its fields, with `count` entries from `entries`.
Status EncodeIndexEntries(std::uint8_t type, std::uint32_t owner, std::uint32_t prev, std::uint32_t next,
                          std::uint32_t tail, std::size_t prefix, const IndexEntry* entries, std::size_t count, Page* out);
// The shared prefix the engine writes: the key bytes all entries begin with (none for fewer than two;
// entries in key order).
std::uint16_t SharedKeyPrefix(const std::vector<IndexEntry>& entries);
std::uint16_t SharedKeyPrefix(const IndexEntry* entries, std::size_t count);
// The bytes the entries take on a page whose shared prefix is `prefix_len` long.
std::size_t IndexEntriesSize(const std::vector<IndexEntry>& entries, bool node, std::size_t prefix_len);
std::size_t IndexEntriesSize(const IndexEntry* entries, std::size_t count, bool node, std::size_t prefix_len);

// The sort bytes of a Long key (flag byte included).
Bytes EncodeLongKey(std::int32_t v, bool ascending = true);
// Byte-wise order of two keys (a shorter key that is a prefix of a longer one sorts first).
int CompareIndexKeys(const Bytes& a, const Bytes& b);
// Orders entries as the index does (by key, then row pointer).
bool IndexEntryLess(const IndexEntry& a, const IndexEntry& b);

}  // namespace jet
