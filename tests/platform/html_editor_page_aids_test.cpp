// The editing page's aids through the real control offscreen: the handles of a selected picture and
// resizing by dragging them, links opened through the launcher, and the box that stands for a flash
// movie; none of them ever in the document as read.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/html_editor_control.h"
#include "support/html_editor_harness.h"
#include "support/recording_launcher.h"

namespace {

using platform::EditorMode;
using testsupport::EditorWindow;
using testsupport::EvaluateInEditor;
using testsupport::WaitFor;

// A picture of 4 x 2 pixels shown at 100 x 50.
const std::string kPicture =
    "<img id=\"pic\" src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAQAAAACCAIAAADwyuo0AAAAEElEQVR4nGM4EOALRwzIHACRegrpjkZQ"
    "pAAAAABJRU5ErkJggg==\" width=\"100\" height=\"50\">";
const std::string kPictureDocument = "<html><head></head><body><p>before " + kPicture + " after</p></body></html>";

// Builds the event with both the local point and its global position and delivers it
// synchronously, so a press, each move and the release can be sent one by one with their own
// button states, which a drag needs and a single click helper cannot give.
void SendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers keys = Qt::NoModifier) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, keys);
  QApplication::sendEvent(widget, &event);
}

// The element's box in the page (and in the control's inner widget): left, top, width, height.
QRectF BoxOf(platform::HtmlEditorControl& editor, const std::string& id) {
  const QVariantList box = EvaluateInEditor(editor, "var r = document.getElementById('" + id +
                                                        "').getBoundingClientRect(); [r.left, r.top, r.width, r.height]")
                               .toList();
  // Any result other than four numbers, as when the element is missing, gives an empty rectangle,
  // so a size check fails rather than the test clicking at an arbitrary point.
  if (box.size() != 4) return {};
  return {box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble()};
}

// Clicks go to the control's input widget, the same widget SendMouse targets, at the point rounded
// to whole pixels.
void ClickAt(platform::HtmlEditorControl& editor, QPointF at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
  QTest::mouseClick(editor.inputWidget(), Qt::LeftButton, keys, at.toPoint());
}

// Asks the page's aids object, not the markup, whether handles are shown: null means none, and the
// markup must never hold them anyway.
bool HandlesShown(platform::HtmlEditorControl& editor) {
  return EvaluateInEditor(editor, "__diaryEditorAids.handles() !== null").toBool();
}

// Reads the attributes rather than the rendered size, so the result is what the saved document
// would hold, e.g. "100x50" for the picture as written.
std::string PictureSize(platform::HtmlEditorControl& editor) {
  return EvaluateInEditor(editor, "var p = document.getElementById('pic'); p.getAttribute('width') + 'x' + p.getAttribute('height')")
      .toString()
      .toStdString();
}

TEST(HtmlEditorPageAids, AClickedPictureShowsHandlesInEditModeOnlyAndNoneAreInTheDocument) {
  EditorWindow w;
  w.editor.SetDocumentHTML(kPictureDocument);
  const std::string written = w.editor.DocumentHTML();
  // The document must read back byte for byte before any aid appears, so every later equality
  // check measures only what the aids add.
  ASSERT_EQ(written, kPictureDocument);
  ASSERT_FALSE(HandlesShown(w.editor));
  const QRectF picture = BoxOf(w.editor, "pic");
  // The starting box matches the width and height attributes; the padded box checked after the
  // click is derived from it.
  ASSERT_EQ(picture.size(), QSizeF(100, 50));

  ClickAt(w.editor, picture.center());
  ASSERT_TRUE(WaitFor([&] { return HandlesShown(w.editor); }));
  // The handles are painted around the picture, and the text beside it stays where it was.
  EXPECT_EQ(EvaluateInEditor(w.editor, "getComputedStyle(document.getElementById('pic')).paddingLeft").toString(), "7px");
  // With 7 px padding on every side the box grows from 100x50 to 114x64 and its top left corner
  // moves by -7, -7.
  EXPECT_EQ(BoxOf(w.editor, "pic"), picture.adjusted(-7, -7, 7, 7));
  // Nothing of them in any read of the document, nor in its markup or its elements' attributes.
  EXPECT_EQ(w.editor.DocumentHTML(), written);
  EXPECT_EQ(EvaluateInEditor(w.editor, "document.documentElement.outerHTML").toString().toStdString(), written);
  // Counts elements with a style or class attribute plus style elements; zero means the padding
  // above leaves no trace in the DOM.
  EXPECT_EQ(EvaluateInEditor(w.editor, "document.querySelectorAll('[style],[class],style').length").toInt(), 0);

  // Browse mode shows no handles, and a click there selects no picture.
  w.editor.SetMode(EditorMode::Browse);
  EXPECT_TRUE(WaitFor([&] { return !HandlesShown(w.editor); }));
  ASSERT_EQ(EvaluateInEditor(w.editor, "document.designMode").toString(), "off");
  ClickAt(w.editor, picture.center());
  // In browse mode there is no state to wait for, so a fixed pause gives the click time to act
  // before checking that no handles appeared.
  QTest::qWait(200);
  EXPECT_FALSE(HandlesShown(w.editor));
  EXPECT_EQ(EvaluateInEditor(w.editor, "getComputedStyle(document.getElementById('pic')).paddingLeft").toString(), "0px");

  // Back in edit mode a click on the text takes the handles away again.
  w.editor.SetMode(EditorMode::Edit);
  // Waits for designMode to be on again, so the next click is handled in edit mode.
  ASSERT_TRUE(WaitFor([&] { return EvaluateInEditor(w.editor, "document.designMode").toString() == "on"; }));
  ClickAt(w.editor, picture.center());
  ASSERT_TRUE(WaitFor([&] { return HandlesShown(w.editor); }));
  const QRectF after = BoxOf(w.editor, "pic");
  // The box is read again because the padding has widened it; 30 px right of that box the click
  // lands on the text after the picture.
  ClickAt(w.editor, QPointF(after.right() + 30, picture.center().y()));
  EXPECT_TRUE(WaitFor([&] { return !HandlesShown(w.editor); }));
  EXPECT_EQ(w.editor.DocumentHTML(), written);
}

TEST(HtmlEditorPageAids, DraggingAHandleResizesThePictureThroughItsWidthAndHeight) {
  struct Case {
    const char* name;
    int column, row;  // 0 left or top, 1 middle, 2 right or bottom
    int dx, dy;
    const char* size;
  };
  // Worked numbers: bottom right by 50, 10 compares 50/100 with 10/50 and takes 0.5, giving
  // 150x75; by 5, 50 the larger is 50/50 = 1, giving 200x100; the top left by -20, -4 grows by 0.2
  // to 120x60. The top edge dragged 200 down would leave a negative height, and the result shows a
  // floor of 8.
  const std::vector<Case> cases = {
      // Corners keep the proportions, scaled by the larger movement.
      {"bottom right corner", 2, 2, 50, 10, "150x75"},
      {"bottom right corner, mostly down", 2, 2, 5, 50, "200x100"},
      {"top left corner", 0, 0, -20, -4, "120x60"},
      {"top right corner, smaller", 2, 0, -50, 0, "50x25"},
      // Edges change one side.
      {"right edge", 2, 1, 30, 9, "130x50"},
      {"bottom edge", 1, 2, 7, 25, "100x75"},
      {"left edge", 0, 1, 40, 0, "60x50"},
      {"top edge past the bottom", 1, 0, 0, 200, "100x8"},
  };
  // One window serves every case; each case writes the document anew, so every drag starts from
  // 100x50.
  EditorWindow w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.editor.SetDocumentHTML(kPictureDocument);
    ASSERT_EQ(w.editor.DocumentHTML(), kPictureDocument);
    ClickAt(w.editor, BoxOf(w.editor, "pic").center());
    ASSERT_TRUE(WaitFor([&] { return HandlesShown(w.editor); }));
    // Handle positions are computed from this padded box, not from the picture's own 100x50.
    const QRectF box = BoxOf(w.editor, "pic");  // with the handles' margin
    // Maps 0, 1 or 2 to 3 px inside the start, the middle, or 3 px inside the end; for a 114-wide
    // box starting at x, column 2 gives x + 111.
    auto along = [](int place, double start, double length) {
      return place == 0 ? start + 3 : place == 2 ? start + length - 3 : start + length / 2;
    };
    const QPointF from(along(c.column, box.left(), box.width()), along(c.row, box.top(), box.height()));
    const QPointF to = from + QPointF(c.dx, c.dy);
    QWidget* inner = w.editor.inputWidget();
    SendMouse(inner, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Moves with the left button held are sent at the midpoint and then at the end, so the page
    // sees the drag in two steps before the release.
    SendMouse(inner, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    SendMouse(inner, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(inner, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    // Waits on the attributes and, on failure, prints the size actually reached.
    EXPECT_TRUE(WaitFor([&] { return PictureSize(w.editor) == c.size; })) << PictureSize(w.editor);
    // The document holds the new size in the attributes and nothing of the handles.
    std::string expected = kPictureDocument;
    const std::string oldSize = "width=\"100\" height=\"50\"";
    const std::string size = c.size;
    // Turns e.g. "150x75" into width="150" height="75" by splitting at the x.
    const std::string newSize = "width=\"" + size.substr(0, size.find('x')) + "\" height=\"" + size.substr(size.find('x') + 1) + "\"";
    // The expected document differs from the written one only in this attribute pair, so any
    // leftover handle markup fails the comparison.
    expected.replace(expected.find(oldSize), oldSize.size(), newSize);
    EXPECT_EQ(w.editor.DocumentHTML(), expected);
    // The picture stays selected, with its handles around its new size.
    EXPECT_TRUE(HandlesShown(w.editor));
  }
}

TEST(HtmlEditorPageAids, APressOnThePictureAwayFromItsHandlesResizesNothing) {
  EditorWindow w;
  w.editor.SetDocumentHTML(kPictureDocument);
  const QRectF picture = BoxOf(w.editor, "pic");
  ClickAt(w.editor, picture.center());
  ASSERT_TRUE(WaitFor([&] { return HandlesShown(w.editor); }));
  QWidget* inner = w.editor.inputWidget();
  // The press is at the picture's centre, far from every handle point the resize cases use, so the
  // drag that follows must not be taken as a resize.
  SendMouse(inner, QEvent::MouseButtonPress, picture.center(), Qt::LeftButton, Qt::LeftButton);
  SendMouse(inner, QEvent::MouseMove, picture.center() + QPointF(40, 20), Qt::NoButton, Qt::LeftButton);
  SendMouse(inner, QEvent::MouseButtonRelease, picture.center() + QPointF(40, 20), Qt::LeftButton, Qt::NoButton);
  // The selection survives the drag, and neither the size nor the document changes.
  EXPECT_TRUE(HandlesShown(w.editor));
  EXPECT_EQ(PictureSize(w.editor), "100x50");
  EXPECT_EQ(w.editor.DocumentHTML(), kPictureDocument);
}

TEST(HtmlEditorPageAids, DraggingAColumnBorderSetsTheWidthOfTheColumnsCells) {
  const std::string table =
      "<html><head></head><body><table border=\"1\" cellpadding=\"0\" cellspacing=\"0\"><tbody>"
      "<tr><td id=\"a1\" width=\"100\">a1</td><td id=\"b1\" width=\"100\">b1</td></tr>"
      "<tr><td id=\"a2\" width=\"100\">a2</td><td id=\"b2\" width=\"100\">b2</td></tr></tbody></table></body></html>";
  struct Case {
    const char* name;
    const char* cell;
    bool rightEdge;  // else the left edge
    int dx;
    const char* widths;  // a1 b1 a2 b2
    // Defaults to edit mode; only the browse case sets it.
    EditorMode mode = EditorMode::Edit;
  };
  // Dragging a2's right edge by 40 sets both cells of the first column to 140, so the width goes
  // to the whole column, not just the grabbed cell. A drag of -200 stops at 8, and the table's
  // left edge, with no column before it, changes nothing.
  const std::vector<Case> cases = {
      {"right edge of the first column", "a2", true, 40, "140 100 140 100"},
      {"left edge of the second column", "b1", false, -30, "70 100 70 100"},
      {"right edge of the last column", "b1", true, 25, "100 125 100 125"},
      {"narrower than the smallest", "a1", true, -200, "8 100 8 100"},
      {"the table's left edge", "a1", false, 40, "100 100 100 100"},
      {"in browse mode", "a2", true, 40, "100 100 100 100", EditorMode::Browse},
  };
  EditorWindow w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mode is set before the document is written, so the browse case loads straight into
    // browse mode.
    w.editor.SetMode(c.mode);
    w.editor.SetDocumentHTML(table);
    ASSERT_EQ(w.editor.DocumentHTML(), table);
    const QRectF cell = BoxOf(w.editor, c.cell);
    // Takes a point 1 px inside the cell's right or left side, at its vertical centre.
    const QPointF from(c.rightEdge ? cell.right() - 1 : cell.left() + 1, cell.center().y());
    const QPointF to = from + QPointF(c.dx, 0);
    QWidget* inner = w.editor.inputWidget();
    // A buttonless move comes first, so the page has the pointer over the border before the press
    // arrives.
    SendMouse(inner, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    SendMouse(inner, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(inner, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(inner, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    // A change of the document that comes after the release: once it is there, the drag has ended.
    EvaluateInEditor(w.editor, "document.body.appendChild(document.createElement('hr'))");
    ASSERT_TRUE(WaitFor([&] { return w.editor.DocumentHTML().find("<hr>") != std::string::npos; }));
    // Reads the four width attributes in the order a1 b1 a2 b2, the order of the case's string.
    const std::string widths =
        EvaluateInEditor(w.editor, "['a1', 'b1', 'a2', 'b2'].map(function (id) { return document.getElementById(id).getAttribute('width'); }).join(' ')")
            .toString()
            .toStdString();
    EXPECT_EQ(widths, c.widths);
    std::string expected = table;
    const std::vector<std::string> ids = {"a1", "b1", "a2", "b2"};
    std::string rest = c.widths;
    // Walks the space-separated widths in order, replacing each cell's width="100" with its new
    // value; after the last token there is no space, so rest becomes empty.
    for (const std::string& id : ids) {
      const std::string width = rest.substr(0, rest.find(' '));
      rest = rest.find(' ') == std::string::npos ? "" : rest.substr(rest.find(' ') + 1);
      const std::string old = "id=\"" + id + "\" width=\"100\"";
      expected.replace(expected.find(old), old.size(), "id=\"" + id + "\" width=\"" + width + "\"");
    }
    // The hr appended to mark the end of the drag belongs in the expectation too.
    expected.insert(expected.find("</body>"), "<hr>");
    EXPECT_EQ(w.editor.DocumentHTML(), expected);
  }
}

TEST(HtmlEditorPageAids, LinksOpenThroughTheLauncherOnABrowseClickOrAnEditCtrlClick) {
  EditorWindow w;
  testsupport::RecordingLauncher launcher;
  const std::string doc =
      "<html><head></head><body><p><a id=\"web\" href=\"https://example.com/page?a=1\">web</a> "
      "<a id=\"plain\" href=\"http://example.org/\"><b>bold</b> text</a> "
      "<a id=\"mail\" href=\"mailto:someone@example.com\">mail</a> "
      "<a id=\"script\" href=\"javascript:document.title='ran'\">script</a> "
      "<a id=\"file\" href=\"file:///etc/passwd\">file</a> "
      "<a id=\"relative\" href=\"notes.html\">relative</a> "
      "<a id=\"marker\" href=\"http://marker.example/\">marker</a></p></body></html>";
  struct Case {
    EditorMode mode;
    const char* id;
    bool ctrl;
    std::string opened;  // the address the launcher gets, or none
  };
  const std::vector<Case> cases = {
      {EditorMode::Browse, "web", false, "https://example.com/page?a=1"},
      {EditorMode::Browse, "plain", false, "http://example.org/"},
      {EditorMode::Browse, "mail", false, "mailto:someone@example.com"},
      {EditorMode::Browse, "script", false, ""},
      {EditorMode::Browse, "file", false, ""},
      {EditorMode::Browse, "relative", false, ""},
      {EditorMode::Edit, "web", false, ""},
      {EditorMode::Edit, "web", true, "https://example.com/page?a=1"},
      {EditorMode::Edit, "mail", true, "mailto:someone@example.com"},
      {EditorMode::Edit, "script", true, ""},
      {EditorMode::Edit, "file", true, ""},
  };
  // The page's address before any click; each case checks it is unchanged, so no link navigated
  // the page itself.
  const QUrl start = w.editor.view()->page()->url();
  for (const Case& c : cases) {
    const bool browse = c.mode == EditorMode::Browse;
    // The trace names the link and the way it was clicked, e.g. "web edit ctrl".
    SCOPED_TRACE(std::string(c.id) + (browse ? " browse" : c.ctrl ? " edit ctrl" : " edit"));
    w.editor.SetMode(c.mode);
    w.editor.SetDocumentHTML(doc);
    const std::string written = w.editor.DocumentHTML();
    // The launcher's record is cleared after the document is loaded, so each case sees only its
    // own clicks.
    launcher.Clear();
    // 3 px inside the link's top left corner; for "plain" the first thing inside is the bold
    // element, so the click lands on a child of the link rather than on the link itself.
    ClickAt(w.editor, BoxOf(w.editor, c.id).topLeft() + QPointF(3, 3), c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
    // A link that opens after it: once its address is there, the click before has had its effect.
    ClickAt(w.editor, BoxOf(w.editor, "marker").topLeft() + QPointF(3, 3), browse ? Qt::NoModifier : Qt::ControlModifier);
    // The marker must be the last address recorded, which orders it after whatever the first click
    // caused.
    ASSERT_TRUE(WaitFor([&] { return !launcher.addresses().empty() && launcher.addresses().back() == "http://marker.example/"; }));
    std::vector<std::string> expected;
    // Expects the case's address, if any, and then the marker, so an extra, repeated or missing
    // address fails the comparison.
    if (!c.opened.empty()) expected.push_back(c.opened);
    expected.push_back("http://marker.example/");
    EXPECT_EQ(launcher.addresses(), expected);
    // The page stays as it was.
    EXPECT_EQ(w.editor.view()->page()->url(), start);
    EXPECT_EQ(w.editor.DocumentHTML(), written);
    // The script link's address would set the title to "ran"; checking it shows the address was
    // not run in the page.
    EXPECT_FALSE(EvaluateInEditor(w.editor, "document.title === 'ran'").toBool());
  }
  // A plain click on a link in edit mode places the caret in it.
  w.editor.SetMode(EditorMode::Edit);
  w.editor.SetDocumentHTML(doc);
  // This time the click is at the centre and without Ctrl, so it should only move the caret into
  // the link's text, whose parent is the anchor.
  ClickAt(w.editor, BoxOf(w.editor, "web").center());
  EXPECT_TRUE(WaitFor([&] {
    return EvaluateInEditor(w.editor, "var n = getSelection().anchorNode; !!n && !!n.parentNode && n.parentNode.id === 'web'").toBool();
  }));
}

TEST(HtmlEditorPageAids, AFlashMovieShowsAsABoxWithItsFileNameThatIsNotInTheDocument) {
  EditorWindow w;
  // The first embed's source holds non-ASCII characters and an entity-escaped quote and is placed
  // absolutely at the page's top left; the second uses a backslashed path.
  const std::string doc =
      "<html><head></head><body><embed src=\"/home/用户/动画 &quot;一&quot;.swf\"; width=\"300\" height=\"200\" "
      "quality=\"high\" wmode=\"transparent\" align=\"right\" style=\"position: absolute; left:0; top:0\">"
      "<p>text</p><embed src=\"C:\\flash\\clock.swf\" width=\"120\" height=\"60\"></body></html>";
  for (EditorMode mode : {EditorMode::Edit, EditorMode::Browse}) {
    SCOPED_TRACE(static_cast<int>(mode));
    w.editor.SetMode(mode);
    w.editor.SetDocumentHTML(doc);
    const std::string written = w.editor.DocumentHTML();
    // The label is text inside the box's background image: the script decodes that image's URL,
    // strips everything outside the text element, and appends the ground colour, outline style and
    // rendered width.
    const std::string labels =
        EvaluateInEditor(w.editor,
                         "Array.prototype.map.call(document.getElementsByTagName('embed'), function (e) {"
                         "  var s = getComputedStyle(e); return decodeURIComponent(s.backgroundImage).replace(/.*<text[^>]*>|<\\/text>.*/g, '')"
                         "    + '|' + s.backgroundColor + '|' + s.outlineStyle + '|' + e.getBoundingClientRect().width; }).join('\\n')")
            .toString()
            .toStdString();
    // Each label is the fixed prefix plus only the part of the path after its last / or \, and
    // each box keeps its embed's width attribute, 300 and 120.
    EXPECT_EQ(labels,
              "Flash 动画：动画 &quot;一&quot;.swf|rgba(228, 232, 238, 0.6)|dashed|300\n"
              "Flash 动画：clock.swf|rgba(228, 232, 238, 0.6)|dashed|120");
    // Neither the label nor the background rule appears in the markup read through the control or
    // in the live DOM.
    EXPECT_EQ(written.find("Flash"), std::string::npos);
    EXPECT_EQ(written.find("background"), std::string::npos);
    EXPECT_EQ(EvaluateInEditor(w.editor, "document.documentElement.outerHTML.indexOf('Flash')").toInt(), -1);
  }
  // What the page shows there: the box's grey ground over the white page.
  const QImage shot = w.editor.view()->grab().toImage();
  const QColor ground = shot.pixelColor(5, 100);
  // The ground 228, 232, 238 at 0.6 over white gives about 239, 241, 245: red under 250 shows it
  // is not plain white, and blue exceeding red by about 6 shows it is a near-neutral grey rather
  // than a tint.
  EXPECT_LT(ground.red(), 250) << ground.name().toStdString();
  EXPECT_LT(ground.blue() - ground.red(), 10) << ground.name().toStdString();
}

}  // namespace
