// Sorting a list by one column: the insertion order with its treatment of equal keys, the tolerance of
// the numeric and date modes, the logical mode, and the sort of a real list that keeps item data and
// the selection.
#include <QCoreApplication>
#include <QScrollBar>
#include <QTreeView>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "platform/list_view.h"
#include "platform/window.h"
#include "support/event_loop.h"
#include "workspace/list_sorting.h"

namespace {

using workspace::SortMode;

// Rows A, B, C, ... in list order; the order as their letters.
std::string Letters(const std::vector<int>& order) {
  std::string s;
  for (int r : order) s += static_cast<char>('A' + r);
  return s;
}

TEST(InsertionOrder, TheExamplesOfEqualKeysAndOfEveryMode) {
  struct Case {
    std::vector<std::string> keys;
    SortMode mode;
    const char* ascending;
  };
  const Case cases[] = {
      {{"5", "3", "5"}, SortMode::Numeric, "BAC"},
      {{"5", "7", "5"}, SortMode::Numeric, "CAB"},
      {{"1", "2", "2", "3", "2"}, SortMode::Numeric, "ABECD"},
      {{"0", "0", "0", "0"}, SortMode::Numeric, "ABCD"},
      {{"b", "a", "c", "a"}, SortMode::Text, "DBAC"},
      {{"真", "假", "真", "假"}, SortMode::Logical, "CABD"},
      // Within 1e-7 the numbers are equal and the second is appended; 2e-7 apart they change places.
      {{"2.00000005", "2"}, SortMode::Numeric, "AB"},
      {{"2.0000002", "2"}, SortMode::Numeric, "BA"},
      {{"2", "2.0000001"}, SortMode::Numeric, "AB"},
      // Dates as days, not as texts: 2012-10-1 comes after 2012-2-1.
      {{"2012-10-1", "2012-2-1", "2009-1-24"}, SortMode::Date, "CBA"},
      {{"2012-10-1", "2012-2-1", "2009-1-24"}, SortMode::Text, "CAB"},
      // A text that is no date reads as day 0, before every date (and, equal to the first, before it).
      {{"2012-2-1", "昨天", "2011-2-29"}, SortMode::Date, "CBA"},
      // Numbers are the leading decimal numbers: a title without one reads as 0.
      {{"12 月", "春天", "3.5 斤"}, SortMode::Numeric, "BCA"},
      // Texts by their GB18030 bytes: digits, capitals, small letters, then Chinese in pinyin order.
      {{"中", "阿", "b", "B", "1"}, SortMode::Text, "EDCBA"},
      {{}, SortMode::Numeric, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    const std::vector<int> order = workspace::InsertionOrder(c.keys, c.mode, true);
    EXPECT_EQ(Letters(order), c.ascending);
  }
}

TEST(FindSortedInsertPosition, PositionsInTheKeysSortedSoFar) {
  struct Case {
    std::vector<std::string> sorted;
    std::string key;
    SortMode mode;
    int want;
  };
  const Case cases[] = {
      {{}, "5", SortMode::Numeric, 1},
      {{"1", "3", "5"}, "5", SortMode::Numeric, 4},        // equal to the last: after it
      {{"1", "3", "5"}, "9", SortMode::Numeric, 4},
      {{"1", "3", "5"}, "1", SortMode::Numeric, 1},        // equal to the first, below the last: before it
      {{"1", "3", "5"}, "0", SortMode::Numeric, 1},
      {{"1", "3", "5"}, "4", SortMode::Numeric, 3},
      {{"1", "2", "2", "3"}, "2", SortMode::Numeric, 3},   // equal to the element met: right after it
      {{"1", "2", "2", "2", "2", "3"}, "2", SortMode::Numeric, 4},
      {{"a", "c", "e"}, "d", SortMode::Text, 3},
      {{"a", "c", "e"}, "c", SortMode::Text, 3},
      {{"2009-1-24", "2012-2-5"}, "2012-2-1", SortMode::Date, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(workspace::FindSortedInsertPosition(c.sorted, c.key, c.mode, true), c.want);
  }
}

TEST(CompareTextsByCase, CaseCountsUnlessToldOtherwise) {
  EXPECT_LT(workspace::CompareTextsByCase("B", "a", true), 0);
  EXPECT_GT(workspace::CompareTextsByCase("b", "A", false), 0);
  EXPECT_EQ(workspace::CompareTextsByCase("Abc", "aBC", false), 0);
  EXPECT_LT(workspace::CompareTextsByCase("阿", "中", true), 0);
  // The second byte of a Chinese character is no letter to fold: 丂 (81 40) and 丄 (81 60) stay apart.
  EXPECT_LT(workspace::CompareTextsByCase("丂", "丄", false), 0);
  EXPECT_EQ(workspace::CompareTextsByCase("", "", true), 0);
}

// The same pass with a plain vector and the search on texts: the reference for long lists.
std::vector<int> ReferenceOrder(const std::vector<std::string>& keys, SortMode mode) {
  std::vector<std::string> sorted;
  std::vector<int> rows;
  for (int r = 0; r < static_cast<int>(keys.size()); ++r) {
    const int p = workspace::FindSortedInsertPosition(sorted, keys[static_cast<std::size_t>(r)], mode, true);
    sorted.insert(sorted.begin() + (p - 1), keys[static_cast<std::size_t>(r)]);
    rows.insert(rows.begin() + (p - 1), r);
  }
  return rows;
}

TEST(InsertionOrder, LongListsComeOutAsTheSimplePassPutsThem) {
  std::mt19937 random(7);
  for (SortMode mode : {SortMode::Numeric, SortMode::Text, SortMode::Date}) {
    for (int size : {1, 2, 1023, 1024, 1025, 5000}) {
      SCOPED_TRACE(size);
      std::vector<std::string> keys;
      for (int i = 0; i < size; ++i) {
        // Few distinct keys, so that equal keys meet the search everywhere.
        const int v = static_cast<int>(random() % 40);
        keys.push_back(mode == SortMode::Date ? "2012-" + std::to_string(1 + v % 12) + "-" + std::to_string(1 + v)
                                              : std::to_string(v));
      }
      EXPECT_EQ(workspace::InsertionOrder(keys, mode, true), ReferenceOrder(keys, mode));
    }
  }
}

class SortedList : public ::testing::Test {
 protected:
  void SetUp() override {
    window.Build = [this] {
      list.Create(window, {.place = {0, 0, 280, 280},
                           .columns = {{"序号", 30}, {"标 题", 100}, {"日 期", 80}}});
    };
    platform::LoadWindow(window, false);
    list.RowPicked = [this] { ++picks; };
  }
  void TearDown() override {
    platform::UnloadWindow(window);
    testsupport::ProcessDeferredDeletes();
  }
  void Fill(const std::vector<std::string>& titles, std::int32_t firstId = 10) {
    std::vector<platform::ListRow> rows;
    for (std::size_t i = 0; i < titles.size(); ++i) {
      rows.push_back({{std::to_string(i + 1), titles[i], "2012-1-" + std::to_string(i + 1)},
                      firstId + static_cast<std::int32_t>(i)});
    }
    list.SetRows(rows);
  }
  std::string Column(int c) {
    std::string s;
    for (int r = 0; r < list.RowCount(); ++r) s += list.CellText(r, c) + ",";
    return s;
  }
  platform::Window window{platform::WindowDesign{.width = 300, .height = 300}};
  platform::ListView list;
  int picks = 0;
};

TEST_F(SortedList, RowsMoveWholeWithTheirItemDataAndTheSelectionFollows) {
  Fill({" c ", "a", "b"});
  list.SetCurrentRow(1);  // "a", id 11
  workspace::SortListBoxByColumn(list, 1, SortMode::Text, true, workspace::SortDirection::Descending);
  EXPECT_EQ(Column(1), " c ,b,a,");  // keys without their spaces: c, b, a
  EXPECT_EQ(Column(0), "1,3,2,");    // the sequence numbers travel with their rows
  EXPECT_EQ(list.ItemData(0), 10);
  EXPECT_EQ(list.ItemData(2), 11);
  EXPECT_EQ(list.CurrentRow(), 2);
  EXPECT_EQ(picks, 0);  // the sort opens nothing
  // Ascending by the sequence numbers brings back the order of the fill.
  workspace::SortListBoxByColumn(list, 0);
  EXPECT_EQ(Column(1), " c ,a,b,");
  EXPECT_EQ(list.CurrentRow(), 1);
}

TEST_F(SortedList, ASelectedRowWithItemDataZeroGetsOneAndNoSelectionStaysNone) {
  Fill({"b", "a"}, 0);  // ids 0 and 1
  list.SetCurrentRow(0);
  workspace::SortListBoxByColumn(list, 1, SortMode::Text);
  // Both rows now carry 1; the first of them is selected.
  EXPECT_EQ(list.ItemData(0), 1);
  EXPECT_EQ(list.ItemData(1), 1);
  EXPECT_EQ(list.CurrentRow(), 0);
  EXPECT_EQ(Column(1), "a,b,");

  Fill({"b", "a"});
  workspace::SortListBoxByColumn(list, 1, SortMode::Text);
  EXPECT_EQ(list.CurrentRow(), -1);
  // An empty list: nothing to do.
  list.SetRows({});
  EXPECT_GE(workspace::SortListBoxByColumn(list, 2, SortMode::Date), 0);
  EXPECT_EQ(list.RowCount(), 0);
}

// The selected row is scrolled into view at its new place; without a selected row the list stays where
// it was scrolled.
TEST_F(SortedList, TheSelectedRowIsScrolledIntoViewAtItsNewPlace) {
  window.SetVisible(true);
  std::vector<std::string> titles;
  for (int i = 0; i < 60; ++i) titles.push_back("t" + std::to_string(i));
  Fill(titles);
  QCoreApplication::processEvents();
  QTreeView* view = qobject_cast<QTreeView*>(list.widget());
  ASSERT_NE(view, nullptr);
  const auto inView = [view](int row) {
    return view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 1)));
  };
  list.SetCurrentRow(0);
  ASSERT_TRUE(inView(0));
  ASSERT_FALSE(inView(59));
  // Descending by the sequence numbers: the first row goes last.
  workspace::SortListBoxByColumn(list, 0, SortMode::Numeric, true, workspace::SortDirection::Descending);
  EXPECT_EQ(list.CurrentRow(), 59);
  EXPECT_EQ(list.ItemData(59), 10);
  EXPECT_TRUE(inView(59));
  // No row selected: the sort moves the rows, not the list.
  list.SetCurrentRow(-1);
  const int scrolled = view->verticalScrollBar()->value();
  workspace::SortListBoxByColumn(list, 0);
  EXPECT_EQ(list.CurrentRow(), -1);
  EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
}

TEST_F(SortedList, ModesOutsideTheFourSortAsTextAndAnOmittedModeIsNumeric) {
  for (int mode : {4, -1, 1}) {
    SCOPED_TRACE(mode);
    Fill({"10", "9", "b"});
    workspace::SortListBoxByColumn(list, 1, workspace::SortModeFromNumber(mode));
    EXPECT_EQ(Column(1), "10,9,b,");
  }
  Fill({"10", "9", "b"});
  workspace::SortListBoxByColumn(list, 1);
  EXPECT_EQ(Column(1), "b,9,10,");
  // A column the list does not have: every key is empty and equal.
  Fill({"10", "9", "b"});
  workspace::SortListBoxByColumn(list, 7, SortMode::Text, true, workspace::SortDirection::Descending);
  EXPECT_EQ(Column(1), "b,9,10,");
}

}  // namespace
