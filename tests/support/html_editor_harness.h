// Helpers for tests of the HTML editing control through its real page: wait until the page is ready, run
// a script in the control's world, put a selection into the document with markers, and read the body.
//
// Selection markers in a document's text: "|" is the caret, "{" and "}" the start and end of a selection.
// MarkSelection removes them from the document and puts the caret or selection where they stood.
#pragma once
#include <QVariant>
#include <functional>
#include <string>

#include "platform/html_editor_control.h"
#include "platform/window.h"

namespace testsupport {

// Runs the event loop until the condition holds or the time is up; the condition's last value.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 15000);

// Runs a script in the control's isolated world and waits for its answer.
QVariant EvaluateInEditor(platform::HtmlEditorControl& editor, const std::string& script);

// Replaces the document, waits until the page has it, and puts the caret or selection at the markers.
void LoadMarkedDocument(platform::HtmlEditorControl& editor, const std::string& html);

// The body's inner HTML of a document as DocumentHTML gives it ("" for the empty document).
std::string BodyOf(const std::string& documentHtml);

// Gives the editor the keyboard focus (its window activated) and waits until its page has it.
void FocusEditor(platform::HtmlEditorControl& editor);

// The selected text of the page.
std::string SelectedText(platform::HtmlEditorControl& editor);

// A window of 700 x 520 with one editing control at 10, 10, 640 x 470, loaded and ready.
class EditorWindow {
 public:
  explicit EditorWindow(bool visible = true);
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  platform::Window window;
  platform::HtmlEditorControl editor;
};

}  // namespace testsupport
