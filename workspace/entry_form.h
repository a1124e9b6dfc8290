// The entry form: the entry being written or read. Its title, its date (picked in the date box and
// kept as an EntryDate text, the text that is saved), its mood and weather pictures, its background
// music and its document in the editor; and the id of the entry last opened into it, which 修 改
// writes back to.
//
// The music path is an observable value: every write of it plays the file (an empty path stops the
// music), as starting a new entry, clearing the form, opening an entry and the editor's music command do.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/date_picker.h"
#include "platform/music_player.h"
#include "platform/observable.h"
#include "platform/units.h"
#include "platform/window.h"
#include "store/diary_store.h"
#include "workspace/entry_document.h"
#include "workspace/entry_pictures.h"

namespace workspace {

class EntryForm {
 public:
  EntryForm(store::DiaryStore& diary, EntryDocument& document, platform::MusicPlayer& music);
  EntryForm(const EntryForm&) = delete;
  EntryForm& operator=(const EntryForm&) = delete;

  // Makes the form's units at their places (they do not follow the window's size).
  void Create(platform::Window& window);

  // "新 建": an empty new entry in edit mode, today's date, the default pictures, no music, no entry open.
  void StartNewEntry();
  // After every reload of the list: title, document and music emptied, the default pictures, the date
  // text from the date box as it stands. The open entry's id and the editor's mode stay.
  void ClearEntryForm();
  // Opens the stored entry into the form in browse mode and plays its music (100 times); the date box
  // goes back to today while the entry keeps its stored date text. False, and the form as it was, when
  // the entry cannot be read (gone, or the file failing).
  bool OpenEntry(std::int32_t id);
  // The date box changed: its date becomes the entry's date text.
  void FormatPickedDate();
  // The music path changed: plays it (no count given: once), or stops the music for an empty path.
  void PlayEntryMusicOnChange();

  // The EntryDate of the date box's date now ("2012-2-5").
  std::string PickedEntryDate() const;

  platform::Button newButton;          // "新 建"
  platform::TransparentLabel titleCaption;  // "标题："
  platform::EditBox titleBox;          // the entry's title (标题框)
  platform::TransparentLabel dateCaption;   // "日期："
  platform::DatePicker datePicker;     // the picked date (日期框1)
  EntryPictures pictures;

  // The entry's date text, saved with it (日期框).
  std::string entryDate;
  // The id of the entry last opened into the form; none after 新 建 or before any opening (编辑框3).
  std::optional<std::int32_t> openedEntryId;
  // The background music file, "" for none (编辑框1).
  platform::Observable<std::string> musicPath;

 private:
  store::DiaryStore& diary_;
  EntryDocument& document_;
  platform::MusicPlayer& music_;
};

}  // namespace workspace
