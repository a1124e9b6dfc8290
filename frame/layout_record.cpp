/*
 * Holds the single conversion from double-precision geometry to 32-bit integers.
 */
#include "frame/layout_record.h"

#include <cmath>
#include <limits>

namespace frame {

std::int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  // Both limits are exact in double, so the cast below only sees values strictly inside the range.
  if (value >= kMax) return std::numeric_limits<std::int32_t>::max();
  if (value <= kMin) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);  // conversion truncates toward zero
}

}  // namespace frame
