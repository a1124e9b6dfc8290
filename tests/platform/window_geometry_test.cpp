/*
 * Checks the platform window-geometry calls against real Qt widgets. Each test turns widgets into
 * window handles with GetWindowHandle and passes those handles to the calls, which answer through
 * Rect and Point values. Every expected number comes from the one layout that Family builds, so
 * the sums in the comments below can be traced back to it. The rectangle tests run once with the
 * window hidden and once shown, to check that the answers do not depend on the window being
 * mapped. Failing calls must return false and leave their output as it was: for the null handle,
 * for an unknown handle, and for the handle of a destroyed widget.
 */
#include "platform/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using platform::GetWindowHandle;
using platform::Point;
using platform::Rect;

namespace {

// Checks each edge on its own, so a failure names the edge that is off. Right and bottom are left
// plus width and top plus height: a 400 x 300 client rect at 0,0 has right 400 and bottom 300.
void ExpectRect(const Rect& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

// A frameless top-level window at screen (50, 50), 400 x 300, with one child and one grandchild.
struct Family {
  // Only the top widget is owned by the unique_ptr. Child and grandchild are owned through Qt's
  // parent chain and are deleted with top. Members are initialised in declaration order, so top
  // exists before child is given it as parent.
  std::unique_ptr<QWidget> top = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
  QWidget* child = new QWidget(top.get());
  QWidget* grandchild = new QWidget(child);
  // The geometry is set before any show, so the hidden and shown runs measure the same layout.
  // Grandchild (10,5) inside child (200,80) puts the grandchild at (210,85) in top's client
  // coordinates.
  Family(bool shown) {
    top->setGeometry(50, 50, 400, 300);
    child->setGeometry(200, 80, 100, 30);
    grandchild->setGeometry(10, 5, 20, 10);
    if (shown) top->show();
  }
};

}  // namespace

// In this API a top-level window has no parent: it answers 0, the same as the null handle and a
// handle that no widget has.
TEST(WindowGeometry, ParentIsTheParentWidgetAndNothingForWindowsOrUnknownHandles) {
  Family f(false);
  EXPECT_EQ(platform::GetParent(GetWindowHandle(f.child)), GetWindowHandle(f.top.get()));
  EXPECT_EQ(platform::GetParent(GetWindowHandle(f.grandchild)), GetWindowHandle(f.child));
  EXPECT_EQ(platform::GetParent(GetWindowHandle(f.top.get())), 0);
  EXPECT_EQ(platform::GetParent(0), 0);
  EXPECT_EQ(platform::GetParent(0x7fffffff), 0);
}

TEST(WindowGeometry, RectanglesAndConversionHiddenAndShown) {
  // Each pass builds a fresh Family, so the shown run inherits nothing from the hidden one.
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    Family f(shown);
    Rect r;
    ASSERT_TRUE(platform::GetClientRect(GetWindowHandle(f.top.get()), &r));
    ExpectRect(r, 0, 0, 400, 300);
    ASSERT_TRUE(platform::GetClientRect(GetWindowHandle(f.child), &r));
    ExpectRect(r, 0, 0, 100, 30);

    // The child's screen rectangle, and its top-left corner back in the parent's client coordinates.
    ASSERT_TRUE(platform::GetWindowRect(GetWindowHandle(f.child), &r));
    // Top at (50,50) plus the child's (200,80) gives (250,130). Adding its 100 x 30 gives right
    // 350 and bottom 160.
    ExpectRect(r, 250, 130, 350, 160);
    Point p{r.left, r.top};
    ASSERT_TRUE(platform::ScreenToClient(GetWindowHandle(f.top.get()), &p));
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 80);

    // A grandchild measured in the top-level window's coordinates passes through its parent.
    ASSERT_TRUE(platform::GetWindowRect(GetWindowHandle(f.grandchild), &r));
    // 250+10 = 260 and 130+5 = 135; adding 20 x 10 gives right 280 and bottom 145.
    ExpectRect(r, 260, 135, 280, 145);
    p = Point{r.left, r.top};
    ASSERT_TRUE(platform::ScreenToClient(GetWindowHandle(f.top.get()), &p));
    EXPECT_EQ(p.x, 210);
    EXPECT_EQ(p.y, 85);

    ASSERT_TRUE(platform::GetWindowRect(GetWindowHandle(f.top.get()), &r));
    // The window rect equals the client rect moved to the window's position, because
    // FramelessWindowHint leaves no frame: 50+400 = 450 and 50+300 = 350.
    ExpectRect(r, 50, 50, 450, 350);
  }
}

TEST(WindowGeometry, FailedCallsLeaveTheirOutputAlone) {
  // The outputs start at sentinel values, so a failed call that wrote anything would show up.
  Rect r{1, 2, 3, 4};
  EXPECT_FALSE(platform::GetClientRect(0, &r));
  EXPECT_FALSE(platform::GetWindowRect(0x7fffffff, &r));
  ExpectRect(r, 1, 2, 3, 4);
  Point p{250, 130};
  EXPECT_FALSE(platform::ScreenToClient(0, &p));
  EXPECT_EQ(p.x, 250);
  EXPECT_EQ(p.y, 130);
  // MoveWindow and IsZoomed have no output to check; only their false answer on the null handle is
  // tested.
  EXPECT_FALSE(platform::MoveWindow(0, 1, 2, 3, 4, true));
  EXPECT_FALSE(platform::IsZoomed(0));
}

TEST(WindowGeometry, HandleOfADestroyedWidgetNamesNothing) {
  auto w = std::make_unique<QWidget>();
  // The handle is taken while the widget is alive. After reset, the same value must be treated as
  // unknown rather than naming the freed widget.
  const platform::WindowHandle h = GetWindowHandle(w.get());
  w.reset();
  Rect r;
  EXPECT_FALSE(platform::GetClientRect(h, &r));
}

// The child's new geometry is read straight from Qt, so the test does not depend on GetWindowRect
// doing its own conversion.
TEST(WindowGeometry, MoveWindowPlacesChildrenAndWindows) {
  Family f(true);
  const auto child = GetWindowHandle(f.child);
  struct Case {
    int x, y, width, height;
    QRect expected;
  } cases[] = {
      {5, 6, 70, 40, QRect(5, 6, 70, 40)},
      {-28, 700, 30, 22, QRect(-28, 700, 30, 22)},  // outside the parent's client area
      {10, 10, -12, 0, QRect(10, 10, 0, 0)},        // negative sizes become 0
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::MoveWindow(child, c.x, c.y, c.width, c.height, true));
    EXPECT_EQ(f.child->geometry(), c.expected);
  }

  // For the top-level window, 20+640 = 660 and 30+480 = 510 in the window rect. The client rect
  // keeps its origin at 0,0 with the new size.
  ASSERT_TRUE(platform::MoveWindow(GetWindowHandle(f.top.get()), 20, 30, 640, 480, false));
  Rect r;
  ASSERT_TRUE(platform::GetWindowRect(GetWindowHandle(f.top.get()), &r));
  ExpectRect(r, 20, 30, 660, 510);
  ASSERT_TRUE(platform::GetClientRect(GetWindowHandle(f.top.get()), &r));
  ExpectRect(r, 0, 0, 640, 480);
}

TEST(WindowGeometry, ZoomedOnlyWhenMaximisedAndNotMinimised) {
  Family f(true);
  const auto top = GetWindowHandle(f.top.get());
  EXPECT_FALSE(platform::IsZoomed(top));
  // Maximised alone is the only state that counts as zoomed.
  f.top->setWindowState(Qt::WindowMaximized);
  EXPECT_TRUE(platform::IsZoomed(top));
  // With both flags set the window counts as minimised, so IsZoomed turns false even though the
  // maximised flag is still there.
  f.top->setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
  EXPECT_FALSE(platform::IsZoomed(top));
  f.top->setWindowState(Qt::WindowNoState);
  EXPECT_FALSE(platform::IsZoomed(top));
  // A child widget is never zoomed, whatever its window's state.
  EXPECT_FALSE(platform::IsZoomed(GetWindowHandle(f.child)));
}

TEST(WindowGeometry, ScreenHeightIsThePrimaryScreens) {
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  // Compared with the primary screen's full geometry, not its available area. The check below that
  // it is above 0 catches both sides being 0.
  EXPECT_EQ(platform::GetScreenHeight(), QGuiApplication::primaryScreen()->geometry().height());
  EXPECT_GT(platform::GetScreenHeight(), 0);
}
