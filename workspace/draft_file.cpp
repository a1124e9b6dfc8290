/*
 * Keeps bak in the program folder in step with the HTML mirror. The constructor ties each mirror
 * change to SaveDraftFile, RestoreDraft loads the file back, and fileText_ records the text last
 * given to the file so that an unchanged text is skipped.
 */
#include "workspace/draft_file.h"

#include "platform/files.h"
#include "platform/text.h"

namespace workspace {

DraftFile::DraftFile(const std::string& programFolder, platform::Observable<std::string>& htmlMirror)
    : htmlMirror_(htmlMirror), file_(programFolder + "/bak") {
  htmlMirror_.Changed = [this](const std::string&) { SaveDraftFile(); };
}

void DraftFile::SaveDraftFile() {
  const std::string& text = htmlMirror_.Get();
  if (fileText_ && *fileText_ == text) return;
  fileText_ = std::make_shared<const std::string>(text);
  if (text.size() <= kWriteAtOnceLimit) {
    file_.WriteNow(*fileText_);
  } else {
    file_.Write(fileText_);
  }
}

void DraftFile::RestoreDraft(EntryDocument& document) {
  auto draft = std::make_shared<const std::string>(platform::ToText(platform::ReadWholeFile(file_.path())));
  // An empty file and an empty mirror leave nothing to restore, so the mirror is not set.
  if (draft->empty() && htmlMirror_.Get().empty()) return;
  // The file holds this text already: the mirror's change leaves it as it is.
  fileText_ = draft;
  htmlMirror_.Set(*draft);
  if (document.SetHtml) document.SetHtml(htmlMirror_.Get());
}

void DraftFile::Flush() { file_.Flush(); }

}  // namespace workspace
