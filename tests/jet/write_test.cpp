// Creating databases and changing rows: the result reads back as written, passes the consistency check,
// and survives reopening; limits are enforced.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "jet/check.h"
#include "jet/index_page.h"
#include "jet/index_tree.h"
#include "jet/cursor.h"
#include "jet/database.h"
#include "jet/schema.h"
#include "support/temp_folder.h"

namespace {

// A Long "ID" primary key (the `true` flag comes out as an auto-number, as
// TablesTakeTheDiaryColumnTypes checks) and two Text columns whose lengths are character limits:
// LimitsAndUnknownNames accepts 50 characters in 日期 and rejects 51. Creating it twice in one
// database fails.
jet::TableSpec DiaryTable() {
  return {"rj",
          {{"ID", jet::ColumnType::Long, 0, true},
           {"标题", jet::ColumnType::Text, 255},
           {"内容", jet::ColumnType::Memo},
           {"心情", jet::ColumnType::Ole},
           {"日期", jet::ColumnType::Text, 50}},
          "ID"};
}

// Fixed options give the same starting image every time. The image is reopened with the password
// it was created with. Failures are only recorded as EXPECT failures, because an ASSERT cannot
// return from a function that returns a value.
std::unique_ptr<jet::Database> NewDatabase() {
  jet::CreateOptions o;
  o.creation_date = 45123.25;
  o.password = "pw";
  std::vector<std::uint8_t> image;
  EXPECT_TRUE(jet::CreateDatabaseImage(o, &image).ok());
  std::unique_ptr<jet::Database> db;
  EXPECT_TRUE(jet::Database::OpenBytes(image, "pw", &db).ok());
  return db;
}

// has_picture separates a null Ole value from an empty one, since the random picture size can be
// zero.
struct Row {
  std::string title, memo, date;
  jet::Bytes picture;
  bool has_picture = false;
};

// Keyed by ID, so the result is in ID order whatever order the cursor walks. When `where` is
// given, it also records each row's pointer, which Update and Delete take. The loop stops at the
// first failing step, and that status is checked after it.
std::map<std::int64_t, Row> ReadRows(jet::Database& db, std::map<std::int64_t, std::uint32_t>* where = nullptr) {
  std::map<std::int64_t, Row> rows;
  std::unique_ptr<jet::Cursor> c;
  EXPECT_TRUE(db.OpenTable("rj", &c).ok());
  jet::Status st = c->First();
  for (; st.ok() && !c->AtEnd(); st = c->Next()) {
    jet::Value id, title, memo, pic, date;
    EXPECT_TRUE(c->Get("ID", &id).ok());
    EXPECT_TRUE(c->Get("标题", &title).ok());
    EXPECT_TRUE(c->Get("内容", &memo).ok());
    EXPECT_TRUE(c->Get("心情", &pic).ok());
    EXPECT_TRUE(c->Get("日期", &date).ok());
    // A null Ole value reads back with has_picture false.
    Row r{title.text, memo.text, date.text, pic.bytes, !pic.IsNull()};
    rows[id.i] = r;
    if (where) (*where)[id.i] = c->RowPointer();
  }
  EXPECT_TRUE(st.ok()) << st.ToString();
  return rows;
}

// The same options must give byte-identical images, and changing only the creation date must
// change the bytes.
TEST(JetCreate, EmptyDatabaseIsDeterministicAndHoldsTheSystemTables) {
  jet::CreateOptions o;
  o.creation_date = 45000.5;
  o.password = "qmtzavk.604937262.pr";
  std::vector<std::uint8_t> a, b, c;
  ASSERT_TRUE(jet::CreateDatabaseImage(o, &a).ok());
  ASSERT_TRUE(jet::CreateDatabaseImage(o, &b).ok());
  EXPECT_EQ(a, b);
  o.creation_date = 45000.75;
  ASSERT_TRUE(jet::CreateDatabaseImage(o, &c).ok());
  EXPECT_NE(a, c);

  std::unique_ptr<jet::Database> db;
  // The wrong password is reported as kWrongPassword rather than as a generic failure.
  EXPECT_EQ(jet::Database::OpenBytes(a, "wrong", &db).code(), jet::StatusCode::kWrongPassword);
  ASSERT_TRUE(jet::Database::OpenBytes(a, "qmtzavk.604937262.pr", &db).ok());
  EXPECT_EQ(db->header().sort_order, 2052);
  EXPECT_EQ(db->header().creation_date, 45000.5);
  EXPECT_TRUE(db->TableNames().empty());
  // A new database holds no user tables but five system tables, listed in this order when system
  // tables are included.
  EXPECT_EQ(db->TableNames(true), (std::vector<std::string>{"MSysObjects", "MSysACEs", "MSysQueries",
                                                            "MSysRelationships", "MSysAccessObjects"}));
  EXPECT_TRUE(jet::CheckDatabase(*db).ok());
}

TEST(JetCreate, TablesTakeTheDiaryColumnTypes) {
  auto db = NewDatabase();
  ASSERT_TRUE(db->CreateTable(DiaryTable(), 45123.0).ok());
  // A second table with the same name is refused, and the first one stays the only user table.
  EXPECT_EQ(db->CreateTable(DiaryTable(), 45123.0).code(), jet::StatusCode::kInvalidArgument);
  EXPECT_EQ(db->TableNames(), std::vector<std::string>{"rj"});
  std::shared_ptr<const jet::TableDef> def;
  ASSERT_TRUE(db->GetTableDef("rj", &def).ok());
  ASSERT_NE(def->PrimaryKey(), nullptr);
  EXPECT_EQ(def->PrimaryKey()->name, "PrimaryKey");
  for (const auto& c : def->columns) {
    if (c.type == jet::ColumnType::Text || c.type == jet::ColumnType::Memo) {
      EXPECT_TRUE(c.IsCompressedUnicode()) << c.name;
      EXPECT_EQ(c.sort_order, 2052) << c.name;
    }
  }
  EXPECT_TRUE(def->columns[0].IsAutoNumber());
  EXPECT_EQ(def->columns[4].length, 100);  // Text 50: two bytes a character
}

TEST(JetWrite, LimitsAndUnknownNames) {
  auto db = NewDatabase();
  ASSERT_TRUE(db->CreateTable(DiaryTable(), 45123.0).ok());
  const std::string fifty(50, 'x');
  // Exactly 50 characters fits the Text 50 column, and one more is rejected with a message that
  // mentions "longer".
  EXPECT_TRUE(db->Insert("rj", {{"日期", jet::Value::FromText(fifty)}}).ok());
  jet::Status st = db->Insert("rj", {{"日期", jet::Value::FromText(fifty + "y")}});
  EXPECT_EQ(st.code(), jet::StatusCode::kInvalidArgument);
  EXPECT_NE(st.message().find("longer"), std::string::npos);
  // 255 ASCII characters plus one CJK character is 256 characters, one over the Text 255 limit.
  EXPECT_EQ(db->Insert("rj", {{"标题", jet::Value::FromText(std::string(255, 'z') + "中")}}).code(),
            jet::StatusCode::kInvalidArgument);
  EXPECT_EQ(db->Insert("rj", {{"nope", jet::Value::FromInt(1)}}).code(), jet::StatusCode::kNotFound);
  EXPECT_EQ(db->Insert("nope", {}).code(), jet::StatusCode::kNotFound);
  EXPECT_EQ(db->Insert("rj", {{"ID", jet::Value::FromInt(1)}}).code(), jet::StatusCode::kInvalidArgument);  // taken
  // Text given for an Ole column is a type mismatch, not a conversion.
  EXPECT_EQ(db->Insert("rj", {{"心情", jet::Value::FromText("not bytes")}}).code(), jet::StatusCode::kInvalidArgument);
  EXPECT_EQ(ReadRows(*db).size(), 1u);  // the failed statements changed nothing
  EXPECT_TRUE(jet::CheckDatabase(*db).ok());
}

// Thousands of random inserts, updates and deletes with big memos, pictures, Chinese and non-BMP text,
// compared with a model after every step batch.
TEST(JetWrite, RandomChangesMatchAModelAndPassTheCheck) {
  auto db = NewDatabase();
  ASSERT_TRUE(db->CreateTable(DiaryTable(), 45123.0).ok());
  // A fixed seed makes each run replay the same sequence of operations.
  std::mt19937 rng(7);
  std::map<std::int64_t, Row> model;
  // Appends whole pieces until the byte length reaches n. The longest pieces are four bytes in
  // UTF-8, so the result can run up to three bytes past n; a 59-byte title request yields at most
  // 62 bytes, well under the 255-character limit.
  auto text = [&](std::size_t n) {
    static const char* parts[] = {"a", "中文", "😀", "日记", "<p>", "x", "é", "𠀋"};
    std::string s;
    while (s.size() < n) s += parts[rng() % 8];
    return s;
  };
  auto make_row = [&]() {
    Row r;
    r.title = text(rng() % 60);
    // About one memo in ten is 200000 to 299999 bytes; the rest are under 20000.
    std::size_t size = rng() % 10 == 0 ? 200000 + rng() % 100000 : rng() % 20000;
    r.memo = text(size);
    r.date = "2024-0" + std::to_string(1 + rng() % 9);
    r.has_picture = rng() % 2;
    if (r.has_picture) {
      r.picture.resize(rng() % 30000);
      for (auto& b : r.picture) b = static_cast<std::uint8_t>(rng());
    }
    return r;
  };
  // ID is left out so the engine assigns it. A row without a picture writes an explicit Null into
  // 心情.
  auto values = [](const Row& r) {
    jet::NamedValues v{{"标题", jet::Value::FromText(r.title)}, {"内容", jet::Value::FromText(r.memo)},
                       {"日期", jet::Value::FromText(r.date)}};
    v.push_back({"心情", r.has_picture ? jet::Value::FromBytes(r.picture) : jet::Value::Null()});
    return v;
  };
  // Every 50th step reads all rows, compares them with the model, runs the full check, and records
  // pointers. The other steps only record pointers. Pointers are collected afresh each step, so
  // Update and Delete always use ones read after the last change.
  for (int step = 0; step < 600; ++step) {
    std::map<std::int64_t, std::uint32_t> where;
    if (step % 50 == 0) {
      auto rows = ReadRows(*db, &where);
      ASSERT_EQ(rows.size(), model.size());
      for (const auto& [id, r] : model) {
        ASSERT_TRUE(rows.count(id)) << id;
        EXPECT_EQ(rows[id].title, r.title);
        EXPECT_EQ(rows[id].memo, r.memo) << id;
        EXPECT_EQ(rows[id].picture, r.picture);
        EXPECT_EQ(rows[id].has_picture, r.has_picture);
      }
      jet::Status st = jet::CheckDatabase(*db);
      ASSERT_TRUE(st.ok()) << "step " << step << ": " << st.ToString();
    } else {
      std::unique_ptr<jet::Cursor> c;
      ASSERT_TRUE(db->OpenTable("rj", &c).ok());
      for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
        jet::Value id;
        ASSERT_TRUE(c->Get("ID", &id).ok());
        where[id.i] = c->RowPointer();
      }
    }
    // Values 0 to 4 insert, 5 to 7 update and 8 to 9 delete, and an empty model always inserts.
    // Roughly half the steps therefore add rows.
    unsigned op = rng() % 10;
    if (model.empty() || op < 5) {
      Row r = make_row();
      std::int64_t id = 0;
      ASSERT_TRUE(db->Insert("rj", values(r), &id).ok());
      model[id] = r;
    } else {
      auto it = model.begin();
      // Picks a random existing id. where[id] is filled because the scan above saw every row the
      // model holds.
      std::advance(it, static_cast<long>(rng() % model.size()));
      if (op < 8) {
        Row r = make_row();
        jet::Status st = db->Update("rj", where[it->first], values(r));
        ASSERT_TRUE(st.ok()) << "step " << step << " id " << it->first << ": " << st.ToString();
        it->second = r;
      } else {
        jet::Status st = db->Delete("rj", where[it->first]);
        ASSERT_TRUE(st.ok()) << "step " << step << " id " << it->first << ": " << st.ToString();
        model.erase(it);
      }
    }
  }
  // Primary-key order and lookups.
  std::unique_ptr<jet::Cursor> c;
  ASSERT_TRUE(db->OpenTable("rj", &c).ok());
  // In primary-key order the IDs must come out ascending, which is the iteration order of the
  // std::map model.
  ASSERT_TRUE(c->SetOrder(jet::Cursor::Order::kPrimaryKey).ok());
  std::vector<std::int64_t> ids;
  for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
    jet::Value v;
    ASSERT_TRUE(c->Get("ID", &v).ok());
    ids.push_back(v.i);
  }
  std::vector<std::int64_t> expected;
  for (const auto& kv : model) expected.push_back(kv.first);
  EXPECT_EQ(ids, expected);
  for (std::int64_t id : expected) {
    bool found = false;
    // The IDs stay small, so narrowing them to 32 bits for the seek loses nothing.
    ASSERT_TRUE(c->SeekPrimaryKey(static_cast<std::int32_t>(id), &found).ok());
    EXPECT_TRUE(found) << id;
  }
}

// The inner block closes the database before it is reopened, so the auto-number counter must come
// from the file.
TEST(JetWrite, AutoNumberSurvivesReopening) {
  testsupport::TempFolder dir;
  const std::string path = dir.file("d.mdb");
  jet::CreateOptions o;
  o.creation_date = 45000;
  ASSERT_TRUE(jet::CreateDatabaseFile(path, o).ok());
  // A second create on an existing path fails instead of replacing the file.
  EXPECT_FALSE(jet::CreateDatabaseFile(path, o).ok());  // never overwrites
  std::int64_t id = 0;
  {
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
    ASSERT_TRUE(db->CreateTable(DiaryTable(), 45000).ok());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(db->Insert("rj", {}, &id).ok());
    EXPECT_EQ(id, 3);
    std::map<std::int64_t, std::uint32_t> where;
    ReadRows(*db, &where);
    // Deleting row 3 leaves 2 as the highest ID, yet the next insert after reopening must return
    // 4. The counter keeps the last number handed out rather than recomputing it from the
    // remaining rows.
    ASSERT_TRUE(db->Delete("rj", where[3]).ok());
  }
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
  ASSERT_TRUE(db->Insert("rj", {}, &id).ok());
  EXPECT_EQ(id, 4);
  EXPECT_TRUE(jet::CheckDatabase(*db).ok());
  std::unique_ptr<jet::Database> ro;
  // Opened without a mode, the database rejects writes with kInvalidArgument.
  ASSERT_TRUE(jet::Database::Open(path, "", &ro).ok());
  EXPECT_EQ(ro->Insert("rj", {}).code(), jet::StatusCode::kInvalidArgument);  // opened read-only
}

}  // namespace

namespace {

// Enough rows for leaf splits and intermediate pages; the index must stay exact through inserts,
// deletes and key changes.
TEST(JetWrite, PrimaryKeyStaysExactThroughSplits) {
  auto db = NewDatabase();
  // ID has no auto-number flag here, so every insert supplies its key.
  ASSERT_TRUE(db->CreateTable({"t", {{"ID", jet::ColumnType::Long}, {"v", jet::ColumnType::Text, 20}}, "ID"}, 45000).ok());
  std::mt19937 rng(11);
  std::vector<std::int32_t> keys(6000);
  // Keys step by 7 from -20000 up to 21993, which leaves gaps and includes negative values.
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<std::int32_t>(i * 7) - 20000;
  std::shuffle(keys.begin(), keys.begin() + 3000, rng);  // half in random order, half ascending
  // All 6000 inserts go into one transaction, committed once.
  ASSERT_TRUE(db->Begin().ok());
  for (std::int32_t k : keys) ASSERT_TRUE(db->Insert("t", {{"ID", jet::Value::FromInt(k)}, {"v", jet::Value::FromText("x")}}).ok());
  ASSERT_TRUE(db->Commit().ok());
  jet::Status st = jet::CheckDatabase(*db);
  ASSERT_TRUE(st.ok()) << st.ToString();
  std::shared_ptr<const jet::TableDef> def;
  ASSERT_TRUE(db->GetTableDef("t", &def).ok());
  jet::PageRef root;
  ASSERT_TRUE(db->pager().Get(def->real_indexes[0].root_page, &root).ok());
  EXPECT_EQ((*root)[0], jet::kPageTypeIndexNode);  // more than one leaf
  // Delete a third, change the key of some others.
  std::unique_ptr<jet::Cursor> c;
  ASSERT_TRUE(db->OpenTable("t", &c).ok());
  // Rows are held in cursor order, with the pointer each later Delete or Update needs.
  std::vector<std::pair<std::int64_t, std::uint32_t>> rows;
  for (st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
    jet::Value v;
    ASSERT_TRUE(c->Get("ID", &v).ok());
    rows.push_back({v.i, c->RowPointer()});
  }
  ASSERT_TRUE(db->Begin().ok());
  // Every third row is deleted, 2000 in all. Of the rest, those whose position is divisible by 7
  // get key 1000000 plus that position; for example, position 7 becomes 1000007. These keys are
  // far above the largest original key of 21993, so they never collide with it. Position 21 is
  // deleted first because the divisible-by-3 test comes first.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i % 3 == 0) {
      ASSERT_TRUE(db->Delete("t", rows[i].second).ok());
    } else if (i % 7 == 0) {
      ASSERT_TRUE(db->Update("t", rows[i].second, {{"ID", jet::Value::FromInt(1000000 + static_cast<std::int64_t>(i))}}).ok());
    }
  }
  // Row 2 survived (2 is not a multiple of 3), so its key is still in use. Giving that key to row
  // 1 must fail inside the open transaction.
  EXPECT_EQ(db->Update("t", rows[1].second, {{"ID", jet::Value::FromInt(rows[2].first)}}).code(),
            jet::StatusCode::kInvalidArgument);  // a key in use
  ASSERT_TRUE(db->Commit().ok());
  st = jet::CheckDatabase(*db);
  ASSERT_TRUE(st.ok()) << st.ToString();
  // Samples every 97th position starting at 1. Position 98 was re-keyed to 1000098 and must be
  // found. Position 195 was deleted and must not be found. The cursor opened before the changes is
  // reused for these seeks.
  for (std::size_t i = 1; i < rows.size(); i += 97) {
    bool found = false;
    std::int64_t k = i % 7 == 0 ? 1000000 + static_cast<std::int64_t>(i) : rows[i].first;
    ASSERT_TRUE(c->SeekPrimaryKey(static_cast<std::int32_t>(k), &found).ok());
    EXPECT_EQ(found, i % 3 != 0) << k;
  }
}

}  // namespace
