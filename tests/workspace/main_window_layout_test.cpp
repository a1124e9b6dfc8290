// The main window's resize and move events run the anchor layout on the real window.
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "platform/window.h"
#include "store/diary_store.h"
#include "support/event_loop.h"
#include "support/temp_folder.h"
#include "workspace/main_window.h"

namespace {

class MainWindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    main = std::make_unique<workspace::MainWindow>(diary);
    // The window alone, without the login that its Created handler would run.
    main->window.Created = nullptr;
    main->window.Destroying = nullptr;
    platform::LoadWindow(main->window, false);
    main->window.SetVisible(true);
  }
  void TearDown() override {
    platform::UnloadWindow(main->window);
    testsupport::ProcessDeferredDeletes();
  }
  testsupport::TempFolder folder;
  store::DiaryStore diary{folder.path()};
  std::unique_ptr<workspace::MainWindow> main;
};

TEST_F(MainWindowEvents, ResizeRunsTheLayoutPassAndRestacksTheLowerLeftPanel) {
  auto& m = *main;
  QWidget* w = m.window.widget();
  ASSERT_NE(w, nullptr);
  // The close button keeps its gap to the right edge and scales its width.
  m.anchorLayout.Register(m.closeButton.widget(), -3, -1, -1, -2);
  ASSERT_EQ(m.anchorLayout.records().size(), 1u);

  w->resize(1280, 768);
  const QRect close = m.closeButton.widget()->geometry();
  EXPECT_EQ(close.right() + 1, 1280 - 5);  // 5 pixels to the right edge, as designed
  EXPECT_EQ(close.width(), 30 * 1280 / 1001);
  const QRect picture = m.sidePicture.widget()->geometry();
  EXPECT_EQ(picture.bottom() + 1, 768);
  EXPECT_EQ(m.sidePanel.widget()->geometry().top(), picture.top() + 78);

  w->resize(1001, 688);
  EXPECT_EQ(m.closeButton.widget()->geometry(), QRect(966, 5, 30, 22));
}

TEST_F(MainWindowEvents, TheLayoutBelongsToItsMainWindow) {
  // The records live in the main window, not in a program global: another main window starts with none.
  main->anchorLayout.Register(main->closeButton.widget(), -1, -1, -1, -1);
  ASSERT_FALSE(main->anchorLayout.records().empty());
  workspace::MainWindow next(diary);
  EXPECT_TRUE(next.anchorLayout.records().empty());
  EXPECT_EQ(main->anchorLayout.records().size(), 1u);
}

}  // namespace
