// The anchor layout's surface on real widgets: parents, client and unit rectangles, moves, the window
// state, and records that outlive their widgets.
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "frame/anchor_layout.h"
#include "frame/layout_pass.h"
#include "frame/layout_surface.h"

using frame::ClientRect;
using frame::UnitRect;
using frame::WidgetLayoutSurface;

namespace {

void ExpectRect(const ClientRect& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

void ExpectRect(const UnitRect& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
  EXPECT_EQ(r.width, right - left);
  EXPECT_EQ(r.height, bottom - top);
}

// A frameless top-level window at screen (50, 50), 400 x 300, with one child and one grandchild.
struct Family {
  std::unique_ptr<QWidget> top = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
  QWidget* child = new QWidget(top.get());
  QWidget* grandchild = new QWidget(child);
  explicit Family(bool shown) {
    top->setGeometry(50, 50, 400, 300);
    child->setGeometry(200, 80, 100, 30);
    grandchild->setGeometry(10, 5, 20, 10);
    if (shown) top->show();
  }
};

}  // namespace

TEST(WidgetLayoutSurface, ParentIsTheParentWidgetAndNothingForWindowsOrNoWidget) {
  Family f(false);
  WidgetLayoutSurface surface;
  EXPECT_EQ(surface.ParentOf(f.child), f.top.get());
  EXPECT_EQ(surface.ParentOf(f.grandchild), f.child);
  EXPECT_EQ(surface.ParentOf(f.top.get()), nullptr);
  EXPECT_EQ(surface.ParentOf(nullptr), nullptr);
}

TEST(WidgetLayoutSurface, RectanglesHiddenAndShown) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    Family f(shown);
    WidgetLayoutSurface surface;
    ExpectRect(surface.ClientRectOf(f.top.get()), 0, 0, 400, 300);
    ExpectRect(surface.ClientRectOf(f.child), 0, 0, 100, 30);

    // Without a parent to convert into, a unit's rectangle stays on the screen; in the window's client
    // coordinates its top-left corner is where the unit stands.
    ExpectRect(surface.UnitRectIn(f.child, nullptr), 250, 130, 350, 160);
    ExpectRect(surface.UnitRectIn(f.child, f.top.get()), 200, 80, 300, 110);

    // A grandchild measured in the top-level window's coordinates passes through its parent.
    ExpectRect(surface.UnitRectIn(f.grandchild, nullptr), 260, 135, 280, 145);
    ExpectRect(surface.UnitRectIn(f.grandchild, f.top.get()), 210, 85, 230, 95);

    // A widget that is not the unit's ancestor still measures it, through the screen.
    auto* sibling = new QWidget(f.top.get());
    sibling->setGeometry(20, 10, 50, 50);
    ExpectRect(surface.UnitRectIn(f.grandchild, sibling), 190, 75, 210, 85);

    // A top-level window's rectangle is its frame's.
    ExpectRect(surface.UnitRectIn(f.top.get(), nullptr), 50, 50, 450, 350);
  }
}

TEST(WidgetLayoutSurface, UnitRectInParentFromTheScreenRectangle) {
  auto parent = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
  parent->setGeometry(50, 50, 400, 300);  // client origin at screen (50, 50)
  auto* unit = new QWidget(parent.get());
  unit->setGeometry(200, 80, 100, 30);    // screen (250, 130)-(350, 160)
  parent->show();

  UnitRect r = frame::GetUnitRectInParent(unit, parent.get());
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 80);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 110);
  EXPECT_EQ(r.width, 100);
  EXPECT_EQ(r.height, 30);

  // Without a parent the corner stays in screen coordinates.
  r = frame::GetUnitRectInParent(unit, nullptr);
  EXPECT_EQ(r.left, 250);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(r.right, 350);
  EXPECT_EQ(r.bottom, 160);

  // No unit is an empty rectangle at the parent's view of screen (0, 0).
  r = frame::GetUnitRectInParent(nullptr, parent.get());
  EXPECT_EQ(r.left, -50);
  EXPECT_EQ(r.top, -50);
  EXPECT_EQ(r.right, -50);
  EXPECT_EQ(r.bottom, -50);
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 0);
}

TEST(WidgetLayoutSurface, NoWidgetGivesZerosAndIsNotMoved) {
  WidgetLayoutSurface surface;
  ExpectRect(surface.ClientRectOf(nullptr), 0, 0, 0, 0);
  ExpectRect(surface.UnitRectIn(nullptr, nullptr), 0, 0, 0, 0);
  surface.Move(nullptr, 1, 2, 3, 4);
  EXPECT_EQ(frame::WindowStateOf(nullptr), frame::kWindowNormal);
}

TEST(WidgetLayoutSurface, MovePlacesChildrenAndWindows) {
  Family f(true);
  WidgetLayoutSurface surface;
  struct Case {
    int x, y, width, height;
    QRect expected;
  } cases[] = {
      {5, 6, 70, 40, QRect(5, 6, 70, 40)},
      {-28, 700, 30, 22, QRect(-28, 700, 30, 22)},  // outside the parent's client area
      {10, 10, -12, 0, QRect(10, 10, 0, 0)},        // negative sizes become 0
  };
  for (const Case& c : cases) {
    surface.Move(f.child, c.x, c.y, c.width, c.height);
    EXPECT_EQ(f.child->geometry(), c.expected);
  }

  surface.Move(f.top.get(), 20, 30, 640, 480);
  ExpectRect(surface.UnitRectIn(f.top.get(), nullptr), 20, 30, 660, 510);
  ExpectRect(surface.ClientRectOf(f.top.get()), 0, 0, 640, 480);
}

TEST(WidgetLayoutSurface, MaximisedOnlyWhenNotMinimised) {
  Family f(true);
  EXPECT_EQ(frame::WindowStateOf(f.top.get()), frame::kWindowNormal);
  f.top->setWindowState(Qt::WindowMaximized);
  EXPECT_EQ(frame::WindowStateOf(f.top.get()), frame::kWindowMaximised);
  f.top->setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
  EXPECT_EQ(frame::WindowStateOf(f.top.get()), frame::kWindowMinimised);
  f.top->setWindowState(Qt::WindowNoState);
  EXPECT_EQ(frame::WindowStateOf(f.top.get()), frame::kWindowNormal);
  EXPECT_EQ(frame::WindowStateOf(f.child), frame::kWindowNormal);
}

TEST(WidgetLayoutSurface, RecordsOutliveTheirWidgets) {
  // A unit anchored to a reference; both are destroyed while the layout keeps its records. The records
  // then name nothing, and a pass neither measures nor moves what is gone.
  auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
  window->resize(1001, 688);
  auto* reference = new QWidget(window.get());
  reference->setGeometry(100, 0, 200, 10);
  auto* unit = new QWidget(window.get());
  unit->setGeometry(250, 350, 230, 70);
  auto* survivor = new QWidget(window.get());
  survivor->setGeometry(10, 20, 30, 40);
  frame::AnchorLayout layout;
  layout.Register(unit, reference, -1, -1, -1);
  layout.Register(survivor, -1, -1, -2, -2);

  delete reference;
  EXPECT_EQ(layout.records()[0].leftAnchor.reference, nullptr);
  EXPECT_EQ(layout.records()[0].leftAnchor.code, frame::kAnchorReference);
  layout.Apply();  // the reference is measured as no widget
  delete unit;
  EXPECT_EQ(layout.records()[0].unit, nullptr);
  window->resize(1280, 768);
  layout.Apply();
  EXPECT_EQ(survivor->geometry(), QRect(10, 20, 30, 40));

  window.reset();
  EXPECT_EQ(layout.records()[1].unit, nullptr);
  EXPECT_EQ(layout.records()[1].parent, nullptr);
  layout.Apply();
}
