// The editing control's own script: the functions the control runs inside its page. It is injected into
// the page's isolated script world (the document's own scripts never run), and offers the control:
//   start(generation, browse, topInset, largestPaste)
//                                begin watching the document for changes, counting from `generation`;
//                                a paste over `largestPaste` UTF-16 units (0: any) is refused
//   setBrowse(browse)            browse mode (read-only page) or edit mode
//   read(since, baseId, baseBytes, keysSent)
//                                the document as HTML, or null when nothing changed since `since`;
//                                sent as a splice of the text the host already holds (see below);
//                                a number (the keys seen) while the page has seen fewer key presses
//                                than the host passed to it: the keys are still on their way
//   stage(part), setDocument(last)
//                                replaces the whole document with the staged parts plus `last`
//   showFirst(start)             the start of a long document, whose first blocks are shown at once;
//                                the rest follows by stage() and setDocument() (every other function
//                                waits for all of it)
//   command(name, value)         a browser editing command (bold, foreColor, fontSize...)
//   insertList(), unlink(), insertHtml(html), createLink(url), insertImage(url), find(...), linkAtCaret()
//   table(operation)             the table-structure commands, written on the document tree
//
// Changes are reported to the host with one console message "\x01diary-editor:changed:<generation>"
// per quiet period: after a report, the next report comes only once the host has read the document.
// A refused paste is reported with "\x01diary-editor:paste-refused:<UTF-16 units>".
//
// read() answers [generation, id, baseId, prefixBytes, removedBytes, middle, totalBytes]: the host's
// copy (the text with id `baseId`, `baseBytes` UTF-8 bytes long) keeps its first `prefixBytes` bytes,
// loses the next `removedBytes` and gets `middle` in their place; the result is the text with `id`,
// `totalBytes` long. When the host holds no text the script knows (baseId 0), the answer is the whole
// text (prefix and removed 0). Offsets count UTF-8 bytes so the host splices its UTF-8 copy directly.
#pragma once

namespace platform {

// The script's source, UTF-8.
const char* HtmlEditorScript();
// The console message prefix of a change report.
inline constexpr char kHtmlEditorChangedMessage[] = "\x01" "diary-editor:changed:";
// The console message prefix of a refused paste.
inline constexpr char kHtmlEditorPasteRefusedMessage[] = "\x01" "diary-editor:paste-refused:";

}  // namespace platform
