// The tray menu 岚笺日记设置: its fifteen items in order, each choice running its own callback only, an
// unset callback doing nothing, and the menu popping up over its owner window through the dialog
// provider.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

#include "frame/tray_menu.h"
#include "platform/window.h"
#include "support/event_loop.h"
#include "support/scripted_dialogs.h"

namespace {

const std::vector<std::string> kCaptions = {
    "隐藏", "打开", "用户设置", "皮肤设置", "-", "备份数据", "还原数据", "自动还原(上次登录)", "-",
    "下载精简版", "-", "在线求助", "岚笺资源网", "关注更新", "退出"};

class TrayMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::LoadWindow(owner, false); }
  void TearDown() override {
    platform::UnloadWindow(owner);
    testsupport::ProcessDeferredDeletes();
  }
  // Every callback of the menu with the caption of the item it belongs to.
  std::vector<std::pair<std::string, std::function<void()>*>> Callbacks() {
    return {{"隐藏", &menu.MinimizeMainWindowFromTrayMenu},
            {"打开", &menu.RestoreMainWindow},
            {"用户设置", &menu.OpenUserSettingsWindowFromTrayMenu},
            {"皮肤设置", &menu.OpenSkinSettingsWindowFromTrayMenu},
            {"备份数据", &menu.ExportDatabaseCopyFromTrayMenu},
            {"还原数据", &menu.ImportDatabaseCopyFromTrayMenu},
            {"自动还原(上次登录)", &menu.RestoreLoginBackupFromTrayMenu},
            {"下载精简版", &menu.OpenLiteEditionPageFromTrayMenu},
            {"在线求助", &menu.OpenOnlineHelpPage},
            {"岚笺资源网", &menu.OpenResourceSitePage},
            {"关注更新", &menu.OpenUpdatesPage},
            {"退出", &menu.ExitWithoutAsking}};
  }

  platform::Window owner{platform::WindowDesign{.title = "主窗口", .width = 300, .height = 200, .frameless = true}};
  frame::TrayMenu menu{owner};
};

TEST_F(TrayMenuTest, EachItemRunsItsOwnCallbackOnly) {
  std::vector<std::string> ran;
  for (auto& [caption, callback] : Callbacks()) *callback = [&ran, caption = caption] { ran.push_back(caption); };
  testsupport::ScriptedDialogs dialogs;
  for (auto& [caption, callback] : Callbacks()) {
    SCOPED_TRACE(caption);
    ran.clear();
    dialogs.AnswerPopupMenu(caption);
    menu.PopupTrayMenu();
    EXPECT_EQ(ran, std::vector<std::string>{caption});
  }
  // Dismissed, or a separator: nothing runs.
  ran.clear();
  dialogs.AnswerPopupMenu(std::nullopt);
  dialogs.AnswerPopupMenu("-");
  menu.PopupTrayMenu();
  menu.PopupTrayMenu();
  EXPECT_TRUE(ran.empty());
  ASSERT_EQ(dialogs.menus().size(), Callbacks().size() + 2);
  for (const auto& shown : dialogs.menus()) EXPECT_EQ(shown.captions, kCaptions);
}

TEST_F(TrayMenuTest, AnUnsetItemDoesNothingAndACallbackSetLaterCounts) {
  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerPopupMenu("用户设置");
  menu.PopupTrayMenu();  // nothing set: nothing happens
  int opened = 0;
  platform::Menu items = menu.Items();
  menu.OpenUserSettingsWindowFromTrayMenu = [&] { ++opened; };
  ASSERT_EQ(items.items.size(), kCaptions.size());
  items.items[2].Clicked();
  EXPECT_EQ(opened, 1);
}

}  // namespace
