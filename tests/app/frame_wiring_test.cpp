// The frame as the program wires it, through the real windows offscreen after a real login: the caption
// buttons on the main window, the tray icon's events popping up the tray menu, its items reaching the
// main window and the skin settings window, and the skin window's place at the end of a run.
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/diary_program.h"
#include "frame/caption_buttons.h"
#include "frame/layout_pass.h"
#include "frame/skin_settings.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "links/web_links.h"
#include "support/border_colours.h"
#include "support/event_loop.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace {

using platform::Bytes;
using platform::FaceEnd;

const std::vector<std::string> kTrayCaptions = {
    "隐藏", "打开", "用户设置", "皮肤设置", "-", "备份数据", "还原数据", "自动还原(上次登录)", "-",
    "下载精简版", "-", "在线求助", "岚笺资源网", "关注更新", "退出"};

class FrameWiring : public ::testing::Test {
 protected:
  void SetUp() override { StartRun(); }
  void TearDown() override { EndProgram(); }
  // A program on the folder, started and logged in.
  void StartRun() {
    shutdownCount = 0;
    mirrorChanges.clear();
    ASSERT_TRUE(platform::WriteWholeFile(folder.file("bak"), kDraft));
    program = std::make_unique<app::DiaryProgram>(folder.path());
    auto shutdown = main().window.Destroying;
    main().window.Destroying = [this, shutdown] {
      ++shutdownCount;
      shutdown();
    };
    main().htmlMirror.Changed = [this](const std::string& html) { mirrorChanges.push_back(html); };
    // The real login with the diary's first user and the initial password.
    testsupport::RunInNextLoop([this] {
      QTest::keyClicks(program->loginWindow.passwordBox.widget(), QString::fromStdString(platform::InitialUserPassword()));
      QTest::mouseClick(program->loginWindow.loginButton.widget(), Qt::LeftButton);
    });
    platform::ShowStartWindow(main().window);
    ASSERT_TRUE(main().window.IsLoaded());
    ASSERT_TRUE(main().window.Visible());
    ASSERT_NE(main().trayIcon.icon(), nullptr);
  }
  void EndProgram() {
    program.reset();
    testsupport::ProcessDeferredDeletes();
  }
  workspace::MainWindow& main() { return program->mainWindow; }
  frame::SkinSettingsWindow& skin() { return program->skinSettingsWindow; }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // A mouse action on the tray icon.
  void TrayEvent(QSystemTrayIcon::ActivationReason reason = QSystemTrayIcon::Trigger) {
    emit main().trayIcon.icon()->activated(reason);
  }
  std::vector<platform::Rgb> BorderColours() {
    return testsupport::BorderColours(main().BorderColorTargets());
  }
  std::vector<int> CaptionButtonWidths() {
    return {main().minimizeButton.widget()->width(), main().maximizeButton.widget()->width(),
            main().closeButton.widget()->width()};
  }

  const Bytes kDraft = {'<', 'p', '>', 'x', '<', '/', 'p', '>'};
  testsupport::TempFolder folder;
  std::unique_ptr<app::DiaryProgram> program;
  int shutdownCount = 0;
  std::vector<std::string> mirrorChanges;
};

// The three caption buttons as the main window makes them and the skin colours them at the start (a
// new folder: Skin.ini's border colour 33023, orange): place, caption, tip and font as designed, both
// faces in the border colour, and the caption drawn in white (so some glyph shows, whatever font the
// machine has in place of the designed one).
TEST_F(FrameWiring, TheCaptionButtonsShowTheirCaptionsInWhiteOnTheBorderColour) {
  struct Case {
    platform::Button* button;
    QRect place;
    const char* caption;
    const char* tip;
    const char* family;
    int pixelSize;
  };
  const Case cases[] = {
      {&main().minimizeButton, {906, 5, 30, 22}, "-", "最小化", "黑体", 24},
      {&main().maximizeButton, {936, 5, 30, 22}, "口", "最大化", "幼圆", 14},
      {&main().closeButton, {966, 5, 30, 22}, "Χ", "关闭日记", "方正姚体", 16},
  };
  const platform::Rgb orange = frame::ColorRefToRgb(33023);
  ASSERT_EQ(orange, 0xFF8000u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    QWidget* w = c.button->widget();
    EXPECT_EQ(w->geometry(), c.place);
    EXPECT_EQ(c.button->Caption(), c.caption);
    EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.tip));
    EXPECT_EQ(w->font().family(), QString::fromUtf8(c.family));
    EXPECT_EQ(w->font().pixelSize(), c.pixelSize);
    EXPECT_TRUE(w->font().bold());
    EXPECT_EQ(c.button->FaceColor(FaceEnd::Top), orange);
    EXPECT_EQ(c.button->FaceColor(FaceEnd::Bottom), orange);
    const QImage face = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int white = 0, faceColoured = 0;
    for (int y = 0; y < face.height(); ++y)
      for (int x = 0; x < face.width(); ++x) {
        const QRgb p = face.pixel(x, y);
        if (qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240) ++white;
        if ((p & 0xFFFFFF) == orange) ++faceColoured;
      }
    EXPECT_GE(white, 4) << "no caption drawn";
    EXPECT_GT(faceColoured, face.width() * face.height() / 2);
  }
  platform::DestroyWindow(main().window);
}

TEST_F(FrameWiring, TheCaptionButtonsMaximiseAndRestoreTheMainWindow) {
  QTest::mouseClick(main().maximizeButton.widget(), Qt::LeftButton);
  Settle();
  ASSERT_EQ(frame::WindowState(main().window), frame::kWindowMaximised);
  // The layout pass of the maximised size ran, and the buttons are 30 wide after it.
  const int width = main().window.widget()->width();
  EXPECT_EQ(main().closeButton.widget()->x(), width - 5 - 30 * width / 1001);
  EXPECT_EQ(CaptionButtonWidths(), (std::vector<int>{30, 30, 30}));
  EXPECT_EQ(main().maximizeButton.Caption(), "");
  EXPECT_EQ(main().maximizeButton.Picture(), frame::RestoreGlyphPicture());

  QTest::mouseClick(main().maximizeButton.widget(), Qt::LeftButton);
  Settle();
  EXPECT_EQ(frame::WindowState(main().window), frame::kWindowNormal);
  EXPECT_EQ(main().window.widget()->size(), QSize(1001, 688));
  EXPECT_EQ(main().maximizeButton.widget()->geometry(), QRect(936, 5, 30, 22));
  EXPECT_EQ(CaptionButtonWidths(), (std::vector<int>{30, 30, 30}));
  EXPECT_EQ(main().maximizeButton.Caption(), "口");
  EXPECT_TRUE(main().maximizeButton.Picture().empty());

  QTest::mouseClick(main().minimizeButton.widget(), Qt::LeftButton);
  Settle();
  EXPECT_EQ(frame::WindowState(main().window), frame::kWindowMinimised);
  platform::DestroyWindow(main().window);
}

TEST_F(FrameWiring, EveryMouseActionOnTheTrayIconPopsUpTheMenuWhoseItemsReachTheirFeatures) {
  testsupport::ScriptedDialogs dialogs;
  for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick,
                      QSystemTrayIcon::MiddleClick}) {
    dialogs.AnswerPopupMenu(std::nullopt);
    TrayEvent(reason);
  }
  ASSERT_EQ(dialogs.menus().size(), 4u);
  for (const auto& menu : dialogs.menus()) EXPECT_EQ(menu.captions, kTrayCaptions);

  dialogs.AnswerPopupMenu("隐藏");
  TrayEvent();
  Settle();
  EXPECT_EQ(frame::WindowState(main().window), frame::kWindowMinimised);
  dialogs.AnswerPopupMenu("打开");
  TrayEvent();
  Settle();
  EXPECT_EQ(frame::WindowState(main().window), frame::kWindowNormal);
  EXPECT_TRUE(main().window.Visible());
  // The web pages go to the desktop's browser, each item to its own page.
  testsupport::RecordingLauncher launcher;
  const struct {
    const char* item;
    links::WebPage page;
  } pages[] = {{"下载精简版", links::WebPage::LiteEdition},
               {"在线求助", links::WebPage::OnlineHelp},
               {"岚笺资源网", links::WebPage::ResourceSite},
               {"关注更新", links::WebPage::Updates}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.item);
    launcher.Clear();
    dialogs.AnswerPopupMenu(p.item);
    TrayEvent();
    EXPECT_EQ(launcher.addresses(), std::vector<std::string>{links::PageAddress(p.page)});
  }
  // The backup commands open their dialogs; cancelled, they change nothing and the run goes on.
  dialogs.AnswerPopupMenu("备份数据");
  dialogs.AnswerCommonDialog(std::nullopt);
  TrayEvent();
  dialogs.AnswerPopupMenu("还原数据");
  dialogs.AnswerCommonDialog(std::nullopt);
  TrayEvent();
  ASSERT_EQ(dialogs.commonDialogs().size(), 2u);
  EXPECT_EQ(dialogs.commonDialogs()[0].kind, platform::CommonDialog::Kind::Save);
  EXPECT_EQ(dialogs.commonDialogs()[1].kind, platform::CommonDialog::Kind::Open);
  dialogs.AnswerPopupMenu("自动还原(上次登录)");
  dialogs.AnswerMessageBox(platform::Answer::No);
  TrayEvent();
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].buttons, platform::Buttons::YesNo);
  // 用户设置 opens the user settings window modally over the main window.
  std::string opened;
  testsupport::RunInNextLoop([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->isModal()) opened = w->windowTitle().toStdString();
    }
    platform::UnloadWindow(program->userSettingsWindow.window);
  });
  dialogs.AnswerPopupMenu("用户设置");
  TrayEvent();
  EXPECT_EQ(opened, program->userSettingsWindow.window.Title());
  EXPECT_TRUE(main().window.IsLoaded());
  EXPECT_EQ(platform::LoadedWindowCount(), 1);
  platform::DestroyWindow(main().window);
}

TEST_F(FrameWiring, TheTrayMenusExitEndsTheRunWithoutAQuestionAndKeepsTheDraft) {
  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerPopupMenu("退出");
  testsupport::RunInNextLoop([this] { TrayEvent(); });
  platform::RunMessageLoop();  // ends when no window is left
  EXPECT_TRUE(dialogs.messageBoxes().empty());
  EXPECT_FALSE(main().window.IsLoaded());
  EXPECT_EQ(platform::LoadedWindowCount(), 0);
  EXPECT_EQ(shutdownCount, 1);
  EXPECT_EQ(main().trayIcon.icon(), nullptr);
  // The draft came back at the start and was left alone at the end.
  EXPECT_EQ(mirrorChanges, std::vector<std::string>{"<p>x</p>"});
  EXPECT_EQ(platform::ReadWholeFile(folder.file("bak")), kDraft);
}

// Both triggers open the skin window modally over the main window; a colour chosen there shows on the
// main window at once, and the save writes it into Skin.ini.
TEST_F(FrameWiring, TheTrayItemAndTheSideLinkOpenTheSkinWindowModallyAndItsChoicesReachTheMainWindow) {
  struct Case {
    const char* name;
    platform::Rgb colour;
  };
  for (const Case c : {Case{"tray menu", 0x3366CC}, Case{"side link", 0x00AA00}}) {
    SCOPED_TRACE(c.name);
    testsupport::ScriptedDialogs dialogs;
    bool openAndModal = false;
    std::vector<platform::Rgb> previewed;
    testsupport::RunInNextLoop([&] {
      openAndModal = skin().window.IsLoaded() && skin().window.Visible() && skin().window.widget()->isModal();
      dialogs.AnswerColorDialog(c.colour);
      QTest::mouseClick(skin().borderColorPicker.widget(), Qt::LeftButton);
      previewed = BorderColours();
      QTest::mouseClick(skin().saveButton.widget(), Qt::LeftButton);
    });
    if (std::string(c.name) == "tray menu") {
      dialogs.AnswerPopupMenu("皮肤设置");
      TrayEvent();  // returns when the skin window is gone
    } else {
      QTest::mouseClick(main().skinSettingsLink.widget(), Qt::LeftButton);
    }
    EXPECT_TRUE(openAndModal);
    EXPECT_FALSE(skin().window.IsLoaded());
    EXPECT_EQ(previewed, std::vector<platform::Rgb>(14, c.colour));
    ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.messageBoxes()[0].text, "皮肤设置成功！下次启动全部生效！");
    EXPECT_EQ(platform::ReadIniItem(frame::SkinFilePath(folder.path()), "history", "1"),
              std::to_string(frame::RgbToColorRef(c.colour)));
  }
  platform::DestroyWindow(main().window);
}

// The end of a run closes the skin window after the main window, and after the close button has emptied
// the draft; the tray menu's exit leaves the draft.
TEST_F(FrameWiring, TheEndOfARunClosesAnOpenSkinWindowLast) {
  struct Case {
    const char* name;
    bool confirmed;  // the close button (answered Yes), or the tray menu's exit
    std::vector<std::string> mirrorWhenSkinWindowWent;
  };
  const Case cases[] = {
      {"关闭", true, {"<p>x</p>", ""}},
      {"退出", false, {"<p>x</p>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!program) StartRun();
    testsupport::ScriptedDialogs dialogs;
    int shutdownsWhenSkinWindowWent = -1;
    std::vector<std::string> mirrorWhenSkinWindowWent;
    skin().window.Destroying = [&] {
      shutdownsWhenSkinWindowWent = shutdownCount;
      mirrorWhenSkinWindowWent = mirrorChanges;
    };
    testsupport::RunInNextLoop([&] {
      if (c.confirmed) {
        dialogs.AnswerMessageBox(platform::Answer::Yes);
        main().ConfirmExit();
      } else {
        dialogs.AnswerPopupMenu("退出");
        TrayEvent();  // the tray still answers while the skin window is open
      }
    });
    dialogs.AnswerPopupMenu("皮肤设置");
    TrayEvent();  // returns when the skin window is gone
    EXPECT_EQ(shutdownsWhenSkinWindowWent, 1) << "the main window goes first";
    EXPECT_EQ(mirrorWhenSkinWindowWent, c.mirrorWhenSkinWindowWent);
    EXPECT_EQ(platform::LoadedWindowCount(), 0);
    EndProgram();
  }
}

}  // namespace
