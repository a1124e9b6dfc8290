// The editor's toolbar on a window like the main window, through its real buttons and the real editing
// control offscreen: its records and pictures, each button's action on the document with the dialogs'
// answers, the table menu on the drop-down part, the music, flash and export buttons, and a cancelled
// dialog changing nothing.
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "editor/document_html.h"
#include "editor/editor_toolbar.h"
#include "editor/entry_editor.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/music_player.h"
#include "platform/text.h"
#include "resources/program_resources.h"
#include "support/event_loop.h"
#include "support/html_editor_harness.h"
#include "support/scripted_dialogs.h"
#include "support/silent_mp3.h"
#include "support/temp_folder.h"

namespace {

using testsupport::BodyOf;
using testsupport::LoadMarkedDocument;
using testsupport::ScriptedDialogs;
using testsupport::SilentMp3;
using testsupport::WaitFor;
using Kind = platform::ToolbarRecord::Kind;

// The table drop-down's captions, in menu order. The drop-down test compares the whole list.
const std::vector<std::string> kTableMenu = {"插入表格", "插入列", "删除列", "拆分单元格", "合并单元格", "插入行", "删除行"};

// A window of the main window's size with the editor and its toolbar, and the main window's units that
// the toolbar uses: the mirror, the music and flash dialogs, the music path (whose change plays the
// file, as the entry form's does) and the music player.
class ToolbarOnWindow : public ::testing::Test {
 protected:
  // Members are constructed in declaration order, not initializer order. mirror comes before
  // editor, and the dialogs, musicPath and music come before toolbar, so each is constructed
  // before it is passed in. Reordering the declarations would hand over members not yet built.
  ToolbarOnWindow()
      : window({.title = "岚笺日记本", .width = 1001, .height = 688}),
        editor(mirror),
        toolbar(editor, {.musicDialog = musicDialog, .flashDialog = flashDialog, .musicPath = musicPath, .music = music}) {
    // Loaded here, before SetUp builds the window, so the toolbar can find its pictures when Build
    // runs.
    resources::LoadProgramResources();
    musicDialog.filter = "*.mp3|*.mp3|所有文件|*.*";
    flashDialog.filter = "*.swf|*.swf";
    // Runs when the window is loaded. The editor is built first and the toolbar second. The
    // preview button is then raised so it stays above the toolbar, which the row-break test checks
    // with childAt.
    window.Build = [this] {
      editor.Build(window);
      toolbar.Build(window);
      editor.previewButton.widget()->raise();
    };
    // Counts writes and starts playback as the entry form does. The music and cancel tests read
    // musicPathWrites to see whether the path was written.
    musicPath.Changed = [this](const std::string& path) {
      ++musicPathWrites;
      music.PlayMp3(path);
    };
  }
  void SetUp() override {
    platform::LoadWindow(window, false);
    // The editing control loads asynchronously. Loading documents or clicking before it is ready
    // would act on nothing.
    ASSERT_TRUE(WaitFor([this] { return editor.editorControl.IsReady(); }));
  }
  // Music is stopped before the window goes. Deferred deletes are then processed so this test's
  // widgets are gone before the next fixture builds its window.
  void TearDown() override {
    music.Stop();
    platform::DestroyWindow(window);
    testsupport::ProcessDeferredDeletes();
  }
  // The marked text carries a caret as '|' and a selection in braces. Syncing afterwards makes the
  // mirror match the loaded document, which the flash tests compare against.
  void Load(const std::string& marked) {
    LoadMarkedDocument(editor.editorControl, marked);
    editor.SyncHtmlMirror();
  }
  // An unreadable document shows up as a mismatching body instead of an exception.
  std::string Body() { return BodyOf(editor.Html().value_or("(unreadable)")); }
  // Separators are frames, so this gives null for them.
  QToolButton* Button(int index) { return qobject_cast<QToolButton*>(toolbar.toolbar.recordWidget(index)); }
  // A click on the record's widget, as the user makes it.
  void Click(int index, QPoint at = {}) {
    QWidget* widget = toolbar.toolbar.recordWidget(index);
    ASSERT_NE(widget, nullptr);
    // A null point means the widget's centre. A click at exactly (0,0) therefore cannot be asked
    // for.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
  }

  testsupport::TempFolder folder;
  platform::Window window;
  platform::Observable<std::string> mirror;
  platform::CommonDialog musicDialog;
  platform::CommonDialog flashDialog;
  platform::Observable<std::string> musicPath;
  platform::MusicPlayer music;
  // Bumped only by musicPath.Changed.
  int musicPathWrites = 0;
  editor::EntryEditor editor;
  editor::EditorToolbar toolbar;
};

// Checks the bar's place, background colour and each of the 22 records. Every record has its text,
// kind, image index, a visible widget and a tooltip equal to its text. Only record 20, the table
// drop-down, carries the row break, so the break follows it. Only the drop-down uses
// MenuButtonPopup.
TEST_F(ToolbarOnWindow, RecordsPicturesAndPlace) {
  QWidget* bar = toolbar.toolbar.widget();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->geometry(), QRect(358, 201, 634, 25));
  EXPECT_EQ(bar->palette().color(QPalette::Window), QColor(245, 245, 248));
  struct Expected {
    const char* text;
    Kind kind;
    int image;
  };
  const std::vector<Expected> expected = {
      {"剪切", Kind::Button, 4},      {"复制", Kind::Button, 5},       {"粘贴", Kind::Button, 6},
      {"", Kind::Separator, -1},      {"左对齐", Kind::Button, 1},     {"居中", Kind::Button, 2},
      {"右对齐", Kind::Button, 3},    {"", Kind::Separator, -1},       {"加粗", Kind::Button, 7},
      {"倾斜", Kind::Button, 8},      {"下划线", Kind::Button, 9},     {"字体颜色", Kind::Button, 10},
      {"背景颜色", Kind::Button, 13}, {"字体大小", Kind::Button, 19},  {"字体设置", Kind::Button, 21},
      {"", Kind::Separator, -1},      {"加入超连接", Kind::Button, 14}, {"插入图片", Kind::Button, 12},
      {"插入音乐", Kind::Button, 16}, {"插入flash", Kind::Button, 18}, {"插入表格", Kind::DropDown, 11},
      {"导出Word", Kind::Button, 20},
  };
  const auto& records = toolbar.toolbar.records();
  ASSERT_EQ(records.size(), expected.size());
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].text, expected[i].text);
    EXPECT_EQ(records[i].kind, expected[i].kind);
    EXPECT_EQ(records[i].image, expected[i].image);
    EXPECT_EQ(records[i].lineBreak, i == 20);
    QWidget* widget = toolbar.toolbar.recordWidget(static_cast<int>(i));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    if (expected[i].kind == Kind::Separator) {
      EXPECT_NE(qobject_cast<QFrame*>(widget), nullptr);
      continue;
    }
    QToolButton* button = Button(static_cast<int>(i));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip().toStdString(), expected[i].text);
    EXPECT_EQ(button->icon().pixmap(16, 15).size(), QSize(16, 15));
    EXPECT_EQ(button->popupMode() == QToolButton::MenuButtonPopup, expected[i].kind == Kind::DropDown);
  }
  // The image list: 23 images of 16 x 15, none of them blank.
  const QImage strip = QImage::fromData(QByteArray::fromStdString(
      [] { const auto b = resources::ResourceBytes(":/editor/toolbar.png"); return std::string(b.begin(), b.end()); }()));
  // The strip holds the images side by side, each 16 wide. Every slot must have more than 20
  // non-transparent pixels.
  ASSERT_EQ(strip.size(), QSize(23 * 16, 15));
  for (int slot = 0; slot < 23; ++slot) {
    const QImage image = strip.copy(slot * 16, 0, 16, 15);
    int painted = 0;
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 16; ++x) painted += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(painted, 20) << "slot " << slot;
  }
}

// At the bar's height of 25 the break has no room, so record 21 stays on the first row. Once the
// bar is 49 high, it moves to the left of a second row.
TEST_F(ToolbarOnWindow, TheRowBreakStartsASecondRowWhereThereIsRoom) {
  // One row high: 导出Word goes on along the row behind a separator, clear of 浏览/编辑 at 835.
  QWidget* bar = toolbar.toolbar.widget();
  const QRect table = toolbar.toolbar.recordWidget(20)->geometry();
  const QRect word = toolbar.toolbar.recordWidget(21)->geometry();
  EXPECT_EQ(word.top(), table.top());
  EXPECT_GT(word.left(), table.right() + 1);
  // Adding the bar's x converts the button's edge to window coordinates, where the preview button
  // starts at 835.
  EXPECT_LE(bar->x() + word.right(), 835);
  for (int i = 0; i < 22; ++i) EXPECT_LE(toolbar.toolbar.recordWidget(i)->geometry().bottom(), 24) << i;
  // 浏览/编辑 stands above the toolbar.
  const QPoint onPreview = editor.previewButton.widget()->geometry().center();
  // childAt returns the topmost widget, so this fails unless the preview button was raised above
  // the toolbar.
  EXPECT_EQ(window.widget()->childAt(onPreview), editor.previewButton.widget());
  // Two rows high: 导出Word starts the second row at the left.
  bar->resize(634, 49);
  const QRect second = toolbar.toolbar.recordWidget(21)->geometry();
  EXPECT_EQ(second.left(), 0);
  EXPECT_GE(second.top(), table.bottom());
  EXPECT_EQ(toolbar.toolbar.recordWidget(0)->geometry().top(), table.top());
}

// A click on a record with the dialogs' answers, and the document's body afterwards.
struct RecordCase {
  int index;
  std::string document;
  // Queues the dialog answers before the click, because the click opens the dialog.
  std::function<void(ScriptedDialogs&)> answer;
  std::string body;
};

// Every record is clicked against a fresh document, mostly with "two" selected. Separators 3, 7
// and 15, and the table button's face (20), leave the body unchanged. Cut leaves &nbsp; so both
// spaces around the removed word remain. A cancelled dialog always leaves the text as loaded.
TEST_F(ToolbarOnWindow, EveryRecordActsOnTheDocument) {
  const std::string doc = "<p>one {two} three</p>";
  const std::string picture = folder.file("图.png");
  ASSERT_TRUE(platform::WriteWholeFile(picture, resources::ResourceBytes(":/editor/toolbar.png")));
  const std::string pictureUrl = QUrl::fromLocalFile(QString::fromStdString(picture)).toString(QUrl::FullyEncoded).toStdString();
  auto none = [](ScriptedDialogs&) {};
  auto color = [](std::optional<platform::Rgb> rgb) { return [rgb](ScriptedDialogs& d) { d.AnswerColorDialog(rgb); }; };
  auto typed = [](std::optional<std::string> text) { return [text](ScriptedDialogs& d) { d.AnswerInputBox(text); }; };
  auto font = [](std::optional<platform::FontDesign> f) { return [f](ScriptedDialogs& d) { d.AnswerFontDialog(f); }; };
  const std::vector<RecordCase> cases = {
      {0, doc, none, "<p>one&nbsp; three</p>"},
      {1, doc, none, "<p>one two three</p>"},
      {3, doc, none, "<p>one two three</p>"},
      {4, "<p style=\"text-align: right\">one t|wo</p>", none, "<p style=\"text-align: left;\">one two</p>"},
      {5, "<p>one t|wo</p>", none, "<p style=\"text-align: center;\">one two</p>"},
      {6, "<p>one t|wo</p>", none, "<p style=\"text-align: right;\">one two</p>"},
      {7, doc, none, "<p>one two three</p>"},
      {8, doc, none, "<p>one <b>two</b> three</p>"},
      {9, doc, none, "<p>one <i>two</i> three</p>"},
      {10, doc, none, "<p>one <u>two</u> three</p>"},
      {11, doc, color(0xFF0000), "<p>one <font color=\"#ff0000\">two</font> three</p>"},
      {11, doc, color(std::nullopt), "<p>one two three</p>"},
      {12, doc, color(0x00FF00), "<p>one <span style=\"background-color: rgb(0, 255, 0);\">two</span> three</p>"},
      {12, doc, color(std::nullopt), "<p>one two three</p>"},
      {13, doc, typed("5"), "<p>one <font size=\"5\">two</font> three</p>"},
      {13, doc, typed(std::nullopt), "<p>one two three</p>"},
      // Only the face name: the size and boldness chosen as well are not applied.
      {14, doc, font(platform::FontDesign{.family = "宋体", .pixelSize = 30, .bold = true}),
       "<p>one <font face=\"宋体\">two</font> three</p>"},
      {14, doc, font(std::nullopt), "<p>one two three</p>"},
      {15, doc, none, "<p>one two three</p>"},
      {16, doc, typed("https://example.com/"), "<p>one <a href=\"https://example.com/\">two</a> three</p>"},
      {16, doc, typed(std::nullopt), "<p>one two three</p>"},
      {17, "<p>one |two</p>", typed(picture), "<p>one&nbsp;<img src=\"" + pictureUrl + "\">two</p>"},
      {17, "<p>one |two</p>", typed(std::nullopt), "<p>one two</p>"},
      {20, doc, none, "<p>one two three</p>"},
  };
  for (const RecordCase& c : cases) {
    // Separators have empty text, so the trace names them by kind instead.
    SCOPED_TRACE(std::to_string(c.index) + " " + (c.index == 3 || c.index == 7 || c.index == 15 ? "separator" :
                                                  toolbar.toolbar.records()[c.index].text));
    // A new ScriptedDialogs for each case, so answers and records from one case do not carry into
    // the next.
    ScriptedDialogs dialogs;
    Load(c.document);
    c.answer(dialogs);
    Click(c.index);
    EXPECT_EQ(Body(), c.body);
  }
}

// Answers are used in click order. The two colour answers go to the text and background colour
// buttons, then the input box answer goes to the size button. The font dialog is checked
// separately, with an empty title.
TEST_F(ToolbarOnWindow, TheColourAndSizeButtonsAskAsTheContextMenuDoes) {
  ScriptedDialogs dialogs;
  Load("<p>one {two} three</p>");
  dialogs.AnswerColorDialog(std::nullopt);
  dialogs.AnswerColorDialog(std::nullopt);
  dialogs.AnswerInputBox(std::nullopt);
  Click(11);
  Click(12);
  Click(13);
  ASSERT_EQ(dialogs.colorDialogs().size(), 2u);
  EXPECT_EQ(dialogs.colorDialogs()[0].owner, window.widget());
  ASSERT_EQ(dialogs.inputBoxes().size(), 1u);
  EXPECT_EQ(dialogs.inputBoxes()[0].prompt, "请输入字体大小,范围在1-7之间,默认大小3！");
  EXPECT_EQ(dialogs.inputBoxes()[0].title, "提示");
  EXPECT_EQ(dialogs.inputBoxes()[0].initialText, "3");
  // The font dialog: no title.
  dialogs.AnswerFontDialog(std::nullopt);
  Click(14);
  ASSERT_EQ(dialogs.commonDialogs().size(), 1u);
  EXPECT_EQ(dialogs.commonDialogs()[0].kind, platform::CommonDialog::Kind::Font);
  EXPECT_EQ(dialogs.commonDialogs()[0].title, "");
}

// Copy puts "two" on the clipboard. The clipboard is then overwritten so the cut can be seen
// refilling it. Paste restores the word, so the body ends as it began. WaitFor polls because the
// clipboard may update after the click returns.
TEST_F(ToolbarOnWindow, ClipboardButtons) {
  ScriptedDialogs dialogs;
  Load("<p>one {two} three</p>");
  Click(1);
  EXPECT_TRUE(WaitFor([] { return QApplication::clipboard()->text() == "two"; }));
  QApplication::clipboard()->setText("before");
  Click(0);
  EXPECT_TRUE(WaitFor([] { return QApplication::clipboard()->text() == "two"; }));
  Click(2);
  EXPECT_EQ(Body(), "<p>one two three</p>");
}

// A click on the face must not open a menu, since an unexpected menu fails the test. Only a click
// at DropDownPoint, on the arrow part, pops the menu. Choosing 插入列 with the caret in b1 adds an
// empty cell before it.
TEST_F(ToolbarOnWindow, OnlyTheDropDownPartOpensTheTableMenu) {
  ScriptedDialogs dialogs;
  Load("<table><tbody><tr><td>a1</td><td>b|1</td></tr></tbody></table>");
  // The face: no menu (an unexpected menu would fail the test).
  Click(20);
  EXPECT_TRUE(dialogs.menus().empty());
  dialogs.AnswerPopupMenu("插入列");
  Click(20, toolbar.toolbar.DropDownPoint(20));
  ASSERT_EQ(dialogs.menus().size(), 1u);
  EXPECT_EQ(dialogs.menus()[0].captions, kTableMenu);
  EXPECT_EQ(Body(), "<table><tbody><tr><td>a1</td><td><br></td><td>b1</td></tr></tbody></table>");
}

// The chosen file goes to the entry's music path through one write, which plays it 100 times. The
// document stays untouched. The open dialog uses the filter and starting folder set on
// musicDialog.
TEST_F(ToolbarOnWindow, MusicBecomesTheEntrysAndPlaysAHundredTimes) {
  const std::string song = folder.file("春天.mp3");
  ASSERT_TRUE(platform::WriteWholeFile(song, SilentMp3()));
  musicDialog.initialFolder = folder.path();
  ScriptedDialogs dialogs;
  Load("<p>正文</p>");
  dialogs.AnswerCommonDialog(song);
  Click(18);
  EXPECT_EQ(musicPath.Get(), song);
  EXPECT_EQ(musicPathWrites, 1);
  EXPECT_EQ(music.PlayingPath(), song);
  EXPECT_EQ(music.PlayCount(), 100);
  EXPECT_EQ(Body(), "<p>正文</p>");  // nothing goes into the document
  ASSERT_EQ(dialogs.commonDialogs().size(), 1u);
  EXPECT_EQ(dialogs.commonDialogs()[0].kind, platform::CommonDialog::Kind::Open);
  EXPECT_EQ(dialogs.commonDialogs()[0].filter, "*.mp3|*.mp3|所有文件|*.*");
  EXPECT_EQ(dialogs.commonDialogs()[0].initialFolder, folder.path());
}

// The flash tag of a path, at the start of the body of the mirror, then of the document.
TEST_F(ToolbarOnWindow, FlashGoesToTheStartOfTheBody) {
  struct Case {
    const char* name;
    std::string path;
    std::string escaped;
  };
  const std::vector<Case> cases = {
      {"ordinary", "/home/user/clock.swf", "/home/user/clock.swf"},
      {"quotes", "/tmp/a\" onload=\"x.swf", "/tmp/a&quot; onload=&quot;x.swf"},
      {"Chinese", "/home/岚笺/我的 动画.swf", "/home/岚笺/我的 动画.swf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    Load("<p>正文</p>");
    const std::string before = mirror.Get();
    ASSERT_EQ(before, "<html><head></head><body><p>正文</p></body></html>");
    std::vector<std::string> mirrorWrites;
    // Records every mirror write. The hook is cleared before the next case so it does not outlive
    // mirrorWrites.
    mirror.Changed = [&](const std::string& html) { mirrorWrites.push_back(html); };
    dialogs.AnswerCommonDialog(c.path);
    Click(19);
    const std::string tag = std::string(editor::kFlashTagStart) + c.escaped + editor::kFlashTagEnd;
    EXPECT_EQ(toolbar.flashPath, c.path);
    EXPECT_EQ(toolbar.flashTag, tag);
    ASSERT_FALSE(mirrorWrites.empty());
    EXPECT_EQ(mirrorWrites.front(), "<html><head></head><body>" + tag + "<p>正文</p></body></html>");
    // The document: one embed first in the body, its source the whole path and no attribute made of it.
    const QVariant src = testsupport::EvaluateInEditor(
        editor.editorControl, "var e = document.body.firstElementChild; e.tagName + '|' + e.getAttribute('src') + '|' + "
                              "e.getAttribute('onload') + '|' + e.getAttribute('width') + '|' + e.nextElementSibling.outerHTML");
    EXPECT_EQ(src.toString().toStdString(), "EMBED|" + c.path + "|null|300|<p>正文</p>");
    mirror.Changed = nullptr;
    ASSERT_EQ(dialogs.commonDialogs().size(), 1u);
    EXPECT_EQ(dialogs.commonDialogs()[0].filter, "*.swf|*.swf");
  }
}

// The edit is made in the control only, so the mirror still holds the old text. The flash insert
// must start from the control's current document, or 新写的 would be lost. Each new tag goes to the
// front, so the second file comes first.
TEST_F(ToolbarOnWindow, FlashKeepsEditsNotYetCopiedAndStacksNewestFirst) {
  ScriptedDialogs dialogs;
  Load("<p>旧</p>");
  // A change the mirror has not copied yet.
  testsupport::EvaluateInEditor(editor.editorControl, "document.body.firstChild.textContent = '新写的'");
  dialogs.AnswerCommonDialog("/m/first.swf");
  Click(19);
  dialogs.AnswerCommonDialog("/m/second.swf");
  Click(19);
  const QVariant order = testsupport::EvaluateInEditor(
      editor.editorControl, "Array.from(document.body.children).map(e => e.getAttribute('src') || e.textContent).join(',')");
  EXPECT_EQ(order.toString().toStdString(), "/m/second.swf,/m/first.swf,新写的");
}

// With no body tag BodyContentStart gives 0, so the mirror's new text is just the tag.
TEST_F(ToolbarOnWindow, FlashIntoAnEmptyDocument) {
  // The empty document reads as the empty text, with no body tag: the tag is the whole new text.
  ScriptedDialogs dialogs;
  Load("");
  ASSERT_EQ(mirror.Get(), "");
  std::vector<std::string> mirrorWrites;
  mirror.Changed = [&](const std::string& html) { mirrorWrites.push_back(html); };
  dialogs.AnswerCommonDialog("/m/a.swf");
  Click(19);
  mirror.Changed = nullptr;
  ASSERT_FALSE(mirrorWrites.empty());
  EXPECT_EQ(mirrorWrites.front(), editor::FlashTag("/m/a.swf"));
  const QVariant first =
      testsupport::EvaluateInEditor(editor.editorControl, "document.body.firstElementChild.getAttribute('src')");
  EXPECT_EQ(first.toString().toStdString(), "/m/a.swf");
}

// Export writes the control's HTML with a GB18030 charset declaration, encoded as GB18030. The
// text round trip and the raw bytes both check the encoding, including a four-byte character
// outside GBK. The save dialog gets the .doc filter and extension, with no starting folder.
TEST_F(ToolbarOnWindow, ExportWritesTheDocumentAsGb18030DeclaringIt) {
  ScriptedDialogs dialogs;
  // 𠀀 (U+20000) is beyond GBK; GB18030 keeps it.
  Load("<p>日记 𠀀 é</p>");
  const std::string path = folder.file("导出.doc");
  dialogs.AnswerCommonDialog(path);
  Click(21);
  const platform::Bytes bytes = platform::ReadWholeFile(path);
  const std::string expected =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb18030\"></head>"
      "<body><p>日记 𠀀 é</p></body></html>";
  EXPECT_EQ(platform::ToText(bytes), expected);
  EXPECT_EQ(bytes, platform::ToBytes(expected));
  // The bytes themselves: 日记 as C8D5 BCC7, 𠀀 as 9532 8236.
  const std::string raw(bytes.begin(), bytes.end());
  EXPECT_NE(raw.find("<p>\xC8\xD5\xBC\xC7 \x95\x32\x82\x36 "), std::string::npos);
  EXPECT_TRUE(dialogs.messageBoxes().empty());
  ASSERT_EQ(dialogs.commonDialogs().size(), 1u);
  EXPECT_EQ(dialogs.commonDialogs()[0].kind, platform::CommonDialog::Kind::Save);
  EXPECT_EQ(dialogs.commonDialogs()[0].filter, "*.doc|*.doc");
  EXPECT_EQ(dialogs.commonDialogs()[0].defaultExtension, "doc");
  EXPECT_EQ(dialogs.commonDialogs()[0].initialFolder, "");
}

// The target's folder does not exist, so no file is written. One message box names the path and
// says the export failed.
TEST_F(ToolbarOnWindow, AFailedExportSaysSo) {
  ScriptedDialogs dialogs;
  Load("<p>日记</p>");
  const std::string path = folder.file("没有的文件夹/导出.doc");
  dialogs.AnswerCommonDialog(path);
  Click(21);
  EXPECT_FALSE(platform::FileExists(path));
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_NE(dialogs.messageBoxes()[0].text.find(path), std::string::npos);
  EXPECT_NE(dialogs.messageBoxes()[0].text.find("导出失败"), std::string::npos);
  EXPECT_EQ(dialogs.messageBoxes()[0].title, "提示");
}

// For each file-dialog button, earlier state is set up first: an entry song playing 3 times,
// remembered file names and an existing export file. A cancelled dialog must leave all of it as it
// was. That covers the music path and its write count, play count, mirror, body, flashPath and the
// old export's content, with no message box.
TEST_F(ToolbarOnWindow, ACancelledFileDialogChangesNothing) {
  const std::string song = folder.file("旧歌.mp3");
  ASSERT_TRUE(platform::WriteWholeFile(song, SilentMp3()));
  const std::string earlierExport = folder.file("上次.doc");
  ASSERT_TRUE(platform::WriteWholeFile(earlierExport, platform::ToBytes("上次导出的")));
  struct Case {
    int index;
    const char* name;
  };
  for (const Case c : {Case{18, "music"}, Case{19, "flash"}, Case{21, "export"}}) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    Load("<p>正文</p>");
    // What the dialogs hold from earlier uses, and the entry's music as it was.
    musicPath.Set(song);
    // The second argument sets the play count the cancel must preserve.
    music.PlayMp3(song, 3);
    musicDialog.fileName = song;
    flashDialog.fileName = "/m/earlier.swf";
    toolbar.exportDialog.fileName = earlierExport;
    // Taken after Set, which itself goes through Changed, so only writes made by the click count.
    const int writes = musicPathWrites;
    const std::string mirrorBefore = mirror.Get();
    dialogs.AnswerCommonDialog(std::nullopt);
    Click(c.index);
    ASSERT_EQ(dialogs.commonDialogs().size(), 1u);
    EXPECT_EQ(musicPath.Get(), song);
    EXPECT_EQ(musicPathWrites, writes);
    EXPECT_EQ(music.PlayCount(), 3);
    EXPECT_EQ(mirror.Get(), mirrorBefore);
    EXPECT_EQ(Body(), "<p>正文</p>");
    EXPECT_EQ(toolbar.flashPath, "");
    EXPECT_EQ(platform::ToText(platform::ReadWholeFile(earlierExport)), "上次导出的");
    EXPECT_TRUE(dialogs.messageBoxes().empty());
  }
}

// Every button of the toolbar and every item of the context menu and the table menu, with the command
// the editing control receives from it: the command id, the option and the value (none, a whole number
// or a text), in the order sent. Dialogs that the commands open are answered or cancelled.
TEST_F(ToolbarOnWindow, EveryButtonAndMenuItemSendsItsCommandIdOptionAndValue) {
  // Formats one command as its id and option, then the value if it holds a number or text.
  auto describe = [](int command, int option, const platform::CommandValue& value) {
    std::string text = std::to_string(command) + " option " + std::to_string(option);
    if (const auto* n = std::get_if<std::int32_t>(&value)) text += " number " + std::to_string(*n);
    if (const auto* s = std::get_if<std::string>(&value)) text += " text \"" + *s + "\"";
    return text;
  };
  std::vector<std::string> sent;
  // Records every command the control receives, in order.
  editor.editorControl.CommandSent = [&](int command, int option, const platform::CommandValue& value) {
    sent.push_back(describe(command, option, value));
  };
  enum class From { kToolbar, kContextMenu, kTableMenu };
  struct Case {
    From from;
    int index;            // the toolbar record
    const char* caption;  // the menu item
    std::function<void(ScriptedDialogs&)> answer;
    std::vector<std::string> expected;
  };
  auto none = [](ScriptedDialogs&) {};
  auto color = [](std::optional<platform::Rgb> rgb) { return [rgb](ScriptedDialogs& d) { d.AnswerColorDialog(rgb); }; };
  auto typed = [](std::optional<std::string> text) { return [text](ScriptedDialogs& d) { d.AnswerInputBox(text); }; };
  auto file = [](ScriptedDialogs& d) { d.AnswerCommonDialog(std::nullopt); };
  auto font = [](ScriptedDialogs& d) { d.AnswerFontDialog(platform::FontDesign{.family = "宋体", .pixelSize = 30}); };
  auto find = [](ScriptedDialogs& d) { d.AnswerFindDialog({}); };
  const From bar = From::kToolbar, context = From::kContextMenu, table = From::kTableMenu;
  // A colour chosen as 0xRRGGBB goes out with its bytes swapped. For example, 0x123456 (12, 34,
  // 56) is sent as 0x563412. Cancelled dialogs, separators, the file buttons and the table face
  // send no command.
  const std::vector<Case> cases = {
      {bar, 0, "", none, {"5003 option 1"}},
      {bar, 1, "", none, {"5002 option 1"}},
      {bar, 2, "", none, {"5032 option 1"}},
      {bar, 3, "", none, {}},
      {bar, 4, "", none, {"5025 option 1"}},
      {bar, 5, "", none, {"5024 option 1"}},
      {bar, 6, "", none, {"5026 option 1"}},
      {bar, 7, "", none, {}},
      {bar, 8, "", none, {"5000 option 1"}},
      {bar, 9, "", none, {"5023 option 1"}},
      {bar, 10, "", none, {"5048 option 1"}},
      // 0xRRGGBB chosen, 0x00BBGGRR sent.
      {bar, 11, "", color(0x123456), {"5046 option 0 number " + std::to_string(0x563412)}},
      {bar, 11, "", color(std::nullopt), {}},
      {bar, 12, "", color(0x123456), {"5042 option 0 number " + std::to_string(0x563412)}},
      {bar, 13, "", typed("9"), {"5045 option 0 number 9"}},
      {bar, 13, "", typed(std::nullopt), {}},
      {bar, 14, "", font, {"5044 option 1 text \"宋体\""}},
      {bar, 15, "", none, {}},
      {bar, 16, "", typed(std::nullopt), {"5016 option 1"}},
      {bar, 17, "", typed(std::nullopt), {"5017 option 1"}},
      {bar, 18, "", file, {}},
      {bar, 19, "", file, {}},
      {bar, 20, "", none, {}},
      {bar, 21, "", file, {}},
      {context, 0, "剪切", none, {"5003 option 1"}},
      {context, 0, "复制", none, {"5002 option 1"}},
      {context, 0, "粘贴", none, {"5032 option 1"}},
      {context, 0, "全选", none, {"5035 option 1"}},
      {context, 0, "查找", find, {"5008 option 1"}},
      {context, 0, "插入超链接", typed(std::nullopt), {"5016 option 1"}},
      {context, 0, "删除超链接", none, {"5050 option 1"}},
      {context, 0, "文本颜色", color(0xFF0000), {"5046 option 0 number 255"}},
      // Black is a colour like any other.
      {context, 0, "文本颜色", color(0x000000), {"5046 option 0 number 0"}},
      {context, 0, "文本大小", typed("0"), {"5045 option 0 number 0"}},
      {context, 0, "粗体", none, {"5000 option 1"}},
      {context, 0, "斜体", none, {"5023 option 1"}},
      {context, 0, "文本背景", color(0x0000FF), {"5042 option 0 number " + std::to_string(0xFF0000)}},
      {context, 0, "项目符号", none, {"5051 option 0"}},
      {context, 0, "左对齐", none, {"5025 option 1"}},
      {context, 0, "右对齐", none, {"5026 option 1"}},
      {context, 0, "居中对齐", none, {"5024 option 1"}},
      // The table goes in as HTML at the caret, with no command.
      {table, 0, "插入表格", none, {}},
      {table, 0, "插入列", none, {"5020 option 0"}},
      {table, 0, "删除列", none, {"5006 option 0"}},
      {table, 0, "拆分单元格", none, {"5047 option 0"}},
      {table, 0, "合并单元格", none, {"5029 option 1"}},
      {table, 0, "插入行", none, {"5021 option 0"}},
      {table, 0, "删除行", none, {"5007 option 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from == bar ? "toolbar record " + std::to_string(c.index) : std::string(c.caption));
    ScriptedDialogs dialogs;
    // The selection spans both cells, so the table commands and text commands have something to
    // act on.
    Load("<table><tbody><tr><td>{a1</td><td>b}1</td></tr></tbody></table><p>one two</p>");
    sent.clear();
    c.answer(dialogs);
    if (c.from == bar) {
      Click(c.index);
    } else {
      dialogs.AnswerPopupMenu(c.caption);
      // The menus are opened through the editor directly, with the chosen caption queued
      // beforehand. Exactly one menu must appear.
      if (c.from == table) editor.PopupTableMenu(); else editor.PopupEditorContextMenu();
      ASSERT_EQ(dialogs.menus().size(), 1u);
    }
    EXPECT_EQ(sent, c.expected);
  }
  // Unhooked because the lambda refers to sent, a local that ends with this test.
  editor.editorControl.CommandSent = nullptr;
}

}  // namespace
