#include "app/diary_program.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include "backup/start_messages.h"
#include "platform/dialogs.h"
#include "platform/single_instance.h"
#include "platform/trace.h"
#include "platform/web_views.h"
#include "platform/window.h"
#include "resources/program_resources.h"
#include "store/database_file.h"

namespace app {

DiaryProgram::DiaryProgram(std::string programFolder)
    : diary(std::move(programFolder)),
      mainWindow(diary),
      entryEditor(mainWindow.htmlMirror) {
  resources::LoadProgramResources();  // the windows' icon and pictures
  mainWindow.RunLogin = [this] { platform::LoadWindow(loginWindow.window, true); };
  mainWindow.window.Shown = [this] { CloseMainWindowUnlessLoggedIn(); };
  loginWindow.Opening = [this] {
    InitLoginWindow();
    // The editor's page starts the web engine, which takes most of a second: it starts once the login
    // window is on the screen, while the user types the password.
    if (loginWindow.window.IsLoaded()) {
      platform::AfterNextPaint(loginWindow.window, [this] {
        platform::TraceMoment("login-window-shown");
        entryEditor.StartPage();
      });
    }
  };
  loginWindow.Accepted = [this] {
    platform::TraceMoment("login-done");
    // Without an open diary there is nothing to show (a start that refused the file ends the run).
    if (!FinishStart()) return;
    entryEditor.StartPage();  // when the login was quicker than the login window's first paint
    platform::LoadWindow(mainWindow.window, true);  // already loaded: returns at once
    mainWindow.window.SetVisible(true);             // raises Shown
    if (mainWindow.window.IsLoaded()) {
      platform::AfterNextPaint(mainWindow.window, [] { platform::TraceMoment("main-window-shown"); });
    }
  };
  loginWindow.Quit = [this] {
    // The end of the run finishes the login backup first; a large one shows why the program still waits.
    WaitForLoginBackup();
    platform::DestroyWindow(mainWindow.window);
  };
  WireEntryEditor();
  mainWindow.OpenPrintWindow = [this] { platform::LoadWindow(printWindow.window, true); };
  WireFrame();
  WireTrayItems();

  // The advert pane: made with the main window, its page loaded after the login, its right-click filter
  // taken off at the end of the run.
  mainWindow.parts.push_back([this](platform::Window& window) { advertPane.Create(window); });
  mainWindow.AdvertPaneUnit = [this] { return advertPane.widget(); };
  mainWindow.StartParts = [this] { advertPane.LoadPage(); };
  mainWindow.EndParts = [this] { advertPane.RestoreRightClick(); };

  // What the side links of the lower left panel ask for.
  mainWindow.OpenUserSettings = [this] { OpenUserSettingsWindow(); };
  mainWindow.PopupOnlineTools = [this] { PopupOnlineToolsMenu(); };
  mainWindow.OpenAbout = [this] { OpenAboutWindow(); };
  mainWindow.OpenPage = [this](workspace::MainWindow::Page page) {
    using Page = workspace::MainWindow::Page;
    switch (page) {
      case Page::UsageHelp: webLinks.OpenPage(links::WebPage::UsageHelp); break;
      case Page::Forum: webLinks.OpenPage(links::WebPage::Forum); break;
      case Page::LiteEdition: webLinks.OpenPage(links::WebPage::LiteEdition); break;
      case Page::DiarySite: webLinks.OpenPage(links::WebPage::DiarySite); break;
    }
  };

  // An import or a restore has replaced rj.fdb: the run ends as the tray menu's exit ends it, keeping
  // the draft for the next start.
  backupCommands.EndProgram = [this] { mainWindow.ExitWithoutAsking(); };
  onlineToolsMenu.items = {
      {"日记数据",
       nullptr,
       {{"数据备份", [this] { backupCommands.ExportDatabaseCopy(); }},
        {"数据还原", [this] { backupCommands.ImportDatabaseCopy(); }},
        {"自动还原(登录前)", [this] { backupCommands.RestoreLoginBackup(); }}}},
      {"-", nullptr},
      {"信 纸",
       nullptr,
       {{"网易邮箱", [this] { webLinks.OpenNeteaseMailPage(); }},
        {"新浪邮箱", [this] { webLinks.OpenSinaMailPage(); }}}},
      {"搜索引擎",
       nullptr,
       {{"百度", [this] { webLinks.OpenBaiduPage(); }},
        {"google", [this] { webLinks.OpenGooglePage(); }},
        {"搜狗", [this] { webLinks.OpenSogouItemPage(); }}}},
      {"网址导航", [this] { webLinks.OpenWebDirectoryPage(); }},
      {"在线翻译", [this] { webLinks.OpenTranslatePage(); }},
  };
}

void DiaryProgram::OpenUserSettingsWindow() { platform::LoadWindow(userSettingsWindow.window, true); }

void DiaryProgram::OpenAboutWindow() { platform::LoadWindow(aboutWindow.window, true); }

void DiaryProgram::PopupOnlineToolsMenu() { platform::PopupMenu(mainWindow.window, onlineToolsMenu); }

int DiaryProgram::Run() {
  // One copy per program folder and per diary file (two folders may reach one rj.fdb through a link): a
  // second one would mask the file under the first one's feet. A second start shows the running copy
  // and ends without touching any file.
  jet::Result<std::unique_ptr<platform::SingleInstance>> instance =
      platform::SingleInstance::Acquire(diary.programFolder(), store::DiaryDatabasePath(diary.programFolder()));
  if (!instance.ok()) {
    if (instance.status().code() == jet::StatusCode::kBusy &&
        platform::SingleInstance::ActivateRunningCopy(diary.programFolder())) {
      return 0;
    }
    // The system's reason (in English) goes to the message log only.
    const jet::StatusCode code = instance.status().code();
    platform::ShowMessageBox(
        {.text = code == jet::StatusCode::kBusy
                     ? "岚笺日记本已经在运行。"
                     : "无法打开程序所在的文件夹：" + diary.programFolder() +
                           (code == jet::StatusCode::kReadOnly ? "\n没有读写它的权限。" : "\n读取它时出错。"),
         .icon = platform::Icon::Information,
         .title = "岚笺日记本",
         .detail = code == jet::StatusCode::kBusy ? std::string() : instance.status().message()});
    return 0;
  }
  instance_ = std::move(*instance);
  instance_->ListenForActivation([this] { BringToFront(); });
  platform::ShowStartWindow(mainWindow.window);
  platform::RunMessageLoop();
  platform::EndProgram();
  instance_.reset();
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

namespace {

// Runs a modal progress window with the text until `done` answers true (asked every 50 ms).
void WaitWithProgress(const QString& text, const std::function<bool()>& done) {
  if (done()) return;
  QProgressDialog progress(text, QString(), 0, 0);
  progress.setWindowTitle(QStringLiteral("岚笺日记本"));
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setCancelButton(nullptr);  // the copy is what keeps the diary safe: it is not cancelled
  progress.setMinimumDuration(0);
  progress.show();
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(50);
  loop.exec();
}

}  // namespace

void DiaryProgram::InitLoginWindow() {
  const jet::Status opened = diary.BeginStart();
  if (!opened.ok()) {
    // The user learns what is wrong, and the run ends (the end writes nothing either), so no file is
    // harmed.
    platform::Tell(backup::StartFailureMessage(opened, diary.programFolder(), diary.startWrites()),
                   platform::Icon::Stop, "岚笺日记本");
    platform::DestroyWindow(loginWindow.window);
    platform::DestroyWindow(mainWindow.window);
    return;
  }
  // A diary file the start has just made gets the single-instance lock now. (Another copy can hold it
  // only if it made the same file in the same moment through a link; that copy keeps it.)
  if (instance_) instance_->LockDiaryFile(store::DiaryDatabasePath(diary.programFolder())).IgnoreError();
  if (diary.KeptBackupOfMissingDiary()) {
    platform::Tell(backup::MissingDiaryMessage(diary.programFolder()), platform::Icon::Warning, "岚笺日记本");
  }
  const jet::Result<store::UserAccount> user = diary.FirstUser();
  if (!user.ok()) return;
  loginWindow.ShowAccount(*user);
  gate.RememberStoredDigest(user->passwordDigest);
  mainWindow.ShowUserName(user->name);
}

void DiaryProgram::WaitForLoginBackup() {
  WaitWithProgress(QStringLiteral("正在备份日记数据（自动备份.数据），请稍候……"),
                   [this] { return !diary.LoginBackupRunning(); });
}

bool DiaryProgram::FinishStart() {
  // A start refused before the login has told the user already and ends the run.
  if (diary.StartRefused()) return false;
  const jet::Status finished = diary.FinishStart([this] { WaitForLoginBackup(); });
  // Told once: the run goes on with the older backup.
  if (const jet::Status failure = diary.LoginBackupFailure(); !failure.ok()) {
    platform::Tell(backup::LoginBackupFailureMessage(failure, diary.programFolder()), platform::Icon::Warning,
                   "岚笺日记本");
  }
  if (finished.ok()) return true;
  platform::Tell(backup::StartFailureMessage(finished, diary.programFolder(), diary.startWrites()), platform::Icon::Stop,
                 "岚笺日记本");
  platform::DestroyWindow(mainWindow.window);
  return false;
}

void DiaryProgram::CloseMainWindowUnlessLoggedIn() {
  if (!gate.Admits(loginWindow.TypedPasswordDigest())) platform::DestroyWindow(mainWindow.window);
}

void DiaryProgram::WireEntryEditor() {
  // Built with the hidden main window before the login; its page starts during the login (Opening).
  entryEditor.startPageLater = true;
  mainWindow.parts.push_back([this](platform::Window& window) {
    entryEditor.Build(window);
    // The toolbar stands over the editor's top edge; 浏览/编辑 stays above the toolbar.
    editorToolbar.Build(window);
    if (QWidget* preview = entryEditor.previewButton.widget()) preview->raise();
  });
  mainWindow.EditorUnit = [this] { return entryEditor.editorControl.widget(); };
  mainWindow.ToolbarUnit = [this] { return editorToolbar.toolbar.widget(); };
  workspace::EntryDocument& document = mainWindow.document;
  document.Html = [this] { return entryEditor.Html(); };
  document.SetHtml = [this](const std::string& html) { entryEditor.SetHtml(html); };
  document.SetBrowseMode = [this](bool browse) { entryEditor.SetBrowseMode(browse); };
  document.SyncHtmlMirror = [this] { return entryEditor.SyncHtmlMirror(); };
}

void DiaryProgram::WireFrame() {
  // The caption buttons' widths follow each layout pass while the window is maximised.
  mainWindow.AfterLayoutPass = [this] { captionButtons.KeepCaptionWidthsWhileMaximized(); };
  // Any mouse action on the tray icon pops the tray menu up.
  mainWindow.PopupTrayMenu = [this] { trayMenu.PopupTrayMenu(); };
  trayMenu.MinimizeMainWindowFromTrayMenu = [this] { captionButtons.MinimizeMainWindowFromTrayMenu(); };
  trayMenu.RestoreMainWindow = [this] { captionButtons.RestoreMainWindow(); };
  trayMenu.OpenSkinSettingsWindowFromTrayMenu = [this] { platform::LoadWindow(skinSettingsWindow.window, true); };
  mainWindow.OpenSkinSettings = [this] { platform::LoadWindow(skinSettingsWindow.window, true); };
  trayMenu.ExitWithoutAsking = [this] { mainWindow.ExitWithoutAsking(); };
}

void DiaryProgram::WireTrayItems() {
  // The tray menu's items that reach other features: the user settings window, the export, import and
  // restore of the diary file, the web pages.
  trayMenu.OpenUserSettingsWindowFromTrayMenu = [this] { OpenUserSettingsWindow(); };
  trayMenu.ExportDatabaseCopyFromTrayMenu = [this] { backupCommands.ExportDatabaseCopy(); };
  trayMenu.ImportDatabaseCopyFromTrayMenu = [this] { backupCommands.ImportDatabaseCopy(); };
  trayMenu.RestoreLoginBackupFromTrayMenu = [this] { backupCommands.RestoreLoginBackup(); };
  trayMenu.OpenLiteEditionPageFromTrayMenu = [this] { webLinks.OpenLiteEditionPage(); };
  trayMenu.OpenOnlineHelpPage = [this] { webLinks.OpenOnlineHelpPage(); };
  trayMenu.OpenResourceSitePage = [this] { webLinks.OpenResourceSitePage(); };
  trayMenu.OpenUpdatesPage = [this] { webLinks.OpenUpdatesPage(); };
}

void PrepareApplication() {
  resources::LoadProgramResources();
  platform::PrepareWebViews();
  // The program's icon on every window, message boxes and dialogs included.
  QApplication::setWindowIcon(QIcon(QString::fromStdString(resources::ProgramIconPath())));
  // The caption of message boxes that are given no title.
  QApplication::setApplicationName(QStringLiteral("岚笺日记本"));
  // Qt's standard buttons and dialogs in Chinese (是, 否, 确定, 取消), whatever the system's language, and
  // the dates, numbers and file types Qt writes (file dialogs, calendars) in Chinese too.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  static QTranslator translator;
  if (translator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&translator);
  }
}

}  // namespace app
