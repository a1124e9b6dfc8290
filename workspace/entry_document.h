// The entry editor as the main window sees it: the HTML document of the entry being edited. The editor
// itself is the editor feature's; the program connects these functions to it.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace workspace {

struct EntryDocument {
  // The whole document as it is at this moment, typing included; nothing when it cannot be read (the
  // editor did not answer in time), which is never to be taken for an empty document.
  std::function<std::optional<std::string>()> Html;
  // Replaces the whole document.
  std::function<void(const std::string& html)> SetHtml;
  // true: the document is shown as a read-only page; false: it can be edited.
  std::function<void(bool browse)> SetBrowseMode;
  // Brings the HTML mirror up to date with the document at once (the editor keeps it up to date on its
  // own shortly after each change); called before anything reads the mirror. False when the document
  // cannot be read: the mirror is left as it was.
  std::function<bool()> SyncHtmlMirror;
};

}  // namespace workspace
