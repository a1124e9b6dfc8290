// The window toolkit through real widgets offscreen: window lifecycle, text units and their events,
// and the dialog provider with its Win32 flags and results.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/units.h"
#include "platform/window.h"
#include "support/event_loop.h"
#include "support/scripted_dialogs.h"

namespace {

using testsupport::ProcessDeferredDeletes;
using testsupport::RunInNextLoop;

struct TestWindow {
  explicit TestWindow(bool visible = true)
      : window(platform::WindowDesign{.title = "测试", .width = 200, .height = 120, .visible = visible}) {
    window.Build = [this] {
      log.push_back("Build");
      box.Create(window, {.place = {10, 10, 100, 20}, .text = "designed"});
      memo.Create(window, {.place = {10, 40, 100, 40}});
      hidden.Create(window, {.visible = false, .password = true});
      button.Create(window, {.place = {120, 10, 60, 25}, .caption = "按钮"});
    };
    window.Created = [this] { log.push_back("Created"); };
    window.Shown = [this] { log.push_back("Shown"); };
    window.Destroying = [this] {
      log.push_back(box.widget() && window.IsLoaded() ? "Destroying(units alive)" : "Destroying(gone)");
    };
  }
  QLineEdit* edit() const { return qobject_cast<QLineEdit*>(box.widget()); }

  platform::Window window;
  platform::EditBox box;
  platform::SuperEditBox memo;
  platform::EditBox hidden;
  platform::Button button;
  std::vector<std::string> log;
};

TEST(WindowLifecycle, LoadBuildsRaisesCreatedThenShowsAndReloadStartsFromTheDesign) {
  TestWindow t;
  EXPECT_FALSE(t.window.IsLoaded());
  EXPECT_TRUE(platform::LoadWindow(t.window, false));
  EXPECT_EQ(t.log, (std::vector<std::string>{"Build", "Created", "Shown"}));
  EXPECT_TRUE(t.window.Visible());
  EXPECT_EQ(t.window.widget()->windowTitle(), QStringLiteral("测试"));
  EXPECT_EQ(t.window.widget()->size(), QSize(200, 120));
  EXPECT_EQ(t.box.widget()->geometry(), QRect(10, 10, 100, 20));
  EXPECT_FALSE(t.hidden.Visible());

  // Loading a loaded window changes nothing and returns at once.
  t.box.SetText("changed");
  EXPECT_FALSE(platform::LoadWindow(t.window, true));
  EXPECT_EQ(t.log.size(), 3u);
  EXPECT_EQ(t.box.Text(), "changed");

  platform::DestroyWindow(t.window);
  ProcessDeferredDeletes();
  EXPECT_EQ(t.box.widget(), nullptr);
  EXPECT_EQ(t.box.Text(), "changed");  // the content outlives the window
  t.log.clear();
  platform::LoadWindow(t.window, false);
  EXPECT_EQ(t.log, (std::vector<std::string>{"Build", "Created", "Shown"}));
  EXPECT_EQ(t.box.Text(), "designed");
  EXPECT_EQ(t.edit()->text(), QStringLiteral("designed"));
  platform::DestroyWindow(t.window);
}

TEST(WindowLifecycle, HiddenWindowIsShownOnlyBySetVisibleWhichRaisesShownBeforeReturning) {
  TestWindow t(false);
  platform::LoadWindow(t.window, false);
  EXPECT_EQ(t.log, (std::vector<std::string>{"Build", "Created"}));
  EXPECT_FALSE(t.window.widget()->isVisible());
  t.window.SetVisible(true);
  EXPECT_EQ(t.log.back(), "Shown");
  EXPECT_TRUE(t.window.widget()->isVisible());
  platform::DestroyWindow(t.window);
}

TEST(WindowLifecycle, DestroyRaisesDestroyingFirstAndOnceThenReleasesTheWidget) {
  TestWindow t;
  platform::LoadWindow(t.window, false);
  const int before = platform::LoadedWindowCount();
  QPointer<QWidget> widget = t.window.widget();
  t.log.clear();
  platform::DestroyWindow(t.window);
  platform::DestroyWindow(t.window);  // not loaded any more: nothing
  platform::UnloadWindow(t.window);   // likewise
  EXPECT_EQ(t.log, (std::vector<std::string>{"Destroying(units alive)"}));
  EXPECT_FALSE(t.window.IsLoaded());
  EXPECT_EQ(platform::LoadedWindowCount(), before - 1);
  ASSERT_TRUE(widget);  // deleted once control is back in an event loop
  EXPECT_FALSE(widget->isVisible());
  ProcessDeferredDeletes();
  EXPECT_FALSE(widget);
}

TEST(WindowLifecycle, ModalLoadReturnsOnlyWhenTheWindowIsGone) {
  TestWindow t;
  bool seenInside = false;
  RunInNextLoop([&] {
    seenInside = t.window.IsLoaded() && t.window.widget()->isVisible() &&
                 t.window.widget()->windowModality() == Qt::ApplicationModal;
    // A handler inside the window destroys it, as a button of the window would.
    QTest::mouseClick(t.button.widget(), Qt::LeftButton);
  });
  t.button.Clicked = [&] { platform::DestroyWindow(t.window); };
  EXPECT_TRUE(platform::LoadWindow(t.window, true));
  EXPECT_TRUE(seenInside);
  EXPECT_FALSE(t.window.IsLoaded());
  EXPECT_EQ(t.log.back(), "Destroying(units alive)");
  ProcessDeferredDeletes();
}

TEST(WindowLifecycle, ModalLoadOfAWindowDestroyedByItsCreatedHandlerReturnsAtOnce) {
  TestWindow t;
  t.window.Created = [&] { platform::DestroyWindow(t.window); };
  EXPECT_TRUE(platform::LoadWindow(t.window, true));
  EXPECT_FALSE(t.window.IsLoaded());
  ProcessDeferredDeletes();
}

TEST(WindowLifecycle, CloseRequestAsksQueryClose) {
  struct Case {
    const char* name;
    std::function<bool()> queryClose;
    bool staysLoaded;
  };
  const Case cases[] = {
      {"refused", [] { return false; }, true},
      {"allowed", [] { return true; }, false},
      {"no handler", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow t;
    t.window.QueryClose = c.queryClose;
    platform::LoadWindow(t.window, false);
    t.window.widget()->close();
    EXPECT_EQ(t.window.IsLoaded(), c.staysLoaded);
    EXPECT_EQ(t.window.Visible(), c.staysLoaded);
    platform::DestroyWindow(t.window);
    ProcessDeferredDeletes();
  }
}

TEST(WindowLifecycle, MessageLoopRunsUntilNoWindowIsLeft) {
  platform::RunMessageLoop();  // no window: returns at once
  TestWindow a, b;
  platform::LoadWindow(a.window, false);
  platform::LoadWindow(b.window, false);
  std::vector<std::string> order;
  RunInNextLoop([&] {
    order.push_back("destroy a");
    platform::DestroyWindow(a.window);
    RunInNextLoop([&] {
      order.push_back("destroy b");
      platform::DestroyWindow(b.window);
    });
  });
  platform::RunMessageLoop();
  EXPECT_EQ(order, (std::vector<std::string>{"destroy a", "destroy b"}));
  EXPECT_EQ(platform::LoadedWindowCount(), 0);
  ProcessDeferredDeletes();
}

// --- Text units

TEST(TextUnits, EveryWriteFromCodeRaisesContentChangedBeforeItReturns) {
  TestWindow t;
  platform::LoadWindow(t.window, false);
  std::vector<std::string> seen;
  t.box.ContentChanged = [&] { seen.push_back("box:" + t.box.Text()); };
  t.memo.ContentChanged = [&] { seen.push_back("memo:" + t.memo.Text()); };

  t.box.SetText("一");
  EXPECT_EQ(seen, (std::vector<std::string>{"box:一"}));
  t.box.SetText("一");  // the same text again: raised all the same
  t.memo.SetText("行1\n行2");
  t.memo.SetText("");
  EXPECT_EQ(seen, (std::vector<std::string>{"box:一", "box:一", "memo:行1\n行2", "memo:"}));
  EXPECT_EQ(t.edit()->text(), QStringLiteral("一"));
  EXPECT_EQ(qobject_cast<QPlainTextEdit*>(t.memo.widget())->toPlainText(), QString());

  // Also while the window is destroyed.
  platform::DestroyWindow(t.window);
  ProcessDeferredDeletes();
  seen.clear();
  t.memo.SetText("after");
  EXPECT_EQ(seen, (std::vector<std::string>{"memo:after"}));
}

TEST(TextUnits, TypingRaisesContentChangedPerKeyAndKeyDownWithWin32Codes) {
  TestWindow t;
  platform::LoadWindow(t.window, false);
  t.box.SetText("");
  std::vector<std::string> texts;
  std::vector<std::pair<int, int>> keys;
  t.box.ContentChanged = [&] { texts.push_back(t.box.Text()); };
  t.box.KeyDown = [&](int key, int shift) { keys.emplace_back(key, shift); };

  QTest::keyClicks(t.box.widget(), "a1");
  QTest::keyClick(t.box.widget(), Qt::Key_Return);
  QTest::keyClick(t.box.widget(), Qt::Key_Enter, Qt::ShiftModifier);
  QTest::keyClick(t.box.widget(), Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(t.box.widget(), Qt::Key_Backspace);

  // The keys reach the box: "a1", then Backspace leaves "a". Modifier keys come as keys of their own.
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "a1", "a"}));
  const int ctrlAlt = platform::kShiftCtrl + platform::kShiftAlt;
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{'A', 0},
                                                    {'1', 0},
                                                    {13, 0},
                                                    {16, platform::kShiftShift},
                                                    {13, platform::kShiftShift},
                                                    {17, platform::kShiftCtrl},
                                                    {18, ctrlAlt},
                                                    {27, ctrlAlt},
                                                    {8, 0}}));
}

TEST(TextUnits, TypingInTheMultiLineBoxRaisesContentChangedToo) {
  TestWindow t;
  platform::LoadWindow(t.window, false);
  std::vector<std::string> texts;
  t.memo.ContentChanged = [&] { texts.push_back(t.memo.Text()); };
  QTest::keyClicks(t.memo.widget(), "ab");
  QTest::keyClick(t.memo.widget(), Qt::Key_Return);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "ab", "ab\n"}));
  platform::DestroyWindow(t.window);
}

TEST(TextUnits, PasswordStyleShowsStars) {
  TestWindow t;
  platform::LoadWindow(t.window, false);
  t.hidden.SetText("secret");
  auto* edit = qobject_cast<QLineEdit*>(t.hidden.widget());
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(edit->displayText(), QStringLiteral("******"));
  EXPECT_EQ(t.hidden.Text(), "secret");
  platform::DestroyWindow(t.window);
}

TEST(PictureBox, ShowsPictureBytesAtOnceAndStartsEmptyOnEachLoad) {
  platform::Window window(platform::WindowDesign{.width = 50, .height = 50});
  platform::PictureBox picture;
  window.Build = [&] { picture.Create(window, {.place = {1, 2, 20, 10}}); };
  platform::LoadWindow(window, false);
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  picture.SetPicture(platform::Bytes(png.begin(), png.end()));
  auto* label = qobject_cast<QLabel*>(picture.widget());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->pixmap().size(), QSize(4, 3));
  EXPECT_EQ(label->geometry(), QRect(1, 2, 20, 10));
  picture.SetPicture({});
  EXPECT_TRUE(label->pixmap().isNull());
  picture.SetPicture(platform::Bytes(png.begin(), png.end()));
  platform::DestroyWindow(window);
  ProcessDeferredDeletes();
  platform::LoadWindow(window, false);
  EXPECT_TRUE(picture.Picture().empty());
  platform::DestroyWindow(window);
  ProcessDeferredDeletes();
}

std::vector<int> cleanupOrder;
TEST(ProgramEnd, RunsTheRegisteredCleanupsOnceNewestFirst) {
  cleanupOrder.clear();
  platform::RegisterExitCleanup([] { cleanupOrder.push_back(1); });
  platform::RegisterExitCleanup([] { cleanupOrder.push_back(2); });
  platform::EndProgram();
  platform::EndProgram();
  EXPECT_EQ(cleanupOrder, (std::vector<int>{2, 1}));
}

// --- Dialogs

TEST(Dialogs, MessageBoxesGoThroughTheInstalledProvider) {
  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerMessageBox(platform::kIdNo);
  EXPECT_EQ(platform::ShowMessageBox("问?", platform::kMbYesNo | platform::kMbIconQuestion, "退出"),
            platform::kIdNo);
  EXPECT_EQ(platform::ShowMessageBox("只有确定", platform::kMbTopMost), platform::kIdOk);  // OK only: no answer needed
  ASSERT_EQ(dialogs.messageBoxes().size(), 2u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "问?");
  EXPECT_EQ(dialogs.messageBoxes()[0].flags, 36);
  EXPECT_EQ(dialogs.messageBoxes()[0].title, std::optional<std::string>("退出"));
  EXPECT_EQ(dialogs.messageBoxes()[1].flags, 0x40000);
  EXPECT_FALSE(dialogs.messageBoxes()[1].title.has_value());
}

TEST(Dialogs, PopupMenuRaisesTheChosenItemOnly) {
  TestWindow t;
  platform::LoadWindow(t.window, false);
  std::vector<std::string> clicked;
  platform::Menu menu{{{"隐藏", [&] { clicked.push_back("隐藏"); }},
                       {"-", nullptr},
                       {"退出", [&] { clicked.push_back("退出"); }}}};
  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerPopupMenu("退出");
  dialogs.AnswerPopupMenu(std::nullopt);
  platform::PopupMenu(t.window, menu);
  platform::PopupMenu(t.window, menu);
  EXPECT_EQ(clicked, (std::vector<std::string>{"退出"}));
  ASSERT_EQ(dialogs.menus().size(), 2u);
  EXPECT_EQ(dialogs.menus()[0].captions, (std::vector<std::string>{"隐藏", "-", "退出"}));
  platform::DestroyWindow(t.window);
}

TEST(Dialogs, CommonDialogAndInputBoxTakeScriptedAnswers) {
  testsupport::ScriptedDialogs dialogs;
  platform::CommonDialog open;
  open.filter = "*.mp3|*.mp3|所有文件|*.*";
  open.initialFolder = "/tmp";
  dialogs.AnswerCommonDialog("/tmp/a.mp3");
  dialogs.AnswerCommonDialog(std::nullopt);
  EXPECT_TRUE(platform::ShowCommonDialog(open));
  EXPECT_EQ(open.fileName, "/tmp/a.mp3");
  EXPECT_FALSE(platform::ShowCommonDialog(open));
  EXPECT_EQ(open.fileName, "/tmp/a.mp3");  // a cancelled dialog leaves the name
  ASSERT_EQ(dialogs.commonDialogs().size(), 2u);
  EXPECT_EQ(dialogs.commonDialogs()[0].filter, open.filter);

  dialogs.AnswerInputBox("文字");
  EXPECT_EQ(platform::ShowInputBox("提示", "标题"), std::optional<std::string>("文字"));
}

// The real provider: the Win32 flags choose buttons, icon and top-most, and the pressed button comes
// back as its Win32 id minus 1.
TEST(Dialogs, RealMessageBoxMapsWin32FlagsAndResults) {
  struct Case {
    int flags;
    QMessageBox::StandardButton press;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    int result;
  };
  const Case cases[] = {
      {0, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon, 0},
      {0x40000, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon, 0},
      {33, QMessageBox::Ok, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question, 0},
      {33, QMessageBox::Cancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question, 1},
      {36, QMessageBox::Yes, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, 5},
      {36, QMessageBox::No, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, 6},
      {16, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical, 0},
      {48, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Warning, 0},
      {64, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Information, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    QMessageBox::StandardButtons shownButtons;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QString shownTitle, shownText;
    bool topMost = false;
    std::function<void()> pressWhenOpen;
    pressWhenOpen = [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) {  // not open yet
        QTimer::singleShot(5, pressWhenOpen);
        return;
      }
      shownButtons = box->standardButtons();
      shownIcon = box->icon();
      shownTitle = box->windowTitle();
      shownText = box->text();
      topMost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      box->button(c.press)->click();
    };
    QTimer::singleShot(0, pressWhenOpen);
    const int result = platform::QtDialogProvider().RunMessageBox(
        {"文本<b>", c.flags, c.flags == 0 ? std::nullopt : std::optional<std::string>("标题")});
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(shownButtons, c.buttons);
    EXPECT_EQ(shownIcon, c.icon);
    EXPECT_EQ(shownText, QStringLiteral("文本<b>"));
    EXPECT_EQ(topMost, (c.flags & 0x40000) != 0);
    EXPECT_EQ(shownTitle, c.flags == 0 ? QCoreApplication::applicationName() : QStringLiteral("标题"));
  }
}

}  // namespace
