// The consistency check: what must hold for every table of a database the engine has written.
//   - every data page's layout agrees with itself: row offsets inside the page and in order, moved-row
//     pointers inside the file, the free-space count what the rows leave;
//   - the table's usage map names exactly the data pages that carry its rows (owner field), and its
//     map of pages with free space names none but those;
//   - the row count in the definition equals the rows found;
//   - every index holds each row's key exactly once and nothing else, in order, read forward and
//     backward, and its usage map names its pages;
//   - no auto-number in use is above the counter (the last number handed out);
//   - every long value reads whole from rows on long-value pages inside the file (chains well formed,
//     no loops, lengths as stated), and no two values share a long-value row.
// The file is read page by page once, in order (long values are followed from what that pass found),
// then the tables' maps, indexes and rows: cheap enough to run on a copy right after it was made.
#pragma once
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/status.h"

namespace jet {

// Checks one table (and the long values its rows use); the first fault found is returned as a
// Corrupt status naming the table.
Status CheckTable(Database& db, const std::string& table);
// The full check: every table, system tables included, and every data and long-value page.
Status CheckDatabase(Database& db);

// The layout of one data page (or long-value page) against itself: an empty `fault` when it holds,
// else what is wrong. `page_count` bounds the moved-row pointers it holds.
Status CheckDataPage(const Page& page, std::uint32_t page_count, std::string* fault);

}  // namespace jet
