/*
 * Checks how a unit's registration becomes a layout record. The fake surface gives each widget a
 * rectangle inside a parent, and AppendLayoutRecord measures them. Each call appends one record
 * holding the unit's left and top offsets, its registered size, its right and bottom gaps to the
 * parent's client rectangle, and one anchor code per edge. Reference anchors come from four edge
 * rules, each returning a distance and a side flag. The last two tests repeat registration through
 * AnchorLayout on real Qt widgets, then run Apply to see a unit follow a moved reference.
 */
#include "frame/layout_registry.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

#include "fake_layout_surface.h"
#include "frame/anchor_layout.h"

using frame::LayoutRecord;
using frame::ReferenceAnchor;
using frame::UnitRect;
using frame_test::FakeLayoutSurface;
using frame_test::MakeUnitRect;

namespace {

// A parent and a unit to register in it; the fake surface gives them their numbers.
class LayoutRegistry : public ::testing::Test {
 protected:
  // Registers the unit standing at `rect` in a 1001 x 688 parent.
  LayoutRecord RegisterOne(const UnitRect& rect, int left, int top, int right, int bottom) {
    // A fresh surface and registry on each call, so the table-driven cases below share no
    // measurements or records.
    FakeLayoutSurface surface;
    surface.AddParent(parent, 1001, 688);
    surface.AddUnit(unit, parent, rect);
    std::vector<LayoutRecord> registry;
    frame::AppendLayoutRecord(registry, surface, unit, left, top, right, bottom);
    // EXPECT rather than ASSERT because the helper returns a value; an empty registry yields a
    // default record, so the caller's checks fail instead of indexing past the end.
    EXPECT_EQ(registry.size(), 1u);
    return registry.empty() ? LayoutRecord{} : registry[0];
  }

  // Fixture members, so RegisterOne and each test body compare against the same parent and unit
  // pointers.
  frame_test::Widgets widgets;
  QWidget* parent = widgets.New();
  QWidget* unit = widgets.New();
};

}  // namespace

TEST_F(LayoutRegistry, RecordOfAUnitAnchoredToTheParentsEdges) {
  // Gaps are measured from the parent's size: right 1001 - (160 + 838) = 3, bottom 688 - (152 +
  // 536) = 0.
  const LayoutRecord r = RegisterOne(MakeUnitRect(160, 152, 838, 536), -1, -1, -1, -1);
  EXPECT_EQ(r.unit, unit);
  EXPECT_EQ(r.parent, parent);
  EXPECT_EQ(r.leftOffset, 160);
  EXPECT_EQ(r.topOffset, 152);
  EXPECT_EQ(r.registeredWidth, 838);
  EXPECT_EQ(r.registeredHeight, 536);
  EXPECT_EQ(r.rightGap, 3);
  EXPECT_EQ(r.bottomGap, 0);
  // A non-reference code such as -1 is stored with no reference widget and side 0.
  for (const frame::AnchorRef& a : {r.leftAnchor, r.topAnchor, r.rightAnchor, r.bottomAnchor}) {
    EXPECT_EQ(a.code, -1);
    EXPECT_EQ(a.reference, nullptr);
    EXPECT_EQ(a.side, 0);
  }
  EXPECT_EQ(r.centreFlags, 0);
  // The client rectangle is kept as edges, so right and bottom equal the parent's width and
  // height.
  EXPECT_EQ(r.parentClientRect.left, 0);
  EXPECT_EQ(r.parentClientRect.top, 0);
  EXPECT_EQ(r.parentClientRect.right, 1001);
  EXPECT_EQ(r.parentClientRect.bottom, 688);
}

TEST_F(LayoutRegistry, OffsetsAndGapsAreStoredAsMeasuredEvenPastTheParentsEdges) {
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
  // The gaps are kept even when negative, e.g. advert pane: right 1001 - 300 = 701, bottom 688 -
  // (656 + 60) = -28; left strip: right 1001 - (-1 + 5) = 997, bottom 688 - 690 = -2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LayoutRecord r = RegisterOne(c.rect, c.codes[0], c.codes[1], c.codes[2], c.codes[3]);
    EXPECT_EQ(r.leftOffset, c.leftOffset);
    EXPECT_EQ(r.topOffset, c.topOffset);
    // The registered size is the measured size, whatever the edge codes are.
    EXPECT_EQ(r.registeredWidth, c.rect.width);
    EXPECT_EQ(r.registeredHeight, c.rect.height);
    EXPECT_EQ(r.rightGap, c.rightGap);
    EXPECT_EQ(r.bottomGap, c.bottomGap);
    // Codes are copied unchanged, so -2, -3, 0 and -9 all come back as passed.
    EXPECT_EQ(r.leftAnchor.code, c.codes[0]);
    EXPECT_EQ(r.topAnchor.code, c.codes[1]);
    EXPECT_EQ(r.rightAnchor.code, c.codes[2]);
    EXPECT_EQ(r.bottomAnchor.code, c.codes[3]);
  }
}

TEST_F(LayoutRegistry, CentreFlagsOmittedAreZeroAndGivenAreStoredAsPassed) {
  FakeLayoutSurface surface;
  surface.AddParent(parent, 1001, 688);
  surface.AddUnit(unit, parent, MakeUnitRect(1, 2, 3, 4));
  std::vector<LayoutRecord> registry;
  frame::AppendLayoutRecord(registry, surface, unit, -1, -1, -1, -1);
  // The optional argument after the four edges is the centre flags; when left out it is 0.
  frame::AppendLayoutRecord(registry, surface, unit, -1, -1, -1, -1, 3);
  frame::AppendLayoutRecord(registry, surface, unit, -1, -1, -1, -1, 6);
  ASSERT_EQ(registry.size(), 3u);  // a unit registered again gets another record
  EXPECT_EQ(registry[0].centreFlags, 0);
  EXPECT_EQ(registry[1].centreFlags, 3);
  EXPECT_EQ(registry[2].centreFlags, 6);
}

TEST_F(LayoutRegistry, AUnitWithoutParentIsNotRegistered) {
  FakeLayoutSurface surface;
  std::vector<LayoutRecord> registry;
  frame::AppendLayoutRecord(registry, surface, unit, -1, -1, -1, -1);  // the surface knows no parent of it
  // A null unit is likewise dropped without appending a record.
  frame::AppendLayoutRecord(registry, surface, nullptr, -1, -1, -1, -1);
  EXPECT_TRUE(registry.empty());
}

TEST_F(LayoutRegistry, ReferenceRulesOnBothSides) {
  const UnitRect horizontal = MakeUnitRect(100, 0, 200, 10);   // spans 100 to 300
  const UnitRect rightRef = MakeUnitRect(500, 0, 100, 10);     // spans 500 to 600
  const UnitRect vertical = MakeUnitRect(0, 400, 10, 50);      // spans 400 to 450 vertically
  const UnitRect topRef = MakeUnitRect(0, 100, 10, 200);       // spans 100 to 300 vertically
  struct Case {
    const char* what;
    // Each rule takes one edge coordinate of the unit and the reference's rectangle and returns a
    // distance and a side flag.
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
    // Worked cases: left 320 past R.right 300 gives 20, side 0; left 250 inside 100..300 gives 250
    // - 100 = 150, side 1; right 480 before 500 gives 20, side 0; right 500 or 550 gives 600 -
    // edge, side 1; bottom 420 inside 400..450 gives 450 - 420 = 30, side 1, but bottom exactly on
    // R.top gives 0, side 0.
    const ReferenceAnchor a = c.rule(c.edge, c.reference);
    EXPECT_EQ(a.value, c.expected.value);
    EXPECT_EQ(a.side, c.expected.side);
  }
}

TEST_F(LayoutRegistry, ReferenceCodesAreMeasuredAndStoredWithTheirSide) {
  // Unit spanning 250..480 horizontally and 350..420 vertically; four references around it.
  QWidget* leftRef = widgets.New();
  QWidget* topRef = widgets.New();
  QWidget* rightRef = widgets.New();
  QWidget* bottomRef = widgets.New();
  FakeLayoutSurface surface;
  surface.AddParent(parent, 1001, 688);
  surface.AddUnit(unit, parent, MakeUnitRect(250, 350, 230, 70));
  surface.AddUnit(leftRef, parent, MakeUnitRect(100, 0, 200, 10));    // 100..300
  surface.AddUnit(topRef, parent, MakeUnitRect(0, 100, 10, 200));     // 100..300 vertically
  surface.AddUnit(rightRef, parent, MakeUnitRect(500, 0, 100, 10));   // 500..600
  surface.AddUnit(bottomRef, parent, MakeUnitRect(0, 400, 10, 50));   // 400..450 vertically
  std::vector<LayoutRecord> registry;
  frame::AppendLayoutRecord(registry, surface, unit, leftRef, topRef, rightRef, bottomRef);
  ASSERT_EQ(registry.size(), 1u);
  const LayoutRecord& r = registry[0];
  // Unit left 250 is inside 100..300, so 150 on side 1; top 350 is below 300, so 50 on side 0;
  // right 480 is before 500, so 20 on side 0; bottom 420 is inside 400..450, so 30 on side 1.
  EXPECT_EQ(r.leftOffset, 150);
  EXPECT_EQ(r.leftAnchor.side, 1);
  EXPECT_EQ(r.topOffset, 50);
  EXPECT_EQ(r.topAnchor.side, 0);
  EXPECT_EQ(r.rightGap, 20);
  EXPECT_EQ(r.rightAnchor.side, 0);
  EXPECT_EQ(r.bottomGap, 30);
  EXPECT_EQ(r.bottomAnchor.side, 1);
  // A reference edge stores kAnchorReference together with the widget it was measured against.
  EXPECT_EQ(r.leftAnchor.code, frame::kAnchorReference);
  EXPECT_EQ(r.leftAnchor.reference, leftRef);
  EXPECT_EQ(r.bottomAnchor.code, frame::kAnchorReference);
  EXPECT_EQ(r.bottomAnchor.reference, bottomRef);
  EXPECT_EQ(r.registeredWidth, 230);
  EXPECT_EQ(r.registeredHeight, 70);
  // The unit itself, then one measurement per reference, in edge order.
  EXPECT_EQ(surface.measured, (std::vector<QWidget*>{unit, leftRef, topRef, rightRef, bottomRef}));
}

TEST_F(LayoutRegistry, ANullReferenceIsNoRule) {
  // A reference widget that does not exist (yet) is stored as code 0 and never measured.
  FakeLayoutSurface surface;
  surface.AddParent(parent, 1001, 688);
  surface.AddUnit(unit, parent, MakeUnitRect(10, 20, 30, 40));
  std::vector<LayoutRecord> registry;
  // The cast selects the overload taking a widget for the left edge; a null widget is stored as
  // code 0, and the offset is measured from the parent as usual (10).
  frame::AppendLayoutRecord(registry, surface, unit, static_cast<QWidget*>(nullptr), -1, -1, -1);
  ASSERT_EQ(registry.size(), 1u);
  EXPECT_EQ(registry[0].leftAnchor.code, 0);
  EXPECT_EQ(registry[0].leftOffset, 10);
  // Only the unit was measured; the null reference was never passed to the surface.
  EXPECT_EQ(surface.measured, (std::vector<QWidget*>{unit}));
}

TEST_F(LayoutRegistry, TruncationSaturatesInsteadOfOverflowing) {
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
  // Truncation is toward zero (-0.9 gives 0, -51.5 gives -51); values past the int32 range clamp
  // to its limits, and NaN gives 0.
  for (const Case& c : cases) EXPECT_EQ(frame::TruncateToInt32(c.value), c.expected) << c.value;
}

// Registration on real widgets.
TEST(AnchorLayoutWidgets, RegisterAppendsToTheWindowsLayout) {
  frame::AnchorLayout layout;
  // The window is top-level, so registering it below finds no parent and appends nothing.
  auto parent = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
  parent->resize(1001, 688);
  // Qt's parent-child ownership makes the window delete this panel when the unique_ptr releases
  // it.
  auto* panel = new QWidget(parent.get());
  panel->setGeometry(160, 152, 838, 536);
  layout.Register(panel, -1, -1, -1, -1);
  layout.Register(parent.get(), -1, -1, -1, -1);  // no parent: left out
  layout.Register(nullptr, -1, -1, -1, -1);       // no unit: left out
  // Only the panel produced a record; both other calls were skipped.
  ASSERT_EQ(layout.records().size(), 1u);
  const LayoutRecord& r = layout.records()[0];
  EXPECT_EQ(r.unit, panel);
  EXPECT_EQ(r.parent, parent.get());
  EXPECT_EQ(r.leftOffset, 160);
  EXPECT_EQ(r.topOffset, 152);
  EXPECT_EQ(r.rightGap, 3);
  EXPECT_EQ(r.bottomGap, 0);
  EXPECT_EQ(r.parentClientRect.right, 1001);
  EXPECT_EQ(r.parentClientRect.bottom, 688);
}

TEST(AnchorLayoutWidgets, AReferenceUnitIsMeasuredInTheParentsCoordinates) {
  // The reference sits inside a frame widget; its place is still measured in the unit's parent.
  frame::AnchorLayout layout;
  auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
  window->resize(1001, 688);
  // The reference sits inside this box, so its window coordinates are the box offset plus its own:
  // 100..300.
  auto* box = new QWidget(window.get());
  box->setGeometry(100, 0, 400, 100);
  auto* reference = new QWidget(box);
  reference->setGeometry(0, 0, 200, 10);  // 100..300 in the window
  auto* unit = new QWidget(window.get());
  unit->setGeometry(250, 350, 230, 70);
  // Unit left 250 lies inside 100..300, giving 250 - 100 = 150 on side 1.
  layout.Register(unit, reference, -1, -1, -1);
  ASSERT_EQ(layout.records().size(), 1u);
  EXPECT_EQ(layout.records()[0].leftOffset, 150);
  EXPECT_EQ(layout.records()[0].leftAnchor.side, 1);
  EXPECT_EQ(layout.records()[0].leftAnchor.reference, reference);

  // The pass measures it there as well: the reference moved 50 to the right, the unit follows.
  reference->move(50, 0);
  // The reference now spans 150..350 in the window, so the left edge becomes 150 + 150 = 300,
  // while the right gap of 1001 - 480 = 521 keeps the right edge at 480, giving width 180.
  layout.Apply();
  EXPECT_EQ(unit->geometry(), QRect(300, 350, 180, 70));  // right and bottom gaps kept
}
