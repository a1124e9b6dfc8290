#include "workspace/entry_list.h"

#include <iterator>

#include "platform/cursor.h"
#include "platform/dates.h"
#include "platform/dialogs.h"

namespace workspace {

EntryList::EntryList(store::DiaryStore& diary, EntryForm& form) : diary_(diary), form_(form) {}

void EntryList::Create(platform::Window& window) {
  queryGroup.Create(window, {.place = {168, 200, 190, 72}, .backColor = 0xF9F9FB});
  categoryBox.Create(window, {.place = {182, 217, 110, 20},
                              .items = {"选择查询类别", "标题", "日期", "内容"},
                              .currentIndex = kCategoryPrompt});
  reloadButton.Create(window, {.place = {310, 219, 32, 22}, .caption = "刷新", .tip = "显示全部日记"});
  reloadButton.Clicked = [this] { ReloadAllEntries(); };
  queryBox.Create(window, {.place = {182, 244, 110, 20}, .centred = true});
  queryBox.KeyDown = [this](int key, Qt::KeyboardModifiers modifiers) { RunEntryQueryOnEnter(key, modifiers); };
  queryButton.Create(window, {.place = {310, 242, 32, 22}, .caption = "查询", .tip = "查询日记"});
  queryButton.Clicked = [this] { RunEntryQuery(); };

  calendarGroup.Create(window, {.place = {168, 271, 190, 60}, .backColor = 0xF7F7F9});
  // The caption stands inside the calendar's group, at 145, 25 of it.
  calendarCaption.Create(window, {.place = {168 + 145, 271 + 25, 24, 16}, .caption = "日历", .font = {.pixelSize = 12}});
  calendar.Create(window, {.place = {182, 292, 110, 25}});
  calendar.DateChanged = [this] { RunEntryQueryByDate(); };

  // A new list shows no arrow: the next click sorts descending.
  lastSort_.reset();
  list.Create(window, {.place = {167, 328, 190, 354},
                       .columns = {{kNumberTitle, 1, platform::Alignment::Left},
                                   {kTitleTitle, 85, platform::Alignment::Right},
                                   {kDateTitle, 80, platform::Alignment::Right}}});
  list.RowPicked = [this] { OpenSelectedEntryOnSelect(); };
  list.DoubleClicked = [this] { OpenSelectedEntryOnDoubleClick(); };
  list.ColumnHeaderClicked = [this](int column) { SortEntryListByHeader(column); };
}

void EntryList::ReloadAllEntries() {
  const store::Result<std::vector<store::EntrySummary>> entries = diary_.ListEntries();
  form_.ClearEntryForm();
  // A list that cannot be read lists nothing.
  FillEntryList(entries.ok() ? *entries : std::vector<store::EntrySummary>{});
}

void EntryList::FillEntryList(const std::vector<store::EntrySummary>& entries) {
  std::vector<platform::ListRow> rows;
  rows.reserve(entries.size());
  int n = 0;
  for (const store::EntrySummary& e : entries) {
    rows.push_back({.cells = {std::to_string(++n), e.title, e.date}, .itemData = e.id});
  }
  list.SetRows(std::move(rows));
}

void EntryList::RunEntryQuery() {
  const std::string text = queryBox.Text();
  if (text.empty()) {
    platform::Tell("请输入要查询的内容！", platform::Icon::Stop, "提示");
    return;
  }
  store::Result<std::vector<store::EntrySummary>> found = std::vector<store::EntrySummary>{};
  switch (categoryBox.CurrentIndex()) {
    case kCategoryTitle: found = diary_.FindEntries(store::EntryField::Title, text); break;
    case kCategoryDate: found = diary_.FindEntries(store::EntryField::Date, text); break;
    case kCategoryContent: found = diary_.FindEntries(store::EntryField::Content, text); break;
    default: break;  // the prompt names no field: nothing is listed
  }
  // A query that fails (a pattern the engine cannot read, the file failing) lists nothing, as one that
  // finds nothing.
  FillEntryList(found.ok() ? *found : std::vector<store::EntrySummary>{});
}

void EntryList::RunEntryQueryByDate() {
  categoryBox.SetCurrentIndex(kCategoryDate);
  queryBox.SetText(platform::FormatEntryDate(calendar.DateValue()));
  RunEntryQuery();
}

void EntryList::RunEntryQueryOnEnter(int key, Qt::KeyboardModifiers) {
  if (platform::IsEnterKey(key)) RunEntryQuery();
}

void EntryList::SortEntryListByHeader(int column) {
  platform::ShowWaitCursor();
  // A first pass in the column's own order: text for the titles, dates for the dates.
  if (column == 1) SortListBoxByColumn(list, 1, SortMode::Text);
  if (column == 2) SortListBoxByColumn(list, 2, SortMode::Date);
  platform::RestoreCursor();
  // The second pass, numeric: descending on a first click on the column, then turned round on each
  // further click. The titles' and the dates' numbers (their leading decimal numbers) keep the first
  // pass's order in place where they never fall.
  const bool turnRound = lastSort_ && lastSort_->column == column && lastSort_->direction == SortDirection::Descending;
  const SortDirection direction = turnRound ? SortDirection::Ascending : SortDirection::Descending;
  SortListBoxByColumn(list, column, SortMode::Numeric, true, direction);
  lastSort_ = ColumnSort{column, direction};
  ShowSortArrow();
}

void EntryList::ShowSortArrow() {
  const char* const titles[] = {kNumberTitle, kTitleTitle, kDateTitle};
  for (int i = 0; i < list.ColumnCount() && i < static_cast<int>(std::size(titles)); ++i) {
    std::string title = titles[i];
    if (lastSort_ && lastSort_->column == i) {
      title += lastSort_->direction == SortDirection::Descending ? kDescendingArrow : kAscendingArrow;
    }
    list.SetColumnTitle(i, title);
  }
}

std::optional<std::int32_t> EntryList::SelectedEntryId() const {
  const int row = list.CurrentRow();
  if (row < 0) return std::nullopt;
  return list.ItemData(row);
}

void EntryList::OpenSelectedEntryOnSelect() { OpenSelectedEntry(); }

void EntryList::OpenSelectedEntryOnDoubleClick() { OpenSelectedEntry(); }

void EntryList::OpenSelectedEntry() {
  if (const std::optional<std::int32_t> id = SelectedEntryId()) form_.OpenEntry(*id);
}

}  // namespace workspace
