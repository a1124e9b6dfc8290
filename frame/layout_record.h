// The anchor layout's record of one registered unit: where the unit stood when it was registered, and
// how each of its four edges follows the parent's client area when the parent changes its size.
//
// Units, parents and reference units are widgets. A record holds them through QPointer: a window's
// layout lives as long as the window's struct, while the widgets of one load are destroyed when the
// window is unloaded, so a record may outlive the widgets it names. A widget that is gone reads as null,
// and the layout surface neither measures nor moves a null widget (see layout_surface.h).
#pragma once
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace frame {

// Anchor codes of an edge. A code greater than 0 anchors the edge to a reference unit (measured in the
// registered unit's parent's client coordinates) whose edge this edge keeps its distance to; the
// reference is the AnchorRef's widget. Code 0 and codes below -3 have no meaning of their own: the layout
// pass leaves that axis's values unchanged.
constexpr std::int32_t kAnchorParentEdge = -1;  // keep the distance to the parent's edge of the same side
constexpr std::int32_t kAnchorKeepSize = -2;    // keep the registered size on this axis
constexpr std::int32_t kAnchorScaleSize = -3;   // scale the size with the parent's client size
constexpr std::int32_t kAnchorReference = 1;    // keep the distance to an edge of the reference unit

// Bits of LayoutRecord::centreFlags.
constexpr std::int32_t kCentreHorizontally = 1;
constexpr std::int32_t kCentreVertically = 2;

// One edge's anchor as registration takes it: a rule code (-1, -2, -3; 0 or below -3 for no rule), or the
// reference unit the edge follows. Both convert implicitly, so a registration reads
// `layout.Register(unit, -1, -1, otherUnit, -2)`. A null reference widget is code 0: no rule. A code
// above 0 given without a widget is a reference that names no unit, measured as the surface measures a
// null widget.
struct Anchor {
  Anchor(std::int32_t code) : code(code) {}
  Anchor(QWidget* reference) : code(reference ? kAnchorReference : 0), reference(reference) {}

  std::int32_t code;
  QWidget* reference = nullptr;
};

// One edge's anchor as the record keeps it.
struct AnchorRef {
  std::int32_t code = 0;
  // The reference unit, for a code greater than 0; null otherwise, and once the reference is destroyed.
  QPointer<QWidget> reference;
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

// A widget's client rectangle in its own coordinates: left and top are 0, right and bottom are the
// client width and height.
struct ClientRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

struct LayoutRecord {
  QPointer<QWidget> unit;
  // Without a reference unit on that edge: the unit's left (top) edge in the parent's client
  // coordinates; with one: the unit's edge minus the chosen edge of the reference unit.
  std::int32_t leftOffset = 0;
  std::int32_t topOffset = 0;
  // Size of the unit's outer rectangle at registration.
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
  QPointer<QWidget> parent;
  // The parent's client rectangle at registration: right and bottom are its width and height then.
  ClientRect parentClientRect;
};

// Measures a reference unit (the widget of an anchor whose code is greater than 0, possibly null) in the
// registered unit's parent's client coordinates.
using MeasureReference = std::function<UnitRect(QWidget* reference)>;

// Stores a value computed in double precision into a 32-bit integer: truncated toward zero, saturated at
// the integer's limits (a NaN gives 0), so that out-of-range geometry never becomes undefined behaviour.
std::int32_t TruncateToInt32(double value);

}  // namespace frame
