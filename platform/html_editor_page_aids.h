// What the editing page shows and does beyond editing, none of it ever part of the document:
//   - handles on the selected picture in edit mode: small squares at its corners and edge middles;
//     dragging one resizes the picture (a corner keeps its proportions) and the size is written into the
//     picture's width and height attributes;
//   - in edit mode the border at the right of a table cell can be dragged too: the width attributes of
//     the cells of that column follow;
//   - a click on a link opens its address in the desktop's browser (through the program's launcher):
//     any click in browse mode, Ctrl+click in edit mode (a plain click there places the caret); only
//     web and mail addresses are opened, and the page itself never navigates;
//   - a flash movie (an embed element, whose player the page does not run) is shown as a box with the
//     movie file's name in the place the tag takes.
// The handles, the boxes and the pointer's shape over a handle or a border are drawn by a style sheet the page keeps on the document object (never in
// its markup), so no read of the document, and nothing saved from it, holds any of them.
//
// The script runs in the editing control's isolated script world beside the control's own script and
// follows it: it redraws after the control starts the page, sets a document or changes the mode.
#pragma once

#include <QString>

class QWebEnginePage;

namespace platform {

// The script's source, UTF-8.
const char* HtmlEditorPageAidsScript();
// The console message prefix of a link the user asked to open; the address follows it.
inline constexpr char kHtmlEditorOpenLinkMessage[] = "\x01" "diary-editor:open:";

// Adds the script to the page's scripts (before the page loads).
void AddHtmlEditorPageAids(QWebEnginePage& page);
// Acts on a console message of the script: opens a link's address when the launcher accepts it. True
// when the message was the script's (acted on or refused), false for any other message.
bool HandleHtmlEditorPageAidsMessage(const QString& message);

}  // namespace platform
