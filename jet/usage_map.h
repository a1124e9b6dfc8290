// Usage maps: which pages a table (or index, or the whole file) owns. A map is a row on a data page:
//   type 0 (inline):    0x00, 4 bytes first page number, then a bitmap (bit i: page first + i; low bit
//                       of each byte first)
//   type 1 (reference): 0x01, then 4-byte page numbers of map pages (type 0x05: 4 header bytes, then
//                       a bitmap of (4096 - 4) * 8 pages); map page k covers pages from k * 32736.
#pragma once
#include <cstdint>
#include <vector>

#include "jet/pager.h"
#include "jet/status.h"
#include "jet/value.h"

namespace jet {

constexpr std::uint8_t kPageTypeUsageMap = 0x05;
// The first byte of a map row: its kind.
enum UsageMapKind : std::uint8_t { kUsageMapInline = 0x00, kUsageMapReference = 0x01 };
// An inline map: the kind, the 4-byte first page number, then the bitmap.
enum : std::size_t { kInlineMapFirstPageOffset = 1, kInlineMapBitmapOffset = 5 };
// A reference map names its map pages from byte 1 on, 4 bytes each (the engine's rows have room for
// kReferenceMapPageCount); a map page's bitmap follows its 4 header bytes (type, 0x01, two unused).
enum : std::size_t { kReferenceMapPagesOffset = 1, kReferenceMapPageCount = 17, kMapPageHeader = 4 };
constexpr std::uint32_t kPagesPerMapPage = (kPageSize - kMapPageHeader) * 8;

// The pages a map names, ascending. Pages past the end of the file are an error.
Status ReadUsageMap(Pager& pager, std::uint32_t map_pointer, std::vector<std::uint32_t>* pages);
// The highest pages a map names, at most `count` of them, highest first: what ReadUsageMap would end
// with, read from the end of the map (a table's newest pages without a walk over all of them).
Status ReadLastPagesOfUsageMap(Pager& pager, std::uint32_t map_pointer, std::size_t count,
                               std::vector<std::uint32_t>* pages);

}  // namespace jet

namespace jet {

// A reference (type 1) map row that names no pages: 0x01 and 17 zero map-page numbers, which covers
// 17 * 32736 pages, more than the format's largest file.
Bytes NewReferenceMapRow();
// Adds a page to (or removes it from) the map; map pages of a reference map are allocated as needed,
// and an inline map whose window cannot name the page becomes a reference map in its row. Needs an
// open write transaction.
Status SetPageInUsageMap(Pager& pager, std::uint32_t map_pointer, std::uint32_t page, bool owned);

}  // namespace jet
