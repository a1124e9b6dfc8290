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

namespace jet {

constexpr std::uint8_t kPageTypeUsageMap = 0x05;
constexpr std::uint32_t kPagesPerMapPage = (kPageSize - 4) * 8;

// The pages a map names, ascending. Pages past the end of the file are an error.
Status ReadUsageMap(Pager& pager, std::uint32_t map_pointer, std::vector<std::uint32_t>* pages);

}  // namespace jet
