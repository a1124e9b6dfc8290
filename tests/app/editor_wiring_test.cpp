// The entry editor as the program wires it: on the main window after the login, its document as the
// main window's, the draft restored as the last start-up step, and typed text kept in the draft file
// without any mouse move, whichever way the run ends.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>

#include "app/diary_program.h"
#include "platform/dialogs.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "support/event_loop.h"
#include "support/html_editor_harness.h"
#include "support/scripted_dialogs.h"
#include "support/silent_mp3.h"
#include "support/temp_folder.h"

namespace {

using platform::EditorMode;
using testsupport::BodyOf;
using testsupport::WaitFor;

class EditorInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override { program = std::make_unique<app::DiaryProgram>(folder.path()); }
  void TearDown() override {
    program.reset();
    testsupport::ProcessDeferredDeletes();
  }

  workspace::MainWindow& main() { return program->mainWindow; }
  platform::HtmlEditorControl& control() { return program->entryEditor.editorControl; }
  std::string Draft() const { return platform::ToText(platform::ReadWholeFile(folder.file("bak"))); }

  // Starts the run and logs the first user in with the initial password.
  void LogIn() {
    const std::string password = platform::InitialUserPassword();
    testsupport::RunInNextLoop([this, password] {
      auto& login = program->loginWindow;
      login.ShowAccount({.id = 1, .name = "岚笺", .passwordDigest = platform::PasswordDigest(password)});
      program->gate.RememberStoredDigest(platform::PasswordDigest(password));
      QTest::keyClicks(login.passwordBox.widget(), QString::fromStdString(password));
      QTest::mouseClick(login.loginButton.widget(), Qt::LeftButton);
    });
    platform::ShowStartWindow(main().window);
    ASSERT_TRUE(main().window.IsLoaded());
    ASSERT_TRUE(WaitFor([this] { return control().IsReady(); }));
  }
  // Clicks into the editor, as the user does before typing.
  void ClickIntoTheEditor() {
    testsupport::FocusEditor(control());
    QTest::mouseClick(control().inputWidget(), Qt::LeftButton, {}, QPoint(100, 100));
  }
  // Types into the editor; the mouse does not move.
  void Type(const char* text) { QTest::keyClicks(control().inputWidget(), QString::fromUtf8(text)); }

  testsupport::TempFolder folder;
  std::unique_ptr<app::DiaryProgram> program;
};

TEST_F(EditorInTheProgram, TheEditorIsOnTheMainWindowAndItsDocumentIsTheMainWindows) {
  LogIn();
  EXPECT_EQ(control().widget()->parentWidget(), main().window.widget());
  EXPECT_EQ(control().widget()->geometry(), QRect(353, 212, 639, 470));
  EXPECT_EQ(program->entryEditor.previewButton.widget()->parentWidget(), main().window.widget());
  main().document.SetHtml("<p>打开的日记</p>");
  EXPECT_EQ(BodyOf(main().document.Html().value_or("")), "<p>打开的日记</p>");
  main().document.SetBrowseMode(true);
  EXPECT_EQ(control().Mode(), EditorMode::Browse);
  main().document.SetBrowseMode(false);
  EXPECT_EQ(control().Mode(), EditorMode::Edit);
  main().document.SyncHtmlMirror();
  EXPECT_EQ(BodyOf(main().htmlMirror.Get()), "<p>打开的日记</p>");
  platform::DestroyWindow(main().window);
}

TEST_F(EditorInTheProgram, TheEditorsPageStartsOnceTheLoginWindowIsShownAndIsReadyDuringTheLogin) {
  const std::string password = platform::InitialUserPassword();
  bool readyBeforeTheLoginShowed = true;
  bool readyDuringTheLogin = false;
  testsupport::RunInNextLoop([&] {
    auto& login = program->loginWindow;
    readyBeforeTheLoginShowed = control().IsReady();
    readyDuringTheLogin = WaitFor([this] { return control().IsReady(); });
    login.ShowAccount({.id = 1, .name = "岚笺", .passwordDigest = platform::PasswordDigest(password)});
    program->gate.RememberStoredDigest(platform::PasswordDigest(password));
    QTest::keyClicks(login.passwordBox.widget(), QString::fromStdString(password));
    QTest::mouseClick(login.loginButton.widget(), Qt::LeftButton);
  });
  platform::ShowStartWindow(main().window);
  ASSERT_TRUE(main().window.IsLoaded());
  EXPECT_FALSE(readyBeforeTheLoginShowed);
  EXPECT_TRUE(readyDuringTheLogin);
  EXPECT_TRUE(control().IsReady());
  platform::DestroyWindow(main().window);
}

TEST_F(EditorInTheProgram, TheDraftComesBackIntoTheEditorAtStartUp) {
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("bak"), platform::ToBytes("<p>昨天没写完</p>")));
  LogIn();
  EXPECT_TRUE(WaitFor([&] { return BodyOf(control().DocumentHTML()) == "<p>昨天没写完</p>"; }));
  EXPECT_NE(Draft().find("<p>昨天没写完</p>"), std::string::npos);
  platform::DestroyWindow(main().window);
}

TEST_F(EditorInTheProgram, TypedTextReachesTheDraftWithoutAMouseMoveAndTheTrayExitKeepsIt) {
  LogIn();
  ClickIntoTheEditor();
  Type("abc");
  EXPECT_TRUE(WaitFor([&] { return BodyOf(Draft()) == "abc"; }, 2000)) << Draft();
  Type("d");
  main().ExitWithoutAsking();  // the end of the run brings the mirror up to date first
  EXPECT_EQ(BodyOf(Draft()), "abcd");
  // The next start shows it again.
  program.reset();
  testsupport::ProcessDeferredDeletes();
  program = std::make_unique<app::DiaryProgram>(folder.path());
  LogIn();
  EXPECT_TRUE(WaitFor([&] { return BodyOf(control().DocumentHTML()) == "abcd"; }));
  platform::DestroyWindow(main().window);
}

// A document the page does not give in time (it is busy, as after a very large paste) is a failed save,
// never an empty or an old entry: nothing is stored, and the form, the page and the draft keep what they
// hold. Once the page answers again the save takes everything, the keys typed meanwhile included.
TEST_F(EditorInTheProgram, ASaveWhileThePageDoesNotAnswerFailsAndKeepsEverything) {
  LogIn();
  ClickIntoTheEditor();
  Type("abc");
  ASSERT_TRUE(WaitFor([&] { return BodyOf(Draft()) == "abc"; }, 5000)) << Draft();
  const std::size_t entries = program->diary.ListEntries()->size();
  control().SetAnswerTimeout(300);
  control().view()->page()->runJavaScript("var until = Date.now() + 3000; while (Date.now() < until) {}",
                                          QWebEngineScript::ApplicationWorld);
  Type("d");
  main().entryForm.titleBox.SetText("忙的时候");
  testsupport::ScriptedDialogs dialogs;
  QTest::mouseClick(main().entryCommands.saveButton.widget(), Qt::LeftButton);
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "日记保存失败");
  EXPECT_EQ(program->diary.ListEntries()->size(), entries);
  EXPECT_EQ(BodyOf(Draft()), "abc");
  EXPECT_EQ(BodyOf(main().htmlMirror.Get()), "abc");
  EXPECT_EQ(main().entryForm.titleBox.Text(), "忙的时候");

  control().SetAnswerTimeout(30000);
  QTest::mouseClick(main().entryCommands.saveButton.widget(), Qt::LeftButton);
  ASSERT_EQ(dialogs.messageBoxes().size(), 2u);
  EXPECT_EQ(dialogs.messageBoxes()[1].text, "日记保存成功");
  const auto rows = program->diary.ListEntries();
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), entries + 1);
  for (const store::EntrySummary& row : *rows) {
    if (row.title == "忙的时候") EXPECT_EQ(BodyOf(program->diary.ReadEntry(row.id)->html), "abcd");
  }
  platform::DestroyWindow(main().window);
}

TEST_F(EditorInTheProgram, TheCloseButtonAnsweredYesLeavesNoDraft) {
  LogIn();
  ClickIntoTheEditor();
  Type("abc");
  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerMessageBox(platform::Answer::Yes);
  testsupport::RunInNextLoop([&] { QTest::mouseClick(main().closeButton.widget(), Qt::LeftButton); });
  platform::RunMessageLoop();
  EXPECT_FALSE(main().window.IsLoaded());
  QTest::qWait(600);  // nothing comes back into the draft afterwards
  EXPECT_TRUE(platform::ReadWholeFile(folder.file("bak")).empty());
}

TEST_F(EditorInTheProgram, TheToolbarStandsAboveTheEditorAndFollowsTheWindow) {
  LogIn();
  QWidget* bar = program->editorToolbar.toolbar.widget();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->parentWidget(), main().window.widget());
  EXPECT_EQ(bar->geometry(), QRect(358, 201, 634, 25));
  // Over the editor's top edge; 浏览/编辑, 保 存 and 修 改 above it.
  QWidget* window = main().window.widget();
  EXPECT_EQ(window->childAt(QPoint(365, 220))->parentWidget(), bar);
  for (QWidget* above : {program->entryEditor.previewButton.widget(), main().entryCommands.saveButton.widget(),
                         main().entryCommands.changeButton.widget()}) {
    EXPECT_EQ(window->childAt(above->geometry().center()), above);
  }
  // Both follow the window's width; the toolbar keeps its height.
  window->resize(1201, 788);
  EXPECT_EQ(bar->geometry(), QRect(358, 201, 834, 25));
  EXPECT_EQ(control().widget()->geometry(), QRect(353, 212, 839, 570));
  platform::DestroyWindow(main().window);
}

TEST_F(EditorInTheProgram, TheToolbarsMusicIsTheEntrysMusic) {
  LogIn();
  const std::string song = folder.file("歌.mp3");
  ASSERT_TRUE(platform::WriteWholeFile(song, testsupport::SilentMp3()));
  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerCommonDialog(song);
  QTest::mouseClick(program->editorToolbar.toolbar.recordWidget(18), Qt::LeftButton);
  ASSERT_EQ(dialogs.commonDialogs().size(), 1u);
  EXPECT_EQ(dialogs.commonDialogs()[0].initialFolder, folder.path());
  EXPECT_EQ(main().entryForm.musicPath.Get(), song);
  EXPECT_EQ(main().music.PlayingPath(), song);
  EXPECT_EQ(main().music.PlayCount(), 100);
  main().music.Stop();
  platform::DestroyWindow(main().window);
}

}  // namespace
