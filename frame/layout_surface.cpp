#include "frame/layout_surface.h"

#include "frame/layout_registry.h"

namespace frame {
namespace {

class WidgetSurface final : public LayoutSurface {
 public:
  platform::WindowHandle ParentOf(platform::WindowHandle unit) override { return platform::GetParent(unit); }

  platform::Rect ClientRectOf(platform::WindowHandle window) override {
    platform::Rect rect;
    platform::GetClientRect(window, &rect);
    return rect;
  }

  UnitRect UnitRectIn(platform::WindowHandle unit, platform::WindowHandle parent) override {
    UnitRect rect;
    GetUnitRectInParent(unit, parent, rect);
    return rect;
  }

  void Move(platform::WindowHandle unit, std::int32_t x, std::int32_t y, std::int32_t width,
            std::int32_t height) override {
    platform::MoveWindow(unit, x, y, width, height, true);
  }
};

}  // namespace

LayoutSurface& WidgetLayoutSurface() {
  static WidgetSurface surface;
  return surface;
}

}  // namespace frame
