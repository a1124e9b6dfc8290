#include "workspace/program_frame.h"

#include <QApplication>
#include <QIcon>

#include "platform/dialogs.h"
#include "platform/window.h"
#include "workspace/globals.h"
#include "workspace/program.h"
#include "workspace/program_resources.h"

namespace diary {

int StartProgram(const std::string& programFolder) {
  LoadProgramResources();
  // The program's icon on every window, message boxes and dialogs included.
  QApplication::setWindowIcon(QIcon(QString::fromStdString(ProgramIconPath())));
  // The caption of message boxes that are given no title.
  QApplication::setApplicationName(QStringLiteral("岚笺日记本"));
  InitGlobalArrays();
  platform::RegisterExitCleanup(FreeGlobals);
  {
    Program program(programFolder);
    platform::ShowStartWindow(program.mainWindow.window);
    platform::RunMessageLoop();
    platform::EndProgram();
  }
  return 0;
}

void InitMainWindow(Program& p) {
  MainWindow& m = p.mainWindow;
  m.window.SetVisible(false);
  platform::LoadWindow(p.loginWindow.window, true);
  // An abandoned or refused login has destroyed the main window and the program is ending: nothing
  // more may happen (no connection, no tray icon, the draft file untouched).
  if (!m.window.IsLoaded()) return;

  // The main window's start-up follows here, on the now visible window: the anchor layout
  // registrations, the window's own connection, the skin, the entry form's defaults, the dialogs'
  // folders, the tray icon and the draft restore.
}

void ConfirmExit(Program& p) {
  if (platform::ShowMessageBox("真的要退出吗？“是”或“否”。", platform::kMbYesNo | platform::kMbIconQuestion,
                               "退出") != platform::kIdYes) {
    return;
  }
  platform::DestroyWindow(p.mainWindow.window);
  // Every other window goes with the main window; the print, about, user settings and skin windows
  // join these calls in this order once they exist: main, print, about, user settings, login, then
  // the draft is emptied, then skin.
  platform::UnloadWindow(p.mainWindow.window);
  platform::UnloadWindow(p.loginWindow.window);
  // Emptying the HTML mirror empties the draft file: this exit keeps no unsaved text.
  p.mainWindow.超级编辑框1.SetText("");
}

void ExitWithoutAsking(Program& p) {
  platform::DestroyWindow(p.mainWindow.window);
  platform::UnloadWindow(p.mainWindow.window);
  platform::UnloadWindow(p.loginWindow.window);
}

}  // namespace diary
