// The anchor layout on real widgets: the main window's 22 registered units in a 1001 x 688 window,
// its resize and move handlers, and the re-stacked lower left panel.
#include <QCoreApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "frame/anchor_layout.h"
#include "frame/layout_pass.h"
#include "platform/screen.h"

namespace {

// A frameless window that holds its anchor layout and whose Resized and Moved events run the layout
// handlers, as the main window's do.
class WiredWindow : public QWidget {
 public:
  WiredWindow() : QWidget(nullptr, Qt::FramelessWindowHint) {}
  frame::AnchorLayout layout;
  QWidget* 图形按钮1 = nullptr;
  QWidget* 标签10 = nullptr;
  QWidget* 超文本浏览框1 = nullptr;
  bool wired = false;

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (wired) frame::RelayoutMainWindow(layout, this, 图形按钮1, 标签10, 超文本浏览框1);
  }
  void moveEvent(QMoveEvent*) override {
    if (wired) frame::FixMaximizedHeight(this);
  }
};

struct Unit {
  const char* name;
  QRect designed;
  int left, top, right, bottom;
  QRect at1280x768;  // where the pass puts it in a 1280 x 768 window
};

// The main window's registrations in call order, with their designed places in the 1001 x 688 window.
const Unit kUnits[] = {
    {"标签3", {160, 152, 838, 536}, -1, -1, -1, -1, {160, 152, 1117, 616}},
    {"超级列表框1", {167, 328, 190, 354}, -1, -1, -2, -1, {167, 328, 190, 434}},
    {"网页编辑框1", {353, 212, 639, 470}, -1, -1, -1, -1, {353, 212, 918, 550}},
    {"标签4", {355, 200, 8, 482}, -1, -1, -2, -1, {355, 200, 8, 562}},
    {"工具条1", {358, 201, 634, 25}, -1, -1, -1, -2, {358, 201, 913, 25}},
    {"透明标签5", {16, 466, 50, 20}, -1, -3, -2, -2, {16, 544, 50, 22}},
    {"透明标签7", {88, 466, 50, 20}, -1, -3, -2, -2, {88, 544, 50, 22}},
    {"透明标签4", {16, 504, 50, 20}, -1, -3, -2, -2, {16, 582, 50, 22}},
    {"透明标签14", {88, 504, 50, 20}, -1, -3, -2, -2, {88, 582, 50, 22}},
    {"透明标签16", {16, 540, 50, 20}, -1, -3, -2, -2, {16, 618, 50, 22}},
    {"透明标签13", {87, 540, 50, 20}, -1, -3, -2, -2, {87, 618, 50, 22}},
    {"透明标签8", {3, 418, 155, 32}, -1, -3, -2, -2, {3, 495, 155, 35}},
    {"透明标签11", {48, 614, 50, 12}, -1, -3, -2, -2, {48, 693, 50, 13}},
    {"透明标签9", {40, 584, 64, 20}, -1, -3, -2, -2, {40, 662, 64, 22}},
    {"标签7", {-1, 0, 5, 690}, -1, -1, -2, -1, {-1, 0, 5, 770}},
    {"标签8", {996, 0, 5, 690}, -3, -1, -2, -1, {1274, 0, 6, 770}},
    {"标签9", {-2, 0, 999, 5}, -1, -1, -1, -2, {-2, 0, 1278, 5}},
    {"超文本浏览框1", {0, 656, 300, 60}, -1, -3, -2, -2, {0, 730, 300, 66}},
    {"标签11", {3, 683, 157, 10}, -1, -3, -2, -2, {3, 762, 157, 11}},
    {"最小化", {906, 5, 30, 22}, -3, -1, -1, -2, {1177, 5, 38, 22}},
    {"最大化", {936, 5, 30, 22}, -3, -1, -1, -2, {1207, 5, 38, 22}},
    {"关闭", {966, 5, 30, 22}, -3, -1, -1, -2, {1237, 5, 38, 22}},
};
constexpr int kUnitCount = sizeof(kUnits) / sizeof(kUnits[0]);
constexpr int kAdvertPane = 17;

class MainWindowLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    window->resize(1001, 688);
    for (const Unit& u : kUnits) {
      QWidget* w = new QWidget(window.get());
      w->setObjectName(QString::fromUtf8(u.name));
      w->setGeometry(u.designed);
      units.push_back(w);
    }
    window->图形按钮1 = new QWidget(window.get());
    window->图形按钮1->setGeometry(-91, 336, 275, 351);
    window->标签10 = new QWidget(window.get());
    window->标签10->setGeometry(0, 414, 168, 248);
    window->超文本浏览框1 = units[kAdvertPane];
  }
  void RegisterAll() {
    for (int i = 0; i < kUnitCount; ++i)
      window->layout.Register(units[i], kUnits[i].left, kUnits[i].top, kUnits[i].right, kUnits[i].bottom);
  }

  void ExpectUnitsAt(QRect Unit::*where, int skip = -1) {
    for (int i = 0; i < kUnitCount; ++i) {
      if (i == skip) continue;
      EXPECT_EQ(units[i]->geometry(), kUnits[i].*where) << kUnits[i].name;
    }
  }

  std::unique_ptr<WiredWindow> window = std::make_unique<WiredWindow>();
  std::vector<QWidget*> units;
};

}  // namespace

TEST_F(MainWindowLayout, RegistrationRecordsTheDesignedPlaces) {
  RegisterAll();
  const std::vector<frame::LayoutRecord>& records = window->layout.records();
  ASSERT_EQ(records.size(), static_cast<size_t>(kUnitCount));
  const frame::LayoutRecord& advert = records[kAdvertPane];
  EXPECT_EQ(advert.unit, units[kAdvertPane]);
  EXPECT_EQ(advert.parent, window.get());
  EXPECT_EQ(advert.bottomGap, -28);
  EXPECT_EQ(advert.topOffset, 656);
  const frame::LayoutRecord& panel = records[0];
  EXPECT_EQ(panel.rightGap, 3);
  EXPECT_EQ(panel.bottomGap, 0);
}

TEST_F(MainWindowLayout, EveryUnitReturnsToItsRegisteredRectangleHiddenAndShown) {
  RegisterAll();
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    if (shown) window->show();
    window->resize(1280, 768);
    window->layout.Apply();
    ExpectUnitsAt(&Unit::at1280x768);
    window->resize(1001, 688);
    window->layout.Apply();
    ExpectUnitsAt(&Unit::designed);
  }
}

TEST_F(MainWindowLayout, ResizeHandlerRunsThePassAndRestacksTheLowerLeftPanel) {
  window->wired = true;
  window->show();
  RegisterAll();
  window->resize(1280, 768);
  ASSERT_EQ(window->size(), QSize(1280, 768));
  ExpectUnitsAt(&Unit::at1280x768, kAdvertPane);
  EXPECT_EQ(window->图形按钮1->geometry(), QRect(-91, 417, 275, 351));
  EXPECT_EQ(window->标签10->geometry(), QRect(0, 495, 168, 248));
  EXPECT_EQ(units[kAdvertPane]->geometry(), QRect(0, 743, 300, 66));  // the pass's left, width, height

  // Back at the designed size the registered units return; the re-stack measures from the window's
  // bottom edge, so the panel sits one pixel lower than designed and the advert pane below the label.
  window->resize(1001, 688);
  ExpectUnitsAt(&Unit::designed, kAdvertPane);
  EXPECT_EQ(window->图形按钮1->geometry(), QRect(-91, 337, 275, 351));
  EXPECT_EQ(window->标签10->geometry(), QRect(0, 415, 168, 248));
  EXPECT_EQ(units[kAdvertPane]->geometry(), QRect(0, 663, 300, 60));
}

TEST_F(MainWindowLayout, EmptyLayoutStillRestacks) {
  window->resize(1001, 768);
  const QRect advertBefore = units[kAdvertPane]->geometry();
  const QRect panelBefore = units[0]->geometry();
  frame::RelayoutMainWindow(window->layout, window.get(), window->图形按钮1, window->标签10, window->超文本浏览框1);
  EXPECT_EQ(units[0]->geometry(), panelBefore);  // nothing registered, nothing moved by the pass
  EXPECT_EQ(window->图形按钮1->y(), 417);
  EXPECT_EQ(window->标签10->y(), 495);
  EXPECT_EQ(units[kAdvertPane]->geometry(), advertBefore.translated(0, 743 - advertBefore.y()));
}

TEST_F(MainWindowLayout, MoveHandlerGivesAMaximisedWindowTheScreenHeightLess34) {
  window->move(10, 10);
  window->show();
  frame::FixMaximizedHeight(window.get());
  EXPECT_EQ(window->size(), QSize(1001, 688));  // normal: nothing

  window->showMaximized();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window->isMaximized());
  frame::FixMaximizedHeight(window.get());
  EXPECT_EQ(window->height(), platform::PrimaryScreenHeight() - 34);
  // Still maximised, so the maximise button's next click restores.
  EXPECT_EQ(frame::WindowStateOf(window.get()), frame::kWindowMaximised);

  window->showMinimized();
  QCoreApplication::processEvents();
  const QSize minimisedSize = window->size();
  frame::FixMaximizedHeight(window.get());
  EXPECT_EQ(window->size(), minimisedSize);
}

TEST_F(MainWindowLayout, MaximisingAndRestoringTheWiredWindow) {
  window->wired = true;
  window->move(20, 30);
  window->show();
  RegisterAll();
  window->showMaximized();
  QCoreApplication::processEvents();
  const int height = platform::PrimaryScreenHeight() - 34;
  EXPECT_EQ(window->height(), height);
  EXPECT_TRUE(window->isMaximized());
  // The layout followed the final size: the panel behind the editor keeps its bottom gap of 0, and the
  // graphic button's bottom lies on the window's bottom edge.
  EXPECT_EQ(units[0]->geometry().bottom() + 1, height);
  EXPECT_EQ(window->图形按钮1->geometry().bottom() + 1, height);

  window->showNormal();
  QCoreApplication::processEvents();
  EXPECT_EQ(window->geometry(), QRect(20, 30, 1001, 688));
  EXPECT_FALSE(window->isMaximized());
  ExpectUnitsAt(&Unit::designed, kAdvertPane);
}
