// diary-check FILE [--titles]: the engine's consistency check (jet/check.h) on a diary database, read
// the way the program's start reads it: the first 16 bytes may be the Jet signature or the program's
// mask, the password is the diary's database password (DIARY_DB_PASSWORD overrides it), and a journal
// that a writer which died left beside the file is read through, not played back. Nothing is written
// to the file or beside it.
//
// Prints one line "consistent: U users, N entries" (with --titles, then every entry's title on a line
// of its own, in storage order) and exits 0; a file that fails the check or cannot be read prints the
// engine's message on stderr and exits 1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "jet/check.h"
#include "jet/cursor.h"
#include "jet/database.h"
#include "platform/settings.h"
#include "store/database_file.h"

namespace {

int Fail(const std::string& file, const jet::Status& st) {
  std::fprintf(stderr, "diary-check: %s: %s\n", file.c_str(), st.ToString().c_str());
  return 1;
}

// Counts the rows of a table; with `titles`, collects the column 标题 of each row.
jet::Status Rows(jet::Database& db, const char* table, int* count, std::vector<std::string>* titles) {
  std::unique_ptr<jet::Cursor> cursor;
  JET_RETURN_IF_ERROR(db.OpenTable(table, &cursor));
  jet::Status st;
  for (st = cursor->First(); st.ok() && !cursor->AtEnd(); st = cursor->Next()) {
    ++*count;
    if (titles) {
      std::string title;
      JET_RETURN_IF_ERROR(cursor->GetText("标题", &title));
      titles->push_back(title);
    }
  }
  return st;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--titles") != 0) || argc > 3) {
    std::fprintf(stderr, "usage: diary-check FILE [--titles]\n");
    return 2;
  }
  const std::string file = argv[1];
  const bool listTitles = argc == 3;
  const platform::Bytes& maskBytes = store::DatabaseHeaderMask();
  jet::HeaderBytes mask{};
  std::copy_n(maskBytes.begin(), std::min(maskBytes.size(), mask.size()), mask.begin());

  std::unique_ptr<jet::Database> db;
  jet::Status st = jet::Database::Probe(file, platform::DatabasePassword(), mask, &db);
  if (!st.ok()) return Fail(file, st);
  st = db->BeginRead();
  if (!st.ok()) return Fail(file, st);
  st = jet::CheckDatabase(*db);
  int users = 0, entries = 0;
  std::vector<std::string> titles;
  if (st.ok()) st = Rows(*db, "用户", &users, nullptr);
  if (st.ok()) st = Rows(*db, "rj", &entries, &titles);
  db->EndRead();
  if (!st.ok()) return Fail(file, st);
  std::printf("consistent: %d users, %d entries\n", users, entries);
  if (listTitles) {
    for (const std::string& t : titles) std::printf("%s\n", t.c_str());
  }
  return 0;
}
