// The consistency check: what must hold for every table of a database the engine has written.
//   - the table's usage map names exactly the data pages that carry its rows (owner field);
//   - the row count in the definition equals the rows found;
//   - every index holds each row's key exactly once and nothing else, in order, read forward and
//     backward, and its usage map names its pages;
//   - no auto-number in use is above the counter (the last number handed out);
//   - every long value reads whole (chains well formed, no loops, lengths as stated).
#pragma once
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/status.h"

namespace jet {

// Checks one table; the first fault found is returned as a Corrupt status naming the table.
Status CheckTable(Database& db, const std::string& table);
// Checks every table, system tables included.
Status CheckDatabase(Database& db);

}  // namespace jet
