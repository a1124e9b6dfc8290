// The frame of a run through the real windows offscreen, wired as the program wires them: the hidden main
// window, the modal login inside its Created handler, and the ways a run ends. Where a test needs a first
// user other than the one the diary holds, it gives the windows that user during the login.
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "app/diary_program.h"
#include "backup/start_messages.h"
#include "jet/file.h"
#include "support/diary_files.h"
#include "store/database_file.h"
#include "support/event_loop.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace {

using platform::Bytes;

const char kExitQuestion[] = "真的要退出吗？“是”或“否”。";

Bytes Masked(Bytes file) {
  std::copy(store::DatabaseHeaderMask().begin(), store::DatabaseHeaderMask().end(), file.begin());
  return file;
}


std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class ProgramFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    program = std::make_unique<app::DiaryProgram>(folder.path());
    auto& m = program->mainWindow;
    auto check = m.window.Shown;
    m.window.Shown = [this, check] {
      ++shownCount;
      check();
    };
    auto shutdown = m.window.Destroying;
    m.window.Destroying = [this, shutdown] {
      ++shutdownCount;
      shutdown();
    };
    // The draft file's handler: records each change of the HTML mirror and whether the window was there.
    m.htmlMirror.Changed = [this](const std::string& html) {
      mirrorChanges.push_back({html, program->mainWindow.window.IsLoaded()});
    };
  }
  void TearDown() override {
    program.reset();
    testsupport::ProcessDeferredDeletes();
  }

  workspace::MainWindow& main() { return program->mainWindow; }
  accounts::LoginWindow& login() { return program->loginWindow; }

  // Starts the main window; the action runs inside the modal login.
  void StartWithLogin(std::function<void()> insideLogin) {
    testsupport::RunInNextLoop([this, insideLogin] {
      mainHiddenDuringLogin = main().window.IsLoaded() && !main().window.widget()->isVisible() && shownCount == 0;
      insideLogin();
    });
    platform::ShowStartWindow(main().window);
  }
  // The login window's and the gate's copies of the stored digest.
  void StoreFirstUser(const std::string& storedDigest, const std::string& gateCopy) {
    login().ShowAccount({.id = 22, .name = "岚笺", .passwordDigest = storedDigest});
    program->gate.RememberStoredDigest(gateCopy);
  }
  void TypeAndClick(const std::string& password, accounts::LoginWindow& l) {
    QTest::keyClicks(l.passwordBox.widget(), QString::fromStdString(password));
    QTest::mouseClick(l.loginButton.widget(), Qt::LeftButton);
  }
  void LogIn() {
    const std::string digest = platform::PasswordDigest(platform::InitialUserPassword());
    StartWithLogin([this, digest] {
      StoreFirstUser(digest, digest);
      TypeAndClick(platform::InitialUserPassword(), login());
    });
    ASSERT_TRUE(main().window.IsLoaded());
    ASSERT_TRUE(main().window.Visible());
  }

  testsupport::TempFolder folder;
  std::unique_ptr<app::DiaryProgram> program;
  int shownCount = 0;
  int shutdownCount = 0;
  bool mainHiddenDuringLogin = false;
  std::vector<std::pair<std::string, bool>> mirrorChanges;
};

TEST_F(ProgramFrame, MainWindowHasItsDesign) {
  main().window.Created = nullptr;
  platform::LoadWindow(main().window, false);
  QWidget* w = main().window.widget();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("岚笺日记本 v2012 0225原版"));
  EXPECT_EQ(w->size(), QSize(1001, 688));
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->windowIcon().pixmap(48, 48).size(), QSize(48, 48));
  EXPECT_EQ(main().closeButton.widget()->geometry(), QRect(966, 5, 30, 22));
  EXPECT_EQ(main().closeButton.Caption(), "Χ");
  EXPECT_EQ(main().closeButton.widget()->toolTip(), QStringLiteral("关闭日记"));
  EXPECT_EQ(main().userNameLabel.widget()->geometry(), QRect(3, 418, 155, 32));
  EXPECT_EQ(main().userNameLabel.Caption(), "岚\n笺\n日\n记\n本");
  EXPECT_EQ(main().htmlMirror.Get(), "");
}

TEST_F(ProgramFrame, TheLoginShowsTheDiarysFirstUserInBothWindows) {
  const std::string initial = platform::InitialUserPassword();
  StartWithLogin([&] {
    EXPECT_EQ(login().userNameBox.Text(), "岚笺");
    QTest::keyClicks(login().passwordBox.widget(), QString::fromStdString(initial));
    QTest::mouseClick(login().loginButton.widget(), Qt::LeftButton);
  });
  ASSERT_TRUE(main().window.IsLoaded());
  EXPECT_TRUE(main().window.Visible());
  EXPECT_EQ(main().userNameLabel.Caption(), "岚笺日记本");
  platform::DestroyWindow(main().window);
}

TEST_F(ProgramFrame, AcceptedLoginShowsTheMainWindowOnlyAfterTheLogin) {
  LogIn();
  EXPECT_TRUE(mainHiddenDuringLogin);
  EXPECT_EQ(shownCount, 1);
  EXPECT_FALSE(login().window.IsLoaded());
  EXPECT_EQ(platform::LoadedWindowCount(), 1);
  EXPECT_EQ(shutdownCount, 0);
  EXPECT_TRUE(mirrorChanges.empty());
  platform::DestroyWindow(main().window);
}

TEST_F(ProgramFrame, QuitAtLoginEndsTheRunAndMasksTheFileLeavingTheDraft) {
  // A database left by an earlier run (masked), a legacy file and a draft.
  const Bytes masked = Masked(store::DatabaseTemplate());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), masked).ok());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.数据"), {42}).ok());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("bak"), {'<', 'p', '>'}).ok());
  Bytes duringLogin;

  StartWithLogin([&] {
    duringLogin = platform::ReadWholeFile(folder.file("rj.fdb"));
    QTest::mouseClick(login().quitButton.widget(), Qt::LeftButton);
  });
  EXPECT_TRUE(mainHiddenDuringLogin);
  EXPECT_FALSE(main().window.IsLoaded());
  EXPECT_FALSE(login().window.IsLoaded());
  EXPECT_EQ(platform::LoadedWindowCount(), 0);
  platform::RunMessageLoop();  // no window is left: returns at once
  EXPECT_EQ(shownCount, 0);
  EXPECT_EQ(shutdownCount, 1);
  EXPECT_TRUE(mirrorChanges.empty());

  // Nothing is written to rj.fdb while the login window is up: the backup is taken from it meanwhile, and
  // the signature goes back only when the main window is about to show.
  EXPECT_EQ(duringLogin, masked);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), masked);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), masked);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("bak")), (Bytes{'<', 'p', '>'}));
  EXPECT_EQ(FilesIn(folder.path()), (std::set<std::string>{"rj.fdb", "自动备份.数据", "bak"}));
}

// A rj.fdb that is no diary: the user is told which file, why, and where the good copy is; the run
// ends before the login, and no file is changed.
TEST_F(ProgramFrame, ADamagedDiaryIsReportedAndNothingIsTouched) {
  Bytes damaged(100 * 1024);
  for (std::size_t i = 0; i < damaged.size(); ++i) damaged[i] = static_cast<std::uint8_t>((i * 7919 + 13) % 251);
  const Bytes goodBackup = Masked(store::DatabaseTemplate());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), damaged).ok());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), goodBackup).ok());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("bak"), {'<', 'p', '>'}).ok());
  testsupport::ScriptedDialogs dialogs;
  platform::ShowStartWindow(main().window);
  platform::RunMessageLoop();  // no window is left: returns at once

  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  const std::string& text = dialogs.messageBoxes()[0].text;
  EXPECT_NE(text.find(folder.file("rj.fdb")), std::string::npos) << text;
  EXPECT_NE(text.find("不是日记数据库"), std::string::npos) << text;
  EXPECT_NE(text.find("自动备份.数据"), std::string::npos) << text;
  EXPECT_EQ(dialogs.messageBoxes()[0].icon, platform::Icon::Stop);
  EXPECT_EQ(shownCount, 0);
  EXPECT_FALSE(main().window.IsLoaded());
  EXPECT_EQ(platform::LoadedWindowCount(), 0);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), damaged);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), goodBackup);
  EXPECT_EQ(FilesIn(folder.path()), (std::set<std::string>{"rj.fdb", "自动备份.数据", "bak"}));
}

TEST(StartFailureMessage, SaysWhichFileWhyAndWhereTheGoodCopyIs) {
  testsupport::TempFolder folder;
  enum class Backup { None, Damaged, Good };
  struct Case {
    jet::Status failure;
    Backup backup;
    std::vector<std::string> says;
    std::vector<std::string> doesNotSay;
  };
  const Case cases[] = {
      {jet::Status::NotJet("x"), Backup::Good, {"rj.fdb", "不是日记数据库", "完好副本", "自动备份.数据", "没有改动任何文件"}, {}},
      {jet::Status::Corrupt("x"), Backup::None, {"rj.fdb", "已损坏"}, {"自动备份.数据"}},
      // A damaged backup is not offered as the good copy.
      {jet::Status::Corrupt("x"), Backup::Damaged, {"rj.fdb", "已损坏", "自动备份.数据", "也无法使用"}, {"完好副本"}},
      {jet::Status::WrongPassword("x"), Backup::Good, {"密码"}, {}},
      // The folder can be written: the file itself is read-only, and the message says so.
      {jet::Status::ReadOnly("x"), Backup::None, {"只读", "rj.fdb"}, {"文件夹"}},
      {jet::Status::Busy("x"), Backup::None, {"其他程序", "rj.fdb"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure.ToString());
    platform::RemoveFile(folder.file("自动备份.数据")).IgnoreError();  // missing in the first case
    if (c.backup == Backup::Damaged) {
      ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), {1}).ok());
    }
    if (c.backup == Backup::Good) {
      ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), store::DatabaseTemplate()).ok());
    }
    const std::string text = backup::StartFailureMessage(c.failure, folder.path());
    for (const std::string& s : c.says) EXPECT_NE(text.find(s), std::string::npos) << s << " in " << text;
    for (const std::string& s : c.doesNotSay) EXPECT_EQ(text.find(s), std::string::npos) << s << " in " << text;
  }
}

TEST(StartFailureMessage, AFolderThatCannotBeWrittenIsNamedAsTheCause) {
  // A folder that does not exist cannot be written (as root, permissions would not stop the probe).
  testsupport::TempFolder folder;
  const std::string missing = folder.file("gone");
  const std::string text = backup::StartFailureMessage(jet::Status::ReadOnly("x"), missing);
  EXPECT_NE(text.find("文件夹无法写入"), std::string::npos) << text;
  EXPECT_NE(text.find(missing), std::string::npos) << text;
  EXPECT_EQ(text.find("只读"), std::string::npos) << text;
}

TEST_F(ProgramFrame, LoginRefusedByTheShownCheckEndsTheRun) {
  // The login window's copy matches the typed password, the gate's copy does not.
  const std::string typed = platform::InitialUserPassword();
  StartWithLogin([&] {
    StoreFirstUser(platform::PasswordDigest(typed), platform::PasswordDigest(typed + "x"));
    TypeAndClick(typed, login());
  });
  EXPECT_EQ(shownCount, 1);
  EXPECT_FALSE(main().window.IsLoaded());
  EXPECT_EQ(shutdownCount, 1);
  EXPECT_EQ(platform::LoadedWindowCount(), 0);
  EXPECT_TRUE(mirrorChanges.empty());
}

TEST_F(ProgramFrame, CloseButtonAsksAndOnYesEndsTheRunAndEmptiesTheDraft) {
  LogIn();
  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerMessageBox(platform::Answer::No);
  QTest::mouseClick(main().closeButton.widget(), Qt::LeftButton);
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, kExitQuestion);
  EXPECT_EQ(dialogs.messageBoxes()[0].icon, platform::Icon::Question);
  EXPECT_EQ(dialogs.messageBoxes()[0].buttons, platform::Buttons::YesNo);
  EXPECT_EQ(dialogs.messageBoxes()[0].title, std::optional<std::string>("退出"));
  EXPECT_TRUE(main().window.IsLoaded());
  EXPECT_TRUE(main().window.Visible());
  EXPECT_EQ(shutdownCount, 0);

  dialogs.AnswerMessageBox(platform::Answer::Yes);
  testsupport::RunInNextLoop([&] { QTest::mouseClick(main().closeButton.widget(), Qt::LeftButton); });
  platform::RunMessageLoop();  // ends when the main window is gone
  EXPECT_FALSE(main().window.IsLoaded());
  EXPECT_EQ(shutdownCount, 1);
  // The mirror is emptied after the main window was destroyed, which empties the draft file.
  EXPECT_EQ(mirrorChanges, (std::vector<std::pair<std::string, bool>>{{"", false}}));
}

TEST_F(ProgramFrame, PrintButtonOpensThePrintWindowModallyAndTheEndOfTheRunClosesItAfterTheMainWindow) {
  LogIn();
  // No print service to reach: the window opens all the same (with an empty list and a message).
  setenv("CUPS_SERVER", (folder.path() + "/no-print-service.sock").c_str(), 1);
  testsupport::ScriptedDialogs dialogs;
  auto& print = program->printWindow;
  bool openAndModal = false;
  int shutdownsWhenPrintWindowWent = -1;
  print.window.Destroying = [&] { shutdownsWhenPrintWindowWent = shutdownCount; };
  testsupport::RunInNextLoop([&] {
    openAndModal = print.window.IsLoaded() && print.window.Visible() && print.window.widget()->isModal();
    main().ExitWithoutAsking();  // the tray menu's exit while the print window is open
  });
  main().OpenPrintWindow();  // returns when the print window is gone
  unsetenv("CUPS_SERVER");
  EXPECT_TRUE(openAndModal);
  EXPECT_EQ(print.window.Title(), "日记打印");
  EXPECT_FALSE(print.window.IsLoaded());
  EXPECT_EQ(shutdownsWhenPrintWindowWent, 1) << "the main window goes first";
  EXPECT_EQ(platform::LoadedWindowCount(), 0);
}

// A window the program does not name anywhere in its end steps is closed all the same: the end of a
// run walks every window that is loaded, so a new window cannot be left open by a missing line.
TEST_F(ProgramFrame, TheEndOfARunClosesEveryWindowStillOpenAfterTheMainWindow) {
  LogIn();
  platform::Window extra{platform::WindowDesign{.title = "新窗口", .width = 200, .height = 100}};
  int shutdownsWhenExtraWent = -1;
  extra.Destroying = [&] { shutdownsWhenExtraWent = shutdownCount; };
  bool openAfterTheEnd = true;
  testsupport::RunInNextLoop([&] {
    main().ExitWithoutAsking();  // the tray menu's exit while the window is open
    openAfterTheEnd = extra.IsLoaded();
    platform::UnloadWindow(extra);  // left open: closed here so that the test ends
  });
  platform::LoadWindow(extra, true);  // returns when the window is gone
  EXPECT_FALSE(openAfterTheEnd);
  EXPECT_EQ(shutdownsWhenExtraWent, 1) << "the main window goes first";
  EXPECT_EQ(platform::LoadedWindowCount(), 0);
}

TEST_F(ProgramFrame, EscapeClosesTheSmallWindowsButNeverTheLoginOrTheMainWindow) {
  testsupport::ScriptedDialogs dialogs;
  // Escape in the login window, where the password box has the keyboard: the login stays.
  const std::string digest = platform::PasswordDigest(platform::InitialUserPassword());
  bool loginStayed = false;
  StartWithLogin([&] {
    StoreFirstUser(digest, digest);
    QWidget* w = login().window.widget();
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
    loginStayed = login().window.IsLoaded();
    TypeAndClick(platform::InitialUserPassword(), login());
  });
  EXPECT_TRUE(loginStayed);
  ASSERT_TRUE(main().window.IsLoaded());
  QTest::keyClick(main().window.widget(), Qt::Key_Escape);
  EXPECT_TRUE(main().window.IsLoaded()) << "the main window";

  setenv("CUPS_SERVER", (folder.path() + "/no-print-service.sock").c_str(), 1);  // no print service needed
  const std::pair<const char*, platform::Window*> small[] = {
      {"print", &program->printWindow.window},
      {"about", &program->aboutWindow.window},
      {"user settings", &program->userSettingsWindow.window},
      {"skin settings", &program->skinSettingsWindow.window},
  };
  for (const auto& [name, window] : small) {
    SCOPED_TRACE(name);
    platform::LoadWindow(*window, false);
    ASSERT_TRUE(window->IsLoaded());
    QWidget* w = window->widget();
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
    EXPECT_FALSE(window->IsLoaded());
    testsupport::ProcessDeferredDeletes();
  }
  unsetenv("CUPS_SERVER");
  EXPECT_TRUE(main().window.IsLoaded());
  main().ExitWithoutAsking();
}

TEST(ProgramLocale, QtWritesDatesAndNumbersInChinese) {
  const QLocale before;
  app::PrepareApplication();
  EXPECT_EQ(QLocale().language(), QLocale::Chinese);
  EXPECT_EQ(QLocale().territory(), QLocale::China);
  EXPECT_EQ(QLocale().toString(QDate(2026, 12, 15), QLocale::LongFormat), QStringLiteral("2026年12月15日星期二"));
  QLocale::setDefault(before);
}

TEST_F(ProgramFrame, ExitWithoutAskingKeepsTheDraft) {
  LogIn();
  testsupport::ScriptedDialogs dialogs;
  main().ExitWithoutAsking();
  EXPECT_TRUE(dialogs.messageBoxes().empty());
  EXPECT_FALSE(main().window.IsLoaded());
  EXPECT_EQ(platform::LoadedWindowCount(), 0);
  EXPECT_EQ(shutdownCount, 1);
  EXPECT_TRUE(mirrorChanges.empty());
}

TEST_F(ProgramFrame, AnAcceptedLoginPreparesTheMainWindowForWork) {
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("bak"), {'<', 'p', '>', 'd', '<', '/', 'p', '>'}).ok());
  LogIn();
  EXPECT_TRUE(platform::FileExists(folder.file("Skin.ini")));
  EXPECT_EQ(main().anchorLayout.records().size(), 22u);  // every unit that follows the window, editor and toolbar too
  EXPECT_EQ(main().trayIcon.Tip(), "岚笺日记本");
  EXPECT_EQ(main().entryForm.entryDate, platform::FormatEntryDate(platform::GetNow()));
  EXPECT_EQ(main().entryList.list.RowCount(), 0);
  // The draft came back into the mirror while the window was there.
  EXPECT_EQ(mirrorChanges, (std::vector<std::pair<std::string, bool>>{{"<p>d</p>", true}}));
  // The store is open for the window's work.
  main().entryList.ReloadAllEntries();
  EXPECT_EQ(main().entryList.list.RowCount(), 1);
  platform::DestroyWindow(main().window);
  EXPECT_FALSE(main().trayIcon.IsShown());
}

// What a start that fails after it wrote something says: what it wrote, never "nothing was changed".
TEST(StartFailureMessage, SaysWhatTheStartWroteBeforeItFailed) {
  testsupport::TempFolder folder;
  struct Case {
    const char* what;
    store::StartWrites written;
    std::vector<std::string> says;
    std::vector<std::string> doesNotSay;
  };
  const Case cases[] = {
      {"nothing written", {}, {"没有改动任何文件"}, {"已经做了这些改动"}},
      {"backup and signature written",
       {.replacedBackup = true, .wroteSignature = true},
       {"已经做了这些改动", "更新了登录备份“自动备份.数据”", "写回了数据库标志", "日记的内容没有改动"},
       {"没有改动任何文件", "新建"}},
      {"the diary made from the template", {.createdDiary = true}, {"新建了空的日记文件 rj.fdb"}, {"没有改动任何文件"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = backup::StartFailureMessage(jet::Status::Busy("x"), folder.path(), c.written);
    EXPECT_NE(text.find("其他程序"), std::string::npos) << text;
    for (const std::string& s : c.says) EXPECT_NE(text.find(s), std::string::npos) << s << " in " << text;
    for (const std::string& s : c.doesNotSay) EXPECT_EQ(text.find(s), std::string::npos) << s << " in " << text;
  }
}

// A program that takes rj.fdb while the login window is up: the main window's start finds it before it
// writes to rj.fdb, ends the run, and says what the start did (the backup was updated).
TEST_F(ProgramFrame, AFileTakenDuringTheLoginEndsTheRunSayingWhatWasWritten) {
  const Bytes asLeft = storetest::DiaryWithEntries(1);
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), asLeft).ok());
  testsupport::ScriptedDialogs dialogs;
  int holder = -1;
  const std::string initial = platform::InitialUserPassword();
  StartWithLogin([&] {
    program->diary.WaitForLoginBackup();
    holder = ::open(folder.file("rj.fdb").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_SH), 0);
    TypeAndClick(initial, login());
  });
  ::close(holder);
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  const std::string& text = dialogs.messageBoxes()[0].text;
  EXPECT_NE(text.find("其他程序"), std::string::npos) << text;
  EXPECT_NE(text.find("更新了登录备份"), std::string::npos) << text;
  EXPECT_EQ(text.find("没有改动任何文件"), std::string::npos) << text;
  EXPECT_FALSE(main().window.IsLoaded());
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), asLeft);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), asLeft);
}

// rj.fdb gone beside a backup that holds a diary: the start makes an empty diary but keeps the backup,
// and says once, before the login, that the diary file was missing and how the backup comes back.
TEST_F(ProgramFrame, AMissingDiaryKeepsTheBackupAndSaysHowItComesBack) {
  const Bytes backup = storetest::DiaryWithEntries(2);
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), backup).ok());
  testsupport::ScriptedDialogs dialogs;
  std::size_t toldBeforeTheLogin = 0;
  StartWithLogin([&] {
    toldBeforeTheLogin = dialogs.messageBoxes().size();
    QTest::mouseClick(login().quitButton.widget(), Qt::LeftButton);
  });
  EXPECT_EQ(toldBeforeTheLogin, 1u);
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  const std::string& text = dialogs.messageBoxes()[0].text;
  EXPECT_NE(text.find(folder.file("rj.fdb")), std::string::npos) << text;
  EXPECT_NE(text.find("不见了"), std::string::npos) << text;
  EXPECT_NE(text.find("自动备份.数据"), std::string::npos) << text;
  EXPECT_NE(text.find("自动还原(登录前)"), std::string::npos) << text;
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), backup);
}

// User rows that cannot be read (their page zeroed) are damage: the start says so with the way back,
// never "密码错误" for every password, and changes no file.
TEST_F(ProgramFrame, UnreadableUserRowsAreReportedAsDamageNotAsAWrongPassword) {
  const Bytes diary = storetest::DiaryWithEntries(1);
  const Bytes damaged = storetest::WithPageZeroed(diary, storetest::PageOfFirstRow(diary, "用户"));
  const Bytes good = Masked(store::DatabaseTemplate());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), damaged).ok());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), good).ok());
  testsupport::ScriptedDialogs dialogs;
  const std::string initial = platform::InitialUserPassword();
  StartWithLogin([&] {
    // Reached only when the start let the login window up: the right password, then 退 出.
    if (login().window.IsLoaded()) TypeAndClick(initial, login());
    if (login().window.IsLoaded()) QTest::mouseClick(login().quitButton.widget(), Qt::LeftButton);
  });
  platform::RunMessageLoop();
  // A start refused before the login leaves the action above waiting for a loop: it runs now, while
  // what it uses is still there (and does nothing).
  QCoreApplication::processEvents();
  ASSERT_GE(dialogs.messageBoxes().size(), 1u);
  for (const auto& box : dialogs.messageBoxes()) EXPECT_EQ(box.text.find("密码错误"), std::string::npos) << box.text;
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  const std::string& text = dialogs.messageBoxes()[0].text;
  EXPECT_NE(text.find("损坏"), std::string::npos) << text;
  EXPECT_NE(text.find("自动备份.数据"), std::string::npos) << text;
  EXPECT_NE(text.find("数据还原"), std::string::npos) << text;
  EXPECT_EQ(shownCount, 0);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), damaged);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), good);
}

// A login backup that cannot be written: the user is told once, the older backup stays, and the run
// goes on.
TEST_F(ProgramFrame, AFailedLoginBackupIsToldOnceAndTheRunGoesOn) {
  const Bytes older = Masked(store::DatabaseTemplate());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), storetest::DiaryWithEntries(2)).ok());
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("自动备份.数据"), older).ok());
  jet::SetFaultHook([](jet::FileOp op, const std::string& path) {
    return !(op == jet::FileOp::kSync && path.find("自动备份") != std::string::npos);
  });
  testsupport::ScriptedDialogs dialogs;
  LogIn();
  jet::SetFaultHook(nullptr);
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  const std::string& text = dialogs.messageBoxes()[0].text;
  EXPECT_NE(text.find("自动备份没有做成"), std::string::npos) << text;
  EXPECT_NE(text.find("上一次的备份仍然保留着"), std::string::npos) << text;
  EXPECT_EQ(dialogs.messageBoxes()[0].icon, platform::Icon::Warning);
  EXPECT_TRUE(program->diary.IsOpen());
  platform::DestroyWindow(main().window);
  EXPECT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), older);
}

// A copy still running when the login is accepted: a progress window shows while the main window waits
// hidden; the main window comes once the copy is done, and the backup is the file as it was.
TEST_F(ProgramFrame, TheMainWindowWaitsForTheLoginBackupWithAProgressWindow) {
  const Bytes asLeft = storetest::DiaryWithEntries(1);
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), asLeft).ok());
  std::promise<void> release;
  bool released = false;
  auto letGo = [&] {
    if (!released) release.set_value();
    released = true;
  };
  std::shared_future<void> mayCopy = release.get_future().share();
  program->diary.beforeLoginBackupCopy = [mayCopy] { mayCopy.wait(); };
  QString progressText;
  bool mainShownDuringTheWait = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* progress = qobject_cast<QProgressDialog*>(w);
      if (!progress || !progress->isVisible()) continue;
      progressText = progress->labelText();
      mainShownDuringTheWait = main().window.widget()->isVisible();
      watch.stop();
      letGo();
    }
  });
  watch.start(10);
  LogIn();
  letGo();  // when no progress window came, the copy is let go here
  EXPECT_EQ(progressText, QStringLiteral("正在备份日记数据（自动备份.数据），请稍候……"));
  EXPECT_FALSE(mainShownDuringTheWait);
  platform::DestroyWindow(main().window);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), asLeft);
}

// "退 出" while the copy is still being made: the end waits for it with the progress window, so the
// backup is whole and no staged copy is left.
TEST_F(ProgramFrame, QuitAtTheLoginWhileTheBackupIsMadeWaitsForIt) {
  const Bytes asLeft = storetest::DiaryWithEntries(1);
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), asLeft).ok());
  std::promise<void> release;
  std::shared_future<void> mayCopy = release.get_future().share();
  bool released = false;
  program->diary.beforeLoginBackupCopy = [mayCopy] { mayCopy.wait(); };
  bool progressShown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* progress = qobject_cast<QProgressDialog*>(w);
      if (!progress || !progress->isVisible() || released) continue;
      progressShown = true;
      released = true;
      release.set_value();
    }
  });
  watch.start(10);
  StartWithLogin([&] { QTest::mouseClick(login().quitButton.widget(), Qt::LeftButton); });
  watch.stop();
  if (!released) release.set_value();
  EXPECT_TRUE(progressShown);
  EXPECT_FALSE(main().window.IsLoaded());
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), asLeft);
  EXPECT_EQ(FilesIn(folder.path()), (std::set<std::string>{"rj.fdb", "自动备份.数据"}));
}

}  // namespace
