// What the anchor layout needs from the windows it measures and moves. The program's windows answer
// through the platform's window geometry (WidgetLayoutSurface); tests can answer with plain numbers.
#pragma once
#include <cstdint>

#include "frame/layout_record.h"
#include "platform/window_geometry.h"

namespace frame {

class LayoutSurface {
 public:
  virtual ~LayoutSurface() = default;
  // The unit's parent window; 0 when it has none.
  virtual platform::WindowHandle ParentOf(platform::WindowHandle unit) = 0;
  // The window's client rectangle; all 0 when the window cannot be asked.
  virtual platform::Rect ClientRectOf(platform::WindowHandle window) = 0;
  // The unit's rectangle in the parent's client coordinates, as it stands now.
  virtual UnitRect UnitRectIn(platform::WindowHandle unit, platform::WindowHandle parent) = 0;
  // Moves and sizes the unit within its parent, repaint requested.
  virtual void Move(platform::WindowHandle unit, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height) = 0;
};

// The program's widgets, through GetParent, GetClientRect, GetUnitRectInParent and MoveWindow.
LayoutSurface& WidgetLayoutSurface();

}  // namespace frame
