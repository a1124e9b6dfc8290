// The composition root: the one place where the program's services and windows are made and wired
// together. Features never reach into each other; what one window needs of another comes through the
// callbacks set here.
//
// Adding a window: give it a class in its feature folder that owns its units and handlers and reports
// outward through callbacks; make it a member here and set its callbacks in the constructor. The end of
// a run closes it with every other window still open (platform::UnloadAllWindows).
#pragma once
#include <memory>
#include <string>

#include "accounts/login_window.h"
#include "accounts/password_gate.h"
#include "backup/backup_commands.h"
#include "editor/editor_toolbar.h"
#include "editor/entry_editor.h"
#include "frame/caption_buttons.h"
#include "frame/skin_settings_window.h"
#include "frame/tray_menu.h"
#include "accounts/user_settings_window.h"
#include "links/about_window.h"
#include "links/advert_pane.h"
#include "links/web_links.h"
#include "platform/dialogs.h"
#include "platform/printers.h"
#include "platform/single_instance.h"
#include "store/diary_store.h"
#include "workspace/main_window.h"
#include "workspace/print_window.h"

namespace app {

class DiaryProgram {
 public:
  explicit DiaryProgram(std::string programFolder);
  DiaryProgram(const DiaryProgram&) = delete;
  DiaryProgram& operator=(const DiaryProgram&) = delete;

  // A whole run: the hidden main window loaded (its start runs the login), the event loop until no
  // window is left, then the end. The exit status.
  int Run();

  store::DiaryStore diary;
  accounts::PasswordGate gate;
  accounts::LoginWindow loginWindow;
  workspace::MainWindow mainWindow;
  // The entry editor on the main window; its document is the main window's.
  editor::EntryEditor entryEditor;
  // The editor's toolbar above it; its music, flash and export buttons use the main window's units.
  editor::EditorToolbar editorToolbar{entryEditor,
                                      {.musicDialog = mainWindow.musicDialog,
                                       .flashDialog = mainWindow.flashDialog,
                                       .musicPath = mainWindow.entryForm.musicPath,
                                       .music = mainWindow.music}};
  platform::SystemPrinters printers;
  // Prints the entry in the main window's editor; opened by its "打 印".
  workspace::PrintWindow printWindow{printers, mainWindow.document};
  // The main window's own 最小化 and 最大化.
  frame::CaptionButtons captionButtons{mainWindow.window, mainWindow.minimizeButton, mainWindow.maximizeButton,
                                       mainWindow.closeButton};
  // The tray icon's menu 岚笺日记设置.
  frame::TrayMenu trayMenu{mainWindow.window};
  // Chooses the main window's skin; opened by the tray menu's and the side panel's 皮肤设置.
  frame::SkinSettingsWindow skinSettingsWindow{diary.programFolder(), mainWindow.background,
                                               mainWindow.BorderColorTargets()};
  // Changes the name and password of the account that logs in; opened by "用户设置".
  accounts::UserSettingsWindow userSettingsWindow{diary};
  // Opened by "关于日记".
  links::AboutWindow aboutWindow;
  // The pages of the side labels, the 在线工具 menu and the tray menu.
  links::WebLinks webLinks;
  // The web page at the foot of the main window's left panel.
  links::AdvertPane advertPane;
  // Export, import and restore of rj.fdb, from the 在线工具 menu and the tray menu.
  backup::BackupCommands backupCommands{diary};
  // The pop-up menu of the side label "在线工具": 日记数据 (the backup commands), 信 纸, 搜索引擎,
  // 网址导航, 在线翻译.
  platform::Menu onlineToolsMenu;

  // Commands that the side labels start and the tray menu's items start too.
  // "用户设置": the user settings window, modal; returns when it is gone.
  void OpenUserSettingsWindow();
  // "关于日记": the about window, modal; returns when it is gone.
  void OpenAboutWindow();
  // "在线工具": the menu at the mouse.
  void PopupOnlineToolsMenu();

 private:
  // The login window's start: the diary's file steps, then the first user into the windows.
  void InitLoginWindow();
  // After an accepted login, before the main window shows: the rest of the diary's start (waiting for
  // the login backup with a progress window when it is still being made). False when the run ends
  // instead (the user has been told why).
  bool FinishStart();
  // Waits for the login backup, with a progress window while it is still being made.
  void WaitForLoginBackup();
  // Shown: the main window stays only for a login the gate admits.
  void CloseMainWindowUnlessLoggedIn();
  // The caption buttons, the tray menu and the skin settings window joined to the main window.
  void WireFrame();
  // The tray menu's items that open other features' windows, commands and pages.
  void WireTrayItems();
  // A second start of the program asked to see this one.
  void BringToFront();
  // The lock that keeps other copies of the program off this program folder and its diary file, held
  // for the whole run.
  std::unique_ptr<platform::SingleInstance> instance_;
  // The editor on the main window: its units and its toolbar, following the window's size, and its
  // document as the main window's.
  void WireEntryEditor();
};

// Prepares the Qt application for the diary: resources, icon, name, and Qt's own Chinese texts.
void PrepareApplication();

}  // namespace app
