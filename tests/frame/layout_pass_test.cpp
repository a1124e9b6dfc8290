/*
 * Checks the layout pass that places registered units in their parent's client area. PlaceRecord
 * turns one record, the placement left by the record before it, a client size and a
 * reference-measuring callback into a new placement, with ScaledSize supplying proportional sizes;
 * RunLayoutPass walks a registry in order against a LayoutSurface and moves each unit. The tables
 * build records by hand through Horizontal and Vertical, leaving the other axis at code 0 so it
 * must come back as kPrevious. The later tests register units with AppendLayoutRecord on a
 * FakeLayoutSurface and read back its logged moves. References are measured when a record is
 * placed, so registry order decides whether a unit follows a reference's new or old place.
 */
#include "frame/layout_pass.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <utility>
#include <vector>

#include "fake_layout_surface.h"
#include "frame/layout_registry.h"

using frame::LayoutRecord;
using frame::Placement;
using frame::UnitRect;
using frame_test::FakeLayoutSurface;
using frame_test::MakeUnitRect;

namespace {

// Reference units with their rectangles, for records that name them.
struct References {
  // Rectangles handed back for each reference; at() throws for a unit not listed, so a record
  // naming an unexpected reference fails loudly instead of reading a default rectangle.
  std::map<QWidget*, UnitRect> rects;
  // Every reference in the order it was measured, so the centring table can check the order and
  // that each reference is measured exactly once.
  std::vector<QWidget*> measured;
  // The returned callback holds a pointer to this object, so the References must outlive every
  // PlaceRecord call that uses it; each case keeps it in a local for that reason.
  frame::MeasureReference Measure() {
    return [this](QWidget* reference) {
      measured.push_back(reference);
      return rects.at(reference);
    };
  }
};

// The placement PlaceRecord receives as the one before: any axis whose codes leave it unchanged
// must come back as x 40 and width 120, or y 41 and height 121.
const Placement kPrevious{40, 41, 120, 121};

class LayoutPass : public ::testing::Test {
 protected:
  // The tables name their two reference units 100 and 200; any other number is an anchor code.
  QWidget* Named(int code) const { return code == 100 ? ref100 : code == 200 ? ref200 : nullptr; }
  // Codes 100 and 200 become kAnchorReference with their widget and the side; every other code
  // passes through as the anchor code itself with no widget, so -1 to -3, 0 and odd codes such as
  // -9 reach PlaceRecord unchanged.
  frame::AnchorRef EdgeAnchor(int code, int side) const {
    if (QWidget* reference = Named(code)) return {frame::kAnchorReference, reference, side};
    return {code, nullptr, side};
  }

  // A record with only the horizontal axis filled in (the vertical axis keeps codes 0: unchanged).
  LayoutRecord Horizontal(int left, int leftSide, int right, int rightSide, int leftOffset, int rightGap,
                          int registeredWidth, int w0, int centreFlags = 0) const {
    // The client width w0 is the size the record was registered at, the base a -3 code scales
    // from; the height 688 plays no part because the vertical codes stay 0.
    LayoutRecord r;
    r.leftAnchor = EdgeAnchor(left, leftSide);
    r.rightAnchor = EdgeAnchor(right, rightSide);
    r.leftOffset = leftOffset;
    r.rightGap = rightGap;
    r.registeredWidth = registeredWidth;
    r.parentClientRect = {0, 0, w0, 688};
    r.centreFlags = centreFlags;
    return r;
  }

  LayoutRecord Vertical(int top, int topSide, int bottom, int bottomSide, int topOffset, int bottomGap,
                        int registeredHeight, int h0, int centreFlags = 0) const {
    // The client height h0 is the base for -3 scaling; the width 1001 is unused because the
    // horizontal codes stay 0.
    LayoutRecord r;
    r.topAnchor = EdgeAnchor(top, topSide);
    r.bottomAnchor = EdgeAnchor(bottom, bottomSide);
    r.topOffset = topOffset;
    r.bottomGap = bottomGap;
    r.registeredHeight = registeredHeight;
    r.parentClientRect = {0, 0, 1001, h0};
    r.centreFlags = centreFlags;
    return r;
  }

  // Reference units for the tables: 100 spans 100..300 horizontally and 50..90 vertically, 200 spans
  // 500..600 horizontally and 400..450 vertically.
  References TableReferences() const {
    // Built fresh for each case, so the measured log starts empty and no case sees another's
    // measurements.
    References refs;
    refs.rects[ref100] = MakeUnitRect(100, 50, 200, 40);
    refs.rects[ref200] = MakeUnitRect(500, 400, 100, 50);
    return refs;
  }

  // Must be declared before the three pointers, which are initialised from it in declaration
  // order; it owns the widgets for the fixture's lifetime.
  frame_test::Widgets widgets;
  QWidget* ref100 = widgets.New();
  QWidget* ref200 = widgets.New();
  QWidget* parent = widgets.New();
};

}  // namespace

// A left -1 puts x at leftOffset; a left -2 or -3 sets the unit against the right edge, x = w -
// rightGap - width, the width registered for -2 and scaled for -3 whatever the right code. With
// left -1, right -1 stretches to w - rightGap, -2 keeps the registered width, -3 scales it and any
// other code keeps the previous width; a left code outside -1 to -3 keeps x and width. For "-3/-1
// at 1280": 30 * 1280 / 1001 = 38, x = 1280 - 35 - 38 = 1207.
TEST_F(LayoutPass, HorizontalTable) {
  struct Case {
    const char* what;
    LayoutRecord record;
    int w;
    int x, width;
  } cases[] = {
      {"-1/-1 stretches", Horizontal(-1, 0, -1, 0, 160, 3, 838, 1001), 1280, 160, 1117},
      {"-1/-2 keeps the size", Horizontal(-1, 0, -2, 0, 167, 0, 190, 1001), 1280, 167, 190},
      {"-1/-3 scales", Horizontal(-1, 0, -3, 0, 10, 0, 30, 1001), 1280, 10, 38},
      {"-1/0 leaves the width", Horizontal(-1, 0, 0, 0, 10, 0, 30, 1001), 1280, 10, 120},
      {"-1/-4 leaves the width", Horizontal(-1, 0, -4, 0, 10, 0, 30, 1001), 1280, 10, 120},
      {"-3/-1 at 1280", Horizontal(-3, 0, -1, 0, 906, 35, 30, 1001), 1280, 1207, 38},
      {"-3/-1 at 1001", Horizontal(-3, 0, -1, 0, 906, 35, 30, 1001), 1001, 936, 30},
      {"-2/-1", Horizontal(-2, 0, -1, 0, 0, 35, 30, 1001), 1280, 1215, 30},
      {"-2/-2", Horizontal(-2, 0, -2, 0, 0, 35, 30, 1001), 1280, 1215, 30},
      {"-2/-3", Horizontal(-2, 0, -3, 0, 0, 35, 30, 1001), 1280, 1215, 30},
      {"-2/0", Horizontal(-2, 0, 0, 0, 0, 35, 30, 1001), 1280, 1215, 30},
      {"-2/-7", Horizontal(-2, 0, -7, 0, 0, 35, 30, 1001), 1280, 1215, 30},
      {"-3/-9", Horizontal(-3, 0, -9, 0, 0, 35, 30, 1001), 1280, 1207, 38},
      {"0/-1 leaves both", Horizontal(0, 0, -1, 0, 5, 5, 5, 1001), 1280, 40, 120},
      {"-4/-2 leaves both", Horizontal(-4, 0, -2, 0, 5, 5, 5, 1001), 1280, 40, 120},
      // References: 100 spans 100..300, 200 spans 500..600.
      {"ref side 1 / -1", Horizontal(100, 1, -1, 0, 150, 10, 50, 1001), 1280, 250, 1020},
      {"ref side 0 / -2", Horizontal(100, 0, -2, 0, 20, 0, 50, 1001), 1280, 320, 50},
      {"ref / -3", Horizontal(100, 0, -3, 0, 20, 0, 30, 1001), 1280, 320, 38},
      {"ref / 0", Horizontal(100, 0, 0, 0, 20, 0, 30, 1001), 1280, 320, 120},
      {"-1 / ref side 0", Horizontal(-1, 0, 200, 0, 350, 20, 130, 1001), 1280, 350, 130},
      {"-1 / ref side 1", Horizontal(-1, 0, 200, 1, 350, 100, 150, 1001), 1280, 350, 150},
      {"ref / ref", Horizontal(100, 0, 200, 0, 20, 20, 160, 1001), 1280, 320, 160},
      {"-2 / ref side 0", Horizontal(-2, 0, 200, 0, 0, 20, 50, 1001), 1280, 430, 50},
      {"-3 / ref side 1", Horizontal(-3, 0, 200, 1, 0, 100, 30, 1001), 1280, 462, 38},
      // Nothing is clamped.
      {"negative width", Horizontal(-1, 0, -1, 0, 160, 3, 838, 1001), 100, 160, -63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    References refs = TableReferences();
    // A reference edge replaces the parent edge: a left anchor on side 0 reads the reference's
    // right edge and on side 1 its left edge, a right anchor on side 0 its left edge and on side 1
    // its right edge. So "-1 / ref side 1" ends at 600 - 100 = 500 for width 150, and "-3 / ref
    // side 1" starts at 500 - 38 = 462.
    const Placement p = frame::PlaceRecord(c.record, kPrevious, c.w, 688, refs.Measure());
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.y, kPrevious.y);  // vertical codes 0: unchanged
    EXPECT_EQ(p.height, kPrevious.height);
  }
}

// The same rules on the vertical axis. In "-3/-2 past the bottom" the height is 60 * 768 / 688 =
// 66 and the gap of -28 gives y = 768 + 28 - 66 = 730, below the client area; in "ref / ref" the
// unit runs from 90 + 10 = 100 to 450, height 350.
TEST_F(LayoutPass, VerticalTable) {
  struct Case {
    const char* what;
    LayoutRecord record;
    int h;
    int y, height;
  } cases[] = {
      {"-1/-1 stretches", Vertical(-1, 0, -1, 0, 152, 0, 536, 688), 768, 152, 616},
      {"-3/-2 at 768", Vertical(-3, 0, -2, 0, 466, 202, 20, 688), 768, 544, 22},
      {"-3/-2 at 688", Vertical(-3, 0, -2, 0, 466, 202, 20, 688), 688, 466, 20},
      {"-3/-2 past the bottom", Vertical(-3, 0, -2, 0, 656, -28, 60, 688), 768, 730, 66},
      {"-2/-1", Vertical(-2, 0, -1, 0, 0, 661, 22, 688), 768, 85, 22},
      {"-1/-2", Vertical(-1, 0, -2, 0, 5, 661, 22, 688), 768, 5, 22},
      {"-1/-3", Vertical(-1, 0, -3, 0, 5, 0, 20, 688), 768, 5, 22},
      {"-1/0", Vertical(-1, 0, 0, 0, 5, 0, 20, 688), 768, 5, 121},
      {"0/-1", Vertical(0, 0, -1, 0, 5, 0, 20, 688), 768, 41, 121},
      {"-5/-1", Vertical(-5, 0, -1, 0, 5, 0, 20, 688), 768, 41, 121},
      // References: 100 spans 50..90 vertically, 200 spans 400..450.
      {"ref side 1 / -1", Vertical(100, 1, -1, 0, 10, 18, 20, 688), 768, 60, 690},
      {"ref side 0 / -2", Vertical(100, 0, -2, 0, 10, 0, 20, 688), 768, 100, 20},
      {"-1 / ref side 0", Vertical(-1, 0, 200, 0, 350, 0, 50, 688), 768, 350, 50},
      {"-1 / ref side 1", Vertical(-1, 0, 200, 1, 350, 30, 70, 688), 768, 350, 70},
      {"ref / ref", Vertical(100, 0, 200, 1, 10, 0, 5, 688), 768, 100, 350},
      {"-2 / ref side 0", Vertical(-2, 0, 200, 0, 0, 0, 50, 688), 768, 350, 50},
      {"-3 / ref side 1", Vertical(-3, 0, 200, 1, 0, 30, 20, 688), 768, 398, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    References refs = TableReferences();
    const Placement p = frame::PlaceRecord(c.record, kPrevious, 1001, c.h, refs.Measure());
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.x, kPrevious.x);
    EXPECT_EQ(p.width, kPrevious.width);
  }
}

// The position is lead + (trail - lead - registered) / 2, lead being the leading reference's far
// edge or 0 and trail the trailing reference's near edge or the client size, with truncation
// toward zero, so (100 - 203) / 2 gives -51.
TEST_F(LayoutPass, CentringTable) {
  struct Case {
    const char* what;
    int lead, trail;
    int client, registered;
    int pos;
  } cases[] = {
      {"no references", -1, -1, 801, 200, 300},
      {"no references, negative half", -1, -1, 100, 203, -51},
      {"codes 0 and -9 are no references", 0, -9, 801, 200, 300},
      {"leading reference", 100, -1, 1001, 200, 300 + 250},  // RL.right 300: 300 + (1001-300-200)/2 = 550.5
      {"trailing reference", -1, 200, 1001, 200, 150},      // RR.left 500: (500-200)/2
      {"both references", 100, 200, 1001, 101, 349},        // 300 + (500-300-101)/2 = 349.5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Offsets, gaps and sides are ignored on a centred axis; the registered size is always used.
    References refs = TableReferences();
    // Sides are set to 1 here and 0 on the vertical record, and offsets and gaps to 999, so any of
    // them leaking into a centred axis would shift the position.
    LayoutRecord h = Horizontal(c.lead, 1, c.trail, 1, 999, 999, c.registered, 1001, frame::kCentreHorizontally);
    Placement p = frame::PlaceRecord(h, kPrevious, c.client, 688, refs.Measure());
    EXPECT_EQ(p.x, c.pos);
    EXPECT_EQ(p.width, c.registered);
    EXPECT_EQ(p.y, kPrevious.y);
    // The leading reference is measured first, each reference once.
    std::vector<QWidget*> expected;
    // Only codes 100 and 200 name references in these rows, so a positive code stands for one; 0
    // and -9 add nothing to the expected log.
    if (c.lead > 0) expected.push_back(Named(c.lead));
    if (c.trail > 0) expected.push_back(Named(c.trail));
    EXPECT_EQ(refs.measured, expected);

    // The same on the vertical axis, with references moved to the same numbers vertically.
    References vrefs;
    vrefs.rects[ref100] = MakeUnitRect(0, 100, 10, 200);
    vrefs.rects[ref200] = MakeUnitRect(0, 500, 10, 100);
    LayoutRecord v = Vertical(c.lead, 0, c.trail, 0, 999, 999, c.registered, 688, frame::kCentreVertically);
    // The row's client size is now the height; the width 1001 with horizontal codes 0 must leave x
    // as in kPrevious.
    p = frame::PlaceRecord(v, kPrevious, 1001, c.client, vrefs.Measure());
    EXPECT_EQ(p.y, c.pos);
    EXPECT_EQ(p.height, c.registered);
    EXPECT_EQ(p.x, kPrevious.x);
  }
}

TEST_F(LayoutPass, CentringBothAxes) {
  LayoutRecord r;
  r.leftAnchor.code = r.topAnchor.code = r.rightAnchor.code = r.bottomAnchor.code = -1;
  r.registeredWidth = 200;
  r.registeredHeight = 101;
  r.parentClientRect = {0, 0, 1001, 688};
  r.centreFlags = frame::kCentreHorizontally | frame::kCentreVertically;
  // An empty callback is passed because no anchor names a reference, so it must never be called;
  // the all-zero previous placement is replaced on both axes: (801 - 200) / 2 = 300 and (200 -
  // 101) / 2 = 49.
  const Placement p = frame::PlaceRecord(r, {}, 801, 200, {});
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.width, 200);
  EXPECT_EQ(p.y, 49);  // 49.5
  EXPECT_EQ(p.height, 101);
}

// The product is formed before the division, so 30 * 1280 = 38400 is divided by 1001, not 30
// scaled by a rounded ratio.
TEST_F(LayoutPass, ScaledSize) {
  struct Case {
    int registered, client, registeredClient, expected;
  } cases[] = {
      {30, 1280, 1001, 38},    // 38400 / 1001 = 38.36
      {30, 1001, 1001, 30},
      {20, 768, 688, 22},      // 15360 / 688 = 22.33
      {60, 768, 688, 66},      // 66.98
      {-30, 1280, 1001, -38},  // toward zero
      {30, 0, 1001, 0},
      {30, 1280, 0, 30},       // nothing to scale against: the registered size
      {100000, 100000, 1, 2147483647},  // the product saturates
  };
  for (const Case& c : cases)
    EXPECT_EQ(frame::ScaledSize(c.registered, c.client, c.registeredClient), c.expected)
        << c.registered << " * " << c.client << " / " << c.registeredClient;
}

// Within one pass a record starts from the placement the record before it produced, so a record
// with every code 0 copies the earlier unit's 40, 7, 120, 9; nothing is kept from one pass to the
// next.
TEST_F(LayoutPass, PlacementCarriesOverFromRecordToRecord) {
  QWidget* placedUnit = widgets.New();
  QWidget* unchangedUnit = widgets.New();
  FakeLayoutSurface surface;
  surface.AddParent(parent, 1001, 688);
  LayoutRecord placed;  // x 40, width 120; y 7, height 9
  placed.unit = placedUnit;
  placed.parent = parent;
  placed.leftAnchor.code = placed.topAnchor.code = -1;
  placed.rightAnchor.code = placed.bottomAnchor.code = -2;
  placed.leftOffset = 40;
  placed.registeredWidth = 120;
  placed.topOffset = 7;
  placed.registeredHeight = 9;
  placed.parentClientRect = {0, 0, 1001, 688};
  LayoutRecord unchanged;  // every code 0
  unchanged.unit = unchangedUnit;
  unchanged.parent = parent;
  unchanged.parentClientRect = {0, 0, 1001, 688};

  frame::RunLayoutPass({placed, unchanged}, surface);
  using Move = FakeLayoutSurface::MoveCall;
  EXPECT_EQ(surface.moves, (std::vector<Move>{{placedUnit, 40, 7, 120, 9}, {unchangedUnit, 40, 7, 120, 9}}));

  // As the first record of a pass it starts from zero: the previous pass's placement is gone.
  surface.moves.clear();
  frame::RunLayoutPass({unchanged}, surface);
  EXPECT_EQ(surface.moves, (std::vector<Move>{{unchangedUnit, 0, 0, 0, 0}}));
}

// An empty registry neither moves a unit nor reads a client rectangle.
TEST_F(LayoutPass, EmptyRegistryMovesNothing) {
  FakeLayoutSurface surface;
  frame::RunLayoutPass({}, surface);
  EXPECT_TRUE(surface.moves.empty());
  EXPECT_EQ(surface.clientReads, 0);
}

TEST_F(LayoutPass, ReferencesRegisteredBeforeAndAfter) {
  // Unit A keeps its size and its gap to the parent's right edge; unit B's left edge keeps 5 pixels to
  // A's right edge and its width.
  QWidget* a = widgets.New();
  QWidget* b = widgets.New();
  auto setUp = [&](FakeLayoutSurface& s) {
    s.AddParent(parent, 1001, 688);
    s.AddUnit(a, parent, MakeUnitRect(700, 10, 100, 20));  // right gap 201
    s.AddUnit(b, parent, MakeUnitRect(805, 10, 50, 20));
  };
  auto registerA = [&](std::vector<LayoutRecord>& reg, FakeLayoutSurface& s) {
    // A is registered with left -2 and right -1, so it keeps its width of 100 and its right gap of
    // 1001 - 800 = 201.
    frame::AppendLayoutRecord(reg, s, a, -2, -1, -1, -2);
  };
  auto registerB = [&](std::vector<LayoutRecord>& reg, FakeLayoutSurface& s) {
    // Passing A in place of the left code makes it B's left reference; registration reads A's
    // current rectangle and stores leftOffset 5 (805 - 800) on side 0, A's right edge.
    frame::AppendLayoutRecord(reg, s, b, a, -1, -2, -2);
  };

  {
    SCOPED_TRACE("A before B: B follows A's new place in the same pass");
    FakeLayoutSurface s;
    setUp(s);
    std::vector<LayoutRecord> reg;
    registerA(reg, s);
    registerB(reg, s);
    ASSERT_EQ(reg[1].leftOffset, 5);
    ASSERT_EQ(reg[1].leftAnchor.side, 0);
    s.Resize(parent, 1280, 768);
    // B is measured against A after A's move in this same pass: 979 + 100 + 5 = 1084.
    frame::RunLayoutPass(reg, s);
    EXPECT_EQ(s.RectOf(a).left, 979);   // 1280 - 201 - 100
    EXPECT_EQ(s.RectOf(b).left, 1084);  // A's new right 1079 + 5
  }
  {
    SCOPED_TRACE("A after B: B follows where the previous pass put A");
    FakeLayoutSurface s;
    setUp(s);
    std::vector<LayoutRecord> reg;
    registerB(reg, s);
    registerA(reg, s);
    s.Resize(parent, 1280, 768);
    frame::RunLayoutPass(reg, s);
    EXPECT_EQ(s.RectOf(a).left, 979);
    EXPECT_EQ(s.RectOf(b).left, 805);   // A still at 700..800 when B was placed
    s.Resize(parent, 1400, 768);
    // At 1400 A moves to 1400 - 201 - 100 = 1099, while B again reads A's rectangle from the
    // previous pass, 979 to 1079, so B stays one pass behind.
    frame::RunLayoutPass(reg, s);
    EXPECT_EQ(s.RectOf(a).left, 1099);
    EXPECT_EQ(s.RectOf(b).left, 1084);  // A's place from the 1280 pass
  }
}

// The client rectangle is read once per record, not once per parent, so two records on one parent
// read it twice; the count is cleared after registration so only the pass's reads are counted.
TEST_F(LayoutPass, ParentClientSizeIsReadForEveryRecord) {
  QWidget* first = widgets.New();
  QWidget* second = widgets.New();
  FakeLayoutSurface s;
  s.AddParent(parent, 1001, 688);
  s.AddUnit(first, parent, MakeUnitRect(0, 0, 10, 10));
  s.AddUnit(second, parent, MakeUnitRect(0, 0, 10, 10));
  std::vector<LayoutRecord> reg;
  frame::AppendLayoutRecord(reg, s, first, -1, -1, -1, -1);
  frame::AppendLayoutRecord(reg, s, second, -1, -1, -1, -1);
  s.clientReads = 0;
  frame::RunLayoutPass(reg, s);
  EXPECT_EQ(s.clientReads, 2);
}

// Four places times 81 code sets give 324 units, each with its own record; the last size is the
// registered 1001 x 688, so scaling and gaps must invert exactly with no drift from earlier
// passes, also for the place at -2 and the one reaching 716, past the bottom at 688.
TEST_F(LayoutPass, EveryCombinationOfParentCodesReturnsToItsRegisteredRectangle) {
  // All 81 combinations of -1, -2 and -3 on the four edges, including units past the parent's edges:
  // after any sizes, a pass at the registered size puts each unit back exactly.
  const int codes[] = {-1, -2, -3};
  const UnitRect places[] = {MakeUnitRect(160, 152, 838, 536), MakeUnitRect(0, 656, 300, 60),
                             MakeUnitRect(-2, 0, 999, 5), MakeUnitRect(966, 5, 30, 22)};
  FakeLayoutSurface s;
  s.AddParent(parent, 1001, 688);
  std::vector<LayoutRecord> reg;
  std::vector<std::pair<QWidget*, UnitRect>> registered;
  for (const UnitRect& place : places)
    for (int l : codes)
      for (int t : codes)
        for (int r : codes)
          for (int b : codes) {
            QWidget* unit = widgets.New();
            s.AddUnit(unit, parent, place);
            registered.push_back({unit, place});
            frame::AppendLayoutRecord(reg, s, unit, l, t, r, b);
          }
  for (auto [w, h] : {std::pair{1280, 768}, std::pair{640, 400}, std::pair{1917, 1013}, std::pair{1001, 688}}) {
    s.Resize(parent, w, h);
    frame::RunLayoutPass(reg, s);
  }
  for (std::size_t i = 0; i < registered.size(); ++i) {
    const auto& [unit, place] = registered[i];
    const UnitRect now = s.RectOf(unit);
    EXPECT_TRUE(now.left == place.left && now.top == place.top && now.width == place.width &&
                now.height == place.height)
        << "unit " << i << " at " << now.left << "," << now.top << " " << now.width << "x" << now.height;
  }
}

// A maximised window gets the screen height less 34, 1024 - 34 = 990; the normal and minimised
// states give no height at all.
TEST_F(LayoutPass, MaximisedWindowHeight) {
  EXPECT_EQ(frame::MaximizedWindowHeight(frame::kWindowMaximised, 1024), 990);
  EXPECT_EQ(frame::MaximizedWindowHeight(frame::kWindowNormal, 1024), std::nullopt);
  EXPECT_EQ(frame::MaximizedWindowHeight(frame::kWindowMinimised, 1024), std::nullopt);
}
