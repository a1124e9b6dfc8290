#include "frame/layout_registry.h"

namespace frame {

namespace {
// Sums and differences of 32-bit values, formed in double precision and stored back.
std::int32_t Sum(std::int32_t a, std::int32_t b) { return TruncateToInt32(double(a) + double(b)); }
std::int32_t Diff(std::int32_t a, std::int32_t b) { return TruncateToInt32(double(a) - double(b)); }

AnchorRef Stored(const Anchor& anchor) { return AnchorRef{anchor.code, anchor.reference, 0}; }
}  // namespace

ReferenceAnchor LeftReferenceAnchor(std::int32_t unitLeft, const UnitRect& r) {
  if (r.right > unitLeft) return {Diff(unitLeft, r.left), 1};
  return {Diff(unitLeft, r.right), 0};
}

ReferenceAnchor TopReferenceAnchor(std::int32_t unitTop, const UnitRect& r) {
  if (r.bottom > unitTop) return {Diff(unitTop, r.top), 1};
  return {Diff(unitTop, r.bottom), 0};
}

// The right and bottom rules are deliberately not mirror images where edges touch: a right edge on
// R.left counts as lying on R's right side, a bottom edge on R.top as lying above R.
ReferenceAnchor RightReferenceAnchor(std::int32_t unitRight, const UnitRect& r) {
  if (r.left > unitRight) return {Diff(r.left, unitRight), 0};
  return {Diff(r.right, unitRight), 1};
}

ReferenceAnchor BottomReferenceAnchor(std::int32_t unitBottom, const UnitRect& r) {
  if (r.top < unitBottom) return {Diff(r.bottom, unitBottom), 1};
  return {Diff(r.top, unitBottom), 0};
}

LayoutRecord BuildLayoutRecord(QWidget* unit, QWidget* parent, const ClientRect& parentClient,
                               const UnitRect& unitRect, const Anchor& left, const Anchor& top, const Anchor& right,
                               const Anchor& bottom, std::int32_t centreFlags, const MeasureReference& measure) {
  LayoutRecord record;
  record.unit = unit;
  record.parent = parent;
  record.parentClientRect = parentClient;
  record.leftOffset = unitRect.left;
  record.topOffset = unitRect.top;
  record.registeredWidth = unitRect.width;
  record.registeredHeight = unitRect.height;
  // The unit's edges; the offsets and gaps are formed from them below.
  const std::int32_t unitLeft = unitRect.left;
  const std::int32_t unitTop = unitRect.top;
  const std::int32_t unitRight = Sum(unitRect.left, unitRect.width);
  const std::int32_t unitBottom = Sum(unitRect.top, unitRect.height);
  record.rightGap = unitRight;
  record.bottomGap = unitBottom;
  record.leftAnchor = Stored(left);
  record.topAnchor = Stored(top);
  record.rightAnchor = Stored(right);
  record.bottomAnchor = Stored(bottom);
  record.centreFlags = centreFlags;

  if (left.code > 0) {
    const ReferenceAnchor a = LeftReferenceAnchor(unitLeft, measure(left.reference));
    record.leftOffset = a.value;
    record.leftAnchor.side = a.side;
  }
  if (top.code > 0) {
    const ReferenceAnchor a = TopReferenceAnchor(unitTop, measure(top.reference));
    record.topOffset = a.value;
    record.topAnchor.side = a.side;
  }
  if (right.code > 0) {
    const ReferenceAnchor a = RightReferenceAnchor(unitRight, measure(right.reference));
    record.rightGap = a.value;
    record.rightAnchor.side = a.side;
  } else {
    record.rightGap = Diff(parentClient.right, unitRight);
  }
  if (bottom.code > 0) {
    const ReferenceAnchor a = BottomReferenceAnchor(unitBottom, measure(bottom.reference));
    record.bottomGap = a.value;
    record.bottomAnchor.side = a.side;
  } else {
    record.bottomGap = Diff(parentClient.bottom, unitBottom);
  }
  return record;
}

void AppendLayoutRecord(std::vector<LayoutRecord>& records, LayoutSurface& surface, QWidget* unit, const Anchor& left,
                        const Anchor& top, const Anchor& right, const Anchor& bottom, std::int32_t centreFlags) {
  QWidget* parent = surface.ParentOf(unit);
  // Without a parent there is no client area to follow, and a pass would move a top-level window by
  // offsets measured against nothing: such a unit is left out.
  if (!parent) return;
  const ClientRect client = surface.ClientRectOf(parent);
  const UnitRect unitRect = surface.UnitRectIn(unit, parent);
  records.push_back(BuildLayoutRecord(unit, parent, client, unitRect, left, top, right, bottom, centreFlags,
                                      [&](QWidget* reference) { return surface.UnitRectIn(reference, parent); }));
}

}  // namespace frame
