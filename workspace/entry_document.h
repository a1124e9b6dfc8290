// The entry editor as the main window sees it: the HTML document of the entry being edited. The editor
// itself is the editor feature's; the program connects these functions to it.
#pragma once
#include <functional>
#include <string>

namespace workspace {

struct EntryDocument {
  // The whole document as it is at this moment, typing included.
  std::function<std::string()> Html;
  // Replaces the whole document.
  std::function<void(const std::string& html)> SetHtml;
  // true: the document is shown as a read-only page; false: it can be edited.
  std::function<void(bool browse)> SetBrowseMode;
  // Brings the HTML mirror up to date with the document at once (the editor keeps it up to date on its
  // own shortly after each change); called before anything reads the mirror.
  std::function<void()> SyncHtmlMirror;
};

}  // namespace workspace
