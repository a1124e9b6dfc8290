// The entry editor on a window like the main window, through the real editing control offscreen: its
// units, the context menu and the table menu with every item through the scripted provider, the colour
// dialog and the font-size box, the table insertion, browse mode, and the HTML mirror that follows the
// document.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "editor/entry_editor.h"
#include "platform/dialogs.h"
#include "support/event_loop.h"
#include "support/html_editor_harness.h"
#include "support/scripted_dialogs.h"

namespace {

using platform::EditorMode;
using testsupport::BodyOf;
using testsupport::LoadMarkedDocument;
using testsupport::SelectedText;
using testsupport::WaitFor;

// The context menu's captions in their order, with "-" for the separator; both the editor's own
// item list and the captions each scripted popup records are compared against it.
const std::vector<std::string> kContextMenu = {"剪切",     "复制",     "粘贴",     "全选",     "查找",   "插入超链接",
                                               "删除超链接", "-",        "文本颜色", "文本大小", "粗体",   "斜体",
                                               "文本背景", "项目符号", "-",        "左对齐",   "右对齐", "居中对齐"};
// The table menu's captions in their order; its first item inserts the fixed table template, as
// traced in InsertTablePutsTheTableAtTheCaretAndLeavesTheClipboardAndOtherTextAlone.
const std::vector<std::string> kTableMenu = {"插入表格", "插入列", "删除列", "拆分单元格", "合并单元格", "插入行", "删除行"};

// The font-size box's prompt, compared character for character whenever the size item runs.
const char kFontSizePrompt[] = "请输入字体大小,范围在1-7之间,默认大小3！";

// A window of the main window's size carrying the editor, and the mirror the main window would own.
class EditorOnWindow : public ::testing::Test {
 protected:
  // The window takes the main window's title and its 1001×688 size. The mirror is declared before
  // the editor, so it is built before the editor takes it; swapping the two fields would hand the
  // editor an unbuilt observable.
  EditorOnWindow() : window({.title = "岚笺日记本", .width = 1001, .height = 688}), editor(mirror) {
    // LoadWindow runs Build, so the editor's units are created on the window only then.
    window.Build = [this] { editor.Build(window); };
    // Every mirror change is recorded, so tests can count writes as well as read the last value.
    mirror.Changed = [this](const std::string& html) { mirrorWrites.push_back(html); };
  }
  void SetUp() override {
    // Building the window creates the editing control, and each test drives its page, so SetUp
    // waits until the page is ready; the ASSERT ends the test if it never is.
    platform::LoadWindow(window, false);
    ASSERT_TRUE(WaitFor([this] { return editor.editorControl.IsReady(); }));
  }
  void TearDown() override {
    // Destroying the window and running the deferred deletes keeps one test's widgets from living
    // on into the next.
    platform::DestroyWindow(window);
    testsupport::ProcessDeferredDeletes();
  }
  // Loads the document and lets the mirror settle on it.
  void Load(const std::string& marked) {
    // The sync right after loading makes later mirror checks start from the loaded document rather
    // than from a change still pending.
    LoadMarkedDocument(editor.editorControl, marked);
    editor.SyncHtmlMirror();
  }
  // When Html() has nothing, the marker text stands in, and it matches no expected body, so the
  // comparison fails instead of passing on an empty string.
  std::string Body() { return BodyOf(editor.Html().value_or("(unreadable)")); }

  platform::Window window;
  platform::Observable<std::string> mirror;
  editor::EntryEditor editor;
  std::vector<std::string> mirrorWrites;
};

TEST_F(EditorOnWindow, UnitsStandAtTheirPlaces) {
  // Fixed pixel rectangles in window coordinates, matching the main window's layout.
  EXPECT_EQ(editor.editorControl.widget()->geometry(), QRect(353, 212, 639, 470));
  EXPECT_EQ(editor.previewButton.widget()->geometry(), QRect(835, 202, 58, 24));
  EXPECT_EQ(editor.previewButton.Caption(), "浏览/编辑");
  EXPECT_EQ(editor.previewButton.widget()->toolTip(), QStringLiteral("日记预览或编辑"));
  std::vector<std::string> context, table;
  for (const auto& item : editor.contextMenu.items) context.push_back(item.caption);
  for (const auto& item : editor.tableMenu.items) table.push_back(item.caption);
  EXPECT_EQ(context, kContextMenu);
  EXPECT_EQ(table, kTableMenu);
  // The table template's length is pinned at 588 characters, so any edit to it shows up here.
  EXPECT_EQ(std::string(editor::kTableTemplate).size(), 588u);
  EXPECT_EQ(editor.editorControl.Mode(), EditorMode::Edit);
}

TEST_F(EditorOnWindow, TheRightButtonOpensTheContextMenuInEitherMode) {
  testsupport::ScriptedDialogs dialogs;
  Load("<p>one {two} three</p>");
  QWidget* inner = editor.editorControl.inputWidget();
  // The same right click runs first in edit mode (0), then in browse mode (1).
  for (int browse : {0, 1}) {
    editor.SetBrowseMode(browse == 1);
    // A nullopt answer closes the menu with nothing chosen, so neither pass changes the document.
    dialogs.AnswerPopupMenu(std::nullopt);
    QTest::mousePress(inner, Qt::RightButton, {}, QPoint(20, 15));
    QTest::mouseRelease(inner, Qt::RightButton, {}, QPoint(20, 15));
    // menus() keeps every popup shown, so after pass browse it holds browse+1 menus; waiting on
    // that count gives the mouse events time to reach the page.
    ASSERT_TRUE(WaitFor([&] { return dialogs.menus().size() == static_cast<size_t>(browse + 1); }));
    EXPECT_EQ(dialogs.menus().back().captions, kContextMenu);
  }
  editor.SetBrowseMode(false);
  // Back in edit mode, the body has lost only the selection marks, which shows that neither popup
  // changed it.
  EXPECT_EQ(Body(), "<p>one two three</p>");
}

// One menu item chosen on a document, with the dialogs' answers, and the body afterwards.
struct MenuCase {
  const char* caption;
  // Picks which popup runs the caption: the table menu or the context menu.
  bool tableMenu;
  std::string document;
  // Queues the dialog answers the chosen command will consume while the popup call runs.
  std::function<void(testsupport::ScriptedDialogs&)> answer;
  std::string body;
};

TEST_F(EditorOnWindow, EveryMenuItemRunsItsCommand) {
  const std::string doc = "<p>one {two} three</p>";
  // The caret sits in b2. So in the table cases a column goes in between a and b, the b column or
  // the second row is removed, a row goes in above the second row, and splitting b2 adds a cell
  // after it while b1 widens to colspan 2.
  const std::string table = "<table><tbody><tr><td>a1</td><td>b1</td></tr><tr><td>a2</td><td>b|2</td></tr></tbody></table>";
  auto none = [](testsupport::ScriptedDialogs&) {};
  // Builds an answer that queues one colour for the colour dialog; nullopt stands for a cancelled
  // dialog.
  auto color = [](std::optional<platform::Rgb> rgb) {
    return [rgb](testsupport::ScriptedDialogs& d) { d.AnswerColorDialog(rgb); };
  };
  auto typed = [](std::optional<std::string> text) {
    return [text](testsupport::ScriptedDialogs& d) { d.AnswerInputBox(text); };
  };
  // A cancelled colour or size dialog leaves the text as it was. Typed sizes are read as whole
  // numbers kept within 1–7: "5.8" gives 5, "9" gives 7, and both "0" and the non-number "大" give
  // 1.
  const std::vector<MenuCase> cases = {
      {"粗体", false, doc, none, "<p>one <b>two</b> three</p>"},
      {"斜体", false, doc, none, "<p>one <i>two</i> three</p>"},
      {"文本颜色", false, doc, color(0xFF0000), "<p>one <font color=\"#ff0000\">two</font> three</p>"},
      {"文本颜色", false, doc, color(0x0000FF), "<p>one <font color=\"#0000ff\">two</font> three</p>"},
      {"文本颜色", false, doc, color(std::nullopt), "<p>one two three</p>"},
      {"文本背景", false, doc, color(0x00FF00),
       "<p>one <span style=\"background-color: rgb(0, 255, 0);\">two</span> three</p>"},
      {"文本背景", false, doc, color(std::nullopt), "<p>one two three</p>"},
      // The box's own 3 is the normal size: text of another size goes back to it.
      {"文本大小", false, "<p>one <font size=\"6\">{two}</font> three</p>", typed("3"), "<p>one two three</p>"},
      {"文本大小", false, doc, typed("5.8"), "<p>one <font size=\"5\">two</font> three</p>"},
      {"文本大小", false, doc, typed("9"), "<p>one <font size=\"7\">two</font> three</p>"},
      {"文本大小", false, doc, typed("0"), "<p>one <font size=\"1\">two</font> three</p>"},
      {"文本大小", false, doc, typed("大"), "<p>one <font size=\"1\">two</font> three</p>"},
      {"文本大小", false, doc, typed(std::nullopt), "<p>one two three</p>"},
      {"项目符号", false, "<p>one t|wo</p>", none, "<ul><li>one two</li></ul>"},
      {"左对齐", false, "<p style=\"text-align: right\">one t|wo</p>", none, "<p style=\"text-align: left;\">one two</p>"},
      {"右对齐", false, "<p>one t|wo</p>", none, "<p style=\"text-align: right;\">one two</p>"},
      {"居中对齐", false, "<p>one t|wo</p>", none, "<p style=\"text-align: center;\">one two</p>"},
      {"插入超链接", false, doc, typed("https://example.com/"), "<p>one <a href=\"https://example.com/\">two</a> three</p>"},
      {"删除超链接", false, "<p>one <a href=\"https://example.com/\">t|wo</a></p>", none, "<p>one two</p>"},
      {"-", false, doc, none, "<p>one two three</p>"},
      {"插入列", true, table, none,
       "<table><tbody><tr><td>a1</td><td><br></td><td>b1</td></tr><tr><td>a2</td><td><br></td><td>b2</td></tr></tbody></table>"},
      {"删除列", true, table, none, "<table><tbody><tr><td>a1</td></tr><tr><td>a2</td></tr></tbody></table>"},
      {"拆分单元格", true, table, none,
       "<table><tbody><tr><td>a1</td><td colspan=\"2\">b1</td></tr><tr><td>a2</td><td>b2</td><td><br></td></tr></tbody></table>"},
      {"合并单元格", true,
       "<table><tbody><tr><td>{a1</td><td>b1</td></tr><tr><td>a2</td><td>b}2</td></tr></tbody></table>", none,
       "<table><tbody><tr><td rowspan=\"2\" colspan=\"2\">a1<br>b1<br>a2<br>b2</td></tr><tr></tr></tbody></table>"},
      {"插入行", true, table, none,
       "<table><tbody><tr><td>a1</td><td>b1</td></tr><tr><td><br></td><td><br></td></tr><tr><td>a2</td><td>b2</td></tr></tbody></table>"},
      {"删除行", true, table, none, "<table><tbody><tr><td>a1</td><td>b1</td></tr></tbody></table>"},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.caption);
    // Fresh dialogs for each case keep menus() and inputBoxes() to this case alone; the later
    // check for exactly one menu depends on that.
    testsupport::ScriptedDialogs dialogs;
    Load(c.document);
    // Answers must be queued before the popup, because the command opens its dialog inside the
    // popup call.
    c.answer(dialogs);
    dialogs.AnswerPopupMenu(c.caption);
    // The body is read straight after, with no wait, so the chosen command's edit must be done by
    // the time the popup call returns.
    if (c.tableMenu) editor.PopupTableMenu(); else editor.PopupEditorContextMenu();
    EXPECT_EQ(Body(), c.body);
    ASSERT_EQ(dialogs.menus().size(), 1u);
    EXPECT_EQ(dialogs.menus()[0].captions, c.tableMenu ? kTableMenu : kContextMenu);
    // Only the size item's box is checked here: it must offer 3 as its starting text under the
    // title "提示".
    for (const auto& box : dialogs.inputBoxes()) {
      if (std::string(c.caption) == "文本大小") {
        EXPECT_EQ(box.prompt, kFontSizePrompt);
        EXPECT_EQ(box.title, "提示");
        EXPECT_EQ(box.initialText, "3");
      }
    }
  }
}

TEST_F(EditorOnWindow, ClipboardAndSelectionItemsAndFind) {
  testsupport::ScriptedDialogs dialogs;
  Load("<p>one {two} three</p>");
  dialogs.AnswerPopupMenu("复制");
  editor.PopupEditorContextMenu();
  // The copy reaches the clipboard asynchronously, so the test waits for it.
  EXPECT_TRUE(WaitFor([] { return QApplication::clipboard()->text() == "two"; }));
  // The clipboard is overwritten first, so finding "two" there again proves the cut put it there,
  // not the earlier copy.
  QApplication::clipboard()->setText("before the cut");
  dialogs.AnswerPopupMenu("剪切");
  editor.PopupEditorContextMenu();
  // Cutting "two" leaves the space before it kept as &nbsp;.
  EXPECT_EQ(Body(), "<p>one&nbsp; three</p>");
  EXPECT_TRUE(WaitFor([] { return QApplication::clipboard()->text() == "two"; }));
  dialogs.AnswerPopupMenu("粘贴");
  editor.PopupEditorContextMenu();
  // Paste puts "two" back at the caret the cut left.
  EXPECT_EQ(Body(), "<p>one two three</p>");
  dialogs.AnswerPopupMenu("全选");
  editor.PopupEditorContextMenu();
  EXPECT_EQ(SelectedText(editor.editorControl), "one two three");
  dialogs.AnswerPopupMenu("查找");
  // Two scripted searches follow one another: "three" is found and "four" is not. The document is
  // loaded after queuing them, with the caret at the start.
  dialogs.AnswerFindDialog({{"three", false, false}, {"four", false, false}});
  Load("<p>|one two three</p>");
  editor.PopupEditorContextMenu();
  ASSERT_EQ(dialogs.findDialogs().size(), 1u);
  EXPECT_EQ(dialogs.findDialogs()[0].found, (std::vector<bool>{true, false}));
  // The failed second search leaves the first match selected.
  EXPECT_EQ(SelectedText(editor.editorControl), "three");
}

TEST_F(EditorOnWindow, PickColorAnswersACOLORREFOrNothing) {
  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerColorDialog(0x123456);
  dialogs.AnswerColorDialog(0x000000);
  dialogs.AnswerColorDialog(std::nullopt);
  // The dialog answers 0x123456 as red 0x12, green 0x34 and blue 0x56; PickColor packs it in
  // COLORREF order (blue, green, red from the high byte down), which gives 0x563412. Black is 0,
  // not nothing, and only a cancel gives nullopt.
  EXPECT_EQ(editor.PickColor(window), 0x563412);
  EXPECT_EQ(editor.PickColor(window), 0);
  EXPECT_EQ(editor.PickColor(window), std::nullopt);
  ASSERT_EQ(dialogs.colorDialogs().size(), 3u);
  // The colour dialog is owned by the window's widget.
  EXPECT_EQ(dialogs.colorDialogs()[0].owner, window.widget());
}

TEST_F(EditorOnWindow, InsertTablePutsTheTableAtTheCaretAndLeavesTheClipboardAndOtherTextAlone) {
  // The template reads back as three rows of three cells, each 189 wide and holding a paragraph
  // with a single &nbsp;.
  const std::string cell = "<td width=\"189\" valign=\"top\"><p>&nbsp;</p></td>";
  const std::string row = "<tr>\n    " + cell + "\n    " + cell + "\n    " + cell + "\n  </tr>";
  // The template's line ends read back as the parser keeps them (CR LF as LF; none after the last row).
  const std::string tableHtml = "<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\">\n  <tbody>" + row + "\n  " +
                                row + "\n  " + row + "</tbody></table>";
  // Text the user copied; it must survive both insertions, so inserting a table has to leave the
  // clipboard alone.
  QApplication::clipboard()->setText("用户复制的");
  struct Case {
    const char* name;
    std::string document;
    std::string body;
  };
  // At a caret, the paragraph splits around the table. With a selection, the selected word is
  // replaced, and the spaces beside it become &nbsp; at the paragraph edges.
  const std::vector<Case> cases = {
      {"at the caret", "<p>[TableMark] before|after</p>", "<p>[TableMark] before</p>" + tableHtml + "<p>after</p>"},
      {"in place of the selection", "<p>keep {gone} keep</p><p>[TableMark]</p>",
       "<p>keep&nbsp;</p>" + tableHtml + "<p>&nbsp;keep</p><p>[TableMark]</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScriptedDialogs dialogs;
    Load(c.document);
    dialogs.AnswerPopupMenu("插入表格");
    editor.PopupTableMenu();
    EXPECT_EQ(Body(), c.body);
  }
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("用户复制的"));
  // Browse mode: the document stays as it is.
  Load("<p>a|b</p>");
  editor.SetBrowseMode(true);
  // Called directly rather than through the menu, in browse mode, where it must leave the document
  // as it is.
  editor.InsertTable();
  EXPECT_EQ(Body(), "<p>ab</p>");
}

TEST_F(EditorOnWindow, TheBrowseButtonSwitchesModesBackAndForth) {
  // click() needs a real QPushButton, so a null cast ends the test here.
  auto* button = qobject_cast<QPushButton*>(editor.previewButton.widget());
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_EQ(editor.editorControl.Mode(), EditorMode::Browse);
  // Browse mode turns the page's designMode off, and edit mode turns it back on.
  EXPECT_EQ(testsupport::EvaluateInEditor(editor.editorControl, "document.designMode").toString(), QStringLiteral("off"));
  button->click();
  EXPECT_EQ(editor.editorControl.Mode(), EditorMode::Edit);
  EXPECT_EQ(testsupport::EvaluateInEditor(editor.editorControl, "document.designMode").toString(), QStringLiteral("on"));
  editor.SetBrowseMode(true);
  // Toggling from browse mode, however browse mode was entered, returns to edit mode.
  editor.ToggleBrowseMode();
  EXPECT_EQ(editor.editorControl.Mode(), EditorMode::Edit);
}

TEST_F(EditorOnWindow, TheMirrorFollowsTypingWithTheMouseElsewhere) {
  Load("<p>日记|</p>");
  mirrorWrites.clear();
  // The key clicks below reach the page only while the editor has focus.
  testsupport::FocusEditor(editor.editorControl);
  QElapsedTimer sinceTyping;
  QTest::keyClicks(editor.editorControl.inputWidget(), "abc");
  // Timing starts when the last key is sent, so the check below measures how long the write takes
  // to follow the typing.
  sinceTyping.start();
  // No mouse move: the mirror still follows, shortly after.
  ASSERT_TRUE(WaitFor([&] { return BodyOf(mirror.Get()) == "<p>日记abc</p>"; }, 3000));
  // The mirror catches up within 1.5 s with no mouse move; the three keys arrive as a single
  // write.
  EXPECT_LT(sinceTyping.elapsed(), 1500);
  EXPECT_EQ(mirrorWrites.size(), 1u);  // the burst came as one write
  // A mouse move with nothing changed writes nothing.
  QTest::mouseMove(editor.editorControl.inputWidget(), QPoint(40, 40));
  QTest::mouseMove(editor.editorControl.inputWidget(), QPoint(41, 42));
  // Two moves and 400 ms with the document unchanged add no write.
  QTest::qWait(400);
  EXPECT_EQ(mirrorWrites.size(), 1u);
  // Read at once before anyone reads the mirror: the text just typed is there.
  QTest::keyClicks(editor.editorControl.inputWidget(), "d");
  // A sync straight after a keystroke copies it at once and counts as the second write.
  editor.SyncHtmlMirror();
  EXPECT_EQ(BodyOf(mirror.Get()), "<p>日记abcd</p>");
  EXPECT_EQ(mirrorWrites.size(), 2u);
}

TEST_F(EditorOnWindow, AMouseMoveCopiesWhatTheMirrorLacks) {
  Load("<p>正文</p>");
  ASSERT_EQ(BodyOf(mirror.Get()), "<p>正文</p>");
  // Someone empties the mirror (an entry was saved): the next mouse move over the editor puts the
  // document back.
  mirror.Set("");
  // The emptied mirror is refilled by the move itself; the check right after does not wait.
  QTest::mouseMove(editor.editorControl.inputWidget(), QPoint(30, 30));
  EXPECT_EQ(BodyOf(mirror.Get()), "<p>正文</p>");
  // A change not yet copied is copied on the mouse move, without waiting for the burst to settle.
  testsupport::EvaluateInEditor(editor.editorControl, "document.body.firstChild.textContent = '改了'");
  ASSERT_TRUE(WaitFor([&] { return editor.editorControl.HasUnreadChanges(); }));
  QTest::mouseMove(editor.editorControl.inputWidget(), QPoint(31, 30));
  // 150 ms is far shorter than the delay typing showed, so only the mouse move can have copied it.
  EXPECT_TRUE(WaitFor([&] { return BodyOf(mirror.Get()) == "<p>改了</p>"; }, 150));
}

TEST_F(EditorOnWindow, PictureHandlesAndFlashBoxesNeverReachTheMirror) {
  const std::string body =
      "<embed src=\"/m/clock.swf\" width=\"300\" height=\"200\"><p>图 <img id=\"pic\" "
      "src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAQAAAACCAIAAADwyuo0AAAAEElEQVR4nGM4EOALRwzIHACRegrpjkZQpAAAAABJRU5ErkJggg==\" "
      "width=\"80\" height=\"40\"> 文</p>";
  Load(body);
  // After loading, the mirror holds the body exactly as given, wrapped in an empty head.
  ASSERT_EQ(mirror.Get(), "<html><head></head><body>" + body + "</body></html>");
  QWidget* inner = editor.editorControl.inputWidget();
  const QVariantList at = testsupport::EvaluateInEditor(
      editor.editorControl, "var r = document.getElementById('pic').getBoundingClientRect(); [r.left + 40, r.top + 20]").toList();
  ASSERT_EQ(at.size(), 2);
  // The point is the picture's centre: left + 40 and top + 20 on an 80×40 image.
  QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(at[0].toInt(), at[1].toInt()));
  // Waits until the page's helper reports the picture's handles on show.
  ASSERT_TRUE(WaitFor([&] { return testsupport::EvaluateInEditor(editor.editorControl, "__diaryEditorAids.handles() !== null").toBool(); }));
  // Mouse moves over the editor and a sync copy the document as it is, with neither handles nor boxes.
  QTest::mouseMove(inner, QPoint(at[0].toInt() + 1, at[1].toInt()));
  editor.SyncHtmlMirror();
  // Even with the handles on show, the mirror and Html() both still give the loaded body
  // unchanged.
  EXPECT_EQ(mirror.Get(), "<html><head></head><body>" + body + "</body></html>");
  EXPECT_EQ(editor.Html(), mirror.Get());
}

TEST_F(EditorOnWindow, TheMirrorFollowsDocumentsWrittenByCodeAndStopsWithTheWindow) {
  editor.SetHtml("<p>打开的日记</p>");
  // SetHtml reaches the mirror with no sync call; the test only waits for it.
  ASSERT_TRUE(WaitFor([&] { return BodyOf(mirror.Get()) == "<p>打开的日记</p>"; }, 3000));
  // An empty document is an empty mirror.
  editor.SetHtml("");
  // An empty document gives an empty mirror string, not an empty HTML skeleton.
  ASSERT_TRUE(WaitFor([&] { return mirror.Get().empty(); }, 3000));
  // The mirror changed first, then the document from it (as the flash insertion does).
  mirror.Set("<BODY><embed src=\"a.swf\">text");
  editor.SetHtml(mirror.Get());
  ASSERT_TRUE(WaitFor([&] { return BodyOf(mirror.Get()) == "<embed src=\"a.swf\">text"; }, 3000));
  // Once the window is gone nothing is copied any more, however the document changed.
  editor.SetHtml("<p>最后</p>");
  platform::DestroyWindow(window);
  // After the window is destroyed, neither the sync nor the mouse move may write: the mirror stays
  // empty for the full 600 ms.
  mirror.Set("");
  editor.SyncHtmlMirror();
  QTest::mouseMove(editor.editorControl.inputWidget(), QPoint(30, 30));
  QTest::qWait(600);
  EXPECT_EQ(mirror.Get(), "");
}

}  // namespace

namespace {

TEST(EntryEditorStartedLater, BuildLeavesThePageForStartPageAndTheDocumentWaitsForIt) {
  platform::Window window({.title = "岚笺日记本", .width = 1001, .height = 688});
  platform::Observable<std::string> mirror;
  editor::EntryEditor editor(mirror);
  // With startPageLater set, Build lays out the control but loads no page until StartPage is
  // called.
  editor.startPageLater = true;
  window.Build = [&] { editor.Build(window); };
  // Called before the window exists, StartPage does nothing.
  editor.StartPage();  // no window yet: nothing
  platform::LoadWindow(window, false);
  EXPECT_EQ(editor.editorControl.widget()->geometry(), QRect(353, 212, 639, 470));
  QTest::qWait(200);
  // 200 ms after the window loads, the page is still not ready, because StartPage has not run
  // since.
  EXPECT_FALSE(editor.editorControl.IsReady());
  // HTML set before the page is ready is held, and shows up once StartPage has run and the page is
  // ready.
  editor.SetHtml("<p>草稿</p>");
  editor.StartPage();
  ASSERT_TRUE(WaitFor([&] { return editor.editorControl.IsReady(); }));
  EXPECT_EQ(BodyOf(editor.Html().value_or("")), "<p>草稿</p>");
  editor.SyncHtmlMirror();
  EXPECT_EQ(BodyOf(mirror.Get()), "<p>草稿</p>");
  // With no fixture here, the test destroys the window and runs the deferred deletes itself.
  platform::DestroyWindow(window);
  testsupport::ProcessDeferredDeletes();
}

}  // namespace
