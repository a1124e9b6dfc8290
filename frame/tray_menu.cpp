/*
 * Builds the tray icon's popup menu afresh at each PopupTrayMenu call and shows it over the owner
 * window; items with an action run one of this object's std::function members.
 */
#include "frame/tray_menu.h"

namespace frame {

TrayMenu::TrayMenu(platform::Window& owner) : owner_(owner) {}

platform::Menu TrayMenu::Items() {
  // An item reads its callback when it is chosen, so a callback set later still counts.
  const auto call = [](std::function<void()>& action) {
    return [&action] {
      if (action) action();
    };
  };
  return platform::Menu{{
      {"隐藏", call(MinimizeMainWindowFromTrayMenu)},
      {"打开", call(RestoreMainWindow)},
      {"用户设置", call(OpenUserSettingsWindowFromTrayMenu)},
      {"皮肤设置", call(OpenSkinSettingsWindowFromTrayMenu)},
      {"-", nullptr},
      {"备份数据", call(ExportDatabaseCopyFromTrayMenu)},
      {"还原数据", call(ImportDatabaseCopyFromTrayMenu)},
      {"自动还原(上次登录)", call(RestoreLoginBackupFromTrayMenu)},
      {"-", nullptr},
      {"下载精简版", call(OpenLiteEditionPageFromTrayMenu)},
      {"-", nullptr},
      {"在线求助", call(OpenOnlineHelpPage)},
      {"岚笺资源网", call(OpenResourceSitePage)},
      {"关注更新", call(OpenUpdatesPage)},
      {"退出", call(ExitWithoutAsking)},
  }};
}

void TrayMenu::PopupTrayMenu() {
  platform::Menu menu = Items();
  platform::PopupMenu(owner_, menu);
}

}  // namespace frame
