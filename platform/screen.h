// The screen the program's windows stand on.
#pragma once
#include <cstdint>

namespace platform {

// Height in pixels of the primary screen's geometry; 0 when there is no screen.
std::int32_t PrimaryScreenHeight();

}  // namespace platform
