// Diary database files for tests of the start of a run: a diary with entries as a run leaves it, and
// the same with one page damaged. Header-only: only the tests that link the store include it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "jet/cursor.h"
#include "jet/database.h"
#include "jet/header_page.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "store/database_file.h"
#include "store/diary_store.h"
#include "support/temp_folder.h"

namespace storetest {

inline platform::Bytes Masked(platform::Bytes file) {
  std::copy(store::DatabaseHeaderMask().begin(), store::DatabaseHeaderMask().end(), file.begin());
  return file;
}

// A diary as a run leaves it (masked), holding `entries` entries besides the help entry.
inline platform::Bytes DiaryWithEntries(int entries) {
  testsupport::TempFolder folder;
  {
    store::DiaryStore diary(folder.path());
    EXPECT_TRUE(diary.OpenAtStart().ok());
    for (int i = 0; i < entries; ++i) {
      store::DiaryEntry e;
      e.title = "第" + std::to_string(i) + "篇";
      e.date = "2024-03-1" + std::to_string(i % 10);
      e.html = "<p>" + std::string(300, static_cast<char>('a' + i % 26)) + "</p>";
      EXPECT_TRUE(diary.InsertEntry(e).ok());
    }
    diary.CloseAtEnd();
  }
  return platform::ReadWholeFile(folder.file("rj.fdb"));
}

// The page that holds the table's first row.
inline std::uint32_t PageOfFirstRow(const platform::Bytes& file, const std::string& table) {
  testsupport::TempFolder folder;
  EXPECT_TRUE(platform::WriteWholeFile(folder.file("x.fdb"), file));
  jet::HeaderBytes mask{};
  std::copy(store::DatabaseHeaderMask().begin(), store::DatabaseHeaderMask().end(), mask.begin());
  std::unique_ptr<jet::Database> db;
  EXPECT_TRUE(jet::Database::Probe(folder.file("x.fdb"), platform::DatabasePassword(), mask, &db).ok());
  if (!db) return 0;
  std::unique_ptr<jet::Cursor> cursor;
  EXPECT_TRUE(db->OpenTable(table, &cursor).ok());
  EXPECT_TRUE(cursor->First().ok());
  EXPECT_FALSE(cursor->AtEnd());
  return cursor->RowPointer() >> 8;
}

inline platform::Bytes WithPageZeroed(platform::Bytes file, std::uint32_t page) {
  std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(page) * jet::kPageSize, jet::kPageSize, 0);
  return file;
}

}  // namespace storetest
