// A layout surface of plain numbers: units with rectangles in their parent's client coordinates,
// parents with a client size, and a log of every move and measurement.
#pragma once
#include <map>
#include <vector>

#include "frame/layout_surface.h"

namespace frame_test {

using platform::WindowHandle;

inline frame::UnitRect MakeUnitRect(int left, int top, int width, int height) {
  return frame::UnitRect{left, top, left + width, top + height, width, height};
}

class FakeLayoutSurface : public frame::LayoutSurface {
 public:
  struct MoveCall {
    WindowHandle unit;
    int x, y, width, height;
    bool operator==(const MoveCall&) const = default;
  };

  void AddParent(WindowHandle parent, int width, int height) { clients_[parent] = {0, 0, width, height}; }
  void Resize(WindowHandle parent, int width, int height) { AddParent(parent, width, height); }
  void AddUnit(WindowHandle unit, WindowHandle parent, const frame::UnitRect& rect) {
    parents_[unit] = parent;
    rects_[unit] = rect;
  }
  frame::UnitRect RectOf(WindowHandle unit) const { return rects_.at(unit); }

  WindowHandle ParentOf(WindowHandle unit) override {
    auto it = parents_.find(unit);
    return it == parents_.end() ? 0 : it->second;
  }
  platform::Rect ClientRectOf(WindowHandle window) override {
    ++clientReads;
    auto it = clients_.find(window);
    return it == clients_.end() ? platform::Rect{} : it->second;
  }
  frame::UnitRect UnitRectIn(WindowHandle unit, WindowHandle) override {
    measured.push_back(unit);
    auto it = rects_.find(unit);
    return it == rects_.end() ? frame::UnitRect{} : it->second;
  }
  void Move(WindowHandle unit, int x, int y, int width, int height) override {
    moves.push_back({unit, x, y, width, height});
    rects_[unit] = MakeUnitRect(x, y, width, height);
  }

  std::vector<MoveCall> moves;
  std::vector<WindowHandle> measured;
  int clientReads = 0;

 private:
  std::map<WindowHandle, WindowHandle> parents_;
  std::map<WindowHandle, platform::Rect> clients_;
  std::map<WindowHandle, frame::UnitRect> rects_;
};

}  // namespace frame_test
