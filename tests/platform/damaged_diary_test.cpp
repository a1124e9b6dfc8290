// Saves through the program's connection into a diary file that lost its last page (cut short exactly
// at a page boundary): the save is refused as damage and the file keeps every byte, so that no older
// entry ends up holding the new entry's text or picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/header_page.h"
#include "jet/schema.h"
#include "platform/database.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

using platform::Bytes;
using platform::DbValue;
using platform::DiaryConnection;
using platform::StatusCode;

// The same password is given when the file is created and when the connection opens it. A mismatch
// would fail the open, not the save this file tests.
constexpr const char* kPassword = "qmtzavk.604937262.pr";

// Byte i is seed + i * 13, wrapping modulo 256; seed 1 gives 1, 14, 27, and so on. Different seeds
// therefore give different pictures of the same length.
Bytes Picture(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 13);
  return b;
}

// The paragraph is repeated until the string is at least n bytes long, so the result can exceed n
// by up to one paragraph.
std::string Text(std::size_t n) {
  std::string s;
  while (s.size() < n) s += "<p>春天来了。</p>";
  return s;
}

// The diary's two tables, one user and three entries with long texts and pictures, saved through the
// connection the program uses.
std::string MakeDiary(const testsupport::TempFolder& folder) {
  const std::string path = folder.file("rj.fdb");
  jet::CreateOptions options;
  options.creation_date = 39837;
  options.password = kPassword;
  EXPECT_TRUE(jet::CreateDatabaseFile(path, options).ok());
  {
    std::unique_ptr<jet::Database> db;
    EXPECT_TRUE(jet::Database::Open(path, kPassword, &db, jet::Database::Mode::kReadWrite).ok());
    EXPECT_TRUE(db->CreateTable({"rj",
                                 {{"编号", jet::ColumnType::Long, 0, true},
                                  {"标题", jet::ColumnType::Text, 255},
                                  {"日期", jet::ColumnType::Text, 255},
                                  {"内容", jet::ColumnType::Memo},
                                  {"天气", jet::ColumnType::Ole}},
                                 "编号"},
                                39837)
                    .ok());
    EXPECT_TRUE(db->CreateTable({"用户",
                                 {{"编号", jet::ColumnType::Long, 0, true},
                                  {"用户名", jet::ColumnType::Text, 255},
                                  {"密码", jet::ColumnType::Text, 255}},
                                 "编号"},
                                39837)
                    .ok());
  }
  // The rows go in through DiaryConnection, not jet::Database, so the pages are laid out the way
  // the program's own saves lay them out.
  DiaryConnection c;
  EXPECT_TRUE(c.Open(path, "admin", kPassword).ok());
  EXPECT_TRUE(c.Execute("insert into 用户 (用户名, 密码) values ('岚笺', 'abc')").ok());
  // Texts of 1500, 1900 and 2300 bytes plus 3000-byte pictures spread the entries over several
  // pages, so the cut below removes a page that holds diary data.
  for (int i = 0; i < 3; ++i) {
    const auto done = c.Execute("insert into rj (标题, 日期, 内容, 天气) values (?, ?, ?, ?)",
                                {DbValue("第" + std::to_string(i) + "篇"), DbValue("2024-3-" + std::to_string(i + 1)),
                                 DbValue(Text(1500 + 400 * i)), DbValue(Picture(3000, static_cast<std::uint8_t>(i)))});
    EXPECT_TRUE(done.ok()) << done.status().ToString();
  }
  return path;
}

TEST(DamagedDiary, SavesIntoAFileCutAtAPageBoundaryAreRefusedAndChangeNothing) {
  testsupport::TempFolder folder;
  const std::string path = MakeDiary(folder);
  Bytes cut = platform::ReadWholeFile(path);
  // More than four pages, so that after cutting one off the file still opens, and only the save
  // finds the damage.
  ASSERT_GT(cut.size(), 4 * jet::kPageSize);
  // Exactly one page is removed, so the file still ends on a page boundary. A check for a partial
  // last page alone would not notice this damage.
  cut.resize(cut.size() - jet::kPageSize);
  const std::vector<std::pair<std::string, std::vector<DbValue>>> saves = {
      {"insert into rj (标题, 日期, 内容, 天气) values (?, ?, ?, ?)",
       {DbValue("新的"), DbValue("2024-3-9"), DbValue(Text(1700)), DbValue(Picture(3000, 77))}},
      {"update rj set 内容 = ?, 天气 = ? where 编号 = 1", {DbValue(Text(1600)), DbValue(Picture(2900, 55))}},
      {"delete from rj where 编号 = 2", {}},
  };
  for (const auto& [sql, params] : saves) {
    SCOPED_TRACE(sql);
    // Every save starts from the same cut bytes, so one statement's attempt cannot change what the
    // next one sees.
    ASSERT_TRUE(platform::WriteWholeFile(path, cut).ok());
    DiaryConnection c;
    ASSERT_TRUE(c.Open(path, "admin", kPassword).ok());
    const auto done = c.Execute(sql, params);
    EXPECT_FALSE(done.ok());
    EXPECT_EQ(done.status().code(), StatusCode::kCorrupt) << done.status().ToString();
    c.Close();
    // The comparison comes after Close, so anything the connection might write while closing is
    // covered too.
    EXPECT_TRUE(platform::ReadWholeFile(path) == cut) << "the file changed";
  }
}

}  // namespace
