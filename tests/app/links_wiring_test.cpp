// The side labels of the main window's lower left panel and the pop-up menu of "在线工具" as the program
// wires them, through the real windows offscreen after a real login: which menu items stand in which
// order and sub-menu, which feature each label and item reaches, and "自动还原(登录前)" from the menu to
// the next start.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/diary_program.h"
#include "links/web_links.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "store/database_file.h"
#include "support/event_loop.h"
#include "support/recording_launcher.h"
#include "support/scoped_environment.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace {

using links::WebPage;
using platform::Bytes;

const char kRestoreQuestion[] = "真的要还原到本次登录前的数据吗？“是”或“否”。";

class LinksWiring : public ::testing::Test {
 protected:
  void SetUp() override { StartRun(); }
  void TearDown() override { EndProgram(); }
  // A program on the folder, started and logged in.
  void StartRun() {
    shutdownCount = 0;
    program = std::make_unique<app::DiaryProgram>(folder.path());
    auto shutdown = main().window.Destroying;
    main().window.Destroying = [this, shutdown] {
      ++shutdownCount;
      shutdown();
    };
    testsupport::RunInNextLoop([this] {
      QTest::keyClicks(program->loginWindow.passwordBox.widget(), QString::fromStdString(platform::InitialUserPassword()));
      QTest::mouseClick(program->loginWindow.loginButton.widget(), Qt::LeftButton);
    });
    platform::ShowStartWindow(main().window);
    ASSERT_TRUE(main().window.IsLoaded());
    ASSERT_TRUE(main().window.Visible());
  }
  void EndProgram() {
    program.reset();
    testsupport::ProcessDeferredDeletes();
  }
  workspace::MainWindow& main() { return program->mainWindow; }
  void Click(platform::Unit& label) { QTest::mouseClick(label.widget(), Qt::LeftButton); }
  // Clicks the label and gives the title of the modal window it opened (closed again at once), or "".
  std::string ModalWindowOpenedBy(platform::Unit& label, platform::Window& expected) {
    std::string opened;
    testsupport::RunInNextLoop([&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isModal()) opened = w->windowTitle().toStdString();
      }
      platform::UnloadWindow(expected);
    });
    Click(label);  // returns when the modal window is gone
    return opened;
  }
  std::vector<std::string> EntryTitles() {
    std::vector<std::string> titles;
    const auto entries = program->diary.ListEntries();
    EXPECT_TRUE(entries.ok());
    if (entries.ok()) {
      for (const store::EntrySummary& e : *entries) titles.push_back(e.title);
    }
    return titles;
  }

  testsupport::TempFolder folder;
  std::unique_ptr<app::DiaryProgram> program;
  int shutdownCount = 0;
};

TEST_F(LinksWiring, TheSideLabelsOpenTheirPagesAndWindows) {
  testsupport::ScriptedDialogs dialogs;
  testsupport::RecordingLauncher launcher;
  auto& m = main();
  const struct {
    const char* label;
    platform::Unit& unit;
    WebPage page;
  } pages[] = {
      {"使用帮助", m.usageHelpLink, WebPage::UsageHelp},
      {"官方论坛", m.forumLink, WebPage::Forum},
      {"下载精简版", m.liteEditionLink, WebPage::LiteEdition},
      {"官方网站", m.diarySiteLink, WebPage::DiarySite},
  };
  std::set<std::string> addresses;
  for (const auto& p : pages) addresses.insert(links::PageAddress(p.page));
  ASSERT_EQ(addresses.size(), std::size(pages));
  ASSERT_EQ(addresses.count(""), 0u);
  for (const auto& p : pages) {
    SCOPED_TRACE(p.label);
    launcher.Clear();
    Click(p.unit);
    EXPECT_EQ(launcher.addresses(), std::vector<std::string>{links::PageAddress(p.page)});
  }
  launcher.Clear();
  const struct {
    const char* label;
    platform::Unit& unit;
    platform::Window& window;
  } windows[] = {
      {"用户设置", m.userSettingsLink, program->userSettingsWindow.window},
      {"皮肤设置", m.skinSettingsLink, program->skinSettingsWindow.window},
      {"关于日记", m.aboutLink, program->aboutWindow.window},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.label);
    EXPECT_EQ(ModalWindowOpenedBy(w.unit, w.window), w.window.Title());
    EXPECT_FALSE(w.window.IsLoaded());
  }
  // 在线工具 pops up its menu.
  dialogs.AnswerPopupMenu(std::nullopt);
  Click(m.onlineToolsLink);
  ASSERT_EQ(dialogs.menus().size(), 1u);
  EXPECT_EQ(dialogs.menus()[0].captions.front(), "日记数据");
  EXPECT_TRUE(launcher.addresses().empty());
  EXPECT_TRUE(dialogs.messageBoxes().empty());
  EXPECT_EQ(platform::LoadedWindowCount(), 1);
}

TEST_F(LinksWiring, TheOnlineToolsMenuHoldsItsItemsInOrderWithTheirSubMenus) {
  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerPopupMenu(std::nullopt);
  Click(main().onlineToolsLink);
  ASSERT_EQ(dialogs.menus().size(), 1u);
  EXPECT_EQ(dialogs.menus()[0].captions,
            (std::vector<std::string>{"日记数据", "数据备份", "数据还原", "自动还原(登录前)", "-", "信 纸", "网易邮箱",
                                      "新浪邮箱", "搜索引擎", "百度", "google", "搜狗", "网址导航", "在线翻译"}));
  EXPECT_EQ(dialogs.menus()[0].depths, (std::vector<int>{0, 1, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0}));
}

TEST_F(LinksWiring, EachOnlineToolsItemReachesItsOwnCommandOrPage) {
  // The second site's pages get an address (the tests run without one, so that the advert pane loads
  // nothing); every page's address is its own, so an item wired to another page shows.
  testsupport::ScopedEnvironment env;
  env.Set("DIARY_SECOND_SITE_HOST", "second.test.example");
  testsupport::ScriptedDialogs dialogs;
  testsupport::RecordingLauncher launcher;
  const struct {
    const char* item;
    WebPage page;
  } pages[] = {
      {"网易邮箱", WebPage::NeteaseMail}, {"新浪邮箱", WebPage::SinaMail}, {"百度", WebPage::Baidu},
      {"google", WebPage::Google},       {"搜狗", WebPage::Sogou},        {"网址导航", WebPage::WebDirectory},
      {"在线翻译", WebPage::Translate},
  };
  std::set<std::string> addresses;
  for (const auto& p : pages) addresses.insert(links::PageAddress(p.page));
  ASSERT_EQ(addresses.size(), std::size(pages));
  ASSERT_EQ(addresses.count(""), 0u);
  for (const auto& p : pages) {
    SCOPED_TRACE(p.item);
    launcher.Clear();
    dialogs.AnswerPopupMenu(p.item);
    Click(main().onlineToolsLink);
    EXPECT_EQ(launcher.addresses(), std::vector<std::string>{links::PageAddress(p.page)});
  }
  launcher.Clear();
  // The sub-menus' own captions do nothing.
  for (const char* caption : {"日记数据", "信 纸", "搜索引擎"}) {
    dialogs.AnswerPopupMenu(caption);
    Click(main().onlineToolsLink);
  }
  EXPECT_TRUE(launcher.addresses().empty());
  EXPECT_TRUE(dialogs.commonDialogs().empty());
  EXPECT_TRUE(dialogs.messageBoxes().empty());
  // The three commands of 日记数据, each cancelled: export's save dialog, import's open dialog, the
  // restore's question. The run goes on and the diary is as it was.
  const Bytes before = platform::ReadWholeFile(folder.file("rj.fdb"));
  dialogs.AnswerPopupMenu("数据备份");
  dialogs.AnswerCommonDialog(std::nullopt);
  Click(main().onlineToolsLink);
  dialogs.AnswerPopupMenu("数据还原");
  dialogs.AnswerCommonDialog(std::nullopt);
  Click(main().onlineToolsLink);
  dialogs.AnswerPopupMenu("自动还原(登录前)");
  dialogs.AnswerMessageBox(platform::Answer::No);
  Click(main().onlineToolsLink);
  ASSERT_EQ(dialogs.commonDialogs().size(), 2u);
  EXPECT_EQ(dialogs.commonDialogs()[0].kind, platform::CommonDialog::Kind::Save);
  EXPECT_EQ(dialogs.commonDialogs()[0].title, "数据备份");
  EXPECT_EQ(dialogs.commonDialogs()[1].kind, platform::CommonDialog::Kind::Open);
  EXPECT_EQ(dialogs.commonDialogs()[1].title, "");
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, kRestoreQuestion);
  EXPECT_EQ(dialogs.messageBoxes()[0].title, std::optional<std::string>("自动还原"));
  EXPECT_TRUE(launcher.addresses().empty());
  EXPECT_TRUE(main().window.IsLoaded());
  EXPECT_EQ(shutdownCount, 0);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("rj.fdb")), before);
}

// "自动还原(登录前)" answered Yes puts back the diary as it was when this run logged in and ends the
// run, keeping the draft; the next start shows that diary: what was written since the login is gone.
TEST_F(LinksWiring, RestoringTheLoginBackupFromTheMenuBringsBackTheDiaryOfTheLogin) {
  const std::vector<std::string> atLogin = EntryTitles();
  ASSERT_TRUE(platform::FileExists(store::LoginBackupPath(folder.path())));
  ASSERT_TRUE(program->diary.InsertEntry({.title = "登录后写的", .date = "2012-2-25", .html = "<p>新</p>"}).ok());
  ASSERT_EQ(EntryTitles().size(), atLogin.size() + 1);
  const Bytes draft = {'<', 'p', '>', 'd', '<', '/', 'p', '>'};
  ASSERT_TRUE(platform::WriteWholeFile(folder.file("bak"), draft));

  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerPopupMenu("自动还原(登录前)");
  dialogs.AnswerMessageBox(platform::Answer::Yes);
  Click(main().onlineToolsLink);
  ASSERT_EQ(dialogs.messageBoxes().size(), 2u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, kRestoreQuestion);
  EXPECT_EQ(dialogs.messageBoxes()[1].text, "已成功还原到登录前的数据!重新登录岚笺日记本生效！");
  EXPECT_FALSE(main().window.IsLoaded());
  EXPECT_EQ(platform::LoadedWindowCount(), 0);
  EXPECT_EQ(shutdownCount, 1);
  EXPECT_EQ(platform::ReadWholeFile(folder.file("bak")), draft);

  EndProgram();
  StartRun();
  EXPECT_EQ(EntryTitles(), atLogin);
  main().entryList.ReloadAllEntries();
  EXPECT_EQ(main().entryList.list.RowCount(), static_cast<int>(atLogin.size()));
  platform::DestroyWindow(main().window);
}

}  // namespace
