// The frame of a run through the real windows offscreen: the hidden main window, the modal login inside
// its Created handler, and the ways a run ends. The database cannot open rj.fdb yet, so the login steps
// store the first user's name and digest in the units the store would fill.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/dialogs.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "store/database_file.h"
#include "support/event_loop.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "workspace/globals.h"
#include "workspace/program.h"
#include "workspace/program_frame.h"

namespace {

using platform::Bytes;

// The close button's question must match this text character for character.
const char kExitQuestion[] = "真的要退出吗？“是”或“否”。";

// Returns a followed by b; used to build a header followed by a body.
Bytes Concat(const Bytes& a, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Only the names of the entries directly inside the folder, so a test can prove that no other file
// was left behind.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class ProgramFrame : public ::testing::Test {
 protected:
  // The globals are cleared first so that values left by an earlier test cannot leak into this
  // one.
  void SetUp() override {
    diary::FreeGlobals();
    program = std::make_unique<diary::Program>(folder.path());
    auto& m = program->mainWindow;
    // The program's own Shown and Destroying handlers are copied and called after counting, so the
    // windows behave as they would without the test.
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
    m.超级编辑框1.ContentChanged = [this] {
      // Each entry pairs the mirror's text with whether the main window was still loaded; a pair
      // of "" and false means the mirror was emptied after the window was gone.
      mirrorChanges.push_back({program->mainWindow.超级编辑框1.Text(), program->mainWindow.window.IsLoaded()});
    };
  }
  void TearDown() override {
    // The program is destroyed before its deferred deletions run and before the globals are
    // cleared.
    program.reset();
    testsupport::ProcessDeferredDeletes();
    diary::FreeGlobals();
  }

  diary::MainWindow& main() { return program->mainWindow; }
  diary::LoginWindow& login() { return program->loginWindow; }

  // Starts the main window; the action runs inside the modal login.
  void StartWithLogin(std::function<void()> insideLogin) {
    // The action runs in the first turn of the event loop, which is the modal login's loop; at
    // that moment the main window must already be loaded, not yet visible, and not yet reported as
    // shown.
    testsupport::RunInNextLoop([this, insideLogin] {
      mainHiddenDuringLogin = main().window.IsLoaded() && !main().window.widget()->isVisible() && shownCount == 0;
      insideLogin();
    });
    platform::ShowStartWindow(main().window);
  }
  // The login window's stored digest and the main window's copy are set separately, so a test can
  // make the two copies disagree.
  void StoreFirstUser(const std::string& storedDigest, const std::string& mainCopy) {
    login().用户名框.SetText("岚笺");
    login().真实密码框.SetText(storedDigest);
    main().编辑框4.SetText(mainCopy);
  }
  void TypeAndClick(const std::string& password, diary::LoginWindow& l) {
    QTest::keyClicks(l.密码框.widget(), QString::fromStdString(password));
    QTest::mouseClick(l.超级按钮1.widget(), Qt::LeftButton);
  }
  // Both copies hold the digest of the initial password and that same password is typed, so the
  // login is accepted.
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
  std::unique_ptr<diary::Program> program;
  int shownCount = 0;
  int shutdownCount = 0;
  bool mainHiddenDuringLogin = false;
  std::vector<std::pair<std::string, bool>> mirrorChanges;
};

TEST_F(ProgramFrame, MainWindowHasItsDesign) {
  // Without its Created handler, loading the main window does not start the login, so only the
  // design is checked.
  main().window.Created = nullptr;
  platform::LoadWindow(main().window, false);
  QWidget* w = main().window.widget();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("岚笺日记本 v2012 0225原版"));
  EXPECT_EQ(w->size(), QSize(1001, 688));
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->windowIcon().pixmap(48, 48).size(), QSize(48, 48));
  EXPECT_EQ(main().关闭.widget()->geometry(), QRect(966, 5, 30, 22));
  EXPECT_EQ(main().关闭.Caption(), "Χ");
  EXPECT_EQ(main().关闭.widget()->toolTip(), QStringLiteral("关闭日记"));
  EXPECT_EQ(main().透明标签8.widget()->geometry(), QRect(3, 418, 155, 32));
  EXPECT_EQ(main().透明标签8.Caption(), "岚\n笺\n日\n记\n本");
  EXPECT_FALSE(main().编辑框4.Visible());
  EXPECT_TRUE(qobject_cast<QLineEdit*>(main().编辑框4.widget())->isReadOnly());
  EXPECT_FALSE(main().超级编辑框1.Visible());
  EXPECT_EQ(main().编辑框4.Text(), "");
}

// Once the login is accepted, only the main window is still loaded and has been shown exactly
// once, and the mirror has not changed.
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
  const Bytes body = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // The file starts with the mask and is followed by the ten body bytes.
  const Bytes masked = Concat(diary::DatabaseHeaderMask(), body);
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.fdb"), masked));
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("rj.数据"), {42}));
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("bak"), {'<', 'p', '>'}));
  Bytes duringLogin;

  StartWithLogin([&] {
    // The file is read while the login window is open, before quitting.
    duringLogin = platform::ReadWholeFile(folder.file("rj.fdb"));
    QTest::mouseClick(login().超级按钮2.widget(), Qt::LeftButton);
  });
  EXPECT_TRUE(mainHiddenDuringLogin);
  EXPECT_FALSE(main().window.IsLoaded());
  EXPECT_FALSE(login().window.IsLoaded());
  EXPECT_EQ(platform::LoadedWindowCount(), 0);
  // With no window left the loop has nothing to wait for.
  platform::RunMessageLoop();  // no window is left: returns at once
  EXPECT_EQ(shownCount, 0);
  EXPECT_EQ(shutdownCount, 1);
  EXPECT_TRUE(mirrorChanges.empty());

  // During the login the header reads as the signature, while the body is left as it was.
  EXPECT_EQ(duringLogin, Concat(diary::JetSignature(), body));
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), masked);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("自动备份.数据")), masked);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("bak")), (Bytes{'<', 'p', '>'}));
  // rj.数据 is gone and the backup holds the masked bytes, so these three names are the whole
  // folder.
  EXPECT_EQ(FilesIn(folder.path()), (std::set<std::string>{"rj.fdb", "自动备份.数据", "bak"}));
}

TEST_F(ProgramFrame, LoginRefusedByTheShownCheckEndsTheRun) {
  // The login window's copy matches the typed password, the main window's copy does not.
  const std::string typed = platform::InitialUserPassword();
  StartWithLogin([&] {
    // The main window's copy is the digest of the typed password with an "x" added, so only that
    // second check refuses.
    StoreFirstUser(platform::PasswordDigest(typed), platform::PasswordDigest(typed + "x"));
    TypeAndClick(typed, login());
  });
  // The main window is shown once before the refused check ends the run.
  EXPECT_EQ(shownCount, 1);
  EXPECT_FALSE(main().window.IsLoaded());
  EXPECT_EQ(shutdownCount, 1);
  EXPECT_EQ(platform::LoadedWindowCount(), 0);
  EXPECT_TRUE(mirrorChanges.empty());
}

TEST_F(ProgramFrame, CloseButtonAsksAndOnYesEndsTheRunAndEmptiesTheDraft) {
  LogIn();
  testsupport::ScriptedDialogs dialogs;
  // The first click is answered No, so nothing must close.
  dialogs.AnswerMessageBox(platform::kIdNo);
  QTest::mouseClick(main().关闭.widget(), Qt::LeftButton);
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, kExitQuestion);
  EXPECT_EQ(dialogs.messageBoxes()[0].flags, 36);
  EXPECT_EQ(dialogs.messageBoxes()[0].title, std::optional<std::string>("退出"));
  EXPECT_TRUE(main().window.IsLoaded());
  EXPECT_TRUE(main().window.Visible());
  EXPECT_EQ(shutdownCount, 0);

  dialogs.AnswerMessageBox(platform::kIdYes);
  // The click is scheduled inside the message loop started on the next line, which returns only
  // once the main window is gone.
  testsupport::RunInNextLoop([&] { QTest::mouseClick(main().关闭.widget(), Qt::LeftButton); });
  platform::RunMessageLoop();  // ends when the main window is gone
  EXPECT_FALSE(main().window.IsLoaded());
  EXPECT_EQ(shutdownCount, 1);
  // The mirror is emptied after the main window was destroyed, which empties the draft file.
  EXPECT_EQ(mirrorChanges, (std::vector<std::pair<std::string, bool>>{{"", false}}));
}

TEST_F(ProgramFrame, ExitWithoutAskingKeepsTheDraft) {
  LogIn();
  testsupport::ScriptedDialogs dialogs;
  // No question is asked and the mirror never changes, so the draft file keeps its content.
  diary::ExitWithoutAsking(*program);
  EXPECT_TRUE(dialogs.messageBoxes().empty());
  EXPECT_FALSE(main().window.IsLoaded());
  EXPECT_EQ(platform::LoadedWindowCount(), 0);
  EXPECT_EQ(shutdownCount, 1);
  EXPECT_TRUE(mirrorChanges.empty());
}

TEST(ProgramGlobals, FreeGlobalsSetsEveryGlobalBackToEmpty) {
  // Each global is first given a value that is not empty, so the checks below show that
  // FreeGlobals reset every one.
  diary::entryRecordSet = 3;
  diary::loginRecordSet = 4;
  diary::userSettingsRecordSet = 5;
  diary::adBrowserSubclassed = 1;
  QWidget inner;
  // The pointer refers to a local widget; FreeGlobals clears it before that widget goes out of
  // scope.
  diary::adBrowserInnerWindow = &inner;
  diary::adBrowserOldWindowProc = 77;
  diary::printerNames = {"PDF", "打印机"};
  diary::typedPasswordDigest = platform::PasswordDigest("6");
  diary::FreeGlobals();
  EXPECT_EQ(diary::entryRecordSet, 0);
  EXPECT_EQ(diary::loginRecordSet, 0);
  EXPECT_EQ(diary::userSettingsRecordSet, 0);
  EXPECT_EQ(diary::adBrowserSubclassed, 0);
  EXPECT_EQ(diary::adBrowserInnerWindow, nullptr);
  EXPECT_EQ(diary::adBrowserOldWindowProc, 0);
  EXPECT_TRUE(diary::printerNames.empty());
  EXPECT_TRUE(diary::typedPasswordDigest.empty());

  // InitGlobalArrays empties the printer list as well.
  diary::printerNames = {"PDF"};
  diary::InitGlobalArrays();
  EXPECT_TRUE(diary::printerNames.empty());
}

}  // namespace
