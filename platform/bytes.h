// Byte blocks: file contents, GIF pictures, OLE values and digests travel as Bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
using Bytes = std::vector<std::uint8_t>;
}  // namespace platform
