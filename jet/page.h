// A page of a Jet 4 file: the unit the pager reads, caches, journals and writes.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "jet/bytes.h"
#include "jet/header_page.h"

namespace jet {

using Page = std::array<std::uint8_t, kPageSize>;
using PageRef = std::shared_ptr<const Page>;

// Data, long-value and index pages start alike: the page type, 0x01, 2 bytes free space, 4 bytes owner
// (the table's definition page, or "LVAL" on long-value pages).
enum : std::size_t { kPageFreeSpaceOffset = 2, kPageOwnerOffset = 4 };
inline std::uint32_t PageOwner(const Page& page) { return Le32(page.data() + kPageOwnerOffset); }

}  // namespace jet
