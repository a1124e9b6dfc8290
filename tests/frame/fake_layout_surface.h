// A layout surface of plain numbers: units with rectangles in their parent's client coordinates,
// parents with a client size, and a log of every move and measurement. Units and parents are real
// widgets, since records hold them through QPointer, but their Qt geometry is never read or changed:
// they serve only as keys.
#pragma once
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "frame/layout_surface.h"

namespace frame_test {

inline frame::UnitRect MakeUnitRect(int left, int top, int width, int height) {
  return frame::UnitRect{left, top, left + width, top + height, width, height};
}

class FakeLayoutSurface : public frame::LayoutSurface {
 public:
  struct MoveCall {
    QWidget* unit;
    int x, y, width, height;
    bool operator==(const MoveCall&) const = default;
  };

  void AddParent(QWidget* parent, int width, int height) { clients_[parent] = {0, 0, width, height}; }
  void Resize(QWidget* parent, int width, int height) { AddParent(parent, width, height); }
  void AddUnit(QWidget* unit, QWidget* parent, const frame::UnitRect& rect) {
    parents_[unit] = parent;
    rects_[unit] = rect;
  }
  frame::UnitRect RectOf(QWidget* unit) const { return rects_.at(unit); }

  QWidget* ParentOf(QWidget* unit) override {
    auto it = parents_.find(unit);
    return it == parents_.end() ? nullptr : it->second;
  }
  frame::ClientRect ClientRectOf(QWidget* window) override {
    ++clientReads;
    auto it = clients_.find(window);
    return it == clients_.end() ? frame::ClientRect{} : it->second;
  }
  frame::UnitRect UnitRectIn(QWidget* unit, QWidget*) override {
    measured.push_back(unit);
    auto it = rects_.find(unit);
    return it == rects_.end() ? frame::UnitRect{} : it->second;
  }
  void Move(QWidget* unit, int x, int y, int width, int height) override {
    moves.push_back({unit, x, y, width, height});
    rects_[unit] = MakeUnitRect(x, y, width, height);
  }

  std::vector<MoveCall> moves;
  std::vector<QWidget*> measured;
  int clientReads = 0;

 private:
  std::map<QWidget*, QWidget*> parents_;
  std::map<QWidget*, frame::ClientRect> clients_;
  std::map<QWidget*, frame::UnitRect> rects_;
};

// Widgets that stand for units and parents on a FakeLayoutSurface.
class Widgets {
 public:
  QWidget* New() {
    widgets_.push_back(std::make_unique<QWidget>());
    return widgets_.back().get();
  }

 private:
  std::vector<std::unique_ptr<QWidget>> widgets_;
};

}  // namespace frame_test
