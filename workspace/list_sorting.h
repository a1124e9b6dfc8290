// Sorting the rows of a list view by one column, in place: the rows' texts and item data are read out,
// put in order and written back into the same rows, and the row that was selected is selected again.
//
// The order is the one an insertion pass gives: the rows are taken in list order, and each one's key (its
// cell text in the sort column without leading and trailing spaces) is put into the keys sorted so far
// at the place a binary search finds (FindSortedInsertPosition). Keys that count as equal do not keep
// their list order in general: a key equal to the last key so far goes after it, a key equal to the first
// (and below the last) goes before it, a key equal to one the search meets goes right after that one. A
// descending sort is the exact reverse of the ascending one.
//
// Key modes:
//   Numeric  the keys' numbers (ToNumber: the leading decimal number, 0 for none); numbers within 1e-7
//            of each other are equal
//   Text     CompareTextsByCase
//   Date     the keys' dates (TextToDateTime, as a day count; 0 for a text that is no date), within 1e-7
//            of a day equal
//   Logical  a key "假" (false) goes to the end, every other key to the front; no search
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/list_view.h"

namespace workspace {

enum class SortMode { Numeric = 0, Text = 1, Date = 2, Logical = 3 };

// The mode a number names: 0 to 3 as listed; any other number sorts as text.
SortMode SortModeFromNumber(int mode);

enum class SortDirection { Ascending, Descending };

// Below zero, zero or above zero as the key sorts before, with or after the other text: by their
// GB18030 bytes (so ASCII comes first and the common Chinese characters stand in pinyin order), with
// ASCII letters of either case equal when caseSensitive is false.
int CompareTextsByCase(std::string_view key, std::string_view other, bool caseSensitive);

// The 1-based position (1 to n + 1) at which the key joins the n keys sorted so far, in the numeric,
// text or date mode. Reads the keys, changes nothing.
int FindSortedInsertPosition(const std::vector<std::string>& sortedKeys, std::string_view key, SortMode mode,
                             bool caseSensitive);

// The row numbers (0-based) in the order in which the insertion pass puts rows with these keys, ascending.
// The keys are used as given (not trimmed).
std::vector<int> InsertionOrder(const std::vector<std::string>& keys, SortMode mode, bool caseSensitive);

// Sorts the list's rows by the column. The key of a row is its cell text in the column without leading
// and trailing spaces. A selected row whose item data is 0 gets 1 first; afterwards the first row that
// carries the selected row's item data is selected and scrolled into view. Returns the milliseconds the
// sort took.
std::int64_t SortListBoxByColumn(platform::ListView& list, int column, SortMode mode = SortMode::Numeric,
                                 bool caseSensitive = true, SortDirection direction = SortDirection::Ascending);

}  // namespace workspace
