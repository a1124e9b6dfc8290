#include "workspace/entry_commands.h"

#include "platform/dialogs.h"
#include "platform/trace.h"

namespace workspace {
namespace {

void Report(const std::string& text) { platform::Tell(text, platform::Icon::Information, "提示"); }

}  // namespace

EntryCommands::EntryCommands(store::DiaryStore& diary, EntryForm& form, EntryList& entries, EntryDocument& document,
                             platform::Observable<std::string>& htmlMirror)
    : diary_(diary), form_(form), entries_(entries), document_(document), htmlMirror_(htmlMirror) {}

void EntryCommands::Create(platform::Window& window) {
  deleteButton.Create(window, {.place = {297, 170, 35, 25}, .caption = "删 除", .tip = "删除日记",
                               .faceTopColor = 0xFFFFFF, .faceBottomColor = 0xE4E4EA});
  deleteButton.Clicked = [this] { DeleteSelectedEntry(); };
  saveButton.Create(window, {.place = {900, 202, 35, 24}, .caption = "保 存", .tip = "添加新日记"});
  saveButton.Clicked = [this] { SaveNewEntry(); };
  changeButton.Create(window, {.place = {940, 202, 35, 24}, .caption = "修 改", .tip = "修改后保存"});
  changeButton.Clicked = [this] { UpdateSelectedEntry(); };
}

std::optional<std::string> EntryCommands::DocumentHtml() const {
  return document_.Html ? document_.Html() : std::string();
}

void EntryCommands::SaveNewEntry() {
  platform::TraceMoment("save-start");
  const std::string title = form_.titleBox.Text();
  if (title.empty()) {
    Report("日记标题写了吗？");
    return;
  }
  const store::Result<bool> taken = diary_.HasEntryTitled(title);
  if (!taken.ok()) {
    // The titles cannot be read, so the entry cannot be written either: nothing is tried, nothing lost.
    Report("日记保存失败");
    return;
  }
  if (*taken) {
    if (platform::Ask(platform::Icon::Question, platform::Buttons::YesNo, "日记标题，是否要添加？", "询问")) {
      InsertEntry();
    }
    return;
  }
  form_.entryDate = form_.PickedEntryDate();
  if (InsertEntry()) entries_.ReloadAllEntries();
}

bool EntryCommands::InsertEntry() {
  // The mirror is the document as the editor last copied it: bring it up to date before it is saved. A
  // document that cannot be read is a failed save, never an empty entry: the mirror, the draft and the
  // editor keep it.
  if (document_.SyncHtmlMirror && !document_.SyncHtmlMirror()) {
    Report("日记保存失败");
    return false;
  }
  store::DiaryEntry entry{
      .title = form_.titleBox.Text(),
      .date = form_.entryDate,
      .musicPath = form_.musicPath.Get(),
      .html = htmlMirror_.Get(),
      .mood = form_.pictures.Mood(),
      .weather = form_.pictures.Weather(),
  };
  // Moved into the store: the document's copy here is the one that goes down to the file.
  if (!diary_.InsertEntry(std::move(entry)).ok()) {
    Report("日记保存失败");
    return false;
  }
  platform::TraceMoment("save-done");  // written, before the message that says so
  Report("日记保存成功");
  htmlMirror_.Set("");
  form_.titleBox.SetText("");
  return true;
}

void EntryCommands::UpdateSelectedEntry() {
  if (entries_.list.CurrentRow() == -1) return;
  // The title is tested first; the document is read only when there is a title.
  if (form_.titleBox.Text().empty()) {
    Report("标题或内容忘写了！");
    return;
  }
  const std::optional<std::string> document = DocumentHtml();
  if (!document) {
    // Not read in time: the stored entry stays as it is.
    Report("修改失败");
    return;
  }
  const std::string& html = *document;
  if (html.empty()) {
    Report("标题或内容忘写了！");
    return;
  }
  // After 新 建 no entry is open: there is nothing to write back to.
  if (!form_.openedEntryId) {
    Report("修改失败");
    return;
  }
  store::DiaryEntry entry{
      .id = *form_.openedEntryId,
      .title = form_.titleBox.Text(),
      .date = form_.entryDate,
      .musicPath = form_.musicPath.Get(),
      .html = std::move(html),
  };
  if (!diary_.UpdateEntry(std::move(entry)).ok()) {
    Report("修改失败");
    return;
  }
  Report("修改成功");
  entries_.ReloadAllEntries();
  htmlMirror_.Set("");
}

void EntryCommands::DeleteSelectedEntry() {
  if (entries_.list.CurrentRow() == -1) return;
  if (!platform::Ask(platform::Icon::Question, platform::Buttons::OkCancel, "真要删除这条记录吗？", "提示")) return;
  // The row current now: the question may have taken a while, but nothing can change it meanwhile.
  if (const std::optional<std::int32_t> id = entries_.SelectedEntryId()) {
    // A delete that fails leaves the entry where it was; the list shows it again.
    diary_.DeleteEntry(*id).IgnoreError();
  }
  entries_.ReloadAllEntries();
}

}  // namespace workspace
