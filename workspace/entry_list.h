// The entry list and the query group beside it. The list shows one row per entry of the last fill: a
// row number (in a column one pixel wide), the title and the date; each row carries the entry's id as
// its item data. It stays empty until the user reloads it or runs a query. The query group: a category
// (title, date or content), a query text with the 查询 button (Enter in the text does the same), the
// 刷新 button that lists every entry, and a calendar whose picked date lists the entries of that date.
//
// A click on a column title sorts the rows listed, by that column, in place (list_sorting.h): the first
// click on a column sorts it descending and puts "↑" at the end of its title, each further click turns
// the order and the arrow round ("↓" after an ascending sort). The list remembers the column and the
// direction of its last sort (the arrow only shows them); both stay through later fills.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/combo_box.h"
#include "platform/date_picker.h"
#include "platform/group_box.h"
#include "platform/list_view.h"
#include "platform/units.h"
#include "platform/window.h"
#include "store/diary_store.h"
#include "workspace/entry_form.h"
#include "workspace/list_sorting.h"

namespace workspace {

class EntryList {
 public:
  // The column titles as the list keeps them, and the direction arrows.
  static constexpr const char* kNumberTitle = "序号";
  static constexpr const char* kTitleTitle = "标 题";
  static constexpr const char* kDateTitle = "日 期";
  static constexpr const char* kDescendingArrow = "↑";  // after a descending sort
  static constexpr const char* kAscendingArrow = "↓";   // after an ascending sort
  // The items of the category box; 0 is a prompt and queries nothing.
  static constexpr int kCategoryPrompt = 0;
  static constexpr int kCategoryTitle = 1;
  static constexpr int kCategoryDate = 2;
  static constexpr int kCategoryContent = 3;

  EntryList(store::DiaryStore& diary, EntryForm& form);
  EntryList(const EntryList&) = delete;
  EntryList& operator=(const EntryList&) = delete;

  // Makes the query group's units (they keep their places) and the list.
  void Create(platform::Window& window);

  // "刷新": every entry listed, the form cleared.
  void ReloadAllEntries();
  // Rebuilds the list from these entries, numbered from 1, in their order.
  void FillEntryList(const std::vector<store::EntrySummary>& entries);
  // "查询": the entries whose field of the chosen category holds the query text; the form stays.
  void RunEntryQuery();
  // The calendar's date picked: category 日期, the date's EntryDate as the query text, then the query.
  void RunEntryQueryByDate();
  // A key in the query text: Enter runs the query.
  void RunEntryQueryOnEnter(int key, Qt::KeyboardModifiers modifiers);
  // A click on a column's title.
  void SortEntryListByHeader(int column);
  // A row picked or double-clicked: its entry opened into the form.
  void OpenSelectedEntryOnSelect();
  void OpenSelectedEntryOnDoubleClick();

  // The id of the current row's entry; none when no row is current.
  std::optional<std::int32_t> SelectedEntryId() const;

  platform::GroupBox queryGroup;       // frames the query units (分组框1)
  platform::ComboBox categoryBox;      // the query category (组合框3)
  platform::Button reloadButton;       // "刷新"
  platform::EditBox queryBox;          // the query text (查询编辑框)
  platform::Button queryButton;        // "查询"
  platform::GroupBox calendarGroup;    // frames the calendar (分组框2)
  platform::TransparentLabel calendarCaption;  // "日历"
  platform::DatePicker calendar;       // the query calendar (日期框2)
  platform::ListView list;             // the entry list (超级列表框1)

 private:
  // The column the last click sorted, and in which direction.
  struct ColumnSort {
    int column;
    SortDirection direction;
  };

  void OpenSelectedEntry();
  // Each column's title, with the arrow of the last sort on its column.
  void ShowSortArrow();

  store::DiaryStore& diary_;
  EntryForm& form_;
  std::optional<ColumnSort> lastSort_;  // none before the first click
};

}  // namespace workspace
