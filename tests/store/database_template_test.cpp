// The built-in database template, opened by the engine: its schema, seed rows, counters and password.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "jet/check.h"
#include "jet/cursor.h"
#include "jet/database.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "store/database_file.h"

namespace {

using jet::ColumnType;

// Opens a copy of the embedded template bytes in memory. Any failure status becomes nullptr, so
// callers only test the pointer and the kind of failure is dropped.
std::unique_ptr<jet::Database> OpenTemplate(const std::string& password) {
  std::unique_ptr<jet::Database> db;
  const platform::Bytes& bytes = store::DatabaseTemplate();
  jet::Status st = jet::Database::OpenBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), password, &db);
  if (!st.ok()) return nullptr;
  return db;
}

// Paths are relative to DIARY_SOURCE_DIR, so the stored seed values can be compared with the
// resource files in the source tree.
platform::Bytes SourceFile(const std::string& relative) {
  return platform::ReadWholeFile(std::string(DIARY_SOURCE_DIR) + "/" + relative);
}

TEST(DatabaseTemplate, IsAWholeJetFileThatOpensOnlyWithTheDatabasePassword) {
  const platform::Bytes& t = store::DatabaseTemplate();
  // A Jet 4 file is made of whole 4096-byte pages, so the template must be a non-empty multiple of
  // 4096 bytes.
  ASSERT_GE(t.size(), 4096u);
  EXPECT_EQ(t.size() % 4096, 0u);
  // The template itself carries the plain signature at its start, not the header mask that
  // diary_store_test expects on a file at rest.
  EXPECT_TRUE(std::equal(store::JetSignature().begin(), store::JetSignature().end(), t.begin()));
  auto db = OpenTemplate(platform::DatabasePassword());
  ASSERT_TRUE(db);
  EXPECT_EQ(db->header().sort_order, 2052);
  EXPECT_EQ(db->header().version, 1);  // Jet 4
  const jet::Status consistent = jet::CheckDatabase(*db);
  EXPECT_TRUE(consistent.ok()) << consistent.ToString();
  // Each wrong password, the empty one included, must fail to open.
  for (const char* wrong : {"", "qmtzavk.604937262.p", "QMTZAVK.604937262.PR", "password"}) {
    SCOPED_TRACE(wrong);
    EXPECT_FALSE(OpenTemplate(wrong));
  }
}

TEST(DatabaseTemplate, HoldsExactlyTheThreeTablesWithTheirColumns) {
  auto db = OpenTemplate(platform::DatabasePassword());
  ASSERT_TRUE(db);
  // The vector comparison checks both the order TableNames returns and that there are exactly
  // three tables.
  EXPECT_EQ(db->TableNames(), (std::vector<std::string>{"rj", "用户", "背景皮肤"}));
  struct Col {
    const char* name;
    ColumnType type;
    int chars;  // Text: the character limit
  };
  struct Case {
    const char* table;
    std::vector<Col> columns;
  };
  const Case cases[] = {
      {"rj",
       {{"编号", ColumnType::Long, 0},
        {"标题", ColumnType::Text, 255},
        {"日期", ColumnType::Text, 255},
        {"背景颜色", ColumnType::Text, 255},
        {"内容", ColumnType::Memo, 0},
        {"表情", ColumnType::Ole, 0},
        {"天气", ColumnType::Ole, 0}}},
      {"用户", {{"编号", ColumnType::Long, 0}, {"用户名", ColumnType::Text, 255}, {"密码", ColumnType::Text, 255}}},
      {"背景皮肤",
       {{"编号", ColumnType::Long, 0},
        {"背景皮肤", ColumnType::Memo, 0},
        {"备注", ColumnType::Memo, 0},
        {"备注1", ColumnType::Text, 50},
        {"备注2", ColumnType::Text, 50},
        {"备注3", ColumnType::Text, 50},
        {"备注4", ColumnType::Text, 50},
        {"备注5", ColumnType::Text, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    std::shared_ptr<const jet::TableDef> def;
    ASSERT_TRUE(db->GetTableDef(c.table, &def).ok());
    ASSERT_EQ(def->columns.size(), c.columns.size());
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
      const jet::ColumnDef& got = def->columns[i];
      SCOPED_TRACE(got.name);
      EXPECT_EQ(got.name, c.columns[i].name);
      EXPECT_EQ(got.type, c.columns[i].type);
      // Only the first column, 编号, is an auto-number.
      EXPECT_EQ(got.IsAutoNumber(), i == 0);
      const bool text = got.type == ColumnType::Text || got.type == ColumnType::Memo;
      if (got.type == ColumnType::Text) {
        // A Text column's length counts bytes, two per character: 255 characters gives 510 and 50
        // gives 100.
        EXPECT_EQ(got.length, 2 * c.columns[i].chars);
      }
      // Text and Memo columns are compressed Unicode; Long and Ole columns are not.
      EXPECT_EQ(got.IsCompressedUnicode(), text);
      if (text) {
        EXPECT_EQ(got.sort_order, 2052);
      }
    }
    // One index: the primary key on 编号.
    ASSERT_EQ(def->indexes.size(), 1u);
    EXPECT_EQ(def->indexes[0].name, "PrimaryKey");
    EXPECT_TRUE(def->indexes[0].IsPrimaryKey());
    // A logical index refers to a real index by its position in real_indexes. at() throws on a
    // position out of range instead of reading past the end.
    const jet::RealIndexDef& real = def->real_indexes.at(def->indexes[0].real_index);
    ASSERT_EQ(real.columns.size(), 1u);
    EXPECT_EQ(real.columns[0].column_number, def->columns[0].number);
  }
}

TEST(DatabaseTemplate, SeedRowsAndCounters) {
  auto db = OpenTemplate(platform::DatabasePassword());
  ASSERT_TRUE(db);
  std::string help;
  {
    const platform::Bytes raw = SourceFile("resources/help.html");
    help.assign(raw.begin(), raw.end());
    // 18 is the length of "@INITIAL_PASSWORD@", so exactly the placeholder is swapped for the
    // initial password. If find returned npos, replace would throw std::out_of_range.
    help.replace(help.find("@INITIAL_PASSWORD@"), 18, platform::InitialUserPassword());
  }
  struct Field {
    const char* column;
    jet::Value value;
  };
  struct Case {
    const char* table;
    std::uint32_t last_id;  // the auto-number counter: the last id handed out
    std::vector<Field> row;
  };
  const Case cases[] = {
      {"用户", 24,
       {{"编号", jet::Value::FromInt(22)},
        {"用户名", jet::Value::FromText("岚笺")},
        {"密码", jet::Value::FromText(platform::PasswordDigest(platform::InitialUserPassword()))}}},
      {"rj", 545,
       {{"编号", jet::Value::FromInt(539)},
        {"标题", jet::Value::FromText("岚笺日记帮助")},
        {"日期", jet::Value::FromText("2009-1-24")},
        {"背景颜色", jet::Value::FromText("")},
        {"内容", jet::Value::FromText(help)},
        {"表情", jet::Value::FromBytes(SourceFile("resources/pictures/mood_dazed.gif"))},
        {"天气", jet::Value::FromBytes(SourceFile("resources/pictures/weather_cloudy.gif"))}}},
      {"背景皮肤", 22,
       {{"编号", jet::Value::FromInt(22)},
        {"备注", jet::Value::FromText("缩放")},
        {"备注1", jet::Value::FromText("8409343")},
        {"备注2", jet::Value::Null()},
        {"备注5", jet::Value::Null()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    std::shared_ptr<const jet::TableDef> def;
    ASSERT_TRUE(db->GetTableDef(c.table, &def).ok());
    // Each counter is at or above its seed row's id: 24 against 22, 545 against 539, 22 against
    // 22.
    EXPECT_EQ(def->last_auto_number, c.last_id);
    EXPECT_EQ(def->row_count, 1u);
    std::unique_ptr<jet::Cursor> cursor;
    ASSERT_TRUE(db->OpenTable(c.table, &cursor).ok());
    ASSERT_TRUE(cursor->First().ok());
    ASSERT_FALSE(cursor->AtEnd());
    for (const Field& f : c.row) {
      SCOPED_TRACE(f.column);
      jet::Value got;
      ASSERT_TRUE(cursor->Get(f.column, &got).ok());
      // All four parts of a Value are compared, so parts a kind leaves unset must match too, such
      // as the empty text of a Null or the i of a Text.
      EXPECT_EQ(got.kind, f.value.kind);
      EXPECT_EQ(got.i, f.value.i);
      EXPECT_EQ(got.text, f.value.text);
      EXPECT_EQ(got.bytes, f.value.bytes);
    }
    ASSERT_TRUE(cursor->Next().ok());
    EXPECT_TRUE(cursor->AtEnd());
  }
  // The digest has a fixed length of 32, well under the 255 characters of the 密码 column.
  EXPECT_EQ(platform::PasswordDigest(platform::InitialUserPassword()).size(), 32u);
}

// The counters are the last ids handed out: the first entry and user a new diary gets come after them.
TEST(DatabaseTemplate, NewRowsGetIdsAboveTheCounters) {
  auto db = OpenTemplate(platform::DatabasePassword());
  ASSERT_TRUE(db);
  const struct {
    const char* table;
    std::int64_t first_new_id;
  } cases[] = {{"rj", 546}, {"用户", 25}, {"背景皮肤", 23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    std::int64_t id = 0;
    // An empty value list still inserts a row; only the auto-number is filled, with the counter
    // plus one: 545+1 = 546, 24+1 = 25, 22+1 = 23.
    ASSERT_TRUE(db->Insert(c.table, {}, &id).ok());
    EXPECT_EQ(id, c.first_new_id);
  }
  // After the inserts, the check confirms that counters, row counts and pages still agree.
  const jet::Status consistent = jet::CheckDatabase(*db);
  EXPECT_TRUE(consistent.ok()) << consistent.ToString();
}

}  // namespace
