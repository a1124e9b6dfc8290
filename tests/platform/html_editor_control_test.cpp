// The HTML editing control through its real page offscreen: the document read and written (any size,
// typing included), the commands as the control runs them, browse mode, the table commands on the
// document tree, the mouse events, and a document whose scripts and links try to act.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/html_editor_control.h"
#include "support/event_loop.h"
#include "support/html_editor_harness.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace {

using platform::CommandValue;
using platform::EditorMode;
using testsupport::BodyOf;
using testsupport::EditorWindow;
using testsupport::EvaluateInEditor;
using testsupport::LoadMarkedDocument;
using testsupport::SelectedText;
using testsupport::WaitFor;
namespace cmd = platform::editcmd;
namespace opt = platform::execopt;

TEST(HtmlEditorControl, ReadsBackWhatWasWrittenAndTheEmptyDocumentAsEmptyText) {
  EditorWindow w;
  EXPECT_EQ(w.editor.DocumentHTML(), "");
  w.editor.SetDocumentHTML("<p>今天 <b>晴</b></p>");
  EXPECT_EQ(w.editor.DocumentHTML(), "<html><head></head><body><p>今天 <b>晴</b></p></body></html>");
  w.editor.SetDocumentHTML("<!DOCTYPE html><html><head><title>标题</title></head><body bgcolor=\"#ffffff\">x</body></html>");
  EXPECT_EQ(w.editor.DocumentHTML(),
            "<!DOCTYPE html><html><head><title>标题</title></head><body bgcolor=\"#ffffff\">x</body></html>");
  w.editor.SetDocumentHTML("");
  EXPECT_EQ(w.editor.DocumentHTML(), "");
}


// One command on a document with a caret or selection (see html_editor_harness.h for the markers).
struct CommandCase {
  const char* name;
  std::string document;
  int command;
  int option;
  CommandValue value;
  std::string body;  // the body afterwards
};

void RunCommandCases(EditorWindow& w, const std::vector<CommandCase>& cases) {
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoadMarkedDocument(w.editor, c.document);
    w.editor.ExecCommand(c.command, c.option, c.value);
    EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), c.body);
  }
}

TEST(HtmlEditorControl, FormattingCommandsActOnTheSelection) {
  EditorWindow w;
  const std::string doc = "<p>one {two} three</p>";
  const std::vector<CommandCase> cases = {
      {"bold", doc, cmd::kBold, opt::kPromptUser, {}, "<p>one <b>two</b> three</p>"},
      {"italic", doc, cmd::kItalic, opt::kPromptUser, {}, "<p>one <i>two</i> three</p>"},
      {"underline", doc, cmd::kUnderline, opt::kPromptUser, {}, "<p>one <u>two</u> three</p>"},
      {"bold again", "<p>one <b>{two}</b> three</p>", cmd::kBold, opt::kPromptUser, {}, "<p>one two three</p>"},
      // COLORREF 0x00BBGGRR: 0x0000FF is red, 0xFF8000 is a light blue.
      {"fore colour", doc, cmd::kSetForeColor, opt::kDoDefault, std::int32_t{0x0000FF},
       "<p>one <font color=\"#ff0000\">two</font> three</p>"},
      {"back colour", doc, cmd::kSetBackColor, opt::kDoDefault, std::int32_t{0xFF8000},
       "<p>one <span style=\"background-color: rgb(0, 128, 255);\">two</span> three</p>"},
      {"black on red text", "<p>one <font color=\"#ff0000\">{two}</font> three</p>", cmd::kSetForeColor,
       opt::kDoDefault, std::int32_t{0}, "<p>one two three</p>"},
      {"fore colour without a value", doc, cmd::kSetForeColor, opt::kDoDefault, {}, "<p>one two three</p>"},
      {"font size 5", doc, cmd::kSetFontSize, opt::kDoDefault, std::int32_t{5}, "<p>one <font size=\"5\">two</font> three</p>"},
      {"font size 9 is 7", doc, cmd::kSetFontSize, opt::kDoDefault, std::int32_t{9},
       "<p>one <font size=\"7\">two</font> three</p>"},
      {"font size 0 is 1", doc, cmd::kSetFontSize, opt::kDoDefault, std::int32_t{0},
       "<p>one <font size=\"1\">two</font> three</p>"},
      {"font size -2 is 1", doc, cmd::kSetFontSize, opt::kDoDefault, std::int32_t{-2},
       "<p>one <font size=\"1\">two</font> three</p>"},
      {"font size as text", doc, cmd::kSetFontSize, opt::kDoDefault, std::string("6"),
       "<p>one <font size=\"6\">two</font> three</p>"},
      {"font name", doc, cmd::kSetFontName, opt::kPromptUser, std::string("宋体"),
       "<p>one <font face=\"宋体\">two</font> three</p>"},
      {"empty font name", doc, cmd::kSetFontName, opt::kPromptUser, std::string(), "<p>one two three</p>"},
      {"unknown command", doc, 4242, opt::kPromptUser, {}, "<p>one two three</p>"},
  };
  RunCommandCases(w, cases);
}

TEST(HtmlEditorControl, ParagraphCommandsActWhereTheCaretIs) {
  EditorWindow w;
  const std::string doc = "<p>a</p><p>one t|wo three</p><p>b</p>";
  const std::vector<CommandCase> cases = {
      {"centre", doc, cmd::kJustifyCenter, opt::kPromptUser, {},
       "<p>a</p><p style=\"text-align: center;\">one two three</p><p>b</p>"},
      {"right", doc, cmd::kJustifyRight, opt::kPromptUser, {},
       "<p>a</p><p style=\"text-align: right;\">one two three</p><p>b</p>"},
      {"left", "<p style=\"text-align: center\">one t|wo three</p>", cmd::kJustifyLeft, opt::kPromptUser, {},
       "<p style=\"text-align: left;\">one two three</p>"},
      // The list takes the paragraph's place, not its inside: the document reloads as it reads.
      {"bullets", doc, cmd::kUnorderedList, opt::kDoDefault, {}, "<p>a</p><ul><li>one two three</li></ul><p>b</p>"},
      {"bullets off", "<ul><li>one t|wo</li></ul>", cmd::kUnorderedList, opt::kDoDefault, {}, "one two"},
      {"link on the selection", "<p>one {two} three</p>", cmd::kHyperlink, opt::kDoDefault,
       std::string("https://example.com/"), "<p>one <a href=\"https://example.com/\">two</a> three</p>"},
      {"link at the caret", "<p>one t|wo</p>", cmd::kHyperlink, opt::kDoDefault, std::string("https://example.com/"),
       "<p>one t<a href=\"https://example.com/\">https://example.com/</a>wo</p>"},
      {"unlink at the caret", "<p>one <a href=\"https://example.com/\">t|wo</a> three</p>", cmd::kUnlink,
       opt::kPromptUser, {}, "<p>one two three</p>"},
      {"unlink the selection", "<p>{one <a href=\"https://example.com/\">two</a>} three</p>", cmd::kUnlink,
       opt::kPromptUser, {}, "<p>one two three</p>"},
      {"picture by address", "<p>one {two} three</p>", cmd::kImage, opt::kDoDefault,
       std::string("https://example.com/a.png"), "<p>one&nbsp;<img src=\"https://example.com/a.png\">&nbsp;three</p>"},
  };
  RunCommandCases(w, cases);
}


// Tables: a 2 x 2 table, a 3 x 3 table with a cell over two rows (B) and one over two columns (D).
std::string Table2x2(const std::string& a1, const std::string& b1, const std::string& a2, const std::string& b2) {
  return "<table><tbody><tr><td>" + a1 + "</td><td>" + b1 + "</td></tr><tr><td>" + a2 + "</td><td>" + b2 +
         "</td></tr></tbody></table>";
}
const char kSpanned[] =
    "<table><tbody>"
    "<tr><td>A</td><td rowspan=\"2\">B</td><td>C</td></tr>"
    "<tr><td colspan=\"1\">E</td><td>F</td></tr>"
    "<tr><td colspan=\"2\">D</td><td>G</td></tr>"
    "</tbody></table>";

// Where E's text stands in kSpanned (">E<" at this offset).
const size_t kSpannedE = std::string(kSpanned).find(">E<");

std::string Spanned(const std::string& cell, const std::string& marked) {
  std::string doc = kSpanned;
  const std::string from = ">" + cell + "<";
  doc.replace(doc.find(from), from.size(), ">" + marked + "<");
  return doc;
}

TEST(HtmlEditorControl, TableCommandsRewriteTheTableAroundTheSelection) {
  EditorWindow w;
  const std::vector<CommandCase> cases = {
      {"row above", Table2x2("a1", "b1", "a|2", "b2"), cmd::kInsertRow, opt::kDoDefault, {},
       Table2x2("a1", "b1</td></tr><tr><td><br></td><td><br>", "a2", "b2")},
      {"row above a row that a cell reaches into", Spanned("F", "|F"), cmd::kInsertRow, opt::kDoDefault, {},
       "<table><tbody><tr><td>A</td><td rowspan=\"3\">B</td><td>C</td></tr>"
       "<tr><td><br></td><td><br></td></tr>"
       "<tr><td colspan=\"1\">E</td><td>F</td></tr><tr><td colspan=\"2\">D</td><td>G</td></tr></tbody></table>"},
      {"column left", Table2x2("a1", "b1", "a2", "b|2"), cmd::kInsertColumn, opt::kDoDefault, {},
       Table2x2("a1</td><td><br>", "b1", "a2</td><td><br>", "b2")},
      {"column left of a column that a cell covers", Spanned("C", "|C"), cmd::kInsertColumn, opt::kDoDefault, {},
       "<table><tbody><tr><td>A</td><td rowspan=\"2\">B</td><td><br></td><td>C</td></tr>"
       "<tr><td colspan=\"1\">E</td><td><br></td><td>F</td></tr>"
       "<tr><td colspan=\"2\">D</td><td><br></td><td>G</td></tr></tbody></table>"},
      {"column left of a cell over two rows", Spanned("B", "|B"), cmd::kInsertColumn, opt::kDoDefault, {},
       "<table><tbody><tr><td>A</td><td><br></td><td rowspan=\"2\">B</td><td>C</td></tr>"
       "<tr><td colspan=\"1\">E</td><td><br></td><td>F</td></tr>"
       "<tr><td colspan=\"3\">D</td><td>G</td></tr></tbody></table>"},
      {"delete a row", Table2x2("a1", "b1", "a2", "b|2"), cmd::kDeleteRows, opt::kDoDefault, {},
       "<table><tbody><tr><td>a1</td><td>b1</td></tr></tbody></table>"},
      {"delete the row where a cell over two rows starts", Spanned("A", "|A"), cmd::kDeleteRows, opt::kDoDefault, {},
       "<table><tbody><tr><td colspan=\"1\">E</td><td>B</td><td>F</td></tr>"
       "<tr><td colspan=\"2\">D</td><td>G</td></tr></tbody></table>"},
      {"delete every row", Table2x2("{a1", "b1", "a2", "b}2"), cmd::kDeleteRows, opt::kDoDefault, {}, ""},
      {"delete a column", Table2x2("a1", "b1", "a2", "b|2"), cmd::kDeleteColumns, opt::kDoDefault, {},
       "<table><tbody><tr><td>a1</td></tr><tr><td>a2</td></tr></tbody></table>"},
      {"delete a column that a cell covers in part", Spanned("A", "|A"), cmd::kDeleteColumns, opt::kDoDefault, {},
       "<table><tbody><tr><td rowspan=\"2\">B</td><td>C</td></tr><tr><td>F</td></tr>"
       "<tr><td>D</td><td>G</td></tr></tbody></table>"},
      {"split a cell", Table2x2("a1", "b1", "a2", "b|2"), cmd::kSplitCell, opt::kDoDefault, {},
       "<table><tbody><tr><td>a1</td><td colspan=\"2\">b1</td></tr>"
       "<tr><td>a2</td><td>b2</td><td><br></td></tr></tbody></table>"},
      {"split a cell over two columns", Spanned("D", "|D"), cmd::kSplitCell, opt::kDoDefault, {},
       "<table><tbody><tr><td>A</td><td rowspan=\"2\">B</td><td>C</td></tr>"
       "<tr><td colspan=\"1\">E</td><td>F</td></tr>"
       "<tr><td>D</td><td><br></td><td>G</td></tr></tbody></table>"},
      {"merge four cells", Table2x2("{a1", "b1", "a2", "b}2"), cmd::kMergeCells, opt::kPromptUser, {},
       "<table><tbody><tr><td rowspan=\"2\" colspan=\"2\">a1<br>b1<br>a2<br>b2</td></tr><tr></tr></tbody></table>"},
      {"merge into a blank cell", Table2x2("{<p>&nbsp;</p>", "b}1", "a2", "b2"), cmd::kMergeCells, opt::kPromptUser,
       {}, "<table><tbody><tr><td colspan=\"2\">b1</td></tr><tr><td>a2</td><td>b2</td></tr></tbody></table>"},
      // From E to F the selection crosses B, which reaches up into the first row: the first two rows merge.
      {"merge grows to whole cells", Spanned("F", "F}").replace(kSpannedE, 3, ">{E<"), cmd::kMergeCells,
       opt::kPromptUser, {},
       "<table><tbody><tr><td rowspan=\"2\" colspan=\"3\">A<br>B<br>C<br>E<br>F</td></tr><tr></tr>"
       "<tr><td colspan=\"2\">D</td><td>G</td></tr></tbody></table>"},
      {"merge one cell", Table2x2("a|1", "b1", "a2", "b2"), cmd::kMergeCells, opt::kPromptUser, {},
       Table2x2("a1", "b1", "a2", "b2")},
      {"outside any table", "<p>x|y</p>" + Table2x2("a1", "b1", "a2", "b2"), cmd::kInsertColumn, opt::kDoDefault, {},
       "<p>xy</p>" + Table2x2("a1", "b1", "a2", "b2")},
  };
  RunCommandCases(w, cases);
}


TEST(HtmlEditorControl, BrowseModeShowsThePageReadOnlyWhileCopyAndSelectAllStillWork) {
  EditorWindow w;
  EXPECT_EQ(w.editor.Mode(), EditorMode::Edit);
  LoadMarkedDocument(w.editor, "<p>one {two} three</p>");
  w.editor.SetMode(EditorMode::Browse);
  EXPECT_EQ(w.editor.Mode(), EditorMode::Browse);
  EXPECT_EQ(EvaluateInEditor(w.editor, "document.designMode").toString(), QStringLiteral("off"));
  QApplication::clipboard()->setText("clip");
  for (int command : {cmd::kBold, cmd::kCut, cmd::kPaste, cmd::kUnorderedList, cmd::kJustifyCenter}) {
    w.editor.ExecCommand(command, opt::kPromptUser);
  }
  w.editor.ExecCommand(cmd::kSetForeColor, opt::kDoDefault, std::int32_t{255});
  w.editor.InsertHTML("<b>new</b>");
  {
    testsupport::ScriptedDialogs dialogs;  // no prompt in browse mode
    w.editor.ExecCommand(cmd::kHyperlink, opt::kPromptUser);
    w.editor.ExecCommand(cmd::kImage, opt::kPromptUser);
    EXPECT_TRUE(dialogs.inputBoxes().empty());
  }
  testsupport::FocusEditor(w.editor);
  QTest::keyClicks(w.editor.inputWidget(), "typed");
  EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), "<p>one two three</p>");

  w.editor.ExecCommand(cmd::kCopy, opt::kPromptUser);
  EXPECT_TRUE(WaitFor([] { return QApplication::clipboard()->text() == "two"; }));
  w.editor.ExecCommand(cmd::kSelectAll, opt::kPromptUser);
  EXPECT_EQ(SelectedText(w.editor), "one two three");

  w.editor.SetMode(EditorMode::Edit);
  EXPECT_EQ(EvaluateInEditor(w.editor, "document.designMode").toString(), QStringLiteral("on"));
  w.editor.ExecCommand(cmd::kBold, opt::kPromptUser);
  EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), "<p><b>one two three</b></p>");
}

TEST(HtmlEditorControl, CutCopyAndPasteGoThroughTheClipboard) {
  EditorWindow w;
  LoadMarkedDocument(w.editor, "<p>one {two} three</p>");
  QApplication::clipboard()->setText("before");
  w.editor.ExecCommand(cmd::kCopy, opt::kPromptUser);
  EXPECT_TRUE(WaitFor([] { return QApplication::clipboard()->text() == "two"; }));
  EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), "<p>one two three</p>");
  // The page's clipboard writes arrive a moment after the command: each is waited for before the
  // clipboard is set again.
  QApplication::clipboard()->setText("before the cut");
  w.editor.ExecCommand(cmd::kCut, opt::kPromptUser);
  EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), "<p>one&nbsp; three</p>");
  EXPECT_TRUE(WaitFor([] { return QApplication::clipboard()->text() == "two"; }));
  QApplication::clipboard()->setText("粘贴的字");
  w.editor.ExecCommand(cmd::kPaste, opt::kPromptUser);
  EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), "<p>one&nbsp;粘贴的字 three</p>");
}

TEST(HtmlEditorControl, HyperlinkAndPictureAskForTheAddressAndACancelChangesNothing) {
  EditorWindow w;
  testsupport::TempFolder folder;
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const std::string picturePath = folder.file("照片 1.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(picturePath)));
  const std::string pictureUrl = QUrl::fromLocalFile(QString::fromStdString(picturePath)).toString(QUrl::FullyEncoded).toStdString();

  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerInputBox(std::nullopt);
  LoadMarkedDocument(w.editor, "<p>one {two} three</p>");
  w.editor.ExecCommand(cmd::kHyperlink, opt::kPromptUser);
  EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), "<p>one two three</p>");

  dialogs.AnswerInputBox("https://a.example/");
  w.editor.ExecCommand(cmd::kHyperlink, opt::kPromptUser);
  EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), "<p>one <a href=\"https://a.example/\">two</a> three</p>");
  // With the caret in a link the box starts with its address, and the answer replaces it.
  LoadMarkedDocument(w.editor, "<p>one <a href=\"https://a.example/\">t|wo</a> three</p>");
  dialogs.AnswerInputBox(" https://b.example/ ");
  w.editor.ExecCommand(cmd::kHyperlink, opt::kPromptUser);
  EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), "<p>one <a href=\"https://b.example/\">two</a> three</p>");
  ASSERT_EQ(dialogs.inputBoxes().size(), 3u);
  EXPECT_EQ(dialogs.inputBoxes()[0].prompt, "链接的网址：");
  EXPECT_EQ(dialogs.inputBoxes()[0].title, "插入超链接");
  EXPECT_EQ(dialogs.inputBoxes()[0].initialText, "http://");
  EXPECT_EQ(dialogs.inputBoxes()[2].initialText, "https://a.example/");

  // A picture: an address, a file of this computer, a file that is not there, a cancel.
  dialogs.AnswerInputBox("https://a.example/p.gif");
  dialogs.AnswerInputBox(picturePath);
  dialogs.AnswerInputBox(folder.file("没有.png"));
  dialogs.AnswerInputBox(std::nullopt);
  LoadMarkedDocument(w.editor, "<p>a|b</p>");
  for (int i = 0; i < 4; ++i) w.editor.ExecCommand(cmd::kImage, opt::kPromptUser);
  EXPECT_EQ(BodyOf(w.editor.DocumentHTML()),
            "<p>a<img src=\"https://a.example/p.gif\"><img src=\"" + pictureUrl + "\">b</p>");
  ASSERT_EQ(dialogs.inputBoxes().size(), 7u);
  EXPECT_EQ(dialogs.inputBoxes()[3].title, "插入图片");
  EXPECT_FALSE(dialogs.inputBoxes()[3].fileFilter.empty());
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "找不到图片文件“" + folder.file("没有.png") + "”。");
  // The file's picture is shown: the page may load pictures of this computer.
  EXPECT_TRUE(WaitFor([&] {
    return EvaluateInEditor(w.editor, "document.images[1].complete && document.images[1].naturalWidth").toInt() == 4;
  }));
}

TEST(HtmlEditorControl, FindSelectsTheNextMatchForEachPressOfTheFindDialog) {
  EditorWindow w;
  LoadMarkedDocument(w.editor, "<p>|One two three two</p>");
  testsupport::ScriptedDialogs dialogs;
  dialogs.AnswerFindDialog({{"TWO", false, false}, {"TWO", true, false}, {"three", false, false}, {"one", true, false},
                            {"One", true, true}, {"", false, false}});
  w.editor.ExecCommand(cmd::kFindText, opt::kPromptUser);
  ASSERT_EQ(dialogs.findDialogs().size(), 1u);
  EXPECT_EQ(dialogs.findDialogs()[0].found, (std::vector<bool>{true, false, true, false, true, false}));
  EXPECT_EQ(SelectedText(w.editor), "One");
  // Browse mode: the find still works.
  w.editor.SetMode(EditorMode::Browse);
  dialogs.AnswerFindDialog({{"three", false, false}});
  w.editor.ExecCommand(cmd::kFindText, opt::kPromptUser);
  EXPECT_EQ(dialogs.findDialogs()[1].found, std::vector<bool>{true});
  EXPECT_EQ(SelectedText(w.editor), "three");
}


// The document as the page serializes it now, read without the control.
std::string PageDocument(platform::HtmlEditorControl& editor) {
  return EvaluateInEditor(editor,
                          "var d = document, empty = !d.doctype && !d.documentElement.attributes.length && "
                          "!d.head.childNodes.length && !d.body.childNodes.length && !d.head.attributes.length && "
                          "!d.body.attributes.length; empty ? '' : (d.doctype ? new XMLSerializer().serializeToString(d.doctype) : '') + "
                          "d.documentElement.outerHTML")
      .toString()
      .toStdString();
}

TEST(HtmlEditorControl, TypingIsReportedAndReadAtOnce) {
  EditorWindow w;
  int reports = 0;
  w.editor.DocumentChanged = [&] { ++reports; };
  LoadMarkedDocument(w.editor, "<p>日记|</p>");
  reports = 0;
  EXPECT_FALSE(w.editor.HasUnreadChanges());
  testsupport::FocusEditor(w.editor);
  QTest::keyClicks(w.editor.inputWidget(), "abc");
  // Read at once, the document holds every key typed so far.
  EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), "<p>日记abc</p>");
  EXPECT_EQ(BodyOf(w.editor.LastReadHTML()), "<p>日记abc</p>");
  // More typing is reported (a burst as one report) and read without waiting.
  QTest::keyClicks(w.editor.inputWidget(), "de");
  EXPECT_TRUE(WaitFor([&] { return w.editor.HasUnreadChanges(); }));
  EXPECT_GE(reports, 1);
  bool read = false;
  w.editor.ReadSoon([&](bool ok) { read = ok; });
  EXPECT_TRUE(WaitFor([&] { return read; }));
  EXPECT_EQ(BodyOf(w.editor.LastReadHTML()), "<p>日记abcde</p>");
  EXPECT_FALSE(w.editor.HasUnreadChanges());
  // Nothing changed: nothing is reported.
  reports = 0;
  QTest::qWait(300);
  EXPECT_EQ(reports, 0);
  EXPECT_FALSE(w.editor.HasUnreadChanges());
}

// The page sends only what changed since the last read: the copy stays equal to the page's document
// whatever changes where, characters beyond the BMP included.
TEST(HtmlEditorControl, ReadsFollowChangesAnywhereInTheDocument) {
  EditorWindow w;
  w.editor.SetDocumentHTML("<p id=\"a\">甲乙丙 😀 one</p><p id=\"b\">中间 😁</p><p id=\"c\">末尾 end</p>");
  EXPECT_EQ(w.editor.DocumentHTML(), PageDocument(w.editor));
  const char* edits[] = {
      "document.getElementById('a').firstChild.insertData(0, '前')",
      "document.getElementById('b').firstChild.data = '中间 😂'",  // the same high surrogate
      "document.getElementById('b').firstChild.data = '中间 x'",
      "document.getElementById('c').firstChild.appendData(' 😀😀')",
      "document.getElementById('c').firstChild.data = '末尾 end'",
      "document.body.insertAdjacentHTML('afterbegin', '<h1>标题</h1>')",
      "document.body.removeChild(document.body.firstChild)",
      "document.getElementById('b').remove()",
      "document.body.innerHTML = ''",
      "document.body.innerHTML = '<p>新的</p>'",
      // Outside the body's children: the head, the body's and the root's own attributes, what stands
      // between and after head and body, the doctype.
      "document.head.innerHTML = '<title>题</title><style>p { color: red }</style>'",
      "document.body.setAttribute('bgcolor', '#ffeeee')",
      "document.documentElement.setAttribute('lang', 'zh')",
      "document.documentElement.insertBefore(document.createComment(' 注 '), document.body)",
      "document.documentElement.appendChild(document.createTextNode('\\n'))",
      "document.insertBefore(document.implementation.createDocumentType('html', '', ''), document.documentElement)",
      // Children of the body that are no elements, and characters the markup escapes.
      "document.body.appendChild(document.createTextNode('a < b & c > d \\u00a0 e'))",
      "document.body.insertBefore(document.createComment('x'), document.body.firstChild)",
      "document.body.lastChild.data = '<tag> & more'",
      // A change deep inside a child, then the child moved into another.
      "document.body.insertAdjacentHTML('beforeend', '<div id=\"d\"><ul><li><b>一</b></li></ul></div><p id=\"q\">二</p>')",
      "document.querySelector('#d b').firstChild.data = '改'; document.getElementById('q').appendChild(document.getElementById('d'))",
      "document.querySelector('#d b').firstChild.data = '再改'",
      "document.body.removeAttribute('bgcolor'); document.body.firstChild.remove()",
      "document.head.remove()",
  };
  for (const char* edit : edits) {
    SCOPED_TRACE(edit);
    EvaluateInEditor(w.editor, edit);
    bool read = false;
    w.editor.ReadSoon([&](bool ok) { read = ok; });
    ASSERT_TRUE(WaitFor([&] { return read; }));
    EXPECT_EQ(w.editor.LastReadHTML(), PageDocument(w.editor));
  }
  // Many small changes at random places between reads, each read checked against the page.
  w.editor.SetDocumentHTML("<p>一</p><p>二 <b>粗</b></p><table><tr><td>格</td></tr></table><p>三</p>");
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    EvaluateInEditor(w.editor,
                     "var seed = " + std::to_string(round * 7919 + 17) + ";"
                     "function rnd(n) { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; }"
                     "for (var k = 0; k < 1 + rnd(4); k++) {"
                     "  var all = document.body.querySelectorAll('*'), kids = document.body.childNodes;"
                     "  var e = all.length ? all[rnd(all.length)] : document.body;"
                     "  switch (rnd(6)) {"
                     "    case 0: e.appendChild(document.createTextNode('字' + k)); break;"
                     "    case 1: if (e !== document.body && e.parentNode) e.remove(); break;"
                     "    case 2: document.body.insertBefore(document.createElement('p'), kids[rnd(kids.length + 1)] || null)"
                     "              .textContent = '新' + k; break;"
                     "    case 3: e.setAttribute('title', 't' + k); break;"
                     "    case 4: if (kids.length > 1) document.body.appendChild(kids[rnd(kids.length)]); break;"
                     "    case 5: if (e.firstChild && e.firstChild.nodeType === 3) e.firstChild.data += '改'; break;"
                     "  }"
                     "}; true");
    EXPECT_EQ(w.editor.DocumentHTML(), PageDocument(w.editor));
  }
}

TEST(HtmlEditorControl, DocumentsOver2MBAreWrittenAndReadWhole) {
  EditorWindow w;
  std::string body;
  for (int i = 0; body.size() < 3 * 1024 * 1024; ++i) {
    body += "<p>第" + std::to_string(i) + "段：今天天气很好，我们去公园散步。\"quoted\" \\ back\tslash</p>";
  }
  w.editor.SetDocumentHTML("<p>开头</p>" + body);
  const std::string read = w.editor.DocumentHTML();
  EXPECT_EQ(read, "<html><head></head><body><p>开头</p>" + body + "</body></html>");
  EXPECT_EQ(EvaluateInEditor(w.editor, "document.body.childNodes.length").toInt(),
            static_cast<int>(std::count(body.begin(), body.end(), '<') / 2 + 1));
  // A change in the middle reaches the copy, which stays whole.
  EvaluateInEditor(w.editor, "document.body.childNodes[5000].firstChild.data = '改过的段落'");
  EXPECT_EQ(w.editor.DocumentHTML(), PageDocument(w.editor));
  EXPECT_NE(w.editor.LastReadHTML().find("<p>改过的段落</p>"), std::string::npos);
}

// A long document shows its first blocks before the rest reaches the page; whatever reads the document
// meanwhile gets all of it, byte for byte, whatever the cut of its first screen fell into. The window is
// hidden, so the page adds nothing on its own: the read finds the rest still to come.
TEST(HtmlEditorControl, ALongDocumentReadsBackWholeAfterItsFirstScreenWasShown) {
  EditorWindow w(false);
  std::string paragraphs;
  for (int i = 0; paragraphs.size() < 200 * 1024; ++i) {
    paragraphs += "<p>第" + std::to_string(i) + "段：今天天气很好，<b>我们</b>去公园散步。\"quoted\" \\ 😀</p>";
  }
  std::string table = "<table><tbody>";
  for (int i = 0; i < 3000; ++i) table += "<tr><td>格" + std::to_string(i) + "</td><td>😀</td></tr>";
  table += "</tbody></table>";
  struct Case {
    const char* name;
    std::string html;  // as the page serializes it
  };
  const std::string start = "<html><head></head><body>", end = "</body></html>";
  const std::vector<Case> cases = {
      {"paragraphs", start + paragraphs + end},
      {"one block around everything", start + "<div>" + paragraphs + "</div>" + end},
      {"a head longer than the first screen",
       "<html><head><title>" + std::string(40 * 1024, 'h') + "</title></head><body bgcolor=\"#ffffff\">" + paragraphs + end},
      {"a table the first screen cuts", start + "<p>开头</p>" + table + "<p>结尾</p>" + end},
      {"a character of two units on the cut", start + "<p>" + std::string(32 * 1024 - 29, 'a') + "😀😀😀😀</p>" + paragraphs + end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.editor.SetDocumentHTML("");
    ASSERT_EQ(w.editor.DocumentHTML(), "");
    w.editor.SetDocumentHTML(c.html);
    const std::optional<std::string> read = w.editor.ReadDocument();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(*read == c.html) << read->size() << " bytes read of " << c.html.size();
    EXPECT_EQ(EvaluateInEditor(w.editor, "document.documentElement.outerHTML.length").toLongLong(),
              static_cast<qlonglong>(QString::fromStdString(c.html).size()));
  }
  // The first screen is shown first: the rest stays to come until something needs it.
  w.editor.SetDocumentHTML(cases[0].html);
  const int shown = EvaluateInEditor(w.editor, "document.body.childNodes.length").toInt();
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, static_cast<int>(std::count(paragraphs.begin(), paragraphs.end(), '<') / 4));
  // A command waits for the rest as well: everything is there for it to act on.
  w.editor.ExecCommand(cmd::kSelectAll, opt::kPromptUser);
  EXPECT_EQ(EvaluateInEditor(w.editor, "document.body.childNodes.length").toInt(),
            static_cast<int>(std::count(paragraphs.begin(), paragraphs.end(), '<') / 4));
  EXPECT_TRUE(w.editor.DocumentHTML() == cases[0].html);
}

// A page that does not answer in time gives no document: the read fails, and is never taken for the
// document (an empty one, or the one last read). The page answers again once it is free.
TEST(HtmlEditorControl, AReadThatIsNotAnsweredInTimeFails) {
  EditorWindow w;
  w.editor.SetDocumentHTML("<p>写好的</p>");
  ASSERT_EQ(BodyOf(w.editor.DocumentHTML()), "<p>写好的</p>");
  w.editor.SetAnswerTimeout(300);
  EvaluateInEditor(w.editor, "document.body.firstChild.textContent = '改了'; true");
  w.editor.view()->page()->runJavaScript("var until = Date.now() + 2000; while (Date.now() < until) {}",
                                         QWebEngineScript::ApplicationWorld);
  EXPECT_FALSE(w.editor.ReadDocument().has_value());
  EXPECT_EQ(BodyOf(w.editor.LastReadHTML()), "<p>写好的</p>");
  w.editor.SetAnswerTimeout(30000);
  const std::optional<std::string> read = w.editor.ReadDocument();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(BodyOf(*read), "<p>改了</p>");
}

// A large paste is put into the document whole and at once: plain text as paragraphs like the one at
// the caret, HTML as it is. A paste larger than the document takes is refused with a message before it
// reaches the page, by the keys and by the command alike, and the document stays as it was.
TEST(HtmlEditorControl, ALargePasteIsTakenWholeAndATooLargeOneIsRefused) {
  EditorWindow w;
  testsupport::FocusEditor(w.editor);
  // Lines of text, and the paragraphs they become (markup escaped, doubled blanks kept).
  auto escaped = [](std::string line) {
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"  ", " &nbsp;"}}) {
      for (std::size_t at = 0; (at = line.find(from, at)) != std::string::npos; at += to.size()) line.replace(at, from.size(), to);
    }
    return line;
  };
  std::string text, html, expectedText = "<p>前面";
  for (int i = 0; text.size() < 300 * 1024; ++i) {
    const std::string line = "第" + std::to_string(i) + "行：今天  天气很好 & <我们> 去公园散步。";
    text += line + (i % 2 ? "\r\n" : "\n");
    expectedText += escaped(line) + "</p><p>";
    html += "<p>第" + std::to_string(i) + "段 <b>粗</b></p>";
  }
  text += "最后一行";
  expectedText += "最后一行后面</p><p>下一段</p>";
  struct Case {
    const char* name;
    bool byKeys;
    std::function<void()> fill;
    std::string body;
    std::string caretAt;  // the body around a "|" typed after the paste
  };
  const std::vector<Case> cases = {
      {"text by the keys", true, [&] { QApplication::clipboard()->setText(QString::fromStdString(text)); }, expectedText,
       "最后一行|后面"},
      {"text by the command", false, [&] { QApplication::clipboard()->setText(QString::fromStdString(text)); },
       expectedText, "最后一行|后面"},
      {"HTML by the keys", true,
       [&] {
         auto* data = new QMimeData;
         data->setHtml(QString::fromStdString("<meta charset=\"utf-8\"><style>p{}</style>" + html));
         data->setText(QStringLiteral("文字"));
         QApplication::clipboard()->setMimeData(data);
       },
       "<p>前面</p>" + html + "<p>后面</p><p>下一段</p>", "</p><p>|后面</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadMarkedDocument(w.editor, "<p>前面|后面</p><p>下一段</p>");
    c.fill();
    if (c.byKeys) {
      QTest::keyClick(w.editor.inputWidget(), Qt::Key_V, Qt::ControlModifier);
    } else {
      w.editor.ExecCommand(cmd::kPaste, opt::kPromptUser);
    }
    EXPECT_TRUE(WaitFor([&] { return BodyOf(w.editor.DocumentHTML()) != "<p>前面后面</p><p>下一段</p>"; }));
    const std::string body = BodyOf(w.editor.DocumentHTML());
    EXPECT_TRUE(body == c.body) << body.substr(0, 300) << "\n...\n" << body.substr(body.size() - std::min<std::size_t>(body.size(), 300));
    // The caret stands behind what was pasted.
    QTest::keyClicks(w.editor.inputWidget(), QStringLiteral("|"));
    EXPECT_NE(BodyOf(w.editor.DocumentHTML()).find(c.caretAt), std::string::npos);
  }

  // Too large: refused, by the keys and by the command.
  QApplication::clipboard()->setText(QString(platform::HtmlEditorControl::kLargestPaste + 1, QLatin1Char('x')));
  for (bool byKeys : {true, false}) {
    SCOPED_TRACE(byKeys);
    LoadMarkedDocument(w.editor, "<p>前面|后面</p>");
    testsupport::ScriptedDialogs dialogs;
    if (byKeys) {
      QTest::keyClick(w.editor.inputWidget(), Qt::Key_V, Qt::ControlModifier);
    } else {
      w.editor.ExecCommand(cmd::kPaste, opt::kPromptUser);
    }
    ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.messageBoxes()[0].text, "要粘贴的内容太多了，一次最多能粘贴 200 万字，请分几次粘贴。");
    EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), "<p>前面后面</p>");
  }
}

// The space kept clear above the document (for the toolbar over the page's top) and the screen-at-a-time
// layout of a long document are the page's: the first line starts below the space, and the document reads
// back exactly as written.
TEST(HtmlEditorControl, TheTopInsetAndTheLayoutOfALongDocumentStayOutOfTheDocument) {
  platform::Window window(platform::WindowDesign{.title = "编辑器", .width = 700, .height = 520});
  platform::HtmlEditorControl editor;
  window.Build = [&] { editor.Create(window, {.place = {10, 10, 640, 470}, .topInset = 14}); };
  platform::LoadWindow(window, false);
  ASSERT_TRUE(WaitFor([&] { return editor.IsReady(); }));
  struct Case {
    const char* name;
    int paragraphs;
    const char* layoutOfTheLast;
  };
  for (const Case& c : {Case{"short", 3, "visible"}, Case{"long", 3000, "auto"}, Case{"short again", 1, "visible"}}) {
    SCOPED_TRACE(c.name);
    std::string body;
    for (int i = 0; i < c.paragraphs; ++i) body += "<p>第" + std::to_string(i) + "段</p>";
    editor.SetDocumentHTML(body);
    EXPECT_EQ(editor.DocumentHTML(), "<html><head></head><body>" + body + "</body></html>");
    const double top = EvaluateInEditor(editor, "document.body.firstChild.getBoundingClientRect().top").toDouble();
    const double margin = EvaluateInEditor(editor, "parseFloat(getComputedStyle(document.body).marginTop)").toDouble();
    EXPECT_GE(top, 14 + margin);
    EXPECT_EQ(EvaluateInEditor(editor, "getComputedStyle(document.body.lastChild).contentVisibility").toString().toStdString(),
              c.layoutOfTheLast);
    // Typing at the end of a long document still reaches the copy.
    EvaluateInEditor(editor, "document.body.lastChild.firstChild.appendData('!')");
    EXPECT_NE(editor.DocumentHTML().find("段!</p></body>"), std::string::npos);
  }
  platform::DestroyWindow(window);
  testsupport::ProcessDeferredDeletes();
}

TEST(HtmlEditorControl, DocumentScriptsNeverRunAndLinksNeverReplaceThePage) {
  EditorWindow w;
  testsupport::RecordingLauncher launcher;  // links clicked in browse mode open here, not in a browser
  const std::string doc =
      "<html><head><meta http-equiv=\"refresh\" content=\"0;url=https://example.com/\">"
      "<script>document.documentElement.setAttribute('data-ran', 'head')</script></head>"
      "<body onload=\"document.body.setAttribute('data-ran', 'onload')\">"
      "<p><a id=\"web\" href=\"https://example.com/\">web</a> <a id=\"js\" href=\"javascript:document.title='ran'\">js</a>"
      " <a id=\"blank\" href=\"https://example.com/\" target=\"_blank\">new window</a></p>"
      "<img src=\"missing.png\" onerror=\"document.body.setAttribute('data-ran', 'onerror')\">"
      "<form action=\"https://example.com/\"><button id=\"post\">post</button></form>"
      "<script>document.body.setAttribute('data-ran', 'body')</script></body></html>";
  const QUrl start = w.editor.view()->page()->url();
  for (EditorMode mode : {EditorMode::Browse, EditorMode::Edit}) {
    SCOPED_TRACE(static_cast<int>(mode));
    w.editor.SetMode(mode);
    w.editor.SetDocumentHTML(doc);
    const std::string written = w.editor.DocumentHTML();
    for (const char* id : {"web", "js", "blank", "post"}) {
      const QVariantList at = EvaluateInEditor(w.editor, std::string("var r = document.getElementById('") + id +
                                                             "').getBoundingClientRect(); [r.left + 3, r.top + 3]")
                                  .toList();
      ASSERT_EQ(at.size(), 2);
      QTest::mouseClick(w.editor.inputWidget(), Qt::LeftButton, {}, QPoint(at[0].toInt(), at[1].toInt()));
    }
    QTest::qWait(1000);
    EXPECT_EQ(w.editor.view()->page()->url(), start);
    EXPECT_EQ(w.editor.DocumentHTML(), written);
    EXPECT_EQ(written.find("data-ran=\""), std::string::npos);
    EXPECT_FALSE(EvaluateInEditor(w.editor, "document.title === 'ran' || document.querySelector('[data-ran]') !== null").toBool());
  }
  EXPECT_TRUE(w.editor.IsReady());
  // Only the browse-mode clicks on the two web links reached the launcher.
  EXPECT_EQ(launcher.addresses(), (std::vector<std::string>{"https://example.com/", "https://example.com/"}));
}

TEST(HtmlEditorControl, MouseEventsComeFromTheViewsInnerWidgetAndNoBrowserMenuOpens) {
  EditorWindow w;
  std::vector<std::pair<int, int>> moves, rightPresses;
  w.editor.MouseMoved = [&](int x, int y, int) { moves.emplace_back(x, y); };
  w.editor.RightButtonDown = [&](int x, int y, int) { rightPresses.emplace_back(x, y); };
  LoadMarkedDocument(w.editor, "<p>one two</p>");
  QWidget* inner = w.editor.inputWidget();
  ASSERT_NE(inner, nullptr);
  QTest::mouseMove(inner, QPoint(30, 40));
  QMouseEvent move(QEvent::MouseMove, QPointF(31, 41), inner->mapToGlobal(QPointF(31, 41)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(inner, &move);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back(), std::make_pair(31, 41));
  QTest::mousePress(inner, Qt::RightButton, {}, QPoint(50, 20));
  QTest::mouseRelease(inner, Qt::RightButton, {}, QPoint(50, 20));
  EXPECT_TRUE(WaitFor([&] { return !rightPresses.empty(); }));
  EXPECT_EQ(rightPresses, (std::vector<std::pair<int, int>>{{50, 20}}));
  QTest::qWait(300);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(w.editor.view()->findChildren<QMenu*>().isEmpty());
  // A left click raises neither.
  QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(50, 20));
  QTest::qWait(50);
  EXPECT_EQ(rightPresses.size(), 1u);
}

TEST(HtmlEditorControl, KeepsTheDocumentBeforeThePageLoadsAndAcrossLoadsOfItsWindow) {
  platform::Window window({.title = "编辑器", .width = 700, .height = 520});
  platform::HtmlEditorControl editor;
  window.Build = [&] { editor.Create(window, {.place = {10, 10, 640, 470}}); };
  // Before the window is loaded, and before the page is there.
  editor.SetDocumentHTML("<p>早</p>");
  EXPECT_EQ(editor.DocumentHTML(), "<p>早</p>");
  platform::LoadWindow(window, false);
  EXPECT_FALSE(editor.IsReady());
  editor.SetDocumentHTML("<p>还没好</p>");
  editor.SetMode(EditorMode::Browse);
  EXPECT_EQ(editor.DocumentHTML(), "<p>还没好</p>");
  ASSERT_TRUE(WaitFor([&] { return editor.IsReady(); }));
  EXPECT_EQ(editor.DocumentHTML(), "<html><head></head><body><p>还没好</p></body></html>");
  EXPECT_EQ(EvaluateInEditor(editor, "document.designMode").toString(), QStringLiteral("off"));
  // The window goes: the document as last read stays, and the next load shows it again.
  platform::DestroyWindow(window);
  testsupport::ProcessDeferredDeletes();
  EXPECT_FALSE(editor.IsReady());
  EXPECT_EQ(editor.DocumentHTML(), "<html><head></head><body><p>还没好</p></body></html>");
  platform::LoadWindow(window, false);
  ASSERT_TRUE(WaitFor([&] { return editor.IsReady(); }));
  EXPECT_EQ(editor.DocumentHTML(), "<html><head></head><body><p>还没好</p></body></html>");
  EXPECT_EQ(editor.Mode(), EditorMode::Browse);
  platform::DestroyWindow(window);
  testsupport::ProcessDeferredDeletes();
}

TEST(HtmlEditorControl, StartedLaterMakesItsPageOnlyOnStartPageAndKeepsTheDocumentMeanwhile) {
  platform::Window window({.title = "编辑器", .width = 700, .height = 520});
  platform::HtmlEditorControl editor;
  window.Build = [&] { editor.Create(window, {.place = {10, 10, 640, 470}, .startLater = true}); };
  platform::LoadWindow(window, false);
  // The view has its place on the window; no page is loading.
  ASSERT_NE(editor.view(), nullptr);
  EXPECT_EQ(editor.widget()->geometry(), QRect(10, 10, 640, 470));
  QTest::qWait(300);
  EXPECT_FALSE(editor.IsReady());
  EXPECT_EQ(editor.inputWidget(), nullptr);
  editor.SetDocumentHTML("<p>稍后</p>");
  editor.SetMode(EditorMode::Browse);
  EXPECT_EQ(editor.DocumentHTML(), "<p>稍后</p>");
  editor.StartPage();
  ASSERT_TRUE(WaitFor([&] { return editor.IsReady(); }));
  EXPECT_EQ(editor.DocumentHTML(), "<html><head></head><body><p>稍后</p></body></html>");
  EXPECT_EQ(EvaluateInEditor(editor, "document.designMode").toString(), QStringLiteral("off"));
  EXPECT_NE(editor.inputWidget(), nullptr);
  // A second start keeps the page and its document.
  editor.StartPage();
  EXPECT_TRUE(editor.IsReady());
  EXPECT_EQ(BodyOf(editor.DocumentHTML()), "<p>稍后</p>");
  platform::DestroyWindow(window);
  testsupport::ProcessDeferredDeletes();
}

TEST(HtmlEditorControl, APageWhoseProcessEndsComesBackWithTheDocument) {
  EditorWindow w;
  w.editor.SetDocumentHTML("<p>留下</p>");
  ASSERT_EQ(BodyOf(w.editor.DocumentHTML()), "<p>留下</p>");
  const qint64 pid = w.editor.view()->page()->renderProcessPid();
  ASSERT_GT(pid, 0);
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return !w.editor.IsReady(); }, 5000));
  ASSERT_TRUE(WaitFor([&] { return w.editor.IsReady(); }));
  EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), "<p>留下</p>");
  w.editor.ExecCommand(cmd::kSelectAll, opt::kPromptUser);
  w.editor.ExecCommand(cmd::kBold, opt::kPromptUser);
  EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), "<p><b>留下</b></p>");
}

// A document in which the web engine ran none of the page's scripts (a missed injection, made here by
// taking them out of the page before its process is replaced) still gets them from the control.
TEST(HtmlEditorControl, APageLoadedWithoutItsScriptsGetsThemFromTheControl) {
  EditorWindow w;
  w.editor.SetDocumentHTML("<p>留下</p>");
  ASSERT_EQ(BodyOf(w.editor.DocumentHTML()), "<p>留下</p>");
  w.editor.view()->page()->scripts().clear();
  const qint64 pid = w.editor.view()->page()->renderProcessPid();
  ASSERT_GT(pid, 0);
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return !w.editor.IsReady(); }, 5000));
  ASSERT_TRUE(WaitFor([&] { return w.editor.IsReady(); }));
  EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), "<p>留下</p>");
  w.editor.ExecCommand(cmd::kSelectAll, opt::kPromptUser);
  w.editor.ExecCommand(cmd::kBold, opt::kPromptUser);
  EXPECT_EQ(BodyOf(w.editor.DocumentHTML()), "<p><b>留下</b></p>");
  EXPECT_EQ(EvaluateInEditor(w.editor, "typeof __diaryEditorAids").toString(), "object");
}



}  // namespace
