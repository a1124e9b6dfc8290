// The window toolkit through real widgets offscreen: window lifecycle, text units and their events,
// and the dialog provider with its icons, buttons and answers.
#include <QApplication>
#include <QColorDialog>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/units.h"
#include "platform/window.h"
#include "support/event_loop.h"
#include "support/scoped_environment.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace {

using testsupport::ProcessDeferredDeletes;
using testsupport::RunInNextLoop;

// A 200-by-120 window with two single-line boxes, a multi-line box and a button. Its handlers
// append each lifecycle event to log, so tests can compare the order.
struct TestWindow {
  explicit TestWindow(bool visible = true)
      : window(platform::WindowDesign{.title = "测试", .width = 200, .height = 120, .visible = visible}) {
    // Build runs on every load, so a reload recreates the units from these designs and drops any
    // text set since.
    window.Build = [this] {
      log.push_back("Build");
      box.Create(window, {.place = {10, 10, 100, 20}, .text = "designed"});
      memo.Create(window, {.place = {10, 40, 100, 40}});
      // Created with no place and kept invisible; only the password-style test uses it.
      hidden.Create(window, {.visible = false, .password = true});
      button.Create(window, {.place = {120, 10, 60, 25}, .caption = "按钮"});
    };
    window.Created = [this] { log.push_back("Created"); };
    window.Shown = [this] { log.push_back("Shown"); };
    // Records whether the units and the loaded state still exist, which shows that Destroying
    // comes before teardown.
    window.Destroying = [this] {
      log.push_back(box.widget() && window.IsLoaded() ? "Destroying(units alive)" : "Destroying(gone)");
    };
  }
  // Returns null while the window is destroyed, because box.widget() is then null.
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
  // With false as the second argument, LoadWindow returns after Build, Created and Shown without
  // blocking.
  EXPECT_TRUE(platform::LoadWindow(t.window, false));
  EXPECT_EQ(t.log, (std::vector<std::string>{"Build", "Created", "Shown"}));
  EXPECT_TRUE(t.window.Visible());
  EXPECT_EQ(t.window.widget()->windowTitle(), QStringLiteral("测试"));
  EXPECT_EQ(t.window.widget()->size(), QSize(200, 120));
  EXPECT_EQ(t.box.widget()->geometry(), QRect(10, 10, 100, 20));
  EXPECT_FALSE(t.hidden.Visible());

  // Loading a loaded window changes nothing and returns at once.
  t.box.SetText("changed");
  // Even with the modal flag set, an already loaded window returns false at once, without blocking
  // or rebuilding.
  EXPECT_FALSE(platform::LoadWindow(t.window, true));
  EXPECT_EQ(t.log.size(), 3u);
  EXPECT_EQ(t.box.Text(), "changed");

  platform::DestroyWindow(t.window);
  // DestroyWindow only schedules deletion; the unit's widget reads as null once the deferred
  // deletes have run.
  ProcessDeferredDeletes();
  EXPECT_EQ(t.box.widget(), nullptr);
  EXPECT_EQ(t.box.Text(), "changed");  // the content outlives the window
  t.log.clear();
  platform::LoadWindow(t.window, false);
  EXPECT_EQ(t.log, (std::vector<std::string>{"Build", "Created", "Shown"}));
  // The text is back to the design because Build ran again.
  EXPECT_EQ(t.box.Text(), "designed");
  EXPECT_EQ(t.edit()->text(), QStringLiteral("designed"));
  platform::DestroyWindow(t.window);
}

TEST(WindowLifecycle, HiddenWindowIsShownOnlyBySetVisibleWhichRaisesShownBeforeReturning) {
  TestWindow t(false);
  platform::LoadWindow(t.window, false);
  // A hidden window gets Build and Created but no Shown until SetVisible(true).
  EXPECT_EQ(t.log, (std::vector<std::string>{"Build", "Created"}));
  EXPECT_FALSE(t.window.widget()->isVisible());
  t.window.SetVisible(true);
  EXPECT_EQ(t.log.back(), "Shown");
  EXPECT_TRUE(t.window.widget()->isVisible());
  platform::DestroyWindow(t.window);
}

TEST(WindowLifecycle, AfterNextPaintRunsOnceFromTheLoopAfterTheShownWindowIsPainted) {
  TestWindow t(false);
  platform::LoadWindow(t.window, false);
  int runs = 0;
  // Registered while the window is hidden; qWait lets any paints happen, and none must run the
  // callback.
  platform::AfterNextPaint(t.window, [&] { ++runs; });
  QTest::qWait(100);
  EXPECT_EQ(runs, 0);  // a hidden window is not painted
  t.window.SetVisible(true);
  // SetVisible returns before painting, so the callback must come from a later loop turn, within
  // five seconds.
  EXPECT_EQ(runs, 0);  // not from inside the show
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 5000));
  // A forced repaint after the first run must not run the callback again.
  t.window.widget()->repaint();
  QTest::qWait(100);
  EXPECT_EQ(runs, 1);  // once
  platform::DestroyWindow(t.window);
  ProcessDeferredDeletes();

  // A window destroyed before its paint runs nothing.
  platform::LoadWindow(t.window, false);
  // The window is destroyed right after being shown, before the loop paints it, so runs stays at
  // 1.
  platform::AfterNextPaint(t.window, [&] { ++runs; });
  t.window.SetVisible(true);
  platform::DestroyWindow(t.window);
  ProcessDeferredDeletes();
  QTest::qWait(100);
  EXPECT_EQ(runs, 1);
}

TEST(WindowLifecycle, DestroyRaisesDestroyingFirstAndOnceThenReleasesTheWidget) {
  TestWindow t;
  platform::LoadWindow(t.window, false);
  // Taken after the load, so destroying must lower the count by exactly one.
  const int before = platform::LoadedWindowCount();
  QPointer<QWidget> widget = t.window.widget();
  t.log.clear();
  platform::DestroyWindow(t.window);
  // Destroying or unloading a window that is not loaded does nothing and raises no second
  // Destroying.
  platform::DestroyWindow(t.window);  // not loaded any more: nothing
  platform::UnloadWindow(t.window);   // likewise
  EXPECT_EQ(t.log, (std::vector<std::string>{"Destroying(units alive)"}));
  EXPECT_FALSE(t.window.IsLoaded());
  EXPECT_EQ(platform::LoadedWindowCount(), before - 1);
  // The QPointer still holds the widget: it is hidden at once but deleted only in an event loop,
  // after which the pointer becomes null.
  ASSERT_TRUE(widget);  // deleted once control is back in an event loop
  EXPECT_FALSE(widget->isVisible());
  ProcessDeferredDeletes();
  EXPECT_FALSE(widget);
}

TEST(WindowLifecycle, ModalLoadReturnsOnlyWhenTheWindowIsGone) {
  TestWindow t;
  bool seenInside = false;
  // A modal LoadWindow blocks, so the checks and the click are queued to run inside its loop.
  RunInNextLoop([&] {
    seenInside = t.window.IsLoaded() && t.window.widget()->isVisible() &&
                 t.window.widget()->windowModality() == Qt::ApplicationModal;
    // A handler inside the window destroys it, as a button of the window would.
    QTest::mouseClick(t.button.widget(), Qt::LeftButton);
  });
  // Only has to be set before the queued lambda runs inside the modal loop, so assigning it after
  // RunInNextLoop is enough.
  t.button.Clicked = [&] { platform::DestroyWindow(t.window); };
  // Returns true only after the button's handler has destroyed the window and so ended the modal
  // wait.
  EXPECT_TRUE(platform::LoadWindow(t.window, true));
  EXPECT_TRUE(seenInside);
  EXPECT_FALSE(t.window.IsLoaded());
  EXPECT_EQ(t.log.back(), "Destroying(units alive)");
  ProcessDeferredDeletes();
}

TEST(WindowLifecycle, ModalLoadOfAWindowDestroyedByItsCreatedHandlerReturnsAtOnce) {
  TestWindow t;
  // The window is gone before the modal wait would start, so LoadWindow must return rather than
  // wait on a window that no longer exists.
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
    // The close request goes through QueryClose. False keeps the window loaded and visible; true,
    // or no handler at all, destroys it.
    t.window.widget()->close();
    EXPECT_EQ(t.window.IsLoaded(), c.staysLoaded);
    EXPECT_EQ(t.window.Visible(), c.staysLoaded);
    platform::DestroyWindow(t.window);
    ProcessDeferredDeletes();
  }
}

TEST(WindowLifecycle, MessageLoopRunsUntilNoWindowIsLeft) {
  // With no loaded window there is nothing to wait for.
  platform::RunMessageLoop();  // no window: returns at once
  TestWindow a, b;
  platform::LoadWindow(a.window, false);
  platform::LoadWindow(b.window, false);
  std::vector<std::string> order;
  RunInNextLoop([&] {
    order.push_back("destroy a");
    platform::DestroyWindow(a.window);
    // Nested so that b is destroyed in a later turn: the loop must keep running after a is gone,
    // because b still counts as loaded.
    RunInNextLoop([&] {
      order.push_back("destroy b");
      platform::DestroyWindow(b.window);
    });
  });
  platform::RunMessageLoop();
  EXPECT_EQ(order, (std::vector<std::string>{"destroy a", "destroy b"}));
  // The loop ended only when the count reached zero.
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
  // ContentChanged fires on every write, even one that leaves the text unchanged.
  t.box.SetText("一");  // the same text again: raised all the same
  t.memo.SetText("行1\n行2");
  t.memo.SetText("");
  EXPECT_EQ(seen, (std::vector<std::string>{"box:一", "box:一", "memo:行1\n行2", "memo:"}));
  EXPECT_EQ(t.edit()->text(), QStringLiteral("一"));
  // An empty SetText empties the widget as well.
  EXPECT_EQ(qobject_cast<QPlainTextEdit*>(t.memo.widget())->toPlainText(), QString());

  // Also while the window is destroyed.
  platform::DestroyWindow(t.window);
  ProcessDeferredDeletes();
  seen.clear();
  // Without a widget, the unit still keeps its text and raises ContentChanged.
  t.memo.SetText("after");
  EXPECT_EQ(seen, (std::vector<std::string>{"memo:after"}));
}

TEST(TextUnits, TypingRaisesContentChangedPerKeyAndKeyDownWithQtKeys) {
  TestWindow t;
  platform::LoadWindow(t.window, false);
  // Cleared before the handler is attached, so this write is not recorded.
  t.box.SetText("");
  std::vector<std::string> texts;
  std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
  t.box.ContentChanged = [&] { texts.push_back(t.box.Text()); };
  t.box.KeyDown = [&](int key, Qt::KeyboardModifiers modifiers) { keys.emplace_back(key, modifiers); };

  QTest::keyClicks(t.box.widget(), "a1");
  QTest::keyClick(t.box.widget(), Qt::Key_Return);
  QTest::keyClick(t.box.widget(), Qt::Key_Enter, Qt::ShiftModifier);
  QTest::keyClick(t.box.widget(), Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(t.box.widget(), Qt::Key_Backspace);

  // The keys reach the box: "a1", then Backspace leaves "a". Modifier keys come as keys of their own.
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "a1", "a"}));
  // The empty modifier set, for keys pressed on their own.
  const Qt::KeyboardModifiers none;
  const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
  // QTest sends a modifier's own key press with the modifier already held.
  EXPECT_EQ(keys, (std::vector<std::pair<int, Qt::KeyboardModifiers>>{{Qt::Key_A, none},
                                                                      {Qt::Key_1, none},
                                                                      {Qt::Key_Return, none},
                                                                      {Qt::Key_Shift, Qt::ShiftModifier},
                                                                      {Qt::Key_Enter, Qt::ShiftModifier},
                                                                      {Qt::Key_Control, Qt::ControlModifier},
                                                                      {Qt::Key_Alt, ctrlAlt},
                                                                      {Qt::Key_Escape, ctrlAlt},
                                                                      {Qt::Key_Backspace, none}}));
  // Both the main Return key and the keypad Enter count as Enter.
  EXPECT_TRUE(platform::IsEnterKey(Qt::Key_Return));
  EXPECT_TRUE(platform::IsEnterKey(Qt::Key_Enter));
  EXPECT_FALSE(platform::IsEnterKey(Qt::Key_Escape));
}

TEST(TextUnits, TypingInTheMultiLineBoxRaisesContentChangedToo) {
  TestWindow t;
  platform::LoadWindow(t.window, false);
  std::vector<std::string> texts;
  t.memo.ContentChanged = [&] { texts.push_back(t.memo.Text()); };
  QTest::keyClicks(t.memo.widget(), "ab");
  QTest::keyClick(t.memo.widget(), Qt::Key_Return);
  // Return in the multi-line box inserts a line break, which Text reports as "\n".
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "ab", "ab\n"}));
  platform::DestroyWindow(t.window);
}

TEST(TextUnits, PasswordStyleShowsStars) {
  TestWindow t;
  platform::LoadWindow(t.window, false);
  t.hidden.SetText("secret");
  auto* edit = qobject_cast<QLineEdit*>(t.hidden.widget());
  // The password style shows one star per character, while Text still returns the real content.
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
  // A 4-by-3 red image saved as PNG into memory supplies real picture bytes.
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  picture.SetPicture(platform::Bytes(png.begin(), png.end()));
  auto* label = qobject_cast<QLabel*>(picture.widget());
  ASSERT_NE(label, nullptr);
  // The picture keeps its own 4-by-3 size inside the label's 20-by-10 place.
  EXPECT_EQ(label->pixmap().size(), QSize(4, 3));
  EXPECT_EQ(label->geometry(), QRect(1, 2, 20, 10));
  // Empty bytes clear the label.
  picture.SetPicture({});
  EXPECT_TRUE(label->pixmap().isNull());
  picture.SetPicture(platform::Bytes(png.begin(), png.end()));
  platform::DestroyWindow(window);
  ProcessDeferredDeletes();
  platform::LoadWindow(window, false);
  // Bytes set before the window was destroyed do not survive a reload; the picture starts empty.
  EXPECT_TRUE(picture.Picture().empty());
  platform::DestroyWindow(window);
  ProcessDeferredDeletes();
}

// --- Dialogs

TEST(Dialogs, MessageBoxesGoThroughTheInstalledProvider) {
  // ScriptedDialogs records each request and answers from a queue, in the order the answers were
  // given.
  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerMessageBox(platform::Answer::No);
  dialogs.AnswerMessageBox(platform::Answer::Ok);
  // The first queued answer, No, makes this YesNo question false; the second, Ok, makes the next
  // one true.
  EXPECT_FALSE(platform::Ask(platform::Icon::Question, platform::Buttons::YesNo, "问?", "退出"));
  EXPECT_TRUE(platform::Ask(platform::Icon::Question, platform::Buttons::OkCancel, "好吗?", "自动还原"));
  // OK only: no answer needed
  EXPECT_EQ(platform::ShowMessageBox({.text = "只有确定", .topMost = true}), platform::Answer::Ok);
  platform::Tell("完成", platform::Icon::Information, "提示");
  // Four requests are recorded: the two questions, the OK-only box, and the Tell, which shows an
  // OK button with its icon.
  ASSERT_EQ(dialogs.messageBoxes().size(), 4u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "问?");
  EXPECT_EQ(dialogs.messageBoxes()[0].icon, platform::Icon::Question);
  EXPECT_EQ(dialogs.messageBoxes()[0].buttons, platform::Buttons::YesNo);
  EXPECT_EQ(dialogs.messageBoxes()[0].title, std::optional<std::string>("退出"));
  EXPECT_EQ(dialogs.messageBoxes()[1].buttons, platform::Buttons::OkCancel);
  EXPECT_TRUE(dialogs.messageBoxes()[2].topMost);
  // With no icon or title given, the request holds Icon::None and no title.
  EXPECT_EQ(dialogs.messageBoxes()[2].icon, platform::Icon::None);
  EXPECT_FALSE(dialogs.messageBoxes()[2].title.has_value());
  EXPECT_EQ(dialogs.messageBoxes()[3].icon, platform::Icon::Information);
  EXPECT_EQ(dialogs.messageBoxes()[3].buttons, platform::Buttons::Ok);
}

TEST(Dialogs, PopupMenuRaisesTheChosenItemOnly) {
  TestWindow t;
  platform::LoadWindow(t.window, false);
  std::vector<std::string> clicked;
  // "-" is a separator and has no handler.
  platform::Menu menu{{{"隐藏", [&] { clicked.push_back("隐藏"); }},
                       {"-", nullptr},
                       {"退出", [&] { clicked.push_back("退出"); }}}};
  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerPopupMenu("退出");
  // nullopt stands for a menu dismissed without a choice, so the second popup raises nothing.
  dialogs.AnswerPopupMenu(std::nullopt);
  platform::PopupMenu(t.window, menu);
  platform::PopupMenu(t.window, menu);
  EXPECT_EQ(clicked, (std::vector<std::string>{"退出"}));
  ASSERT_EQ(dialogs.menus().size(), 2u);
  // The provider receives the captions in order, the separator included.
  EXPECT_EQ(dialogs.menus()[0].captions, (std::vector<std::string>{"隐藏", "-", "退出"}));
  platform::DestroyWindow(t.window);
}

TEST(Dialogs, PopupMenuCountsSubMenuItemsDepthFirstAndRaisesOnlyLeaves) {
  TestWindow t;
  platform::LoadWindow(t.window, false);
  std::vector<std::string> clicked;
  const auto item = [&](const char* caption) {
    return platform::MenuItem{caption, [&clicked, caption] { clicked.push_back(caption); }};
  };
  platform::Menu menu{{{"文件", [&] { clicked.push_back("文件"); }, {item("打开"), item("保存")}},
                       {"-", nullptr},
                       {"搜索", nullptr, {item("甲"), {"更多", nullptr, {item("乙")}}}},
                       item("退出")}};
  // Depth-first, the entries are 文件, its two items, the separator, 搜索, 甲, 更多, 乙 and 退出, which
  // makes 9.
  EXPECT_EQ(platform::FlattenMenu(menu).size(), 9u);
  testsupport::ScriptedDialogs dialogs;
  // Six answers feed six popups. 文件 opens a sub-menu despite its handler, so it raises nothing,
  // and neither do 更多 or the separator.
  for (const char* chosen : {"保存", "乙", "退出", "文件", "更多", "-"}) dialogs.AnswerPopupMenu(chosen);
  for (int i = 0; i < 6; ++i) platform::PopupMenu(t.window, menu);
  // A sub-menu's own caption and a separator raise nothing.
  EXPECT_EQ(clicked, (std::vector<std::string>{"保存", "乙", "退出"}));
  ASSERT_EQ(dialogs.menus().size(), 6u);
  EXPECT_EQ(dialogs.menus()[0].captions,
            (std::vector<std::string>{"文件", "打开", "保存", "-", "搜索", "甲", "更多", "乙", "退出"}));
  // Depth counts sub-menu nesting: 乙 sits two levels down, under 搜索 and then 更多.
  EXPECT_EQ(dialogs.menus()[0].depths, (std::vector<int>{0, 1, 1, 0, 0, 1, 1, 2, 0}));
  platform::DestroyWindow(t.window);
}

TEST(Dialogs, RealPopupMenuShowsSubMenusAndReturnsTheDepthFirstIndex) {
  TestWindow t;
  platform::LoadWindow(t.window, false);
  platform::Menu menu{{{"一", nullptr}, {"组", nullptr, {{"二", nullptr}, {"三", nullptr}}}, {"四", nullptr}}};
  int chosen = -2;
  QStringList topCaptions, subCaptions;
  RunInNextLoop([&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    for (QAction* a : popup->actions()) topCaptions << a->text();
    // Down to 组, right into its sub-menu (on 二), down to 三, Enter.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Right);
    // After Right, the sub-menu has become the active popup, separate from the top one.
    auto* sub = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(sub, popup);
    for (QAction* a : sub->actions()) subCaptions << a->text();
    QTest::keyClick(sub, Qt::Key_Down);
    QTest::keyClick(sub, Qt::Key_Return);
  });
  // RunPopupMenu blocks while the menu is open, which is why the key script was queued beforehand.
  chosen = platform::QtDialogProvider().RunPopupMenu(t.window.widget(), menu);
  EXPECT_EQ(topCaptions, (QStringList{"一", "组", "四"}));
  EXPECT_EQ(subCaptions, (QStringList{"二", "三"}));
  // Depth-first indices are 一 0, 组 1, 二 2 and 三 3, so choosing 三 returns 3.
  EXPECT_EQ(chosen, 3);
  platform::DestroyWindow(t.window);
}

TEST(Dialogs, CommonDialogAndInputBoxTakeScriptedAnswers) {
  testsupport::ScriptedDialogs dialogs;
  platform::CommonDialog open;
  // The filter alternates description and pattern, separated by "|".
  open.filter = "*.mp3|*.mp3|所有文件|*.*";
  open.initialFolder = "/tmp";
  dialogs.AnswerCommonDialog("/tmp/a.mp3");
  dialogs.AnswerCommonDialog(std::nullopt);
  EXPECT_TRUE(platform::ShowCommonDialog(open));
  EXPECT_EQ(open.fileName, "/tmp/a.mp3");
  // The second answer, a cancel, returns false.
  EXPECT_FALSE(platform::ShowCommonDialog(open));
  EXPECT_EQ(open.fileName, "/tmp/a.mp3");  // a cancelled dialog leaves the name
  ASSERT_EQ(dialogs.commonDialogs().size(), 2u);
  EXPECT_EQ(dialogs.commonDialogs()[0].filter, open.filter);

  dialogs.AnswerInputBox("文字");
  // The queued text comes back as the input box's answer.
  EXPECT_EQ(platform::ShowInputBox("提示", "标题"), std::optional<std::string>("文字"));
}

// The real colour dialog starts on the unit's colour with its sixteen custom colours black, and gives
// back the colour confirmed; a cancelled one leaves the unit's colour.
TEST(Dialogs, RealColourDialogStartsOnTheColourWithBlackCustomColours) {
  struct Case {
    bool confirm;
    platform::Rgb result;
  };
  // Confirming picks 0x3366CC; cancelling keeps the starting 0xFF8000.
  for (const Case c : {Case{true, 0x3366CC}, Case{false, 0xFF8000}}) {
    SCOPED_TRACE(c.confirm);
    // Red and green are set first, so finding all sixteen custom colours black at start shows the
    // dialog reset them.
    QColorDialog::setCustomColor(0, QColor(Qt::red));
    QColorDialog::setCustomColor(15, QColor(Qt::green));
    QColor shownAtStart;
    std::vector<QColor> customAtStart;
    std::function<void()> answerWhenOpen;
    // Reschedules itself every 5 ms until the colour dialog is the active modal widget, because
    // the dialog opens inside the blocking call below.
    answerWhenOpen = [&] {
      auto* box = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      if (!box) {  // not open yet
        QTimer::singleShot(5, answerWhenOpen);
        return;
      }
      shownAtStart = box->currentColor();
      for (int i = 0; i < QColorDialog::customCount(); ++i) customAtStart.push_back(QColorDialog::customColor(i));
      if (c.confirm) {
        box->setCurrentColor(QColor(0x33, 0x66, 0xCC));
        box->accept();
      } else {
        box->reject();
      }
    };
    QTimer::singleShot(0, answerWhenOpen);
    platform::CommonDialog dialog;
    dialog.kind = platform::CommonDialog::Kind::Color;
    dialog.color = 0xFF8000;
    EXPECT_EQ(platform::QtDialogProvider().RunCommonDialog(dialog), c.confirm);
    EXPECT_EQ(dialog.color, c.result);
    // 0xFF8000 appears as red 0xFF, green 0x80, blue 0x00, so the high byte of an Rgb is red.
    EXPECT_EQ(shownAtStart, QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(customAtStart, std::vector<QColor>(16, QColor(Qt::black)));
  }
}

// The real provider: the request's buttons, icon and top-most flag shape the box, and the pressed
// button comes back as the answer.
TEST(Dialogs, RealMessageBoxShowsTheRequestAndReturnsThePressedButton) {
  using platform::Answer;
  using platform::Buttons;
  using platform::Icon;
  // Each case pairs the requested icon, buttons and flags, plus the button to press, with what the
  // box must show and the answer expected.
  struct Case {
    Icon icon;
    Buttons buttonsAsked;
    bool topMost;
    bool titled;
    QMessageBox::StandardButton press;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon shown;
    Answer result;
  };
  const Case cases[] = {
      {Icon::None, Buttons::Ok, false, false, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon, Answer::Ok},
      {Icon::None, Buttons::Ok, true, false, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon, Answer::Ok},
      {Icon::Question, Buttons::OkCancel, false, true, QMessageBox::Ok, QMessageBox::Ok | QMessageBox::Cancel,
       QMessageBox::Question, Answer::Ok},
      {Icon::Question, Buttons::OkCancel, false, true, QMessageBox::Cancel, QMessageBox::Ok | QMessageBox::Cancel,
       QMessageBox::Question, Answer::Cancel},
      {Icon::Question, Buttons::YesNo, false, true, QMessageBox::Yes, QMessageBox::Yes | QMessageBox::No,
       QMessageBox::Question, Answer::Yes},
      {Icon::Question, Buttons::YesNo, false, true, QMessageBox::No, QMessageBox::Yes | QMessageBox::No,
       QMessageBox::Question, Answer::No},
      {Icon::Stop, Buttons::Ok, false, true, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical, Answer::Ok},
      {Icon::Warning, Buttons::Ok, false, true, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Warning, Answer::Ok},
      {Icon::Information, Buttons::Ok, false, true, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Information,
       Answer::Ok},
  };
  for (const Case& c : cases) {
    // The icon's value times ten plus the buttons' value tells the cases apart in failure output.
    SCOPED_TRACE(static_cast<int>(c.icon) * 10 + static_cast<int>(c.buttonsAsked));
    QMessageBox::StandardButtons shownButtons;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QString shownTitle, shownText;
    bool topMost = false;
    std::function<void()> pressWhenOpen;
    pressWhenOpen = [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The box opens inside the blocking call below, so this retries every 5 ms until it is
      // there.
      if (!box) {  // not open yet
        QTimer::singleShot(5, pressWhenOpen);
        return;
      }
      shownButtons = box->standardButtons();
      shownIcon = box->icon();
      shownTitle = box->windowTitle();
      shownText = box->text();
      topMost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      // Clicking the standard button closes the box, and RunMessageBox returns that button's
      // answer.
      box->button(c.press)->click();
    };
    QTimer::singleShot(0, pressWhenOpen);
    const Answer result = platform::QtDialogProvider().RunMessageBox(
        {.text = "文本<b>",
         .icon = c.icon,
         .buttons = c.buttonsAsked,
         .title = c.titled ? std::optional<std::string>("标题") : std::nullopt,
         .topMost = c.topMost});
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(shownButtons, c.buttons);
    EXPECT_EQ(shownIcon, c.shown);
    EXPECT_EQ(shownText, QStringLiteral("文本<b>"));
    EXPECT_EQ(topMost, c.topMost);
    // An untitled request shows the application's name as the title.
    EXPECT_EQ(shownTitle, c.titled ? QStringLiteral("标题") : QCoreApplication::applicationName());
  }
}

TEST(WindowKeys, EscapeClosesAWindowWhoseDesignSaysSoAsItsCloseBoxDoes) {
  struct Case {
    const char* name;
    bool closeOnEscape;
    std::function<bool()> queryClose;
    Qt::KeyboardModifiers modifiers;
    bool staysLoaded;
  };
  const Case cases[] = {
      {"a small window", true, nullptr, Qt::NoModifier, false},
      {"a small window that refuses to close", true, [] { return false; }, Qt::NoModifier, true},
      {"a small window, Shift+Escape", true, nullptr, Qt::ShiftModifier, true},
      {"a window without the key (login, main)", false, nullptr, Qt::NoModifier, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Window window{platform::WindowDesign{.width = 200, .height = 100, .closeOnEscape = c.closeOnEscape}};
    platform::EditBox box;
    window.Build = [&] { box.Create(window, {.place = {10, 10, 100, 20}}); };
    int asked = 0;
    window.QueryClose = [&] {
      ++asked;
      // Counts each QueryClose call and defers to the case's answer, allowing the close when the
      // case has none.
      return c.queryClose ? c.queryClose() : true;
    };
    platform::LoadWindow(window, false);
    // The key goes to the focused unit first, which leaves Escape to its window.
    QTest::keyClick(box.widget(), Qt::Key_Escape, c.modifiers);
    EXPECT_EQ(window.IsLoaded(), c.staysLoaded);
    // QueryClose is asked only when the design enables Escape and the key comes without modifiers,
    // so Shift+Escape leaves the window alone.
    EXPECT_EQ(asked, c.closeOnEscape && c.modifiers == Qt::NoModifier ? 1 : 0);
    platform::DestroyWindow(window);
    ProcessDeferredDeletes();
  }
}

TEST(WindowKeys, ReturnOnAFocusedButtonPressesItAsSpaceAndAClickDo) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool enabled;
    int clicks;
  };
  const Case cases[] = {
      {"Return", Qt::Key_Return, Qt::NoModifier, true, 1},
      {"Enter of the keypad", Qt::Key_Enter, Qt::KeypadModifier, true, 1},
      {"Space", Qt::Key_Space, Qt::NoModifier, true, 1},
      {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, true, 0},
      {"Return on a disabled button", Qt::Key_Return, Qt::NoModifier, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow t;
    int clicks = 0;
    t.button.Clicked = [&] { ++clicks; };
    platform::LoadWindow(t.window, false);
    // A disabled button takes no key presses.
    t.button.widget()->setEnabled(c.enabled);
    QTest::keyClick(t.button.widget(), c.key, c.modifiers);
    // Return and keypad Enter press the focused button as Space does; Ctrl+Return does not.
    EXPECT_EQ(clicks, c.clicks);
    platform::DestroyWindow(t.window);
    ProcessDeferredDeletes();
  }
}

TEST(TextUnits, AWrappedLabelThatWrapsAtSpacesOnlyKeepsEachRunOfCharactersOnOneLine) {
  // Three characters, a space, then a run of six characters.
  const std::string caption = "甲乙丙 一二三四五六";
  for (bool atSpacesOnly : {false, true}) {
    SCOPED_TRACE(atSpacesOnly);
    platform::Window window{platform::WindowDesign{.width = 300, .height = 100}};
    platform::Label label;
    window.Build = [&] {
      // A width of 10 is far narrower than the text; the layout below measures the wrapping itself
      // instead of using the label's size.
      label.Create(window, {.place = {0, 0, 10, 60}, .caption = caption, .wordWrap = true,
                            .wrapAtSpacesOnly = atSpacesOnly});
    };
    platform::LoadWindow(window, false);
    auto* shown = qobject_cast<QLabel*>(label.widget());
    ASSERT_NE(shown, nullptr);
    // The lines as the label lays its text out (QLabel wraps at word boundaries) on lines just wide
    // enough for "一二三四五六".
    const QFontMetrics metrics(shown->font());
    // Lays out the label's shown text with word wrap, on lines two pixels wider than the
    // six-character run.
    QTextLayout layout(shown->text(), shown->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(metrics.horizontalAdvance(QStringLiteral("一二三四五六")) + 2);
      // Any U+2060 word joiners in the shown text, and the surrounding spaces, are removed so each
      // line compares with the plain characters.
      lines << shown->text().mid(line.textStart(), line.textLength()).remove(QChar(0x2060)).trimmed();
    }
    layout.endLayout();
    if (atSpacesOnly) {
      EXPECT_EQ(lines, (QStringList{QStringLiteral("甲乙丙"), QStringLiteral("一二三四五六")}));
    } else {
      // Without the option, the break falls inside the run, so the second line is not the whole
      // run.
      ASSERT_EQ(lines.size(), 2);  // Chinese text breaks between any two characters
      EXPECT_NE(lines[1], QStringLiteral("一二三四五六"));
    }
    EXPECT_EQ(label.Caption(), caption) << "the caption is kept as written";
    // A caption set later is stored as written, and the widget shows it once any joiners are
    // removed.
    label.SetCaption("再 一次");
    EXPECT_EQ(label.Caption(), "再 一次");
    EXPECT_EQ(shown->text().remove(QChar(0x2060)), QStringLiteral("再 一次"));
    platform::DestroyWindow(window);
    ProcessDeferredDeletes();
  }
}

// Opens a real message box, reads it once it is shown and presses OK.
QSize ShownMessageBoxSize(const platform::MessageBoxRequest& request) {
  QSize size;
  std::function<void()> readWhenOpen;
  readWhenOpen = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Waits until the box is visible, so that the size read is the shown one.
    if (!box || !box->isVisible()) {
      QTimer::singleShot(5, readWhenOpen);
      return;
    }
    size = box->size();
    // Pressing OK ends RunMessageBox, so the size is read before that call returns.
    box->button(QMessageBox::Ok)->click();
  };
  QTimer::singleShot(0, readWhenOpen);
  platform::QtDialogProvider().RunMessageBox(request);
  return size;
}

TEST(Dialogs, RealMessageBoxIsWideEnoughForItsTitleInTheWindowManagersFrame) {
  struct Case {
    std::optional<std::string> title;
    std::string text;
  };
  const Case cases[] = {
      {"提示", "修改成功"},
      {std::nullopt, "好"},  // the program's name as the title
      {"一个相当长的标题，比文字长得多", "短"},
      {"提示", "一段比标题长得多的文字，box 按文字的宽度来定。"},
  };
  // The title is measured in the bold message-box font.
  QFont bold = QApplication::font("QMessageBox");
  bold.setBold(true);
  for (const Case& c : cases) {
    const QString title = c.title ? QString::fromStdString(*c.title) : QCoreApplication::applicationName();
    SCOPED_TRACE(title.toStdString());
    const QSize size = ShownMessageBoxSize({.text = c.text, .title = c.title});
    // The box must be at least as wide as the bold title plus kTitleBarRoom, and at least as wide
    // as the text in the regular font.
    EXPECT_GE(size.width(), QFontMetrics(bold).horizontalAdvance(title) + platform::kTitleBarRoom);
    EXPECT_GE(size.width(), QFontMetrics(QApplication::font("QMessageBox")).horizontalAdvance(QString::fromStdString(c.text)));
  }
}

TEST(Dialogs, MessageLogHasEachBoxOnALineAndTheTechnicalDetailOnlyThere) {
  testsupport::TempFolder folder;
  const std::string log = folder.path() + "/messages.log";
  testsupport::ScopedEnvironment environment;
  // DIARY_MESSAGE_LOG names the file that each shown box appends a line to.
  environment.Set("DIARY_MESSAGE_LOG", log);
  ShownMessageBoxSize({.text = "无法读取打印机列表：打印服务没有运行。\n请稍后再试", .title = "提示",
                       .detail = "cupsGetDests2: No such file or directory"});
  ShownMessageBoxSize({.text = "修改成功", .title = "提示"});
  std::ifstream in(log);
  std::stringstream read;
  read << in.rdbuf();
  // One line per box: the title, a tab, and the text with its line break written as the two
  // characters \n. A tab and the detail follow only when a detail was given.
  EXPECT_EQ(read.str(),
            "提示\t无法读取打印机列表：打印服务没有运行。\\n请稍后再试\tcupsGetDests2: No such file or directory\n"
            "提示\t修改成功\n");
}

}  // namespace
