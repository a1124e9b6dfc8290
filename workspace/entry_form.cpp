/*
 * Fills and empties the form's units and keeps entryDate, openedEntryId and musicPath in step with
 * them. The constructor ties each musicPath write to PlayEntryMusicOnChange, so StartNewEntry,
 * ClearEntryForm and OpenEntry all play or stop the music through that one path. OpenEntry also
 * calls PlayMp3 directly with a count of 100.
 */
#include "workspace/entry_form.h"

#include "platform/dates.h"

namespace workspace {

EntryForm::EntryForm(store::DiaryStore& diary, EntryDocument& document, platform::MusicPlayer& music)
    : diary_(diary), document_(document), music_(music) {
  musicPath.Changed = [this](const std::string&) { PlayEntryMusicOnChange(); };
}

void EntryForm::Create(platform::Window& window) {
  newButton.Create(window, {.place = {182, 170, 35, 25}, .caption = "新 建", .tip = "新建日记",
                            .faceTopColor = 0xFFFFFF, .faceBottomColor = 0xE4E4EA});
  newButton.Clicked = [this] { StartNewEntry(); };
  titleCaption.Create(window, {.place = {384, 174, 32, 12}, .caption = "标题：", .font = {.pixelSize = 10}});
  titleBox.Create(window, {.place = {424, 168, 160, 25}, .centred = true});
  dateCaption.Create(window, {.place = {596, 174, 32, 12}, .caption = "日期：", .font = {.pixelSize = 10}});
  datePicker.Create(window, {.place = {635, 168, 106, 25}});
  datePicker.DateChanged = [this] { FormatPickedDate(); };
  pictures.Create(window);
}

std::string EntryForm::PickedEntryDate() const { return platform::FormatEntryDate(datePicker.DateValue()); }

void EntryForm::StartNewEntry() {
  openedEntryId.reset();
  datePicker.SetDateValue(platform::GetNow());
  // Read after the date box is set to now, so a new entry's date text is today's.
  entryDate = PickedEntryDate();
  titleBox.SetText("");
  if (document_.SetHtml) document_.SetHtml("");
  pictures.ShowDefaults();
  if (document_.SetBrowseMode) document_.SetBrowseMode(false);
  musicPath.Set("");
}

void EntryForm::ClearEntryForm() {
  titleBox.SetText("");
  if (document_.SetHtml) document_.SetHtml("");
  musicPath.Set("");
  pictures.ShowDefaults();
  // Unlike StartNewEntry, this leaves the date box as it is, so the text follows whatever date the
  // box shows now.
  entryDate = PickedEntryDate();
}

bool EntryForm::OpenEntry(std::int32_t id) {
  const store::Result<store::DiaryEntry> entry = diary_.ReadEntry(id);
  if (!entry.ok()) return false;
  titleBox.SetText(entry->title);
  openedEntryId = entry->id;
  entryDate = entry->date;
  musicPath.Set(entry->musicPath);
  if (document_.SetHtml) document_.SetHtml(entry->html);
  pictures.ShowMood(entry->mood);
  pictures.ShowWeather(entry->weather);
  if (document_.SetBrowseMode) document_.SetBrowseMode(true);
  // The musicPath.Set above has already played the file once through Changed; this call plays it
  // again with the count 100.
  music_.PlayMp3(musicPath.Get(), 100);
  // The date box shows today again; the entry keeps its stored date text (a write from code changes no
  // date text).
  datePicker.SetDateValue(platform::GetNow());
  return true;
}

void EntryForm::FormatPickedDate() { entryDate = PickedEntryDate(); }

void EntryForm::PlayEntryMusicOnChange() { music_.PlayMp3(musicPath.Get()); }

}  // namespace workspace
