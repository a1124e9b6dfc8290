// The anchor layout registry: one record per unit that follows its window's size, in registration
// order. Registration measures the unit where it stands and turns its edges into offsets and gaps; the
// layout pass (layout_pass.h) replays the records after every change of the window's size.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "frame/layout_record.h"
#include "frame/layout_surface.h"

namespace frame {

// The program-wide registry. Empty when the program starts; records are only appended, never changed,
// reordered or removed while the program runs.
extern std::vector<LayoutRecord> layoutRegistry;

// Appends one record for the unit to layoutRegistry, measured on the program's widgets. A unit without
// a parent window (or a handle that names none) is not registered.
void RegisterAnchoredUnit(platform::WindowHandle unitWindow, std::int32_t leftCode, std::int32_t topCode,
                          std::int32_t rightCode, std::int32_t bottomCode, std::int32_t centreFlags = 0);

// Fills rect with the unit's rectangle in the parent's client coordinates: the top-left corner of the
// unit's screen rectangle converted into the parent's client coordinates, right and bottom derived from
// it and the screen rectangle's size. A failed call leaves its part as initialised (zero rectangle, point
// still in screen coordinates).
void GetUnitRectInParent(platform::WindowHandle unitWindow, platform::WindowHandle parentWindow,
                         UnitRect& rect);

// --- The arithmetic, callable with numbers alone ---

// An edge anchored to a reference unit: the stored offset or gap and the reference's edge it refers to.
struct ReferenceAnchor {
  std::int32_t value = 0;
  std::int32_t side = 0;
};
// left: R.right > UL ? (UL - R.left, 1) : (UL - R.right, 0)
ReferenceAnchor LeftReferenceAnchor(std::int32_t unitLeft, const UnitRect& reference);
// top: R.bottom > UT ? (UT - R.top, 1) : (UT - R.bottom, 0)
ReferenceAnchor TopReferenceAnchor(std::int32_t unitTop, const UnitRect& reference);
// right: R.left > UR ? (R.left - UR, 0) : (R.right - UR, 1)
ReferenceAnchor RightReferenceAnchor(std::int32_t unitRight, const UnitRect& reference);
// bottom: R.top < UB ? (R.bottom - UB, 1) : (R.top - UB, 0)
ReferenceAnchor BottomReferenceAnchor(std::int32_t unitBottom, const UnitRect& reference);

// Measures a reference unit (a code greater than 0) in the registered unit's parent's coordinates.
using MeasureReference = std::function<UnitRect(std::int32_t code)>;

// The record of a unit standing at `unit` (left, top, width and height are used) in a parent whose
// client rectangle is `parentClient`, with the given codes. References are measured through `measure`.
LayoutRecord BuildLayoutRecord(platform::WindowHandle unitWindow, platform::WindowHandle parentWindow,
                               const platform::Rect& parentClient, const UnitRect& unit, std::int32_t leftCode,
                               std::int32_t topCode, std::int32_t rightCode, std::int32_t bottomCode,
                               std::int32_t centreFlags, const MeasureReference& measure);

// Registration on any surface into any registry; RegisterAnchoredUnit is this on the program's widgets
// and layoutRegistry.
void AppendLayoutRecord(std::vector<LayoutRecord>& registry, LayoutSurface& surface,
                        platform::WindowHandle unitWindow, std::int32_t leftCode, std::int32_t topCode,
                        std::int32_t rightCode, std::int32_t bottomCode, std::int32_t centreFlags = 0);

}  // namespace frame
