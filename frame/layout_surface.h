// What the anchor layout needs from the widgets it measures and moves. The program's widgets answer
// through their Qt geometry (WidgetLayoutSurface); tests can answer with plain numbers.
#pragma once
#include <cstdint>

#include "frame/layout_record.h"

class QWidget;

namespace frame {

class LayoutSurface {
 public:
  virtual ~LayoutSurface() = default;
  // The unit's parent widget; null for a top-level window or a null unit.
  virtual QWidget* ParentOf(QWidget* unit) = 0;
  // The widget's client rectangle; all 0 for a null widget.
  virtual ClientRect ClientRectOf(QWidget* window) = 0;
  // The unit's rectangle in the parent's client coordinates, as it stands now.
  virtual UnitRect UnitRectIn(QWidget* unit, QWidget* parent) = 0;
  // Moves and sizes the unit within its parent, repaint requested; nothing for a null unit.
  virtual void Move(QWidget* unit, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
};

// The program's widgets. It holds no state, so any number of them may be made where one is needed.
class WidgetLayoutSurface final : public LayoutSurface {
 public:
  // The parent widget, null for a window: a top-level window has no client area around it to follow.
  QWidget* ParentOf(QWidget* unit) override;
  // (0, 0, width, height).
  ClientRect ClientRectOf(QWidget* window) override;
  // GetUnitRectInParent.
  UnitRect UnitRectIn(QWidget* unit, QWidget* parent) override;
  // A child gets the geometry (x, y, width, height) in its parent; a top-level window gets its frame's
  // top-left corner at screen (x, y) and an outer size of width x height. Negative sizes are taken as 0.
  void Move(QWidget* unit, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
};

// The unit's rectangle in the parent's client coordinates. The unit's outer rectangle (a top-level
// window's frame, a child's own area) is placed on the screen, its top-left corner is converted into the
// parent's client coordinates, and right and bottom follow from the outer rectangle's size. So any pair
// of widgets can be measured, the unit need not be a child of the parent. A null unit is an empty
// rectangle at the screen's origin; with a null parent the corner stays in screen coordinates.
UnitRect GetUnitRectInParent(QWidget* unit, QWidget* parent);

}  // namespace frame
