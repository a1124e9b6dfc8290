// Registration in the anchor layout: one record per unit that follows its window's size, in
// registration order. Registration measures the unit where it stands and turns its edges into offsets
// and gaps; the layout pass (layout_pass.h) replays the records after every change of the window's size.
// AnchorLayout (anchor_layout.h) keeps a window's records; the functions here work on any list of
// records and any surface.
#pragma once
#include <cstdint>
#include <vector>

#include "frame/layout_record.h"
#include "frame/layout_surface.h"

class QWidget;

namespace frame {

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

// The record of `unit` standing at `unitRect` (left, top, width and height are used) in `parent`, whose
// client rectangle is `parentClient`, with the given anchors. References are measured through `measure`,
// in edge order (left, top, right, bottom).
LayoutRecord BuildLayoutRecord(QWidget* unit, QWidget* parent, const ClientRect& parentClient,
                               const UnitRect& unitRect, const Anchor& left, const Anchor& top, const Anchor& right,
                               const Anchor& bottom, std::int32_t centreFlags, const MeasureReference& measure);

// Appends one record for the unit to `records`, measured on `surface`: first the unit, then its
// references. A unit without a parent (a top-level window, or null) is not registered.
void AppendLayoutRecord(std::vector<LayoutRecord>& records, LayoutSurface& surface, QWidget* unit, const Anchor& left,
                        const Anchor& top, const Anchor& right, const Anchor& bottom, std::int32_t centreFlags = 0);

}  // namespace frame
