/*
 * Reads and edits usage maps, the rows that record which pages something owns. ReadRowAt finds the
 * map row, and its first byte picks how it is read. An inline row has one bitmap that starts at a
 * stored first page. A reference row has 4-byte slots, and slot k names a map page whose bitmap
 * covers pages k*32736 up to the next block. AddBits and AddBitsBackwards turn set bits into page
 * numbers and stop at any page at or past the pager's count. SetPageInUsageMap changes one bit,
 * allocating map pages as needed and rewriting a too-narrow inline row as a reference row.
 */
#include "jet/usage_map.h"

#include <algorithm>

#include "jet/bytes.h"
#include "jet/data_page.h"
#include "jet/row_pointer.h"

namespace jet {
namespace {

constexpr std::size_t kPageNumberSize = 4;

// Where a reference map row names map page `k`, and how many map pages a row of `n` bytes names.
std::size_t MapPageAt(std::size_t k) { return kReferenceMapPagesOffset + kPageNumberSize * k; }
// Callers check n ≥ 1 first; a 69-byte row gives (69-1)/4 = 17 slots.
std::size_t MapPagesIn(std::size_t n) { return (n - kReferenceMapPagesOffset) / kPageNumberSize; }

// Scans bytes from low to high and bits from low to high, so pages come out ascending. Zero bytes
// are skipped whole. On a page out of range it returns Corrupt, and the pages pushed before that
// stay in `pages`.
Status AddBits(const std::uint8_t* bits, std::size_t n, std::uint64_t first, std::uint32_t page_count,
               std::vector<std::uint32_t>* pages) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t b = bits[i];
    if (b == 0) continue;
    for (int k = 0; k < 8; ++k) {
      if (!((b >> k) & 1)) continue;
      // Computed in 64 bits so that a first page near 2^32 cannot wrap. Example: first=100, byte
      // 2, bit 3 gives 100+16+3 = 119.
      std::uint64_t pg = first + i * 8 + static_cast<std::uint64_t>(k);
      if (pg >= page_count) return Status::Corrupt("a usage map names a page past the end of the file");
      pages->push_back(static_cast<std::uint32_t>(pg));
    }
  }
  return Status::Ok();
}

// Like AddBits, from the last bit backwards, until `pages` holds `count` pages. False when it does.
bool AddBitsBackwards(const std::uint8_t* bits, std::size_t n, std::uint64_t first, std::uint32_t page_count,
                      std::size_t count, std::vector<std::uint32_t>* pages, Status* st) {
  // Returns false both when `count` is reached and on a bad page, so the caller tells the two
  // apart by *st. True means the bits ran out before `count` was reached.
  for (std::size_t i = n; i-- > 0;) {
    const std::uint8_t b = bits[i];
    if (b == 0) continue;
    for (int k = 7; k >= 0; --k) {
      if (!((b >> k) & 1)) continue;
      const std::uint64_t pg = first + i * 8 + static_cast<std::uint64_t>(k);
      if (pg >= page_count) {
        *st = Status::Corrupt("a usage map names a page past the end of the file");
        return false;
      }
      pages->push_back(static_cast<std::uint32_t>(pg));
      // The page is pushed before the size check, so a count of 0 would still yield one page. That
      // is why the caller returns early on zero.
      if (pages->size() >= count) return false;
    }
  }
  return true;
}

}  // namespace

Status ReadLastPagesOfUsageMap(Pager& pager, std::uint32_t map_pointer, std::size_t count,
                               std::vector<std::uint32_t>* pages) {
  pages->clear();
  // An empty request touches no page.
  if (count == 0) return Status::Ok();
  PageRef page;
  RowSlot slot;
  JET_RETURN_IF_ERROR(ReadRowAt(pager, map_pointer, &page, &slot));
  const std::uint8_t* row = page->data() + slot.start;
  const std::size_t n = slot.end - slot.start;
  if (n < 1) return Status::Corrupt("a usage map row is empty");
  Status st;
  if (row[0] == kUsageMapInline) {
    if (n < kInlineMapBitmapOffset) return Status::Corrupt("an inline usage map is cut short");
    // The return value is not needed here: with one bitmap there is nothing further to stop, and
    // *st carries any error.
    AddBitsBackwards(row + kInlineMapBitmapOffset, n - kInlineMapBitmapOffset, Le32(row + kInlineMapFirstPageOffset),
                     pager.page_count(), count, pages, &st);
    return st;
  }
  if (row[0] != kUsageMapReference) return Status::Corrupt("unknown usage map type " + std::to_string(row[0]));
  // Slots are taken from the last one down, and each bitmap from its last bit, so the highest
  // pages come first. A zero slot means no page in that block is named.
  for (std::size_t k = MapPagesIn(n); k-- > 0;) {
    const std::uint32_t map_page = Le32(row + MapPageAt(k));
    if (map_page == 0) continue;
    PageRef mp;
    JET_RETURN_IF_ERROR(pager.Get(map_page, &mp));
    if ((*mp)[0] != kPageTypeUsageMap) return Status::Corrupt("a usage map names a page that is not a map page");
    // A false result ends the walk, either because `count` pages are held or because st holds an
    // error.
    if (!AddBitsBackwards(mp->data() + kMapPageHeader, kPageSize - kMapPageHeader, static_cast<std::uint64_t>(k) * kPagesPerMapPage,
                          pager.page_count(), count, pages, &st)) {
      break;
    }
  }
  return st;
}

Status ReadUsageMap(Pager& pager, std::uint32_t map_pointer, std::vector<std::uint32_t>* pages) {
  pages->clear();
  PageRef page;
  RowSlot slot;
  JET_RETURN_IF_ERROR(ReadRowAt(pager, map_pointer, &page, &slot));
  const std::uint8_t* row = page->data() + slot.start;
  std::size_t n = slot.end - slot.start;
  if (n < 1) return Status::Corrupt("a usage map row is empty");
  if (row[0] == kUsageMapInline) {
    if (n < kInlineMapBitmapOffset) return Status::Corrupt("an inline usage map is cut short");
    // An inline map is one bitmap, so its result is the whole answer.
    return AddBits(row + kInlineMapBitmapOffset, n - kInlineMapBitmapOffset, Le32(row + kInlineMapFirstPageOffset),
                   pager.page_count(), pages);
  }
  if (row[0] == kUsageMapReference) {
    std::size_t refs = MapPagesIn(n);
    // Ascending slot order, with ascending bits within each slot, keeps the output sorted. The
    // base page of slot k is k*32736.
    for (std::size_t k = 0; k < refs; ++k) {
      std::uint32_t map_page = Le32(row + MapPageAt(k));
      if (map_page == 0) continue;
      PageRef mp;
      JET_RETURN_IF_ERROR(pager.Get(map_page, &mp));
      if ((*mp)[0] != kPageTypeUsageMap) return Status::Corrupt("a usage map names a page that is not a map page");
      JET_RETURN_IF_ERROR(AddBits(mp->data() + kMapPageHeader, kPageSize - kMapPageHeader, static_cast<std::uint64_t>(k) * kPagesPerMapPage,
                                  pager.page_count(), pages));
    }
    return Status::Ok();
  }
  return Status::Corrupt("unknown usage map type " + std::to_string(row[0]));
}

}  // namespace jet

namespace jet {

namespace {

// A new map page: its header, and no page named.
void InitMapPage(Page* mp) {
  (*mp)[0] = kPageTypeUsageMap;
  (*mp)[1] = 0x01;
}

// An inline map whose window cannot name `page` becomes a reference map in the same row (as the
// desktop product's own maps do when a table grows): map pages for what it named and for `page`.
Status PromoteToReference(Pager& pager, std::uint32_t holder, const RowSlot& slot, std::uint32_t page) {
  // The inline bits are read out before the row is zeroed below, because the rewrite destroys
  // them.
  std::vector<std::uint32_t> pages;
  {
    PageRef ref;
    JET_RETURN_IF_ERROR(pager.Get(holder, &ref));
    const std::uint8_t* row = ref->data() + slot.start;
    std::size_t n = slot.end - slot.start;
    JET_RETURN_IF_ERROR(AddBits(row + kInlineMapBitmapOffset, n - kInlineMapBitmapOffset, Le32(row + kInlineMapFirstPageOffset),
                                pager.page_count(), &pages));
  }
  pages.push_back(page);
  const std::size_t n = slot.end - slot.start;
  // The row keeps its length, so the number of slots it can hold decides which pages the new
  // reference map can name.
  std::vector<std::uint32_t> map_pages(MapPagesIn(n), 0);
  for (std::uint32_t pg : pages) {
    std::size_t k = pg / kPagesPerMapPage;
    // Example: a 69-byte row has 17 slots, so a page of 17*32736 or more lands on k = 17 and is
    // refused.
    if (k >= map_pages.size()) return Status::Unsupported("the usage map cannot name page " + std::to_string(pg));
    if (map_pages[k] == 0) {
      Page* mp;
      JET_RETURN_IF_ERROR(pager.Allocate(&map_pages[k], &mp));
      InitMapPage(mp);
    }
    Page* mp;
    // Both a new and an existing map page are fetched for writing before their bit is set. The bit
    // for page pg is bit pg%8... of byte kMapPageHeader + (pg%32736)/8.
    JET_RETURN_IF_ERROR(pager.Write(map_pages[k], &mp));
    std::uint32_t bit = pg % kPagesPerMapPage;
    (*mp)[kMapPageHeader + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
  }
  Page* p;
  JET_RETURN_IF_ERROR(pager.Write(holder, &p));
  std::uint8_t* row = p->data() + slot.start;
  // The whole old inline content is cleared, so stray bitmap bytes cannot be read as slot numbers.
  std::fill(row, row + n, 0);
  row[0] = kUsageMapReference;
  for (std::size_t k = 0; k < map_pages.size(); ++k) PutLe32(row + MapPageAt(k), map_pages[k]);
  return Status::Ok();
}

}  // namespace

Bytes NewReferenceMapRow() {
  // 1 type byte plus 17 slots of 4 bytes each gives 69 bytes.
  Bytes row(MapPageAt(kReferenceMapPageCount), 0);
  row[0] = kUsageMapReference;
  return row;
}

Status SetPageInUsageMap(Pager& pager, std::uint32_t map_pointer, std::uint32_t page, bool owned) {
  PageRef ref;
  RowSlot slot;
  JET_RETURN_IF_ERROR(ReadRowAt(pager, map_pointer, &ref, &slot));
  // ReadRowAt may have followed a moved-row pointer: find the page that really holds the map row.
  const RowPointer at = RowPointer::Decode(map_pointer);
  std::uint32_t holder = at.page;
  {
    PageRef first;
    JET_RETURN_IF_ERROR(pager.Get(holder, &first));
    // A different page means the row at `at.slot` is a forwarding pointer, and the real row lives
    // on the page it names. The offsets in `slot` refer to that holder page.
    if (first.get() != ref.get()) {
      RowSlot s0;
      JET_RETURN_IF_ERROR(DataPageRow(*first, at.slot, &s0));
      holder = RowPointer::DecodeFrom(first->data() + s0.start).page;
    }
  }
  Page* p;
  JET_RETURN_IF_ERROR(pager.Write(holder, &p));
  std::uint8_t* row = p->data() + slot.start;
  std::size_t n = slot.end - slot.start;
  if (n < 1) return Status::Corrupt("a usage map row is empty");
  if (row[0] == kUsageMapInline) {
    if (n < kInlineMapBitmapOffset) return Status::Corrupt("an inline usage map is cut short");
    std::uint32_t first = Le32(row + kInlineMapFirstPageOffset);
    // If page < first this subtraction wraps, but the `page < first` test below catches that case
    // first.
    std::uint64_t bit = static_cast<std::uint64_t>(page) - first;
    // Example: first=200 with an 8-byte bitmap covers pages 200..263, so page 270 (bit 70) is
    // outside the window.
    if (page < first || bit >= (n - kInlineMapBitmapOffset) * 8) {
      if (!owned) return Status::Ok();  // outside the map: not named anyway
      return PromoteToReference(pager, holder, slot, page);
    }
    std::uint8_t m = static_cast<std::uint8_t>(1u << (bit % 8));
    std::uint8_t& byte = row[kInlineMapBitmapOffset + bit / 8];
    byte = owned ? (byte | m) : (byte & ~m);
    return Status::Ok();
  }
  if (row[0] != kUsageMapReference) return Status::Corrupt("unknown usage map type");
  std::size_t k = page / kPagesPerMapPage;
  // Slot k must fit in the row. In a 69-byte row, k = 17 needs 73 bytes and is refused.
  if (MapPageAt(k + 1) > n) return Status::Unsupported("the usage map cannot name page " + std::to_string(page));
  std::uint32_t map_page = Le32(row + MapPageAt(k));
  if (map_page == 0) {
    // Clearing a page in a block that has no map page is a no-op, since that page is not named.
    if (!owned) return Status::Ok();
    Page* mp;
    JET_RETURN_IF_ERROR(pager.Allocate(&map_page, &mp));
    InitMapPage(mp);
    JET_RETURN_IF_ERROR(pager.Write(holder, &p));  // the allocation may not move it, but stay safe
    row = p->data() + slot.start;
    PutLe32(row + MapPageAt(k), map_page);
  }
  Page* mp;
  JET_RETURN_IF_ERROR(pager.Write(map_page, &mp));
  // The type check guards against a slot that points at a page that is not a map page.
  if ((*mp)[0] != kPageTypeUsageMap) return Status::Corrupt("a usage map names a page that is not a map page");
  // Example: page 40000 gives k=1 and bit 7264, so byte 4+908 with mask 1.
  std::uint32_t bit = page % kPagesPerMapPage;
  std::uint8_t m = static_cast<std::uint8_t>(1u << (bit % 8));
  std::uint8_t& byte = (*mp)[kMapPageHeader + bit / 8];
  byte = owned ? (byte | m) : (byte & ~m);
  return Status::Ok();
}

}  // namespace jet
