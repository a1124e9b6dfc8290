#include "jet/usage_map.h"

#include "jet/bytes.h"
#include "jet/data_page.h"

namespace jet {
namespace {

Status AddBits(const std::uint8_t* bits, std::size_t n, std::uint64_t first, std::uint32_t page_count,
               std::vector<std::uint32_t>* pages) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t b = bits[i];
    if (b == 0) continue;
    for (int k = 0; k < 8; ++k) {
      if (!((b >> k) & 1)) continue;
      std::uint64_t pg = first + i * 8 + static_cast<std::uint64_t>(k);
      if (pg >= page_count) return Status::Corrupt("a usage map names a page past the end of the file");
      pages->push_back(static_cast<std::uint32_t>(pg));
    }
  }
  return Status::Ok();
}

}  // namespace

Status ReadUsageMap(Pager& pager, std::uint32_t map_pointer, std::vector<std::uint32_t>* pages) {
  pages->clear();
  PageRef page;
  RowSlot slot;
  JET_RETURN_IF_ERROR(ReadRowAt(pager, map_pointer, &page, &slot));
  const std::uint8_t* row = page->data() + slot.start;
  std::size_t n = slot.end - slot.start;
  if (n < 1) return Status::Corrupt("a usage map row is empty");
  if (row[0] == 0x00) {
    if (n < 5) return Status::Corrupt("an inline usage map is cut short");
    return AddBits(row + 5, n - 5, Le32(row + 1), pager.page_count(), pages);
  }
  if (row[0] == 0x01) {
    std::size_t refs = (n - 1) / 4;
    for (std::size_t k = 0; k < refs; ++k) {
      std::uint32_t map_page = Le32(row + 1 + 4 * k);
      if (map_page == 0) continue;
      PageRef mp;
      JET_RETURN_IF_ERROR(pager.Get(map_page, &mp));
      if ((*mp)[0] != kPageTypeUsageMap) return Status::Corrupt("a usage map names a page that is not a map page");
      JET_RETURN_IF_ERROR(AddBits(mp->data() + 4, kPageSize - 4, static_cast<std::uint64_t>(k) * kPagesPerMapPage,
                                  pager.page_count(), pages));
    }
    return Status::Ok();
  }
  return Status::Corrupt("unknown usage map type " + std::to_string(row[0]));
}

}  // namespace jet
