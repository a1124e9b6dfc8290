#include "frame/layout_surface.h"

#include <QWidget>
#include <algorithm>

namespace frame {
namespace {
std::int32_t Sum(std::int32_t a, std::int32_t b) { return TruncateToInt32(double(a) + double(b)); }
}  // namespace

UnitRect GetUnitRectInParent(QWidget* unit, QWidget* parent) {
  QRect outer;
  if (unit) outer = unit->isWindow() ? unit->frameGeometry() : QRect(unit->mapToGlobal(QPoint(0, 0)), unit->size());
  QPoint corner = outer.topLeft();
  if (parent) {
    // Within one window the corner is mapped up the parent chain directly, which gives the same point
    // as the way through the screen without asking the window system where the window stands.
    if (unit && !unit->isWindow() && parent->isAncestorOf(unit))
      corner = unit->mapTo(parent, QPoint(0, 0));
    else
      corner = parent->mapFromGlobal(corner);
  }
  UnitRect rect;
  rect.left = corner.x();
  rect.top = corner.y();
  rect.width = outer.width();
  rect.height = outer.height();
  rect.right = Sum(rect.left, rect.width);
  rect.bottom = Sum(rect.top, rect.height);
  return rect;
}

QWidget* WidgetLayoutSurface::ParentOf(QWidget* unit) {
  if (!unit || unit->isWindow()) return nullptr;
  return unit->parentWidget();
}

ClientRect WidgetLayoutSurface::ClientRectOf(QWidget* window) {
  if (!window) return {};
  return ClientRect{0, 0, window->width(), window->height()};
}

UnitRect WidgetLayoutSurface::UnitRectIn(QWidget* unit, QWidget* parent) { return GetUnitRectInParent(unit, parent); }

void WidgetLayoutSurface::Move(QWidget* unit, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height) {
  if (!unit) return;
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (unit->isWindow()) {
    // move() places the frame; resize() sets the client size, which is the outer size less the frame.
    const QSize frame = unit->frameGeometry().size() - unit->size();
    unit->move(x, y);
    unit->resize(std::max(width - frame.width(), 0), std::max(height - frame.height(), 0));
  } else {
    unit->setGeometry(x, y, width, height);
  }
  unit->update();
}

}  // namespace frame
