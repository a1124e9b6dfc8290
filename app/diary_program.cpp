#include "app/diary_program.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/dialogs.h"
#include "platform/single_instance.h"
#include "platform/window.h"
#include "resources/program_resources.h"

namespace app {

DiaryProgram::DiaryProgram(std::string programFolder) : diary(std::move(programFolder)), mainWindow(diary) {
  resources::LoadProgramResources();  // the windows' icon and pictures
  mainWindow.RunLogin = [this] { platform::LoadWindow(loginWindow.window, true); };
  mainWindow.CloseOtherWindows = [this] { CloseOtherWindows(); };
  mainWindow.window.Shown = [this] { CloseMainWindowUnlessLoggedIn(); };
  loginWindow.Opening = [this] { InitLoginWindow(); };
  loginWindow.Accepted = [this] {
    platform::LoadWindow(mainWindow.window, true);  // already loaded: returns at once
    mainWindow.window.SetVisible(true);             // raises Shown
  };
  loginWindow.Quit = [this] { platform::DestroyWindow(mainWindow.window); };
  mainWindow.OpenPrintWindow = [this] { platform::LoadWindow(printWindow.window, true); };
  WireFrame();
  WireTrayItemsOfFeaturesToCome();
}

int DiaryProgram::Run() {
  // One copy per program folder: a second one would mask the file under the first one's feet. A second
  // start shows the running copy and ends without touching any file.
  jet::Result<std::unique_ptr<platform::SingleInstance>> instance =
      platform::SingleInstance::Acquire(diary.programFolder());
  if (!instance.ok()) {
    if (instance.status().code() == jet::StatusCode::kBusy &&
        platform::SingleInstance::ActivateRunningCopy(diary.programFolder())) {
      return 0;
    }
    platform::Tell(instance.status().code() == jet::StatusCode::kBusy
                       ? "岚笺日记本已经在运行。"
                       : "无法打开程序所在的文件夹：" + instance.status().message(),
                   platform::Icon::Information, "岚笺日记本");
    return 0;
  }
  (*instance)->ListenForActivation([this] { BringToFront(); });
  platform::ShowStartWindow(mainWindow.window);
  platform::RunMessageLoop();
  platform::EndProgram();
  return 0;
}

void DiaryProgram::BringToFront() {
  // During the login the login window is the one to see; afterwards the main window.
  platform::Window& shown = loginWindow.window.IsLoaded() ? loginWindow.window : mainWindow.window;
  QWidget* w = shown.widget();
  if (!w) return;
  if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  if (!w->isVisible()) shown.SetVisible(true);  // hidden from the tray menu: shown again
  w->raise();
  w->activateWindow();
}

void DiaryProgram::InitLoginWindow() {
  // A diary that does not open leaves both windows as they were made: no name, no stored digest, and
  // every login is refused.
  if (!diary.OpenAtStart().ok()) return;
  const jet::Result<store::UserAccount> user = diary.FirstUser();
  if (!user.ok()) return;
  loginWindow.ShowAccount(*user);
  gate.RememberStoredDigest(user->passwordDigest);
  mainWindow.ShowUserName(user->name);
}

void DiaryProgram::CloseMainWindowUnlessLoggedIn() {
  if (!gate.Admits(loginWindow.TypedPasswordDigest())) platform::DestroyWindow(mainWindow.window);
}

void DiaryProgram::CloseOtherWindows() {
  // Every window but the main one is modal and must not outlive it. The print, about, user settings
  // and skin windows join here, in this order, before and after the login window.
  platform::UnloadWindow(printWindow.window);
  platform::UnloadWindow(loginWindow.window);
}

void DiaryProgram::CloseLastWindows() {
  // The skin window's place at the end of a run: after the login window (CloseOtherWindows) and after
  // the close button has emptied the draft.
  platform::UnloadWindow(skinSettingsWindow.window);
}

void DiaryProgram::WireFrame() {
  // The caption buttons' widths follow each layout pass while the window is maximised.
  mainWindow.AfterLayoutPass = [this] { captionButtons.KeepCaptionWidthsWhileMaximized(); };
  mainWindow.CloseLastWindows = [this] { CloseLastWindows(); };
  // Any mouse action on the tray icon pops the tray menu up.
  mainWindow.trayIcon.TrayEvent = [this] { trayMenu.PopupTrayMenu(); };
  trayMenu.MinimizeMainWindowFromTrayMenu = [this] { captionButtons.MinimizeMainWindowFromTrayMenu(); };
  trayMenu.RestoreMainWindow = [this] { captionButtons.RestoreMainWindow(); };
  trayMenu.OpenSkinSettingsWindowFromTrayMenu = [this] { platform::LoadWindow(skinSettingsWindow.window, true); };
  mainWindow.skinSettingsLink.LeftButtonDown = [this] { platform::LoadWindow(skinSettingsWindow.window, true); };
  trayMenu.ExitWithoutAsking = [this] { mainWindow.ExitWithoutAsking(); };
}

void DiaryProgram::WireTrayItemsOfFeaturesToCome() {
  // Each of these items is wired to its command here once its feature is part of the program: the user
  // settings window (accounts), the export, import and restore of the diary file (store), the web pages
  // (links).
  const auto notBuiltYet = [] {};
  trayMenu.OpenUserSettingsWindowFromTrayMenu = notBuiltYet;
  trayMenu.ExportDatabaseCopyFromTrayMenu = notBuiltYet;
  trayMenu.ImportDatabaseCopyFromTrayMenu = notBuiltYet;
  trayMenu.RestoreLoginBackupFromTrayMenu = notBuiltYet;
  trayMenu.OpenLiteEditionPageFromTrayMenu = notBuiltYet;
  trayMenu.OpenOnlineHelpPage = notBuiltYet;
  trayMenu.OpenResourceSitePage = notBuiltYet;
  trayMenu.OpenUpdatesPage = notBuiltYet;
}

void PrepareApplication() {
  resources::LoadProgramResources();
  // The program's icon on every window, message boxes and dialogs included.
  QApplication::setWindowIcon(QIcon(QString::fromStdString(resources::ProgramIconPath())));
  // The caption of message boxes that are given no title.
  QApplication::setApplicationName(QStringLiteral("岚笺日记本"));
  // Qt's standard buttons and dialogs in Chinese (是, 否, 确定, 取消), whatever the system's language.
  static QTranslator translator;
  if (translator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&translator);
  }
}

}  // namespace app
