// TrayMenu: the menu 岚笺日记设置 that the main window's tray icon pops up at the mouse position on any
// mouse action on the icon. Its fifteen items, in order ("-" are separators):
//
//   隐藏  打开  用户设置  皮肤设置  -  备份数据  还原数据  自动还原(上次登录)  -  下载精简版  -
//   在线求助  岚笺资源网  关注更新  退出
//
// Each item's action is a callback that the program sets where it wires the windows together; an item
// whose callback is unset does nothing. The menu pops up through the dialog provider (platform::PopupMenu),
// so tests can choose an item.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/window.h"

namespace frame {

class TrayMenu {
 public:
  // The menu pops up over this window (the main window).
  explicit TrayMenu(platform::Window& owner);
  TrayMenu(const TrayMenu&) = delete;
  TrayMenu& operator=(const TrayMenu&) = delete;

  // The items' actions, by the item's caption.
  std::function<void()> MinimizeMainWindowFromTrayMenu;       // "隐藏"
  std::function<void()> RestoreMainWindow;                    // "打开"
  std::function<void()> OpenUserSettingsWindowFromTrayMenu;   // "用户设置"
  std::function<void()> OpenSkinSettingsWindowFromTrayMenu;   // "皮肤设置"
  std::function<void()> ExportDatabaseCopyFromTrayMenu;       // "备份数据"
  std::function<void()> ImportDatabaseCopyFromTrayMenu;       // "还原数据"
  std::function<void()> RestoreLoginBackupFromTrayMenu;       // "自动还原(上次登录)"
  std::function<void()> OpenLiteEditionPageFromTrayMenu;      // "下载精简版"
  std::function<void()> OpenOnlineHelpPage;                   // "在线求助"
  std::function<void()> OpenResourceSitePage;                 // "岚笺资源网"
  std::function<void()> OpenUpdatesPage;                      // "关注更新"
  std::function<void()> ExitWithoutAsking;                    // "退出"

  // The tray icon's TrayEvent, whatever the mouse did: pops the menu up at the mouse position over the
  // owner and runs the chosen item's action.
  void PopupTrayMenu();

  // The items as they pop up, in order, each calling its callback as it stands when it is chosen.
  platform::Menu Items();

 private:
  platform::Window& owner_;
};

}  // namespace frame
