#include "frame/layout_registry.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

#include "fake_layout_surface.h"

using frame::LayoutRecord;
using frame::ReferenceAnchor;
using frame::UnitRect;
using frame_test::FakeLayoutSurface;
using frame_test::MakeUnitRect;

namespace {

constexpr platform::WindowHandle kParent = 1;
constexpr platform::WindowHandle kUnit = 7;

// Registers one unit standing at `rect` in a 1001 x 688 parent.
LayoutRecord RegisterOne(const UnitRect& rect, int left, int top, int right, int bottom) {
  FakeLayoutSurface surface;
  surface.AddParent(kParent, 1001, 688);
  surface.AddUnit(kUnit, kParent, rect);
  std::vector<LayoutRecord> registry;
  frame::AppendLayoutRecord(registry, surface, kUnit, left, top, right, bottom);
  EXPECT_EQ(registry.size(), 1u);
  return registry.empty() ? LayoutRecord{} : registry[0];
}

}  // namespace

TEST(LayoutRegistry, RecordOfAUnitAnchoredToTheParentsEdges) {
  const LayoutRecord r = RegisterOne(MakeUnitRect(160, 152, 838, 536), -1, -1, -1, -1);
  EXPECT_EQ(r.unitWindow, kUnit);
  EXPECT_EQ(r.parentWindow, kParent);
  EXPECT_EQ(r.leftOffset, 160);
  EXPECT_EQ(r.topOffset, 152);
  EXPECT_EQ(r.registeredWidth, 838);
  EXPECT_EQ(r.registeredHeight, 536);
  EXPECT_EQ(r.rightGap, 3);
  EXPECT_EQ(r.bottomGap, 0);
  for (const frame::AnchorRef& a : {r.leftAnchor, r.topAnchor, r.rightAnchor, r.bottomAnchor}) {
    EXPECT_EQ(a.code, -1);
    EXPECT_EQ(a.side, 0);
  }
  EXPECT_EQ(r.centreFlags, 0);
  EXPECT_EQ(r.parentClientRect.left, 0);
  EXPECT_EQ(r.parentClientRect.top, 0);
  EXPECT_EQ(r.parentClientRect.right, 1001);
  EXPECT_EQ(r.parentClientRect.bottom, 688);
}

TEST(LayoutRegistry, OffsetsAndGapsAreStoredAsMeasuredEvenPastTheParentsEdges) {
  struct Case {
    const char* what;
    UnitRect rect;
    int codes[4];
    int leftOffset, topOffset, rightGap, bottomGap;
  } cases[] = {
      {"advert pane 28 below, bottom -2", MakeUnitRect(0, 656, 300, 60), {-1, -3, -2, -2}, 0, 656, 701, -28},
      {"advert pane 28 below, bottom -1", MakeUnitRect(0, 656, 300, 60), {-1, -3, -2, -1}, 0, 656, 701, -28},
      {"left strip", MakeUnitRect(-1, 0, 5, 690), {-1, -1, -2, -1}, -1, 0, 997, -2},
      {"top strip", MakeUnitRect(-2, 0, 999, 5), {-1, -1, -1, -2}, -2, 0, 4, 683},
      {"close button", MakeUnitRect(966, 5, 30, 22), {-3, -1, -1, -2}, 966, 5, 5, 661},
      // Codes without a meaning of their own are stored like any other non-reference code.
      {"codes 0 and -9", MakeUnitRect(10, 20, 30, 40), {0, -9, 0, -9}, 10, 20, 961, 628},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LayoutRecord r = RegisterOne(c.rect, c.codes[0], c.codes[1], c.codes[2], c.codes[3]);
    EXPECT_EQ(r.leftOffset, c.leftOffset);
    EXPECT_EQ(r.topOffset, c.topOffset);
    EXPECT_EQ(r.registeredWidth, c.rect.width);
    EXPECT_EQ(r.registeredHeight, c.rect.height);
    EXPECT_EQ(r.rightGap, c.rightGap);
    EXPECT_EQ(r.bottomGap, c.bottomGap);
    EXPECT_EQ(r.leftAnchor.code, c.codes[0]);
    EXPECT_EQ(r.topAnchor.code, c.codes[1]);
    EXPECT_EQ(r.rightAnchor.code, c.codes[2]);
    EXPECT_EQ(r.bottomAnchor.code, c.codes[3]);
  }
}

TEST(LayoutRegistry, CentreFlagsOmittedAreZeroAndGivenAreStoredAsPassed) {
  FakeLayoutSurface surface;
  surface.AddParent(kParent, 1001, 688);
  surface.AddUnit(kUnit, kParent, MakeUnitRect(1, 2, 3, 4));
  std::vector<LayoutRecord> registry;
  frame::AppendLayoutRecord(registry, surface, kUnit, -1, -1, -1, -1);
  frame::AppendLayoutRecord(registry, surface, kUnit, -1, -1, -1, -1, 3);
  frame::AppendLayoutRecord(registry, surface, kUnit, -1, -1, -1, -1, 6);
  ASSERT_EQ(registry.size(), 3u);  // a unit registered again gets another record
  EXPECT_EQ(registry[0].centreFlags, 0);
  EXPECT_EQ(registry[1].centreFlags, 3);
  EXPECT_EQ(registry[2].centreFlags, 6);
}

TEST(LayoutRegistry, AUnitWithoutParentIsNotRegistered) {
  FakeLayoutSurface surface;
  std::vector<LayoutRecord> registry;
  frame::AppendLayoutRecord(registry, surface, 42, -1, -1, -1, -1);
  EXPECT_TRUE(registry.empty());
}

TEST(LayoutRegistry, ReferenceRulesOnBothSides) {
  const UnitRect horizontal = MakeUnitRect(100, 0, 200, 10);   // spans 100 to 300
  const UnitRect rightRef = MakeUnitRect(500, 0, 100, 10);     // spans 500 to 600
  const UnitRect vertical = MakeUnitRect(0, 400, 10, 50);      // spans 400 to 450 vertically
  const UnitRect topRef = MakeUnitRect(0, 100, 10, 200);       // spans 100 to 300 vertically
  struct Case {
    const char* what;
    ReferenceAnchor (*rule)(std::int32_t, const UnitRect&);
    UnitRect reference;
    int edge;
    ReferenceAnchor expected;
  } cases[] = {
      {"left beyond R", frame::LeftReferenceAnchor, horizontal, 320, {20, 0}},
      {"left within R", frame::LeftReferenceAnchor, horizontal, 250, {150, 1}},
      {"left on R.right", frame::LeftReferenceAnchor, horizontal, 300, {0, 0}},
      {"top below R", frame::TopReferenceAnchor, topRef, 320, {20, 0}},
      {"top within R", frame::TopReferenceAnchor, topRef, 250, {150, 1}},
      {"top on R.bottom", frame::TopReferenceAnchor, topRef, 300, {0, 0}},
      {"right before R", frame::RightReferenceAnchor, rightRef, 480, {20, 0}},
      {"right on R.left", frame::RightReferenceAnchor, rightRef, 500, {100, 1}},
      {"right within R", frame::RightReferenceAnchor, rightRef, 550, {50, 1}},
      {"bottom on R.top", frame::BottomReferenceAnchor, vertical, 400, {0, 0}},
      {"bottom within R", frame::BottomReferenceAnchor, vertical, 420, {30, 1}},
      {"bottom above R", frame::BottomReferenceAnchor, vertical, 380, {20, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReferenceAnchor a = c.rule(c.edge, c.reference);
    EXPECT_EQ(a.value, c.expected.value);
    EXPECT_EQ(a.side, c.expected.side);
  }
}

TEST(LayoutRegistry, ReferenceCodesAreMeasuredAndStoredWithTheirSide) {
  // Unit spanning 250..480 horizontally and 350..420 vertically; four references around it.
  constexpr platform::WindowHandle kLeftRef = 11, kTopRef = 12, kRightRef = 13, kBottomRef = 14;
  FakeLayoutSurface surface;
  surface.AddParent(kParent, 1001, 688);
  surface.AddUnit(kUnit, kParent, MakeUnitRect(250, 350, 230, 70));
  surface.AddUnit(kLeftRef, kParent, MakeUnitRect(100, 0, 200, 10));    // 100..300
  surface.AddUnit(kTopRef, kParent, MakeUnitRect(0, 100, 10, 200));     // 100..300 vertically
  surface.AddUnit(kRightRef, kParent, MakeUnitRect(500, 0, 100, 10));   // 500..600
  surface.AddUnit(kBottomRef, kParent, MakeUnitRect(0, 400, 10, 50));   // 400..450 vertically
  std::vector<LayoutRecord> registry;
  frame::AppendLayoutRecord(registry, surface, kUnit, kLeftRef, kTopRef, kRightRef, kBottomRef);
  ASSERT_EQ(registry.size(), 1u);
  const LayoutRecord& r = registry[0];
  EXPECT_EQ(r.leftOffset, 150);
  EXPECT_EQ(r.leftAnchor.side, 1);
  EXPECT_EQ(r.topOffset, 50);
  EXPECT_EQ(r.topAnchor.side, 0);
  EXPECT_EQ(r.rightGap, 20);
  EXPECT_EQ(r.rightAnchor.side, 0);
  EXPECT_EQ(r.bottomGap, 30);
  EXPECT_EQ(r.bottomAnchor.side, 1);
  EXPECT_EQ(r.leftAnchor.code, kLeftRef);
  EXPECT_EQ(r.bottomAnchor.code, kBottomRef);
  EXPECT_EQ(r.registeredWidth, 230);
  EXPECT_EQ(r.registeredHeight, 70);
  // The unit itself, then one measurement per reference, in edge order.
  EXPECT_EQ(surface.measured, (std::vector<platform::WindowHandle>{kUnit, kLeftRef, kTopRef, kRightRef, kBottomRef}));
}

TEST(LayoutRegistry, TruncationSaturatesInsteadOfOverflowing) {
  struct Case {
    double value;
    std::int32_t expected;
  } cases[] = {
      {38.36, 38},
      {300.5, 300},
      {-51.5, -51},
      {-0.9, 0},
      {4294967296.0, std::numeric_limits<std::int32_t>::max()},
      {-4294967296.0, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(frame::TruncateToInt32(c.value), c.expected) << c.value;
}

// GetUnitRectInParent and RegisterAnchoredUnit on real widgets.
TEST(LayoutRegistryWidgets, UnitRectInParentFromTheScreenRectangle) {
  auto parent = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
  parent->setGeometry(50, 50, 400, 300);  // client origin at screen (50, 50)
  auto* unit = new QWidget(parent.get());
  unit->setGeometry(200, 80, 100, 30);    // screen (250, 130)-(350, 160)
  parent->show();
  const auto unitHandle = platform::GetWindowHandle(unit);
  const auto parentHandle = platform::GetWindowHandle(parent.get());

  UnitRect r;
  frame::GetUnitRectInParent(unitHandle, parentHandle, r);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 80);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 110);
  EXPECT_EQ(r.width, 100);
  EXPECT_EQ(r.height, 30);

  // A parent that cannot convert leaves the corner in screen coordinates.
  frame::GetUnitRectInParent(unitHandle, 0, r);
  EXPECT_EQ(r.left, 250);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(r.right, 350);
  EXPECT_EQ(r.bottom, 160);

  // A unit that cannot be measured is an empty rectangle at the parent's view of screen (0, 0).
  r = MakeUnitRect(1, 2, 3, 4);
  frame::GetUnitRectInParent(0, parentHandle, r);
  EXPECT_EQ(r.left, -50);
  EXPECT_EQ(r.top, -50);
  EXPECT_EQ(r.right, -50);
  EXPECT_EQ(r.bottom, -50);
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 0);
}

TEST(LayoutRegistryWidgets, RegisterAnchoredUnitAppendsToTheProgramRegistry) {
  frame::layoutRegistry.clear();
  auto parent = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
  parent->resize(1001, 688);
  auto* panel = new QWidget(parent.get());
  panel->setGeometry(160, 152, 838, 536);
  frame::RegisterAnchoredUnit(platform::GetWindowHandle(panel), -1, -1, -1, -1);
  frame::RegisterAnchoredUnit(platform::GetWindowHandle(parent.get()), -1, -1, -1, -1);  // no parent: left out
  ASSERT_EQ(frame::layoutRegistry.size(), 1u);
  const LayoutRecord& r = frame::layoutRegistry[0];
  EXPECT_EQ(r.parentWindow, platform::GetWindowHandle(parent.get()));
  EXPECT_EQ(r.leftOffset, 160);
  EXPECT_EQ(r.topOffset, 152);
  EXPECT_EQ(r.rightGap, 3);
  EXPECT_EQ(r.bottomGap, 0);
  EXPECT_EQ(r.parentClientRect.right, 1001);
  EXPECT_EQ(r.parentClientRect.bottom, 688);
  frame::layoutRegistry.clear();
}
