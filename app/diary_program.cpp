#include "app/diary_program.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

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
}

int DiaryProgram::Run() {
  platform::ShowStartWindow(mainWindow.window);
  platform::RunMessageLoop();
  platform::EndProgram();
  return 0;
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
  platform::UnloadWindow(loginWindow.window);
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
