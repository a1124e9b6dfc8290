// The full consistency check and the writer's refusal to write into a damaged table, on a diary made
// by the engine with the program's own tables (entries with long texts and pictures, a user): each
// kind of damage is made in a copy of its bytes; the check reports it, and a save into the damaged
// table is refused with nothing written.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "jet/bytes.h"
#include "jet/check.h"
#include "jet/data_page.h"
#include "jet/database.h"
#include "jet/long_value.h"
#include "jet/page_layout.h"
#include "jet/schema.h"
#include "jet_test_util.h"
#include "store/diary_tables.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char kPassword[] = "pw";

// Where things are in the diary, found with the engine on the intact file.
struct Layout {
  std::uint32_t pages = 0;
  std::uint32_t entries_def = 0;       // rj's definition page
  std::uint32_t users_def = 0;         // 用户's definition page
  std::uint32_t entries_free_map = 0;  // rj's map of pages with free space (row pointer)
  std::uint32_t entries_key_map = 0;   // the usage map of rj's primary key (row pointer)
  std::vector<std::uint32_t> entry_rows;  // rj's rows, in storage order
  std::uint32_t user_row = 0;
  // The 12-byte long-value fields of each rj row, by column name, as offsets into the file.
  std::vector<std::map<std::string, std::size_t>> long_fields;
};

std::uint8_t* PageAt(Bytes& f, std::uint32_t pg) { return f.data() + static_cast<std::size_t>(pg) * jet::kPageSize; }

// The byte offset in the file of row `pointer` (no moved rows in these files).
std::size_t RowOffset(const Bytes& f, std::uint32_t pointer) {
  const std::uint8_t* p = f.data() + static_cast<std::size_t>(pointer >> 8) * jet::kPageSize;
  return static_cast<std::size_t>(pointer >> 8) * jet::kPageSize +
         (jet::Le16(p + jet::kDataRowTable + 2 * (pointer & 0xFF)) & jet::kRowOffsetMask);
}

std::string Text(std::size_t n, const std::string& piece) {
  std::string s;
  while (s.size() < n) s += piece;
  return s;
}

Bytes Picture(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

// A diary as the program keeps it: its tables, one user, five entries whose texts and pictures are
// stored in the row, on one long-value row, and over chains of rows; masked header not applied.
Bytes MakeDiary() {
  testsupport::TempFolder folder;
  const std::string path = folder.file("rj.fdb");
  jet::CreateOptions o;
  o.creation_date = 45000;
  o.password = kPassword;
  EXPECT_TRUE(jet::CreateDatabaseFile(path, o).ok());
  {
    std::unique_ptr<jet::Database> db;
    EXPECT_TRUE(jet::Database::Open(path, kPassword, &db, jet::Database::Mode::kReadWrite).ok());
    for (const jet::TableSpec& t : store::DiaryTables()) EXPECT_TRUE(db->CreateTable(t, 45000).ok());
    EXPECT_TRUE(db->Insert("用户", {{"用户名", jet::Value::FromText("岚笺")}, {"密码", jet::Value::FromText("abc")}}).ok());
    const std::size_t sizes[] = {20, 700, 3000, 700, 2500};
    for (int i = 0; i < 5; ++i) {
      jet::NamedValues v = {{"标题", jet::Value::FromText("第" + std::to_string(i) + "篇")},
                            {"日期", jet::Value::FromText("2024-1-" + std::to_string(i + 1))},
                            {"内容", jet::Value::FromText(Text(sizes[i], "<p>今天天气很好。</p>"))},
                            {"表情", jet::Value::FromBytes(Picture(1500, static_cast<std::uint8_t>(i)))},
                            {"天气", jet::Value::FromBytes(Picture(9000, static_cast<std::uint8_t>(40 + i)))}};
      EXPECT_TRUE(db->Insert("rj", std::move(v)).ok());
    }
  }
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Layout Locate(const Bytes& file) {
  Layout l;
  l.pages = static_cast<std::uint32_t>(file.size() / jet::kPageSize);
  std::unique_ptr<jet::Database> db;
  EXPECT_TRUE(jet::Database::OpenBytes(file, kPassword, &db).ok());
  std::shared_ptr<const jet::TableDef> def;
  EXPECT_TRUE(db->GetTableDef("用户", &def).ok());
  l.users_def = def->page;
  EXPECT_TRUE(db->GetTableDef("rj", &def).ok());
  l.entries_def = def->page;
  l.entries_free_map = def->free_map;
  l.entries_key_map = def->real_indexes[def->PrimaryKey()->real_index].usage_map;
  std::unique_ptr<jet::Cursor> c;
  EXPECT_TRUE(db->OpenTable("用户", &c).ok());
  EXPECT_TRUE(c->First().ok());
  l.user_row = c->RowPointer();
  EXPECT_TRUE(db->OpenTable("rj", &c).ok());
  for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) l.entry_rows.push_back(c->RowPointer());
  for (std::uint32_t row : l.entry_rows) {
    jet::PageRef page;
    jet::RowSlot slot;
    EXPECT_TRUE(jet::ReadRowAt(db->pager(), row, &page, &slot).ok());
    std::vector<jet::FieldRef> refs;
    EXPECT_TRUE(jet::CrackRow(*def, page->data() + slot.start, slot.end - slot.start, &refs).ok());
    std::map<std::string, std::size_t> fields;
    for (std::size_t i = 0; i < def->columns.size(); ++i) {
      const jet::ColumnDef& col = def->columns[i];
      if (col.type != jet::ColumnType::Memo && col.type != jet::ColumnType::Ole) continue;
      fields[col.name] = static_cast<std::size_t>(row >> 8) * jet::kPageSize + static_cast<std::size_t>(refs[i].data - page->data());
    }
    l.long_fields.push_back(fields);
  }
  return l;
}

const Bytes& Diary() {
  static const Bytes diary = MakeDiary();
  return diary;
}

// The pointer held by a long-value field (at a file offset).
std::uint32_t LongPointer(const Bytes& f, std::size_t field) { return jet::Le32(f.data() + field + 4); }

jet::Status CheckBytes(const Bytes& f) {
  std::unique_ptr<jet::Database> db;
  JET_RETURN_IF_ERROR(jet::Database::OpenBytes(f, kPassword, &db));
  return jet::CheckDatabase(*db);
}

struct DamageCase {
  const char* what;
  std::function<void(Bytes&, const Layout&)> damage;
  const char* message_part;  // expected in the check's message
};

const std::vector<DamageCase>& DamageCases() {
  static const std::vector<DamageCase> cases = {
      {"file cut at a page boundary: the last page gone",
       [](Bytes& f, const Layout&) { f.resize(f.size() - jet::kPageSize); }, "past the end"},
      {"file cut at a page boundary: half of the pages gone",
       [](Bytes& f, const Layout& l) { f.resize(static_cast<std::size_t>(l.pages / 2 + 2) * jet::kPageSize); },
       "past the end"},
      {"a long value owned by two rows",
       [](Bytes& f, const Layout& l) {
         // Entry 3's text field becomes entry 1's (same kind and length: both read whole).
         std::memcpy(f.data() + l.long_fields[3].at("内容"), f.data() + l.long_fields[1].at("内容"), 12);
       },
       "two rows"},
      {"a long-value chain that runs into another row's chain",
       [](Bytes& f, const Layout& l) {
         // Entry 2's picture chain continues with entry 0's second piece (the values are as long).
         const std::uint32_t mine = LongPointer(f, l.long_fields[2].at("天气"));
         const std::uint32_t theirs = LongPointer(f, l.long_fields[0].at("天气"));
         const std::uint32_t their_next = jet::Le32(f.data() + RowOffset(f, theirs));
         jet::PutLe32(f.data() + RowOffset(f, mine), their_next);
       },
       "two rows"},
      {"a long value pointing into a page of another table",
       [](Bytes& f, const Layout& l) {
         // Entry 4's mood picture names the user's row (a single-row value no longer than that row).
         std::uint8_t* field = f.data() + l.long_fields[4].at("表情");
         jet::PutLe32(field, (static_cast<std::uint32_t>(jet::kLongValueSingle) << 24) | 10);
         jet::PutLe32(field + 4, l.user_row);
       },
       "not a long-value page"},
      {"an entries page owned by the user table",
       [](Bytes& f, const Layout& l) { jet::PutLe32(PageAt(f, l.entry_rows[0] >> 8) + 4, l.users_def); },
       "page"},
      {"the free-space map names a page past the end",
       [](Bytes& f, const Layout& l) {
         // A bit far beyond the file in the first map page of rj's free-space map.
         const std::size_t row = RowOffset(f, l.entries_free_map);
         std::uint32_t map_page = jet::Le32(f.data() + row + 1);
         ASSERT_NE(map_page, 0u);
         PageAt(f, map_page)[4 + 3000] = 0x01;
       },
       "past the end"},
      {"the free-space map names a page of another table",
       [](Bytes& f, const Layout& l) {
         const std::size_t row = RowOffset(f, l.entries_free_map);
         std::uint32_t map_page = jet::Le32(f.data() + row + 1);
         ASSERT_NE(map_page, 0u);
         const std::uint32_t user_page = l.user_row >> 8;
         PageAt(f, map_page)[4 + user_page / 8] |= static_cast<std::uint8_t>(1u << (user_page % 8));
       },
       "free-space map"},
      {"the primary key's usage map names an entries data page",
       [](Bytes& f, const Layout& l) {
         const std::size_t row = RowOffset(f, l.entries_key_map);
         std::uint32_t map_page = jet::Le32(f.data() + row + 1);
         ASSERT_NE(map_page, 0u);
         const std::uint32_t data_page = l.entry_rows[0] >> 8;
         PageAt(f, map_page)[4 + data_page / 8] |= static_cast<std::uint8_t>(1u << (data_page % 8));
       },
       "not one of its pages"},
      {"an entries data page whose free-space count is wrong",
       [](Bytes& f, const Layout& l) {
         std::uint8_t* p = PageAt(f, l.entry_rows[0] >> 8);
         jet::PutLe16(p + 2, static_cast<std::uint16_t>(jet::Le16(p + 2) ^ 0x0100));
       },
       "free-space count"},
      {"a long-value page whose free-space count is wrong",
       [](Bytes& f, const Layout& l) {
         std::uint8_t* p = PageAt(f, LongPointer(f, l.long_fields[1].at("内容")) >> 8);
         jet::PutLe16(p + 2, static_cast<std::uint16_t>(jet::Le16(p + 2) + 8));
       },
       "free-space count"},
      {"a long-value page whose row offset is flipped",
       [](Bytes& f, const Layout& l) {
         // The row that holds entry 1's text starts 16 bytes earlier (still inside the page).
         const std::uint32_t ptr = LongPointer(f, l.long_fields[1].at("内容"));
         std::uint8_t* p = PageAt(f, ptr >> 8);
         std::uint8_t* slot = p + jet::kDataRowTable + 2 * (ptr & 0xFF);
         jet::PutLe16(slot, static_cast<std::uint16_t>(jet::Le16(slot) - 16));
       },
       "longer than the row"},
      {"the entries' data page zeroed",
       [](Bytes& f, const Layout& l) { std::memset(PageAt(f, l.entry_rows[0] >> 8), 0, jet::kPageSize); }, "page"},
      {"the user's data page zeroed",
       [](Bytes& f, const Layout& l) { std::memset(PageAt(f, l.user_row >> 8), 0, jet::kPageSize); }, "page"},
      {"a long-value page zeroed",
       [](Bytes& f, const Layout& l) {
         std::memset(PageAt(f, LongPointer(f, l.long_fields[1].at("内容")) >> 8), 0, jet::kPageSize);
       },
       "page"},
  };
  return cases;
}

TEST(JetCheck, TheIntactDiaryPasses) {
  const Bytes& f = Diary();
  const Layout l = Locate(f);
  ASSERT_EQ(l.entry_rows.size(), 5u);
  const jet::Status st = CheckBytes(f);
  EXPECT_TRUE(st.ok()) << st.ToString();
}

TEST(JetCheck, FindsEachKindOfDamage) {
  const Layout layout = Locate(Diary());
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.what);
    Bytes f = Diary();
    c.damage(f, layout);
    ASSERT_NE(f, Diary());
    const jet::Status st = CheckBytes(f);
    EXPECT_EQ(st.code(), jet::StatusCode::kCorrupt) << st.ToString();
    EXPECT_NE(st.message().find(c.message_part), std::string::npos) << st.ToString();
  }
}

// A save into a damaged table is refused with the damaged status before anything is written: the file
// keeps every byte. The same saves on the intact diary go through.
TEST(JetWriteIntoDamage, IsRefusedAndWritesNothing) {
  const Layout layout = Locate(Diary());
  using Save = std::function<jet::Status(jet::Database&, const Layout&)>;
  const Save new_entry = [](jet::Database& db, const Layout&) {
    return db.Insert("rj", {{"标题", jet::Value::FromText("新的")},
                            {"内容", jet::Value::FromText(Text(900, "<p>新的一篇。</p>"))},
                            {"天气", jet::Value::FromBytes(Picture(9000, 99))}});
  };
  const Save change_text = [](jet::Database& db, const Layout& l) {
    return db.Update("rj", l.entry_rows[3], {{"内容", jet::Value::FromText(Text(800, "<p>改过。</p>"))}});
  };
  const Save change_mood = [](jet::Database& db, const Layout& l) {
    return db.Update("rj", l.entry_rows[4], {{"表情", jet::Value::FromBytes(Picture(1200, 5))}});
  };
  const Save remove_entry = [](jet::Database& db, const Layout& l) { return db.Delete("rj", l.entry_rows[3]); };
  const Save change_user = [](jet::Database& db, const Layout& l) {
    return db.Update("用户", l.user_row, {{"密码", jet::Value::FromText("新密码")}});
  };
  struct Case {
    const char* damage;  // a case of DamageCases()
    Save save;
  };
  const Case cases[] = {
      {"file cut at a page boundary: the last page gone", new_entry},
      {"file cut at a page boundary: the last page gone", change_text},
      {"a long value owned by two rows", change_text},
      {"a long value owned by two rows", remove_entry},
      {"a long value owned by two rows", new_entry},
      {"a long value pointing into a page of another table", change_mood},
      {"an entries page owned by the user table", new_entry},
      {"the free-space map names a page of another table", new_entry},
      {"the free-space map names a page past the end", new_entry},
      {"the primary key's usage map names an entries data page", new_entry},
      {"an entries data page whose free-space count is wrong", new_entry},
      {"an entries data page whose free-space count is wrong", change_text},
      {"a long-value page whose free-space count is wrong", change_text},
      {"the entries' data page zeroed", new_entry},
      {"the user's data page zeroed", change_user},
  };
  testsupport::TempFolder folder;
  const std::string path = folder.file("rj.fdb");
  auto write = [&](const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  auto read = [&] {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    const DamageCase* damage = nullptr;
    for (const DamageCase& d : DamageCases()) {
      if (std::string(d.what) == c.damage) damage = &d;
    }
    ASSERT_NE(damage, nullptr);
    Bytes damaged = Diary();
    damage->damage(damaged, layout);
    write(damaged);
    {
      std::unique_ptr<jet::Database> db;
      ASSERT_TRUE(jet::Database::Open(path, kPassword, &db, jet::Database::Mode::kReadWrite).ok());
      const jet::Status st = c.save(*db, layout);
      EXPECT_EQ(st.code(), jet::StatusCode::kCorrupt) << st.ToString();
      EXPECT_NE(st.message().find("damaged"), std::string::npos) << st.ToString();
    }
    EXPECT_TRUE(read() == damaged) << "the file changed";
  }
  // The intact diary takes every one of these saves.
  for (const Save& save : {new_entry, change_text, change_mood, remove_entry, change_user}) {
    write(Diary());
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, kPassword, &db, jet::Database::Mode::kReadWrite).ok());
    const jet::Status st = save(*db, layout);
    EXPECT_TRUE(st.ok()) << st.ToString();
    EXPECT_TRUE(jet::CheckDatabase(*db).ok());
  }
}

}  // namespace
