/*
 * Generates one Jet database and one SQLite file from the same seeded entries, once for the whole
 * suite, then checks both the generator and the two files against entries made again from that
 * seed. SetUpTestSuite loads the pictures and writes both files into a folder named after the
 * process id. JetRows reads a table through the engine's cursor in primary-key order. SqliteRows
 * runs a read-only query. Both turn every value into text, with bytes going through
 * jet::ValueText, so their row vectors can be compared directly. Every expectation depends on
 * MakeEntry giving the same entry for the same seed and index.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "diary_data.h"
#include "diary_files.h"
#include "jet/cursor.h"
#include "jet/database.h"
#include "jet/like.h"

namespace {

using diary_bench::Entry;

// Used both to generate the files and to count their rows. The search-word test also depends on 50
// entries being enough for the common word to occur.
constexpr int kEntries = 50;
// Must be the seed the files were written with, or the regenerated entries will not match the
// stored rows.
constexpr std::uint64_t kSeed = 7;

// One generated pair of files (Jet and SQLite) in a temporary folder, shared by the tests below.
class DiaryGenTest : public ::testing::Test {
 protected:
  // Runs once before any test. The process id in the folder name keeps separate test processes
  // from writing over each other's files. The pictures are loaded first because both writers take
  // them.
  static void SetUpTestSuite() {
    // Kept on the heap behind a static pointer. TearDownTestSuite deletes it.
    folder_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("diary_gen_test_" + std::to_string(::getpid())));
    std::filesystem::create_directories(*folder_);
    std::string error;
    ASSERT_TRUE(diary_bench::LoadPictures(DIARY_GEN_PICTURES, &pictures_, &error)) << error;
    diary_bench::GenOptions options;
    options.entries = kEntries;
    options.seed = kSeed;
    options.password = "password";
    ASSERT_TRUE(diary_bench::WriteJetDiary(Jet(), options, pictures_, &error)) << error;
    ASSERT_TRUE(diary_bench::WriteSqliteDiary(Sqlite(), options, pictures_, &error)) << error;
  }
  // Removes both generated files along with the folder, then frees the path.
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*folder_);
    delete folder_;
  }
  // Only valid between SetUpTestSuite and TearDownTestSuite, while folder_ points at a path.
  static std::string Jet() { return (*folder_ / "diary.mdb").string(); }
  static std::string Sqlite() { return (*folder_ / "diary.sqlite").string(); }

  // Every row of rj from our engine, in primary-key order, each column as its text (bytes as hex).
  static std::vector<std::vector<std::string>> JetRows(const char* table) {
    // Opens the file with the same password the generator wrote. On failure it returns no rows, so
    // a caller's row-count assertion fails rather than the loop running.
    std::unique_ptr<jet::Database> db;
    jet::Status st = jet::Database::Open(Jet(), "password", &db);
    EXPECT_TRUE(st.ok()) << st.ToString();
    std::vector<std::vector<std::string>> rows;
    if (!st.ok()) return rows;
    std::unique_ptr<jet::Cursor> c;
    EXPECT_TRUE(db->OpenTable(table, &c).ok());
    EXPECT_TRUE(c->SetOrder(jet::Cursor::Order::kPrimaryKey).ok());
    // The loop ends on the first non-ok status or at the end of the table. The check after the
    // loop reports a failed read, so an error is not taken for the end of the data.
    for (st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
      std::vector<std::string> row;
      for (std::size_t i = 0; i < c->columns().size(); ++i) {
        jet::Value v;
        EXPECT_TRUE(c->Get(i, &v).ok());
        // Text form here must match what SqliteRows produces, since SqliteFileHoldsTheSameRows
        // compares the two vectors whole.
        row.push_back(jet::ValueText(v));
      }
      rows.push_back(std::move(row));
    }
    EXPECT_TRUE(st.ok()) << st.ToString();
    return rows;
  }

  // Returns every result row as texts. Blobs are wrapped as jet byte values and printed with
  // jet::ValueText, the same hex text JetRows gives, so byte columns compare equal across engines.
  static std::vector<std::vector<std::string>> SqliteRows(const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(Sqlite().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::vector<std::vector<std::string>> rows;
    // Any step result other than SQLITE_ROW, an error included, simply ends the rows.
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        if (sqlite3_column_type(s, i) == SQLITE_BLOB) {
          const auto* b = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, i));
          row.push_back(jet::ValueText(jet::Value::FromBytes(jet::Bytes(b, b + sqlite3_column_bytes(s, i)))));
        } else {
          const unsigned char* t = sqlite3_column_text(s, i);
          // sqlite3_column_text gives a null pointer for SQL NULL, which becomes the empty text
          // here.
          row.push_back(t ? reinterpret_cast<const char*>(t) : "");
        }
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
  }

  // Shared by every test. Both are set in SetUpTestSuite.
  static std::filesystem::path* folder_;
  static diary_bench::Pictures pictures_;
};
std::filesystem::path* DiaryGenTest::folder_ = nullptr;
diary_bench::Pictures DiaryGenTest::pictures_;

// Checks three things. The same seed and index give the same content and title. A different seed
// gives different content. Each document is a whole HTML page of 4 to 20 KB, plus room for the
// inserted search-word sentences.
TEST_F(DiaryGenTest, EntriesAreDeterministicAndShapedLikeDiaryEntries) {
  for (int i = 0; i < kEntries; ++i) {
    Entry a = diary_bench::MakeEntry(kSeed, i), b = diary_bench::MakeEntry(kSeed, i);
    EXPECT_EQ(a.content, b.content);
    EXPECT_EQ(a.title, b.title);
    EXPECT_NE(a.content, diary_bench::MakeEntry(kSeed + 1, i).content);
    // 4 to 20 KB of HTML, plus the search-word sentences put in afterwards.
    EXPECT_GE(a.content.size(), 4096u);
    EXPECT_LE(a.content.size(), 20480u + 200u);
    // rfind with start position 0 can only match at the front, so this is a starts-with test.
    EXPECT_EQ(a.content.rfind("<!DOCTYPE HTML", 0), 0u);
    // The expected tail is exactly 16 bytes: 7 for the body end tag, 7 for the html end tag and 2
    // for CRLF.
    EXPECT_EQ(a.content.substr(a.content.size() - 16), "</BODY></HTML>\r\n");
    EXPECT_FALSE(a.title.empty());
  }
  // Dates have no leading zeros. Entry 2 falls three days after entry 0, so consecutive entries
  // need not fall on consecutive days.
  EXPECT_EQ(diary_bench::MakeEntry(kSeed, 0).date, "2009-1-24");
  EXPECT_EQ(diary_bench::MakeEntry(kSeed, 2).date, "2009-1-27");
}

// The document size asked for: every document within the bounds (one below the document's head and
// tail gives the smallest whole document), whole, and the rest of the entry as with the default size.
TEST_F(DiaryGenTest, DocumentsTakeTheSizeAskedFor) {
  struct Case {
    diary_bench::TextSize size;
    std::size_t least, most;
  };
  // Each case gives the asked range, then the accepted range. The upper bound allows 200 bytes for
  // the search-word sentences. A 1-byte request cannot be met, so it yields the smallest whole
  // document instead.
  const Case cases[] = {
      {{500, 1500}, 500, 1500 + 200},
      {{2000, 2000}, 2000, 2000 + 200},
      {{1, 1}, 250, 1200},  // head, tail and one paragraph
      {{30000, 60000}, 30000, 60000 + 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.min_bytes) + "-" + std::to_string(c.size.max_bytes));
    for (int i = 0; i < kEntries; ++i) {
      const Entry a = diary_bench::MakeEntry(kSeed, i, c.size), usual = diary_bench::MakeEntry(kSeed, i);
      EXPECT_GE(a.content.size(), c.least);
      EXPECT_LE(a.content.size(), c.most);
      EXPECT_EQ(a.content.rfind("<!DOCTYPE HTML", 0), 0u);
      EXPECT_EQ(a.content.substr(a.content.size() - 16), "</BODY></HTML>\r\n");
      // Generation with an explicit size is deterministic too.
      EXPECT_EQ(a.content, diary_bench::MakeEntry(kSeed, i, c.size).content);
      // The size only changes the content. Title, date, mood and weather stay as with the default
      // size.
      EXPECT_EQ(a.title, usual.title);
      EXPECT_EQ(a.date, usual.date);
      EXPECT_EQ(a.mood, usual.mood);
      EXPECT_EQ(a.weather, usual.weather);
      // The inserted search words must survive resizing. has_word must agree with the text for
      // every size.
      for (std::size_t w = 0; w < diary_bench::kSearchWords.size(); ++w) {
        EXPECT_EQ(diary_bench::ContainsWord(a.content, diary_bench::kSearchWords[w].word), a.has_word[w]);
      }
    }
  }
}

// The rj rows hold seven columns: key, title, date, music, content, mood picture and weather
// picture. The picture columns are compared as the text of the picture bytes.
TEST_F(DiaryGenTest, EngineReadsBackWhatWasGenerated) {
  auto rows = JetRows("rj");
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kEntries));
  for (int i = 0; i < kEntries; ++i) {
    Entry e = diary_bench::MakeEntry(kSeed, i);
    const auto& r = rows[static_cast<std::size_t>(i)];
    ASSERT_EQ(r.size(), 7u);
    // Keys start at 1. Reading in primary-key order makes row i the entry with index i.
    EXPECT_EQ(r[0], std::to_string(i + 1));
    EXPECT_EQ(r[1], e.title);
    EXPECT_EQ(r[2], e.date);
    EXPECT_EQ(r[3], e.music);
    EXPECT_EQ(r[4], e.content) << "entry " << i;
    // The entry's mood is taken modulo the number of mood pictures, so any mood value picks a
    // picture. Weather works the same way.
    EXPECT_EQ(r[5], jet::ValueText(jet::Value::FromBytes(pictures_.moods[e.mood % pictures_.moods.size()])));
    EXPECT_EQ(r[6], jet::ValueText(jet::Value::FromBytes(pictures_.weathers[e.weather % pictures_.weathers.size()])));
  }
  // The user table must hold exactly one row. Column 2 holds a 32-character digest.
  auto users = JetRows("用户");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0][1], "岚笺");
  EXPECT_EQ(users[0][2], diary_bench::UserDigest());
  EXPECT_EQ(users[0][2].size(), 32u);
}

TEST_F(DiaryGenTest, SqliteFileHoldsTheSameRows) {
  // Whole-table equality. The SQL sorts by 编号 so its rows line up with the Jet side's primary-key
  // order.
  EXPECT_EQ(SqliteRows("SELECT * FROM rj ORDER BY 编号"), JetRows("rj"));
  EXPECT_EQ(SqliteRows("SELECT * FROM 用户 ORDER BY 编号"), JetRows("用户"));
}

// For every search word, three matchers must agree with the generator's has_word flag. These are
// the engine's LIKE with %word%, ContainsWord, and the SQLite LIKE count over the whole table.
TEST_F(DiaryGenTest, SearchWordsAreExactlyWhereTheGeneratorPutThem) {
  auto rows = JetRows("rj");
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kEntries));
  for (std::size_t w = 0; w < diary_bench::kSearchWords.size(); ++w) {
    const std::string word = diary_bench::kSearchWords[w].word;
    const std::string pattern = "%" + word + "%";
    long expected = 0;
    for (int i = 0; i < kEntries; ++i) {
      bool has = diary_bench::MakeEntry(kSeed, i).has_word[w];
      expected += has ? 1 : 0;
      EXPECT_EQ(jet::LikeMatches(rows[static_cast<std::size_t>(i)][4], pattern), has) << word << " entry " << i;
      EXPECT_EQ(diary_bench::ContainsWord(rows[static_cast<std::size_t>(i)][4], word), has) << word << " entry " << i;
    }
    // The count comes back as text in the first column of the first row.
    auto counted = SqliteRows("SELECT count(*) FROM rj WHERE 内容 LIKE '" + pattern + "'");
    EXPECT_EQ(counted.at(0).at(0), std::to_string(expected)) << word;
  }
  // With 50 entries the common word must occur, and the mixed-case one is written in upper case somewhere
  // in the longer stream (the LIKE checks above then cover case-insensitive matching).
  EXPECT_GT(SqliteRows("SELECT count(*) FROM rj WHERE 内容 LIKE '%樱花%'").at(0).at(0), "0");
  // Searches up to 2000 regenerated entries, far beyond the 50 stored, for the upper-case form.
  // The loop stops at the first hit.
  bool upper = false;
  for (int i = 0; i < 2000 && !upper; ++i) upper = diary_bench::MakeEntry(kSeed, i).content.find("ZEBRA") != std::string::npos;
  EXPECT_TRUE(upper);
}

}  // namespace
