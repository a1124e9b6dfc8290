// The main window's resize and move events run the anchor layout on the real window.
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "platform/window.h"
#include "support/event_loop.h"
#include "support/temp_folder.h"
#include "workspace/globals.h"
#include "workspace/program.h"

namespace {

class MainWindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    diary::InitGlobalArrays();
    program = std::make_unique<diary::Program>(folder.path());
    auto& m = program->mainWindow;
    // The window alone, without the login that its Created handler would run.
    m.window.Created = nullptr;
    m.window.Shown = nullptr;
    m.window.Destroying = nullptr;
    platform::LoadWindow(m.window, false);
    m.window.SetVisible(true);
  }
  void TearDown() override {
    platform::UnloadWindow(program->mainWindow.window);
    testsupport::ProcessDeferredDeletes();
    diary::FreeGlobals();
  }
  testsupport::TempFolder folder;
  std::unique_ptr<diary::Program> program;
};

TEST_F(MainWindowEvents, ResizeRunsTheLayoutPassAndRestacksTheLowerLeftPanel) {
  auto& m = program->mainWindow;
  QWidget* w = m.window.widget();
  ASSERT_NE(w, nullptr);
  // The close button keeps its gap to the right edge and scales its width.
  m.anchorLayout.Register(m.关闭.widget(), -3, -1, -1, -2);
  ASSERT_EQ(m.anchorLayout.records().size(), 1u);

  w->resize(1280, 768);
  const QRect close = m.关闭.widget()->geometry();
  EXPECT_EQ(close.right() + 1, 1280 - 5);  // 5 pixels to the right edge, as designed
  EXPECT_EQ(close.width(), 30 * 1280 / 1001);
  const QRect picture = m.图形按钮1.widget()->geometry();
  EXPECT_EQ(picture.bottom() + 1, 768);
  EXPECT_EQ(m.标签10.widget()->geometry().top(), picture.top() + 78);

  w->resize(1001, 688);
  EXPECT_EQ(m.关闭.widget()->geometry(), QRect(966, 5, 30, 22));
}

TEST_F(MainWindowEvents, TheLayoutBelongsToItsRunsMainWindow) {
  // The records live in the main window, not in a program global: what one run registered is gone for
  // the next, and the end of a run has nothing of the layout left to free.
  program->mainWindow.anchorLayout.Register(program->mainWindow.关闭.widget(), -1, -1, -1, -1);
  ASSERT_FALSE(program->mainWindow.anchorLayout.records().empty());
  diary::FreeGlobals();
  diary::InitGlobalArrays();
  diary::Program next(folder.path());
  EXPECT_TRUE(next.mainWindow.anchorLayout.records().empty());
  EXPECT_EQ(program->mainWindow.anchorLayout.records().size(), 1u);
}

}  // namespace
