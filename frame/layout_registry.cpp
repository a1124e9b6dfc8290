#include "frame/layout_registry.h"

namespace frame {

std::vector<LayoutRecord> layoutRegistry;

namespace {
// Sums and differences of 32-bit values, formed in double precision and stored back.
std::int32_t Sum(std::int32_t a, std::int32_t b) { return TruncateToInt32(double(a) + double(b)); }
std::int32_t Diff(std::int32_t a, std::int32_t b) { return TruncateToInt32(double(a) - double(b)); }
}  // namespace

void GetUnitRectInParent(platform::WindowHandle unitWindow, platform::WindowHandle parentWindow,
                         UnitRect& rect) {
  platform::Rect screen;
  platform::GetWindowRect(unitWindow, &screen);
  // Only the top-left corner is converted; right and bottom follow from the screen rectangle's size.
  platform::Point corner{screen.left, screen.top};
  platform::ScreenToClient(parentWindow, &corner);
  rect.left = corner.x;
  rect.top = corner.y;
  rect.width = Diff(screen.right, screen.left);
  rect.height = Diff(screen.bottom, screen.top);
  rect.right = Sum(rect.left, rect.width);
  rect.bottom = Sum(rect.top, rect.height);
}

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

LayoutRecord BuildLayoutRecord(platform::WindowHandle unitWindow, platform::WindowHandle parentWindow,
                               const platform::Rect& parentClient, const UnitRect& unit, std::int32_t leftCode,
                               std::int32_t topCode, std::int32_t rightCode, std::int32_t bottomCode,
                               std::int32_t centreFlags, const MeasureReference& measure) {
  LayoutRecord record;
  record.unitWindow = unitWindow;
  record.parentWindow = parentWindow;
  record.parentClientRect = parentClient;
  record.leftOffset = unit.left;
  record.topOffset = unit.top;
  record.registeredWidth = unit.width;
  record.registeredHeight = unit.height;
  // The unit's edges; the offsets and gaps are formed from them below.
  const std::int32_t unitLeft = unit.left;
  const std::int32_t unitTop = unit.top;
  const std::int32_t unitRight = Sum(unit.left, unit.width);
  const std::int32_t unitBottom = Sum(unit.top, unit.height);
  record.rightGap = unitRight;
  record.bottomGap = unitBottom;
  record.leftAnchor.code = leftCode;
  record.topAnchor.code = topCode;
  record.rightAnchor.code = rightCode;
  record.bottomAnchor.code = bottomCode;
  record.centreFlags = centreFlags;

  if (leftCode > 0) {
    const ReferenceAnchor a = LeftReferenceAnchor(unitLeft, measure(leftCode));
    record.leftOffset = a.value;
    record.leftAnchor.side = a.side;
  }
  if (topCode > 0) {
    const ReferenceAnchor a = TopReferenceAnchor(unitTop, measure(topCode));
    record.topOffset = a.value;
    record.topAnchor.side = a.side;
  }
  if (rightCode > 0) {
    const ReferenceAnchor a = RightReferenceAnchor(unitRight, measure(rightCode));
    record.rightGap = a.value;
    record.rightAnchor.side = a.side;
  } else {
    record.rightGap = Diff(parentClient.right, unitRight);
  }
  if (bottomCode > 0) {
    const ReferenceAnchor a = BottomReferenceAnchor(unitBottom, measure(bottomCode));
    record.bottomGap = a.value;
    record.bottomAnchor.side = a.side;
  } else {
    record.bottomGap = Diff(parentClient.bottom, unitBottom);
  }
  return record;
}

void AppendLayoutRecord(std::vector<LayoutRecord>& registry, LayoutSurface& surface,
                        platform::WindowHandle unitWindow, std::int32_t leftCode, std::int32_t topCode,
                        std::int32_t rightCode, std::int32_t bottomCode, std::int32_t centreFlags) {
  const platform::WindowHandle parent = surface.ParentOf(unitWindow);
  // Without a parent there is no client area to follow, and a pass would move a top-level window by
  // offsets measured against nothing: such a unit is left out.
  if (parent == 0) return;
  const platform::Rect client = surface.ClientRectOf(parent);
  const UnitRect unit = surface.UnitRectIn(unitWindow, parent);
  registry.push_back(BuildLayoutRecord(unitWindow, parent, client, unit, leftCode, topCode, rightCode, bottomCode,
                                       centreFlags,
                                       [&](std::int32_t code) { return surface.UnitRectIn(code, parent); }));
}

void RegisterAnchoredUnit(platform::WindowHandle unitWindow, std::int32_t leftCode, std::int32_t topCode,
                          std::int32_t rightCode, std::int32_t bottomCode, std::int32_t centreFlags) {
  AppendLayoutRecord(layoutRegistry, WidgetLayoutSurface(), unitWindow, leftCode, topCode, rightCode, bottomCode,
                     centreFlags);
}

}  // namespace frame
