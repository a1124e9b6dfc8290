// The anchor layout's record of one registered unit: where the unit stood when it was registered, and
// how each of its four edges follows the parent's client area when the parent changes its size.
#pragma once
#include <cstdint>

#include "platform/window_geometry.h"

namespace frame {

// Anchor codes of an edge. A code greater than 0 is the window handle of a reference unit (measured in
// the registered unit's parent's client coordinates) whose edge this edge keeps its distance to. Code 0
// and codes below -3 have no meaning of their own: the layout pass leaves that axis's values unchanged.
constexpr std::int32_t kAnchorParentEdge = -1;  // keep the distance to the parent's edge of the same side
constexpr std::int32_t kAnchorKeepSize = -2;    // keep the registered size on this axis
constexpr std::int32_t kAnchorScaleSize = -3;   // scale the size with the parent's client size

// Bits of LayoutRecord::centreFlags.
constexpr std::int32_t kCentreHorizontally = 1;
constexpr std::int32_t kCentreVertically = 2;

struct AnchorRef {
  std::int32_t code = 0;
  // For a reference unit only: 1 = the reference's edge of the same name as the anchored edge, 0 = its
  // opposite edge. Always 0 for the other codes.
  std::int32_t side = 0;
};

// A rectangle in a parent's client coordinates.
struct UnitRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct LayoutRecord {
  platform::WindowHandle unitWindow = 0;
  // Without a reference unit on that edge: the unit's left (top) edge in the parent's client
  // coordinates; with one: the unit's edge minus the chosen edge of the reference unit.
  std::int32_t leftOffset = 0;
  std::int32_t topOffset = 0;
  // Size of the unit's window rectangle at registration.
  std::int32_t registeredWidth = 0;
  std::int32_t registeredHeight = 0;
  // Without a reference unit: the parent's client right (bottom) minus the unit's right (bottom) edge;
  // with one: the chosen edge of the reference unit minus the unit's edge. Negative when the unit reaches
  // past the parent's client area.
  std::int32_t rightGap = 0;
  std::int32_t bottomGap = 0;
  AnchorRef leftAnchor;
  AnchorRef topAnchor;
  AnchorRef rightAnchor;
  AnchorRef bottomAnchor;
  std::int32_t centreFlags = 0;
  platform::WindowHandle parentWindow = 0;
  // The parent's client rectangle at registration: right and bottom are its width and height then.
  platform::Rect parentClientRect;
};

// Stores a value computed in double precision into a 32-bit integer: truncated toward zero, saturated at
// the integer's limits (a NaN gives 0), so that out-of-range geometry never becomes undefined behaviour.
std::int32_t TruncateToInt32(double value);

}  // namespace frame
