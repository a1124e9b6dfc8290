/*
 * Drives the HTML editing control's real web page from tests by running scripts and spinning the
 * event loop until answers arrive. EvaluateInEditor is the base: it starts a script in the
 * application world and waits through WaitFor for the callback. LoadMarkedDocument, FocusEditor
 * and SelectedText are built on it. EditorWindow loads a window holding one editor and waits until
 * the page is ready; on destruction it destroys the window and flushes deferred deletes.
 */
#include "support/html_editor_harness.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>

#include "support/event_loop.h"

namespace testsupport {
namespace {

// Collects every text node first, then strips each '{', '}' or '|' in turn and records the node
// and offset where it stood; a later marker of the same kind overwrites an earlier one. A range
// wins over a caret, and with neither the selection is left empty. Returns the selected text.
const char kMarkSelection[] = R"js(
(function () {
  var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  var nodes = [], start = null, end = null, caret = null;
  while (walker.nextNode()) nodes.push(walker.currentNode);
  nodes.forEach(function (node) {
    var i;
    while ((i = node.data.search(/[{}|]/)) >= 0) {
      var mark = node.data[i];
      node.deleteData(i, 1);
      var point = {node: node, offset: i};
      if (mark === '{') start = point; else if (mark === '}') end = point; else caret = point;
    }
  });
  var sel = window.getSelection();
  sel.removeAllRanges();
  if (start && end) sel.setBaseAndExtent(start.node, start.offset, end.node, end.offset);
  else if (caret) sel.collapse(caret.node, caret.offset);
  return sel.toString();
})()
)js";

}  // namespace

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  return QTest::qWaitFor(condition, timeoutMs);
}

QVariant EvaluateInEditor(platform::HtmlEditorControl& editor, const std::string& script) {
  if (!editor.view()) return {};
  // Held in shared storage so that a callback arriving after the wait timed out writes into live
  // storage, not a dead stack variable.
  auto answer = std::make_shared<std::optional<QVariant>>();
  editor.view()->page()->runJavaScript(QString::fromStdString(script), QWebEngineScript::ApplicationWorld,
                                       [answer](const QVariant& value) { *answer = value; });
  WaitFor([&] { return answer->has_value(); });
  // Gives an empty QVariant when the page did not answer in time.
  return answer->value_or(QVariant());
}

void LoadMarkedDocument(platform::HtmlEditorControl& editor, const std::string& html) {
  editor.SetDocumentHTML(html);
  EvaluateInEditor(editor, kMarkSelection);
  editor.DocumentHTML();  // the markers' removal read, so that later reads start from here
}

std::string BodyOf(const std::string& documentHtml) {
  const std::string open = "<body>", close = "</body>";
  const size_t start = documentHtml.find(open);
  const size_t end = documentHtml.rfind(close);
  // Returns the input unchanged when either tag is missing or the two are out of order, and takes
  // the last closing tag: "<html><body><p>x</p></body></html>" gives "<p>x</p>".
  if (start == std::string::npos || end == std::string::npos || end < start) return documentHtml;
  return documentHtml.substr(start + open.size(), end - start - open.size());
}

void FocusEditor(platform::HtmlEditorControl& editor) {
  if (!editor.view()) return;
  editor.view()->window()->activateWindow();
  editor.view()->setFocus();
  EXPECT_TRUE(WaitFor([&] { return EvaluateInEditor(editor, "document.hasFocus()").toBool(); }))
      << "the editor's page did not get the focus";
}

std::string SelectedText(platform::HtmlEditorControl& editor) {
  return EvaluateInEditor(editor, "window.getSelection().toString()").toString().toStdString();
}

EditorWindow::EditorWindow(bool visible)
    : window(platform::WindowDesign{.title = "编辑器", .width = 700, .height = 520, .visible = visible}) {
  // Build is assigned before LoadWindow, so it is in place when the window is loaded and creates
  // the editor inside that window.
  window.Build = [this] { editor.Create(window, {.place = {10, 10, 640, 470}}); };
  platform::LoadWindow(window, false);
  EXPECT_TRUE(WaitFor([this] { return editor.IsReady(); })) << "the editing control's page did not load";
}

EditorWindow::~EditorWindow() {
  // The window is destroyed first, then deferred deletions are flushed so its widgets are gone
  // before the next test.
  platform::DestroyWindow(window);
  ProcessDeferredDeletes();
}

}  // namespace testsupport
