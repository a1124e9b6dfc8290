// The caption buttons on a frameless window wired as the main window is: the three buttons registered
// with the anchor layout, the Resized event running the layout pass and then the caption buttons' width
// rule, the Moved event the maximised-height rule. Offscreen, the screen is 800 x 800 and the window
// system carries out a state change when the event loop next runs.
#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "frame/anchor_layout.h"
#include "frame/caption_buttons.h"
#include "frame/layout_pass.h"
#include "platform/screen.h"
#include "platform/units.h"
#include "platform/window.h"
#include "resources/program_resources.h"
#include "support/event_loop.h"

namespace {

using frame::kWindowMaximised;
using frame::kWindowMinimised;
using frame::kWindowNormal;

class CaptionButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resources::LoadProgramResources();
    window.Build = [this] {
      const platform::ButtonDesign look{.textColor = 0xFFFFFF, .faceTopColor = 0x000000, .faceBottomColor = 0x000000};
      auto make = [&](platform::Button& b, platform::Place place, const char* caption) {
        platform::ButtonDesign design = look;
        design.place = place;
        design.caption = caption;
        b.Create(window, design);
      };
      make(minimizeButton, {906, 5, 30, 22}, "-");
      make(maximizeButton, {936, 5, 30, 22}, "口");
      make(closeButton, {966, 5, 30, 22}, "Χ");
    };
    window.Resized = [this] {
      frame::RelayoutMainWindow(layout, window.widget(), nullptr, nullptr, nullptr);
      buttons.KeepCaptionWidthsWhileMaximized();
    };
    window.Moved = [this] { frame::FixMaximizedHeight(window.widget()); };
    platform::LoadWindow(window, false);
    for (platform::Button* b : {&minimizeButton, &maximizeButton, &closeButton}) layout.Register(b->widget(), -3, -1, -1, -2);
  }
  void TearDown() override {
    platform::DestroyWindow(window);
    testsupport::ProcessDeferredDeletes();
  }
  // Lets the window system carry out what was asked of it, with the events that follow.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  void Click(platform::Button& b) {
    QTest::mouseClick(b.widget(), Qt::LeftButton);
    Settle();
  }
  std::vector<QRect> ButtonPlaces() {
    return {minimizeButton.widget()->geometry(), maximizeButton.widget()->geometry(), closeButton.widget()->geometry()};
  }
  // The places the layout pass gives the buttons in a window `width` wide, with the widths then set to 30.
  static std::vector<QRect> NarrowedPlaces(int width) {
    const int scaled = 30 * width / 1001;
    return {QRect(width - 65 - scaled, 5, 30, 22), QRect(width - 35 - scaled, 5, 30, 22),
            QRect(width - 5 - scaled, 5, 30, 22)};
  }
  void ExpectMaximizedLook() {
    EXPECT_EQ(maximizeButton.Caption(), "");
    EXPECT_EQ(maximizeButton.Picture(), frame::RestoreGlyphPicture());
  }
  void ExpectNormalLook() {
    EXPECT_EQ(maximizeButton.Caption(), "口");
    EXPECT_TRUE(maximizeButton.Picture().empty());
  }

  platform::Window window{platform::WindowDesign{.title = "主窗口", .width = 1001, .height = 688, .frameless = true}};
  platform::Button minimizeButton, maximizeButton, closeButton;
  frame::AnchorLayout layout;
  frame::CaptionButtons buttons{window, minimizeButton, maximizeButton, closeButton};
};

TEST(RestoreGlyph, IsAThirteenPixelSquareGifOfNearWhiteFramesOnTransparency) {
  resources::LoadProgramResources();
  const platform::Bytes gif = frame::RestoreGlyphPicture();
  ASSERT_GE(gif.size(), 6u);
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
  QImage image;
  ASSERT_TRUE(image.loadFromData(gif.data(), static_cast<int>(gif.size()), "GIF"));
  EXPECT_EQ(image.size(), QSize(13, 13));
  image = image.convertToFormat(QImage::Format_ARGB32);
  int ink = 0, clear = 0;
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) {
      const QRgb p = image.pixel(x, y);
      if (qAlpha(p) == 0) {
        ++clear;
      } else {
        EXPECT_EQ(p & 0xFFFFFF, 0xFBFBFBu) << x << "," << y;
        ++ink;
      }
    }
  EXPECT_GT(ink, 30);
  EXPECT_GT(clear, 60);
  // The corners not covered by either frame are clear; the back frame's top right and the front frame's
  // bottom left are drawn; the inside of the front frame is clear.
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(12, 12)), 0);
  EXPECT_NE(qAlpha(image.pixel(12, 0)), 0);
  EXPECT_NE(qAlpha(image.pixel(0, 12)), 0);
  EXPECT_EQ(qAlpha(image.pixel(5, 8)), 0);
}

TEST_F(CaptionButtonsTest, MaximiseThenRestoreLeavesTheButtons30WideAndTheGlyphThenTheCaption) {
  ASSERT_EQ(frame::WindowState(window), kWindowNormal);
  Click(maximizeButton);
  ASSERT_EQ(frame::WindowState(window), kWindowMaximised);
  const int height = platform::PrimaryScreenHeight() - 34;
  ASSERT_EQ(window.widget()->height(), height);
  // The window system was told the height before the maximise, so that a window manager maximises to
  // it and the height rule has nothing to change.
  EXPECT_EQ(window.widget()->maximumHeight(), height);
  // The pass scaled the buttons with the window and placed them from the right edge; the widths are
  // 30 again, each left edge where the pass put it.
  EXPECT_EQ(ButtonPlaces(), NarrowedPlaces(window.widget()->width()));
  ExpectMaximizedLook();

  Click(maximizeButton);
  EXPECT_EQ(frame::WindowState(window), kWindowNormal);
  EXPECT_EQ(window.widget()->size(), QSize(1001, 688));
  EXPECT_EQ(window.widget()->maximumHeight(), QWIDGETSIZE_MAX);
  EXPECT_EQ(ButtonPlaces(), (std::vector<QRect>{{906, 5, 30, 22}, {936, 5, 30, 22}, {966, 5, 30, 22}}));
  ExpectNormalLook();
}

TEST_F(CaptionButtonsTest, ALayoutPassWhileMaximisedKeepsTheWidthsAt30) {
  Click(maximizeButton);
  ASSERT_EQ(frame::WindowState(window), kWindowMaximised);
  // Another pass while maximised (as a change of the screen would run): the pass scales the widths,
  // the rule narrows them again.
  window.Resized();
  ASSERT_EQ(frame::WindowState(window), kWindowMaximised);
  EXPECT_EQ(ButtonPlaces(), NarrowedPlaces(window.widget()->width()));
  frame::RelayoutMainWindow(layout, window.widget(), nullptr, nullptr, nullptr);
  EXPECT_EQ(minimizeButton.widget()->width(), 30 * window.widget()->width() / 1001);
  // Not maximised: the pass alone decides.
  Click(maximizeButton);
  window.widget()->resize(1300, 688);
  Settle();
  EXPECT_EQ(minimizeButton.widget()->width(), 30 * 1300 / 1001);
}

// After a maximise, other changes of state leave the button's look; its next click decides by the
// window's state alone.
TEST_F(CaptionButtonsTest, TheButtonsLookFollowsTheLastToggleAndItsClickFollowsTheWindowsState) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // after a first maximise with 最大化
    std::int32_t stateBeforeClick;
    std::int32_t stateAfterClick;
  };
  const Case cases[] = {
      {"隐藏 then 打开", {"隐藏", "打开"}, kWindowNormal, kWindowMaximised},
      {"最小化 then 打开", {"最小化", "打开"}, kWindowNormal, kWindowMaximised},
      {"nothing", {}, kWindowMaximised, kWindowNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Click(maximizeButton);
    ASSERT_EQ(frame::WindowState(window), kWindowMaximised);
    for (const std::string& step : c.steps) {
      if (step == "隐藏") buttons.MinimizeMainWindowFromTrayMenu();
      if (step == "最小化") QTest::mouseClick(minimizeButton.widget(), Qt::LeftButton);
      if (step == "打开") buttons.RestoreMainWindow();
      Settle();
      if (step != "打开") {
        EXPECT_EQ(frame::WindowState(window), kWindowMinimised);
      }
      ExpectMaximizedLook();
    }
    ASSERT_EQ(frame::WindowState(window), c.stateBeforeClick);
    Click(maximizeButton);
    EXPECT_EQ(frame::WindowState(window), c.stateAfterClick);
    if (c.stateAfterClick == kWindowMaximised) {
      ExpectMaximizedLook();
      EXPECT_EQ(ButtonPlaces(), NarrowedPlaces(window.widget()->width()));
      Click(maximizeButton);  // back to normal for the next case
    }
    ExpectNormalLook();
    ASSERT_EQ(frame::WindowState(window), kWindowNormal);
    EXPECT_EQ(window.widget()->maximumHeight(), QWIDGETSIZE_MAX);
  }
}

TEST_F(CaptionButtonsTest, MinimiseFromTheButtonOrTheTrayAndOpenAgainAtNormalSize) {
  for (bool fromTray : {false, true}) {
    SCOPED_TRACE(fromTray ? "隐藏" : "最小化");
    if (fromTray) {
      buttons.MinimizeMainWindowFromTrayMenu();
    } else {
      QTest::mouseClick(minimizeButton.widget(), Qt::LeftButton);
    }
    Settle();
    EXPECT_EQ(frame::WindowState(window), kWindowMinimised);
    EXPECT_TRUE(window.widget()->isMinimized());
    buttons.RestoreMainWindow();
    Settle();
    EXPECT_EQ(frame::WindowState(window), kWindowNormal);
    EXPECT_EQ(window.widget()->size(), QSize(1001, 688));
    ExpectNormalLook();
  }
}

TEST_F(CaptionButtonsTest, WindowStateNumbers) {
  struct Step {
    std::int32_t set;
    std::int32_t read;
  };
  // 0 and 4 are no states: nothing changes.
  const Step steps[] = {{3, 3}, {2, 2}, {1, 1}, {2, 2}, {3, 3}, {0, 3}, {4, 3}, {1, 1}, {0, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.set);
    frame::SetWindowState(window, s.set);
    Settle();
    EXPECT_EQ(frame::WindowState(window), s.read);
  }
  platform::DestroyWindow(window);
  EXPECT_EQ(frame::WindowState(window), kWindowNormal);
  frame::SetWindowState(window, kWindowMaximised);  // not loaded: nothing
  buttons.ToggleMaximize();
  EXPECT_EQ(maximizeButton.Caption(), "口");
}

}  // namespace
