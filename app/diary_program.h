// The composition root: the one place where the program's services and windows are made and wired
// together. Features never reach into each other; what one window needs of another comes through the
// callbacks set here.
//
// Adding a window: give it a class in its feature folder that owns its units and handlers and reports
// outward through callbacks; make it a member here, set its callbacks in the constructor, and close it
// in CloseOtherWindows in the order the end of a run closes windows.
#pragma once
#include <string>

#include "accounts/login_window.h"
#include "accounts/password_gate.h"
#include "editor/entry_editor.h"
#include "frame/caption_buttons.h"
#include "frame/skin_settings_window.h"
#include "frame/tray_menu.h"
#include "platform/printers.h"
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

 private:
  // The login window's start: the diary's file steps, then the first user into the windows.
  void InitLoginWindow();
  // Shown: the main window stays only for a login the gate admits.
  void CloseMainWindowUnlessLoggedIn();
  void CloseOtherWindows();
  // The windows closed at the very end of a run, after the draft is settled.
  void CloseLastWindows();
  // The caption buttons, the tray menu and the skin settings window joined to the main window.
  void WireFrame();
  // The tray items whose features are not part of the program yet: each does nothing until its
  // feature is wired here.
  void WireTrayItemsOfFeaturesToCome();
  // A second start of the program asked to see this one.
  void BringToFront();
  // The editor on the main window: its units, and its document as the main window's.
  void WireEntryEditor();
};

// What the user is told when the diary cannot be opened at the start: which file or folder, why, where
// the last good copy is, and that nothing was changed.
std::string StartFailureMessage(const jet::Status& failure, const std::string& programFolder);

// Prepares the Qt application for the diary: resources, icon, name, and Qt's own Chinese texts.
void PrepareApplication();

}  // namespace app
