// The draft file: `bak` in the program folder holds the HTML of the entry being edited, so that unsaved
// text survives the end of the program and comes back into the editor at the next start.
//
// Format: the HTML mirror's text as GB18030 bytes (equal to GBK for every GBK character), with no
// header, length or terminator. An empty file and a missing file both mean that there is no draft.
//
// Every change of the mirror rewrites the whole file with the mirror's text (a text the file already
// holds is not written again). Each write replaces the file atomically: a write cut short, by an error
// or by the end of the process, leaves the previous draft whole. Emptying the draft and small drafts
// are written before SaveDraftFile returns; a large draft is written on a thread of its own, so the
// user-interface thread never waits for the disk, and is on disk a moment later (Flush waits for it;
// the end of the run does). A draft that cannot be written is not reported: the mirror and the editor
// go on, and the last draft written stays.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/background_text_file.h"
#include "platform/observable.h"
#include "workspace/entry_document.h"

namespace workspace {

class DraftFile {
 public:
  // Drafts up to this size (UTF-8 bytes) are written before SaveDraftFile returns.
  static constexpr std::size_t kWriteAtOnceLimit = 64 * 1024;

  // Binds SaveDraftFile to the mirror's Changed.
  DraftFile(const std::string& programFolder, platform::Observable<std::string>& htmlMirror);
  DraftFile(const DraftFile&) = delete;
  DraftFile& operator=(const DraftFile&) = delete;

  const std::string& path() const { return file_.path(); }

  // The mirror changed: the file takes its text.
  void SaveDraftFile();
  // The last step of the start-up: the draft into the mirror (which leaves the file as it is), then the
  // mirror's text into the editor's document. No draft: nothing changes (both start empty).
  void RestoreDraft(EntryDocument& document);
  // Waits until the file holds the mirror's last text.
  void Flush();

 private:
  platform::Observable<std::string>& htmlMirror_;
  platform::BackgroundTextFile file_;
  // The text the file holds (or is being given), when known; shared with the writing thread, so a long
  // draft is copied once from the mirror.
  std::shared_ptr<const std::string> fileText_;
};

}  // namespace workspace
