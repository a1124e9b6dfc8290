// The three commands that write entries: "保 存" adds the form as a new entry, "修 改" writes it back
// over the entry last opened, "删 除" removes the entry of the current row.
//
// A write that fails loses nothing: the message says so and the title, the date, the pictures, the
// music, the editor's document and the HTML mirror (with it the draft file) stay as they were, so the
// user can try again. After a write that succeeds the mirror is emptied (the draft with it) and the list
// shows every entry again, the form cleared; a new entry added on Yes to the duplicate-title question
// empties only the title and the mirror and leaves the list as it is.
#pragma once
#include <optional>
#include <string>

#include "platform/observable.h"
#include "platform/units.h"
#include "platform/window.h"
#include "store/diary_store.h"
#include "workspace/entry_document.h"
#include "workspace/entry_form.h"
#include "workspace/entry_list.h"

namespace workspace {

class EntryCommands {
 public:
  EntryCommands(store::DiaryStore& diary, EntryForm& form, EntryList& entries, EntryDocument& document,
                platform::Observable<std::string>& htmlMirror);
  EntryCommands(const EntryCommands&) = delete;
  EntryCommands& operator=(const EntryCommands&) = delete;

  // Makes the three buttons at their places.
  void Create(platform::Window& window);

  // "保 存": asks for a title, asks before a second entry with a title that already exists, then adds
  // the entry dated by the date box.
  void SaveNewEntry();
  // Adds the form as a new entry with the date text it holds and says how it went; true when added.
  bool InsertEntry();
  // "修 改": needs a current row, a title and a document, and an entry opened into the form.
  void UpdateSelectedEntry();
  // "删 除": asks, then removes the current row's entry and lists every entry again.
  void DeleteSelectedEntry();

  platform::Button saveButton;    // "保 存"
  platform::Button changeButton;  // "修 改"
  platform::Button deleteButton;  // "删 除"

 private:
  std::optional<std::string> DocumentHtml() const;

  store::DiaryStore& diary_;
  EntryForm& form_;
  EntryList& entries_;
  EntryDocument& document_;
  platform::Observable<std::string>& htmlMirror_;
};

}  // namespace workspace
