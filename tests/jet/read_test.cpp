// Reading tables: definitions, field values of every type, cursor movement, primary-key order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "jet/cursor.h"
#include "jet/database.h"
#include "jet/field_codec.h"
#include "jet/index_page.h"
#include "jet/index_tree.h"
#include "jet/ucs2.h"
#include "jet/schema.h"
#include "jet/usage_map.h"
#include "jet_test_util.h"

namespace {

std::unique_ptr<jet::Database> OpenFixture(const std::string& name) {
  // Files without a password accept any password (see the open tests), so this one password serves
  // every fixture.
  return jettest::OpenFixtureOrThrow(name, "password");
}

TEST(JetRead, EveryTableOfEveryFixtureReadsWhole) {
  for (const std::string& name : jettest::AllFixtures()) {
    auto db = OpenFixture(name);
    ASSERT_TRUE(db);
    std::size_t rows = 0;
    // ReadEverything reports the rows it read, summed over every table.
    jet::Status st = jettest::ReadEverything(*db, &rows);
    EXPECT_TRUE(st.ok()) << name << ": " << st.ToString();
    EXPECT_GT(rows, 10u) << name;  // the system tables alone hold more
  }
}

// (The product leaves the counts of some system tables stale, so only user tables are checked.)
TEST(JetRead, RowCountsMatchTheTableDefinitions) {
  // Each count is made by walking a cursor to the end and is compared with the row_count stored in
  // the table definition.
  for (const std::string& name : jettest::AllFixtures()) {
    auto db = OpenFixture(name);
    for (const std::string& t : db->TableNames()) {
      std::unique_ptr<jet::Cursor> c;
      ASSERT_TRUE(db->OpenTable(t, &c).ok());
      std::uint32_t n = 0;
      for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) ++n;
      EXPECT_EQ(n, c->def().row_count) << name << " " << t;
    }
  }
}

TEST(JetRead, TableListingLeavesOutSystemTables) {
  auto db = OpenFixture("access2000-types.mdb");
  // TableNames() with no argument lists user tables only, while TableNames(true) adds the system
  // tables. An empty database lists no user tables.
  EXPECT_EQ(db->TableNames(), (std::vector<std::string>{"Table1", "Table2", "Table3", "Table4"}));
  auto all = db->TableNames(true);
  EXPECT_NE(std::find(all.begin(), all.end(), "MSysObjects"), all.end());
  EXPECT_TRUE(OpenFixture("access2000-empty.mdb")->TableNames().empty());
}

TEST(JetRead, ColumnsOfEveryTypeWithTheirValues) {
  auto db = OpenFixture("access2000-types.mdb");
  std::unique_ptr<jet::Cursor> c;
  ASSERT_TRUE(db->OpenTable("Table1", &c).ok());
  ASSERT_TRUE(c->First().ok());
  ASSERT_FALSE(c->AtEnd());
  struct Expect {
    const char* column;
    jet::ColumnType type;
    const char* text;
  };
  // The expected text forms: booleans as true or false, date and time joined by "T", and currency
  // without trailing zeros (3.5 rather than 3.5000).
  const Expect row0[] = {
      {"A", jet::ColumnType::Text, "abcdefg"},   {"B", jet::ColumnType::Text, "hijklmnop"},
      {"C", jet::ColumnType::Byte, "2"},         {"D", jet::ColumnType::Integer, "222"},
      {"E", jet::ColumnType::Long, "333333333"}, {"F", jet::ColumnType::Double, "444.555"},
      {"G", jet::ColumnType::DateTime, "1974-09-21T00:00:00"}, {"H", jet::ColumnType::Currency, "3.5"},
      {"I", jet::ColumnType::Boolean, "true"},
  };
  for (const auto& e : row0) {
    jet::ColumnType type;
    ASSERT_TRUE(c->GetType(e.column, &type).ok()) << e.column;
    EXPECT_EQ(type, e.type) << e.column;
    std::string text;
    ASSERT_TRUE(c->GetText(e.column, &text).ok()) << e.column;
    EXPECT_EQ(text, e.text) << e.column;
  }
  double d = 0;
  // GetNumber gives a double for the Long and Currency columns but fails on the text column A.
  ASSERT_TRUE(c->GetNumber("E", &d).ok());
  EXPECT_EQ(d, 333333333.0);
  ASSERT_TRUE(c->GetNumber("H", &d).ok());
  EXPECT_EQ(d, 3.5);
  EXPECT_FALSE(c->GetNumber("A", &d).ok());
  jet::Value v;
  // An unknown column name gives kNotFound rather than some other failure.
  EXPECT_EQ(c->Get("nope", &v).code(), jet::StatusCode::kNotFound);
  ASSERT_TRUE(c->Next().ok());
  ASSERT_TRUE(c->GetText("I", &v.text).ok());
  EXPECT_EQ(v.text, "false");
  // The table has two rows, so a second Next puts the cursor at the end, and Get then fails
  // instead of giving values of the last row.
  ASSERT_TRUE(c->Next().ok());
  EXPECT_TRUE(c->AtEnd());
  EXPECT_FALSE(c->Get("A", &v).ok());
}

TEST(JetRead, DecimalsAndTheirScale) {
  auto db = OpenFixture("access2003-numeric.mdb");
  std::unique_ptr<jet::Cursor> c;
  ASSERT_TRUE(db->OpenTable("test", &c).ok());
  ASSERT_TRUE(c->First().ok());
  std::map<std::string, std::string> got;
  for (const char* col : {"col2", "col5", "col6"}) {
    jet::Value v;
    ASSERT_TRUE(c->Get(col, &v).ok());
    // Decimal columns come back with kind Decimal, and their value is carried as text.
    EXPECT_EQ(v.kind, jet::Value::Kind::Decimal) << col;
    got[col] = v.text;
  }
  EXPECT_EQ(got["col2"], "1");
  EXPECT_EQ(got["col5"], "4");
  EXPECT_EQ(got["col6"], "-1");
}

TEST(JetRead, TextWithAndWithoutUnicodeCompression) {
  auto db = OpenFixture("testUnicodeCompV2003.mdb");
  std::unique_ptr<jet::Cursor> c;
  ASSERT_TRUE(db->OpenTable("Table", &c).ok());
  const int col = c->def().FindColumn("Unicode");
  ASSERT_GE(col, 0);
  EXPECT_TRUE(c->columns()[static_cast<std::size_t>(col)].IsCompressedUnicode());
  // Rows are keyed by ID, so the test does not rely on the order in which the cursor returns them.
  std::map<std::int64_t, std::string> rows;
  for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
    jet::Value id, text;
    ASSERT_TRUE(c->Get("ID", &id).ok());
    ASSERT_TRUE(c->Get("Unicode", &text).ok());
    rows[id.i] = text.text;
  }
  EXPECT_EQ(rows[1], "only ascii chars");
  EXPECT_EQ(rows[3], "Мир");
  EXPECT_EQ(rows[5], "漢字仮名交じり文");
}

TEST(JetRead, DeletedMovedAndDroppedColumns) {
  struct Case {
    const char* file;
    const char* table;
    std::size_t rows;
    std::vector<std::string> columns;
  };
  // Each case gives the exact list of column names, in order, and the row count. Deleted rows must
  // not be counted, and dropped columns must not appear in the list.
  const Case cases[] = {
      {"delTestV2000.mdb", "Table", 2, {"a", "b"}},
      {"delColTestV2000.mdb", "Table1", 2, {"id", "id2", "data", "data2"}},
      {"overflowTestV2000.mdb", "Table1", 7,
       {"data1", "data3", "data4", "data5", "data6", "data7", "data8", "data9", "data10"}},
  };
  for (const auto& k : cases) {
    auto db = OpenFixture(k.file);
    std::unique_ptr<jet::Cursor> c;
    ASSERT_TRUE(db->OpenTable(k.table, &c).ok());
    std::vector<std::string> names;
    for (const auto& col : c->columns()) names.push_back(col.name);
    EXPECT_EQ(names, k.columns) << k.file;
    std::size_t n = 0;
    for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) ++n;
    EXPECT_EQ(n, k.rows) << k.file;
  }
}

TEST(JetRead, TableDefinitionFlagsAndIndexes) {
  auto db = OpenFixture("indexTestV2000.mdb");
  std::shared_ptr<const jet::TableDef> def;
  ASSERT_TRUE(db->GetTableDef("Table1", &def).ok());
  // PrimaryKey() returns a logical index, and its real_index selects the entry in real_indexes
  // that holds the key columns. Here that entry has one column, whose column_number must equal the
  // number of the column "id".
  const jet::IndexDef* pk = def->PrimaryKey();
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->name, "PrimaryKey");
  const auto& real = def->real_indexes[pk->real_index];
  ASSERT_EQ(real.columns.size(), 1u);
  EXPECT_EQ(def->columns[static_cast<std::size_t>(def->FindColumn("id"))].number, real.columns[0].column_number);
  EXPECT_GT(def->indexes.size(), 1u);
  EXPECT_EQ(db->GetTableDef("table1", &def).code(), jet::StatusCode::kOk);  // ASCII case does not matter
  EXPECT_EQ(db->GetTableDef("Table9", &def).code(), jet::StatusCode::kNotFound);
}

TEST(JetRead, PrimaryKeyOrderAndLookup) {
  auto db = OpenFixture("indexTestV2000.mdb");
  for (const char* table : {"Table1", "Table2", "Table3"}) {
    std::unique_ptr<jet::Cursor> c;
    ASSERT_TRUE(db->OpenTable(table, &c).ok());
    // Under primary-key order the ids must come out sorted, and there must be as many as row_count
    // says.
    ASSERT_TRUE(c->SetOrder(jet::Cursor::Order::kPrimaryKey).ok()) << table;
    std::vector<std::int64_t> ids;
    for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
      jet::Value v;
      ASSERT_TRUE(c->Get("id", &v).ok());
      ids.push_back(v.i);
    }
    EXPECT_EQ(ids.size(), c->def().row_count) << table;
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << table;
    for (std::int64_t id : ids) {
      bool found = false;
      // Each id read in the walk must be found again by SeekPrimaryKey, leaving the cursor on the
      // row with that id.
      ASSERT_TRUE(c->SeekPrimaryKey(static_cast<std::int32_t>(id), &found).ok());
      ASSERT_TRUE(found) << table << " " << id;
      jet::Value v;
      ASSERT_TRUE(c->Get("id", &v).ok());
      EXPECT_EQ(v.i, id);
    }
    bool found = true;
    ASSERT_TRUE(c->SeekPrimaryKey(-5, &found).ok());
    EXPECT_FALSE(found);
    ASSERT_TRUE(c->SeekPrimaryKey(1000000, &found).ok());
    EXPECT_FALSE(found);
    // After the seek for 1000000 finds nothing, the cursor is at the end.
    EXPECT_TRUE(c->AtEnd());
  }
  // A new cursor that never had SetOrder called on it can still seek by primary key.
  std::unique_ptr<jet::Cursor> c;
  ASSERT_TRUE(db->OpenTable("Table1", &c).ok());
  bool found = false;
  ASSERT_TRUE(c->SeekPrimaryKey(2, &found).ok());
  ASSERT_TRUE(found);
  std::string data;
  ASSERT_TRUE(c->GetText("data", &data).ok());
  EXPECT_EQ(data, "baz11-2");
}

TEST(JetRead, EveryIndexHoldsOneEntryPerRow) {
  for (const std::string& name : jettest::AllFixtures()) {
    auto db = OpenFixture(name);
    for (const std::string& t : db->TableNames(true)) {
      std::shared_ptr<const jet::TableDef> def;
      ASSERT_TRUE(db->GetTableDef(t, &def).ok());
      for (const auto& real : def->real_indexes) {
        std::vector<jet::IndexEntry> entries;
        // Reading the entries must succeed for every real index, including those skipped by the
        // count check below.
        jet::Status st = jet::ReadIndexEntries(db->pager(), real, &entries);
        ASSERT_TRUE(st.ok()) << name << " " << t << ": " << st.ToString();
        if (real.flags & 0x02) continue;  // ignore-nulls indexes leave rows out
        std::unique_ptr<jet::Cursor> c;
        ASSERT_TRUE(db->OpenTable(t, &c).ok());
        std::size_t rows = 0;
        for (jet::Status s = c->First(); s.ok() && !c->AtEnd(); s = c->Next()) ++rows;
        EXPECT_EQ(entries.size(), rows) << name << " " << t;
        // Entries must be in ascending order when their keys are compared with the operator < of
        // the key type.
        EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                                   [](const jet::IndexEntry& a, const jet::IndexEntry& b) { return a.key < b.key; }))
            << name << " " << t;
      }
    }
  }
}

// Reading a usage map from its end gives the end of the whole map, for maps of both kinds: the usage and
// free-space maps of every table of every fixture.
TEST(JetRead, TheLastPagesOfAUsageMapEndTheWholeMap) {
  // maps counts every map read; nonempty counts the maps that list at least one page.
  std::size_t maps = 0, nonempty = 0;
  for (const std::string& name : jettest::AllFixtures()) {
    auto db = OpenFixture(name);
    for (const std::string& t : db->TableNames(true)) {
      std::shared_ptr<const jet::TableDef> def;
      ASSERT_TRUE(db->GetTableDef(t, &def).ok());
      for (std::uint32_t map : {def->usage_map, def->free_map}) {
        std::vector<std::uint32_t> all;
        ASSERT_TRUE(jet::ReadUsageMap(db->pager(), map, &all).ok()) << name << " " << t;
        ++maps;
        nonempty += !all.empty();
        // The counts cover one page, a few pages, exactly all pages, and more pages than the map
        // holds. The expected list is the last min(count, size) pages taken last first: for all =
        // {3, 9, 12} and count 4 it is {12, 9, 3}.
        for (std::size_t count : {std::size_t{1}, std::size_t{4}, all.size(), all.size() + 7}) {
          std::vector<std::uint32_t> last;
          ASSERT_TRUE(jet::ReadLastPagesOfUsageMap(db->pager(), map, count, &last).ok()) << name << " " << t;
          const std::vector<std::uint32_t> expected(all.rbegin(), all.rbegin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())));
          EXPECT_EQ(last, expected) << name << " " << t << " " << count;
        }
      }
    }
  }
  // Together these show that real maps were checked and that empty maps were checked as well.
  EXPECT_GT(nonempty, 20u);
  EXPECT_GT(maps, nonempty);

  // A map of the kind this engine writes (reference maps, with map pages), over many pages.
  jet::CreateOptions o;
  o.creation_date = 45000;
  std::vector<std::uint8_t> image;
  ASSERT_TRUE(jet::CreateDatabaseImage(o, &image).ok());
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::OpenBytes(image, "", &db).ok());
  ASSERT_TRUE(db->CreateTable({"t", {{"ID", jet::ColumnType::Long, 0, true}, {"s", jet::ColumnType::Text, 255}}, "ID"}, 45000).ok());
  // 400 rows of 200-character text take many data pages, so the map holds more than 20 pages
  // (checked below).
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(db->Insert("t", {{"s", jet::Value::FromText(std::string(200, 'x'))}}).ok());
  std::shared_ptr<const jet::TableDef> def;
  ASSERT_TRUE(db->GetTableDef("t", &def).ok());
  std::vector<std::uint32_t> all, last;
  ASSERT_TRUE(jet::ReadUsageMap(db->pager(), def->usage_map, &all).ok());
  ASSERT_GT(all.size(), 20u);
  ASSERT_TRUE(jet::ReadLastPagesOfUsageMap(db->pager(), def->usage_map, 5, &last).ok());
  EXPECT_EQ(last, std::vector<std::uint32_t>(all.rbegin(), all.rbegin() + 5));
}

TEST(JetCodec, ScaledIntegersDatesGuidsAndLongKeys) {
  // Magnitude and sign are passed apart, and the scale gives the number of decimal places: 35000
  // with scale 4 is 3.5000, printed as 3.5. A negative zero prints as plain "0".
  EXPECT_EQ(jet::ScaledIntegerText(false, 35000, 4), "3.5");
  EXPECT_EQ(jet::ScaledIntegerText(true, 1, 4), "-0.0001");
  EXPECT_EQ(jet::ScaledIntegerText(true, 0, 4), "0");
  EXPECT_EQ(jet::ScaledIntegerText(false, 1234, 0), "1234");
  EXPECT_EQ(jet::DateTimeText(0), "1899-12-30T00:00:00");
  // The value counts days, and its fraction is the time of day, so .5 is noon. A fraction worth
  // 0.6 seconds prints as one whole second.
  EXPECT_EQ(jet::DateTimeText(27293.5), "1974-09-21T12:00:00");
  EXPECT_EQ(jet::DateTimeText(2.0 + 1.0 / 86400 * 0.6), "1900-01-01T00:00:01");
  const std::uint8_t g[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  // The first three groups are stored little-endian and printed byte-reversed, while the last
  // eight bytes print in stored order.
  EXPECT_EQ(jet::GuidText(g), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  // A long key is 0x7F followed by the value big-endian with its sign bit flipped: 1 gives 80 00
  // 00 01 and -1 gives 7F FF FF FF, so comparing bytes matches comparing numbers.
  EXPECT_EQ(jet::EncodeLongKey(1), (jet::Bytes{0x7f, 0x80, 0, 0, 1}));
  EXPECT_EQ(jet::EncodeLongKey(-1), (jet::Bytes{0x7f, 0x7f, 0xff, 0xff, 0xff}));
  EXPECT_LT(jet::EncodeLongKey(-1), jet::EncodeLongKey(0));
}

// The stored form decoded the slow, obvious way: expand the compressed form to UTF-16 units, then
// convert unit by unit.
std::string ReferenceDecode(const std::vector<std::uint8_t>& b) {
  std::vector<std::uint32_t> units;
  // FF FE marks the compressed form. In it, a zero byte switches between one-byte and two-byte
  // mode, and a two-byte unit cut short at the end is dropped. Without the marker, the bytes are
  // read as little-endian pairs and an odd last byte is dropped.
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    bool one_byte = true;
    for (std::size_t i = 2; i < b.size();) {
      if (b[i] == 0) {
        one_byte = !one_byte;
        ++i;
      } else if (one_byte) {
        units.push_back(b[i++]);
      } else if (i + 1 < b.size()) {
        units.push_back(b[i] | (b[i + 1] << 8));
        i += 2;
      } else {
        break;
      }
    }
  } else {
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) units.push_back(b[i] | (b[i + 1] << 8));
  }
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A
      // surrogate without its partner becomes U+FFFD instead.
      u = 0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    jet::AppendUtf8(static_cast<char32_t>(u), out);
  }
  return out;
}

// Stored values of every shape, decoded whole and cut into pieces at every kind of place (inside a
// character, inside a surrogate pair, at a mode switch), agree with the obvious decoding.
TEST(JetCodec, TextDecodingInPiecesMatchesTheObviousDecoding) {
  // The fixed seed makes every run use the same inputs, so a failing round can be run again by its
  // number.
  std::mt19937 rng(7);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  // Character classes: ASCII, Latin-1, two-byte UTF-8, CJK, high and low surrogates, pairs, specials.
  auto unit = [&]() -> std::uint32_t {
    // Cases 0–1 and 4–5 make ASCII and CJK twice as likely as the other classes. Case 6 covers
    // high and low surrogates alike, and the default covers 0xE000 to 0xFFFF.
    switch (pick(8)) {
      case 0: case 1: return 0x20 + pick(0x5F);
      case 2: return 0x80 + pick(0x80);
      case 3: return 0x100 + pick(0x700);
      case 4: case 5: return 0x4E00 + pick(0x5000);
      case 6: return 0xD800 + pick(0x800);
      default: return 0xE000 + pick(0x2000);
    }
  };
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> stored;
    // One round in four is short (fewer than 6 steps); the others take up to 119.
    std::size_t len = pick(4) == 0 ? pick(6) : pick(120);
    if (pick(2) == 0) {
      // Plain UCS-2, sometimes with an odd trailing byte; long runs of three-byte characters (the
      // edges of their range included) with now and then one of another kind inside.
      const std::uint32_t three_byte_edges[] = {0x800, 0x801, 0xD7FF, 0xE000, 0xFFFF, 0xFFFD, 0x3000};
      const std::uint32_t just_outside[] = {0x7F, 0x7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF};
      for (std::size_t i = 0; i < len; ++i) {
        if (pick(6) == 0) {
          // An inserted run is 8 to 47 units long. About one unit in 30 in it is replaced by a
          // random unit or by a value just outside the three-byte range.
          for (std::uint32_t k = 8 + pick(40); k > 0; --k) {
            std::uint32_t u = pick(4) == 0 ? three_byte_edges[pick(7)] : 0x4E00 + pick(0x5000);
            if (pick(30) == 0) u = pick(2) == 0 ? unit() : just_outside[pick(6)];
            stored.push_back(u & 0xFF), stored.push_back(u >> 8);
          }
        }
        std::uint32_t u = unit();
        if (pick(6) == 0 && u >= 0xD800 && u < 0xDC00) {
          stored.push_back(u & 0xFF), stored.push_back(u >> 8);
          // Sometimes a high surrogate is followed by a matching low one, so some pairs are well
          // formed among the unpaired halves.
          u = 0xDC00 + pick(0x400);  // a proper pair
        }
        stored.push_back(u & 0xFF), stored.push_back(u >> 8);
      }
      // The odd trailing byte is 1 to 255, never zero.
      if (pick(5) == 0) stored.push_back(static_cast<std::uint8_t>(1 + pick(255)));
    } else {
      // The compressed form with random runs; characters never have a zero low byte.
      stored = {0xFF, 0xFE};
      bool one_byte = true;
      for (std::size_t i = 0; i < len; ++i) {
        if (pick(8) == 0) {
          stored.push_back(0);
          one_byte = !one_byte;
        }
        if (one_byte) {
          stored.push_back(static_cast<std::uint8_t>(1 + pick(255)));
        } else {
          std::uint32_t u = unit();
          // A zero low byte would be read as a mode switch, so it is made nonzero: 0x4E00 becomes
          // 0x4E01.
          if ((u & 0xFF) == 0) u |= 1;
          stored.push_back(u & 0xFF), stored.push_back(u >> 8);
        }
      }
      if (pick(5) == 0) stored.push_back(static_cast<std::uint8_t>(1 + pick(255)));
    }
    const std::string expected = ReferenceDecode(stored);
    ASSERT_EQ(jet::DecodeJetText(stored.data(), stored.size()), expected) << "round " << round;
    // The same value fed in pieces of random sizes (pieces of one byte included), appended to text
    // already in the string.
    std::string out = "prefix";
    // The decoder appends to the text already in out and is told the total size. Each piece is one
    // byte a third of the time and 1 to 17 bytes otherwise, so cuts fall inside characters and
    // pairs. Only after Finish is out compared.
    jet::JetTextDecoder d(&out, stored.size());
    for (std::size_t at = 0; at < stored.size();) {
      std::size_t n = std::min<std::size_t>(stored.size() - at, pick(3) == 0 ? 1 : 1 + pick(17));
      d.Feed(stored.data() + at, n);
      at += n;
    }
    d.Finish();
    ASSERT_EQ(out, "prefix" + expected) << "round " << round;
  }
  // Hand-picked edges.
  const std::vector<std::vector<std::uint8_t>> cases = {
      {},                                    // empty
      {0x41},                                // one byte: no character
      {0xFF, 0xFE},                          // the compressed form, empty
      {0xFF, 0xFE, 0x00, 0x3D, 0xD8},        // compressed, a high surrogate cut short at the end
      {0x3D, 0xD8, 0x00, 0xDE},              // a pair: U+1F600
      {0x00, 0xDE, 0x3D, 0xD8},              // a low then a high surrogate: both unpaired
      {0xFF, 0xFE, 0x00, 0x3D, 0xD8, 0x00, 0x41, 0x00, 0x00, 0xDE},  // a pair broken by a one-byte run
      {0xFF, 0xFE, 0x00, 0x3D, 0xD8, 0x00, 0x00, 0x00, 0xDE},        // ... and joined across two switches
  };
  for (const auto& stored : cases) {
    EXPECT_EQ(jet::DecodeJetText(stored.data(), stored.size()), ReferenceDecode(stored));
  }
  // U+1F600 is four bytes in UTF-8: F0 9F 98 80.
  EXPECT_EQ(jet::DecodeJetText(cases[4].data(), 4), "\xF0\x9F\x98\x80");
}

// UTF-8 to UTF-16 the slow, obvious way: one code point at a time; what is no well-formed sequence
// (stray continuation bytes, sequences cut short, overlong forms, surrogates, beyond U+10FFFF) gives
// U+FFFD for its first byte and goes on after it.
std::u16string ReferenceUtf16(const std::string& s) {
  std::u16string out;
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  // cont checks the bound first, so a sequence cut short at the end of the string never reads past
  // it.
  auto cont = [&](std::size_t k) { return k < s.size() && (b[k] & 0xC0) == 0x80; };
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t cp = 0xFFFD;
    std::size_t len = 1;
    const std::uint32_t c = b[i];
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && cont(i + 1)) {
      len = 2;
      cp = ((c & 0x1F) << 6) | (b[i + 1] & 0x3F);
      // A complete but overlong sequence, a surrogate, or a value beyond U+10FFFF is consumed
      // whole and gives one U+FFFD: C0 AF, for example, decodes to 0x2F and becomes one U+FFFD for
      // both bytes. Only a lead byte without enough continuation bytes keeps len 1.
      if (cp < 0x80) cp = 0xFFFD;
    } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
      len = 3;
      cp = ((c & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F);
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      len = 4;
      cp = ((c & 0x07) << 18) | ((b[i + 1] & 0x3F) << 12) | ((b[i + 2] & 0x3F) << 6) | (b[i + 3] & 0x3F);
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    i += len;
    if (cp >= 0x10000) {
      // For example, 0x1F600 less 0x10000 is 0xF600; its top ten bits 0x3D give D83D, and its low
      // ten bits 0x200 give DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Texts as the diary holds them (runs of ASCII markup, Chinese, emoji) and bytes that are no UTF-8,
// cut at every length: the conversion agrees with the obvious one.
TEST(JetCodec, Utf8ToUtf16MatchesTheObviousConversion) {
  // The pieces include sequences cut short, a stray continuation byte, an overlong form, an
  // encoded surrogate, a value beyond U+10FFFF, and a byte never valid in UTF-8, so joining them
  // also forms sequences that span two pieces.
  const std::string pieces[] = {"<p style=\"color:red\">", "中文日记", "😀", "a", "\xE4\xB8", "\x80", "\xC0\xAF",
                                "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "0123456789abcdef", "\xF0\x9F\x98"};
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int n = static_cast<int>(random() % 40);
    for (int k = 0; k < n; ++k) text += pieces[random() % std::size(pieces)];
    // The prefixes run from empty upward in steps of 1 + size/17, so many cuts fall inside a
    // multi-byte character.
    for (std::size_t cut = 0; cut <= text.size(); cut += 1 + text.size() / 17) {
      const std::string part = text.substr(0, cut);
      ASSERT_EQ(jet::Utf8ToUtf16(part), ReferenceUtf16(part)) << round << " " << cut;
    }
  }
}

TEST(JetCodec, TextCompressionRoundTrips) {
  const std::string texts[] = {"", "abc", "中文日记", "mixed 中 text", "😀 non-BMP", "x\u0100y"};
  for (const std::string& t : texts) {
    for (bool compress : {false, true}) {
      // Each text must decode back unchanged whether it was stored compressed or plain, the
      // non-BMP and non-Latin cases included.
      auto stored = jet::EncodeJetText(jet::Utf8ToUtf16(t), compress);
      EXPECT_EQ(jet::DecodeJetText(stored.data(), stored.size()), t) << t << " " << compress;
    }
  }
  auto ascii = jet::EncodeJetText(jet::Utf8ToUtf16("hello"), true);
  // Compressed ASCII takes the two marker bytes plus one byte per character.
  EXPECT_EQ(ascii.size(), 7u);  // FF FE + 5 bytes
}

}  // namespace
