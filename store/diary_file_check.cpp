#include "store/diary_file_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "jet/check.h"
#include "jet/database.h"
#include "jet/header_page.h"
#include "jet/journal.h"
#include "jet/table_def.h"
#include "platform/settings.h"
#include "store/database_file.h"

namespace store {
namespace {

jet::HeaderBytes MaskHeader() {
  jet::HeaderBytes mask{};
  std::copy(DatabaseHeaderMask().begin(), DatabaseHeaderMask().end(), mask.begin());
  return mask;
}

}  // namespace

jet::Status CheckDiaryDatabase(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return jet::Status::FromErrno(errno, "cannot look at " + path);
  if (!S_ISREG(info.st_mode)) return jet::Status::NotJet(path + " is not a file");
  // Not even its first page: an empty file, or one that holds no more than a header.
  if (info.st_size < static_cast<off_t>(jet::kPageSize)) {
    return jet::Status::NotJet(path + " is too short to be a database (" + std::to_string(info.st_size) + " bytes)");
  }
  std::unique_ptr<jet::Database> db;
  JET_RETURN_IF_ERROR(jet::Database::Probe(path, platform::DatabasePassword(), MaskHeader(), &db));
  // A Jet file (its header says so) is a whole number of pages: one that is not was cut short (a copy
  // broken off, a disk that filled up), and the pages it lacks may hold any of the diary's rows; refused
  // here, it never replaces the login backup at the start. With a journal beside it the length is the
  // journal's to put right (a write cut short is undone when the journal is played back).
  std::string journal;
  struct stat journalInfo {};
  const bool hasJournal = jet::JournalPathOf(path, &journal).ok() && ::stat(journal.c_str(), &journalInfo) == 0;
  if (!hasJournal && info.st_size % static_cast<off_t>(jet::kPageSize) != 0) {
    return jet::Status::Corrupt(path + " is cut short: " + std::to_string(info.st_size) +
                                " bytes are not a whole number of pages");
  }
  for (const char* table : {"用户", "rj"}) {
    std::shared_ptr<const jet::TableDef> def;
    const jet::Status st = db->GetTableDef(table, &def);
    if (st.code() == jet::StatusCode::kNotFound) {
      return jet::Status::NotFound(path + " has no table " + table + ": it is not a diary database");
    }
    JET_RETURN_IF_ERROR(st);
  }
  return jet::Status::Ok();
}

jet::Status CheckRowsRead(const std::string& path, const std::string& table, std::uint64_t rowsRead) {
  std::unique_ptr<jet::Database> db;
  JET_RETURN_IF_ERROR(jet::Database::Probe(path, platform::DatabasePassword(), MaskHeader(), &db));
  std::shared_ptr<const jet::TableDef> def;
  JET_RETURN_IF_ERROR(db->GetTableDef(table, &def));
  if (def->row_count != rowsRead) {
    return jet::Status::Corrupt(path + ": the table " + table + " counts " + std::to_string(def->row_count) +
                                " rows, but " + std::to_string(rowsRead) + " could be read");
  }
  return jet::Status::Ok();
}

jet::Status CheckDiaryDatabaseFully(const std::string& path) {
  JET_RETURN_IF_ERROR(CheckDiaryDatabase(path));
  std::unique_ptr<jet::Database> db;
  JET_RETURN_IF_ERROR(jet::Database::Probe(path, platform::DatabasePassword(), MaskHeader(), &db));
  const jet::Status st = jet::CheckDatabase(*db);
  // Whatever the check found wrong, the file is damaged: the caller needs no finer kind.
  if (!st.ok() && st.code() != jet::StatusCode::kBusy && st.code() != jet::StatusCode::kIoError) {
    return jet::Status::Corrupt(path + " fails the consistency check: " + st.message());
  }
  return st;
}

}  // namespace store
