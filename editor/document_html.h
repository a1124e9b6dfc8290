// Small edits of a document's HTML text that the toolbar makes without the editing control: the flash
// tag and where it goes, and the character set an exported document declares.
//
// The texts are the editor's documents as the control gives them (tags in lower case, attribute values
// in double quotes) or as they were stored by older versions (tags in capitals); the tag scanning here
// takes either, skips comments and the content of script and style elements, and never reads a quoted
// attribute value as markup.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace editor {

// The two halves of the flash tag; the file's path goes between them.
extern const char kFlashTagStart[];  // <embed src="
extern const char kFlashTagEnd[];    // "; width="300" height="200" ... left:0; top:0">

// The text as the value of a double-quoted attribute: & " < > as character references.
std::string EscapeAttributeValue(std::string_view text);

// The flash tag of a movie file: the first half, the path as an attribute value, the second half.
std::string FlashTag(std::string_view path);

// Where the body's content starts: just behind the body's start tag (any case, any attributes). A text
// without one starts its body behind the head's end tag, else behind the html start tag, else behind a
// leading document type; else at 0 (a bare fragment, or the empty document).
std::size_t BodyContentStart(std::string_view html);

// The document declaring its character set: every charset declaration it has (a meta element with a
// charset attribute, or one with http-equiv Content-Type) taken out, and one
// <meta http-equiv="Content-Type" content="text/html; charset=CHARSET"> put first in the head (behind the
// html start tag when there is no head start tag, else behind a leading document type, else at the very
// start). Nothing else changes.
std::string WithCharsetDeclared(std::string_view html, std::string_view charset);

}  // namespace editor
