// List view: a report-style list of rows under titled columns. Every cell holds a text and every row one
// integer, its item data (the diary keeps an entry's 编号 there). Rows and columns count from 0; the
// current row is -1 when there is none.
//
// The rows live in the unit, not in the widget: they stay readable and writable while the window is not
// loaded, and a list of many thousands of rows costs one text per cell and nothing per row in the widget
// (the view asks for the rows it shows).
//
// Events, all raised by the user only (a write from code raises none):
//   RowPicked            the user made a row current: a click on a row (also on the current one) or a
//                        move with the keys
//   DoubleClicked        a double click on a row
//   ColumnHeaderClicked  a click on a column's title; the list does not sort itself
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/units.h"
#include "platform/window.h"

namespace platform {

enum class Alignment { Left, Right, Centre };

struct ListColumn {
  std::string title{};
  int width = 0;  // pixels
  Alignment alignment = Alignment::Left;
};

struct ListViewDesign {
  Place place{};
  std::vector<ListColumn> columns{};
  bool visible = true;
  FontDesign font{};
};

struct ListRow {
  std::vector<std::string> cells{};  // one per column; a missing cell reads as ""
  std::int32_t itemData = 0;
};

class ListView : public Unit {
 public:
  ListView();
  ~ListView() override;

  std::function<void()> RowPicked;
  std::function<void()> DoubleClicked;
  std::function<void(int column)> ColumnHeaderClicked;

  // Makes the list with the design's columns and no rows.
  void Create(Window& window, const ListViewDesign& design);

  int ColumnCount() const;
  // "" for a column that does not exist.
  std::string ColumnTitle(int column) const;
  void SetColumnTitle(int column, std::string_view title);

  int RowCount() const;
  // "" for a cell outside the list.
  const std::string& CellText(int row, int column) const;
  void SetCellText(int row, int column, std::string_view text);
  // 0 for a row outside the list.
  std::int32_t ItemData(int row) const;
  void SetItemData(int row, std::int32_t data);

  // Removes every row; no row is current afterwards.
  void DeleteAllRows();
  // Appends a row whose first cell is the text; returns its number.
  int AppendRow(std::string_view firstCell, std::int32_t itemData);
  // Replaces every row at once (one update of the view); no row is current afterwards.
  void SetRows(std::vector<ListRow> rows);
  // Writes new contents into the rows as they stand, the same number of them, in one update: each row
  // keeps its place on the screen, the current row stays the row of that number, the list does not
  // scroll. For reorderings of the whole list.
  void RewriteRows(std::vector<ListRow> rows);
  const std::vector<ListRow>& Rows() const;

  int CurrentRow() const;
  // Makes the row current and selected (-1: none); raises no RowPicked and does not scroll the list.
  void SetCurrentRow(int row);
  // Scrolls the list so that the row is in view.
  void EnsureRowVisible(int row);

 private:
  class Model;
  struct State;
  std::shared_ptr<State> state_;
  Model* model() const;
};

}  // namespace platform
