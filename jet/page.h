// A page of a Jet 4 file: the unit the pager reads, caches, journals and writes.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "jet/header_page.h"

namespace jet {

using Page = std::array<std::uint8_t, kPageSize>;
using PageRef = std::shared_ptr<const Page>;

}  // namespace jet
