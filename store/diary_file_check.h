// Whether a file is a diary database, decided without writing anything to it or beside it: its first
// 16 bytes are the Jet signature or the program's mask, the database password opens it, and it holds
// the tables 用户 and rj. The start of a run checks rj.fdb this way before it copies or writes anything,
// and the import command checks the file the user chose.
#pragma once
#include <string>

#include "jet/status.h"

namespace store {

// Ok for a diary database. Otherwise the engine's kind: kNotFound (no such file), kNotJet (not a Jet
// file at all, an empty file included), kCorrupt (damaged), kWrongPassword (another database password),
// kUnsupported (another Jet version), kBusy (locked longer than the wait), or kNotFound with a message
// naming the missing table; the message says which.
jet::Status CheckDiaryDatabase(const std::string& path);

// CheckDiaryDatabase, then the engine's full consistency check of every table (every page the tables
// use is read): what the login backup must pass before it may replace the older one. Writes nothing.
jet::Status CheckDiaryDatabaseFully(const std::string& path);

// kCorrupt when the rows a query read of the table are not as many as the table's definition counts
// (a page of its rows lost, zeroed or overwritten, reads as fewer rows or none). Cheap: the definition
// only is read. Writes nothing.
jet::Status CheckRowsRead(const std::string& path, const std::string& table, std::uint64_t rowsRead);

}  // namespace store
