// Table definitions and what they count: the encoder gives back the desktop product's definitions field
// for field; auto-numbers continue above the last number the product handed out; tables whose page maps
// are inline grow past their window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "jet/bytes.h"
#include "jet/check.h"
#include "jet/data_page.h"
#include "jet/database.h"
#include "jet/row_pointer.h"
#include "jet/table_def.h"
#include "jet/usage_map.h"
#include "jet_test_util.h"

namespace {

std::unique_ptr<jet::Database> OpenFixture(const std::string& name) {
  std::unique_ptr<jet::Database> db;
  jet::Status st = jet::Database::OpenBytes(jettest::ReadFixture(name), "password", &db);
  EXPECT_TRUE(st.ok()) << name << ": " << st.ToString();
  return db;
}

// Offsets (in the definition as ReadTableDef assembles it) of fields whose meaning is unknown: the
// product leaves values there that nothing here models, and the encoder writes zeros or, at +9 of a
// column entry, the column number.
std::vector<bool> UnknownFields(const std::vector<std::uint8_t>& def) {
  std::vector<bool> skip(def.size(), false);
  auto mark = [&](std::size_t at, std::size_t n) {
    for (std::size_t i = at; i < at + n && i < skip.size(); ++i) skip[i] = true;
  };
  mark(25, 15);
  const std::size_t columns = jet::Le16(def.data() + 45);
  const std::size_t logical = jet::Le32(def.data() + 47);
  const std::size_t real = jet::Le32(def.data() + 51);
  std::size_t pos = 63;
  for (std::size_t i = 0; i < real; ++i, pos += 12) mark(pos, 4);
  for (std::size_t i = 0; i < columns; ++i, pos += 25) mark(pos + 9, 2);
  for (std::size_t i = 0; i < columns; ++i) pos += 2 + jet::Le16(def.data() + pos);
  for (std::size_t i = 0; i < real; ++i, pos += 52) {
    mark(pos + 42, 4);
    for (std::size_t k = 0; k < 10; ++k) {
      if (jet::Le16(def.data() + pos + 4 + 3 * k) == 0xFFFF) mark(pos + 6 + 3 * k, 1);  // order of an unused slot
    }
  }
  (void)logical;
  return skip;
}

// The header's named offsets read a definition of the product's as ReadTableDef reports it, and write
// its 63 bytes back unchanged (but for the page header's free space and next page, which the page layout
// fills, and bytes 25 to 39, whose meaning is unknown).
void ExpectHeaderReadsAndWritesBack(const std::uint8_t* first, const jet::TableDef& def) {
  jet::TableDefHeader h;
  ASSERT_TRUE(h.DecodeFrom(first, jet::kPageSize).ok());
  EXPECT_EQ(h.length, jet::EncodeTableDef(def).size());
  EXPECT_EQ(h.row_count, def.row_count);
  EXPECT_EQ(h.last_auto_number, def.last_auto_number);
  EXPECT_EQ(h.table_type, def.table_type);
  EXPECT_EQ(h.max_columns, def.max_columns);
  EXPECT_EQ(h.var_columns, def.var_columns);
  EXPECT_EQ(h.column_count, def.columns.size());
  EXPECT_EQ(h.index_count, def.indexes.size());
  EXPECT_EQ(h.real_index_count, def.real_indexes.size());
  EXPECT_EQ(h.usage_map, def.usage_map);
  EXPECT_EQ(h.free_map, def.free_map);
  jet::Bytes out;
  h.EncodeTo(&out);
  ASSERT_EQ(out.size(), jet::TableDefHeader::kEncodedLength);
  for (std::size_t b = 0; b < out.size(); ++b) {
    if ((b >= 2 && b < 8) || (b >= 25 && b < 40)) continue;
    EXPECT_EQ(out[b], first[b]) << "byte " << b;
  }
}

TEST(JetTableDef, EncoderReproducesTheProductsDefinitions) {
  std::size_t compared = 0, multi_page = 0, reordered = 0, long_value_maps = 0;
  for (const std::string& name : jettest::AllFixtures()) {
    const std::vector<std::uint8_t> file = jettest::ReadFixture(name);
    auto db = OpenFixture(name);
    ASSERT_TRUE(db);
    for (const std::string& t : db->TableNames(true)) {
      SCOPED_TRACE(name + " " + t);
      std::shared_ptr<const jet::TableDef> def;
      ASSERT_TRUE(db->GetTableDef(t, &def).ok());
      std::vector<jet::Page> stored(def->def_pages.size());
      std::vector<std::uint8_t> assembled;
      for (std::size_t i = 0; i < stored.size(); ++i) {
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(def->def_pages[i]) * jet::kPageSize, jet::kPageSize,
                    stored[i].begin());
        assembled.insert(assembled.end(), stored[i].begin() + (i == 0 ? 0 : 8), stored[i].end());
      }
      ExpectHeaderReadsAndWritesBack(stored[0].data(), *def);
      const jet::Bytes bytes = jet::EncodeTableDef(*def);
      ASSERT_EQ(bytes.size(), jet::Le32(assembled.data() + 8));
      const std::vector<jet::Page> encoded = jet::LayOutTableDefPages(bytes, def->def_pages);
      ASSERT_EQ(encoded.size(), stored.size());
      const std::vector<bool> skip = UnknownFields(assembled);
      std::size_t at = 0;  // offset in the assembled definition
      for (std::size_t i = 0; i < stored.size(); ++i) {
        const std::uint16_t free = jet::Le16(stored[i].data() + 2);
        const std::size_t used = free == 0 ? jet::kPageSize : jet::kPageSize - free - 8;
        for (std::size_t b = 0; b < used; ++b) {
          const bool header = i > 0 && b < 8;
          const std::size_t a = header ? 0 : at + b - (i == 0 ? 0 : 8);
          if (!header && skip[a]) continue;
          ASSERT_EQ(encoded[i][b], stored[i][b]) << "page " << i << " byte " << b;
        }
        at += i == 0 ? jet::kPageSize : jet::kPageSize - 8;
      }
      ++compared;
      multi_page += stored.size() > 1;
      reordered += !def->entry_order.empty();
      long_value_maps += !def->long_value_maps.empty();
    }
  }
  EXPECT_GT(compared, 80u);
  EXPECT_GE(multi_page, 1u);
  EXPECT_GE(reordered, 10u);
  EXPECT_GE(long_value_maps, 10u);
}

TEST(JetTableDef, IndexFlagsAndMapsAreReadWhereTheProductKeepsThem) {
  auto db = OpenFixture("indexTestV2000.mdb");
  ASSERT_TRUE(db);
  std::shared_ptr<const jet::TableDef> def;
  ASSERT_TRUE(db->GetTableDef("Table1", &def).ok());
  const jet::RealIndexDef& pk = def->real_indexes[def->PrimaryKey()->real_index];
  EXPECT_EQ(pk.flags, jet::kIndexUnique | jet::kIndexRequired | jet::kIndexAlwaysSet);
  for (const jet::RealIndexDef& r : def->real_indexes) {
    EXPECT_NE(r.usage_map, 0u);
    std::vector<std::uint32_t> pages;
    ASSERT_TRUE(jet::ReadUsageMap(db->pager(), r.usage_map, &pages).ok());
    EXPECT_EQ(pages, std::vector<std::uint32_t>{r.root_page});
  }
}

// The counter the product keeps is the last number it handed out: the engine's next one is above every
// number in use (the product's tables with rows have their highest id there).
TEST(JetTableDef, AutoNumbersContinueAboveTheProductsLastNumber) {
  std::size_t tables = 0, at_highest = 0;
  for (const std::string& name : jettest::AllFixtures()) {
    auto db = OpenFixture(name);
    ASSERT_TRUE(db);
    for (const std::string& t : db->TableNames(/*include_system=*/true)) {
      std::shared_ptr<const jet::TableDef> def;
      ASSERT_TRUE(db->GetTableDef(t, &def).ok());
      int col = -1;
      for (std::size_t i = 0; i < def->columns.size(); ++i) {
        if (def->columns[i].IsAutoNumber() && def->columns[i].type == jet::ColumnType::Long) col = static_cast<int>(i);
      }
      if (col < 0 || def->row_count == 0) continue;
      SCOPED_TRACE(name + " " + t);
      std::int64_t highest = 0;
      std::unique_ptr<jet::Cursor> c;
      ASSERT_TRUE(db->OpenTable(t, &c).ok());
      for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
        jet::Value v;
        ASSERT_TRUE(c->Get(static_cast<std::size_t>(col), &v).ok());
        highest = std::max(highest, v.i);
      }
      EXPECT_GE(def->last_auto_number, highest);
      at_highest += def->last_auto_number == highest;
      std::int64_t id = 0;
      jet::Status st = db->Insert(t, {}, &id);
      if (st.code() == jet::StatusCode::kUnsupported) continue;  // indexes on text: not writable here
      ASSERT_TRUE(st.ok()) << st.ToString();
      EXPECT_EQ(id, static_cast<std::int64_t>(def->last_auto_number) + 1);
      EXPECT_GT(id, highest);
      ASSERT_TRUE(db->Insert(t, {}, &id).ok());
      EXPECT_EQ(id, static_cast<std::int64_t>(def->last_auto_number) + 2);
      st = jet::CheckTable(*db, t);
      EXPECT_TRUE(st.ok()) << st.ToString();
      ++tables;
    }
  }
  EXPECT_GE(tables, 10u);
  EXPECT_GE(at_highest, 10u);
}

// access2000-types.mdb is 743 pages long and its tables' page maps are inline maps over pages 0-511:
// a table that grows gets pages past that window, and its map turns into a reference map.
TEST(JetTableDef, InlinePageMapsGrowPastTheirWindow) {
  auto db = OpenFixture("access2000-types.mdb");
  ASSERT_TRUE(db);
  ASSERT_GT(db->pager().page_count(), 512u);
  std::size_t grown = 0;
  for (const std::string& t : db->TableNames()) {
    SCOPED_TRACE(t);
    std::shared_ptr<const jet::TableDef> before;
    ASSERT_TRUE(db->GetTableDef(t, &before).ok());
    std::vector<std::uint32_t> pages_before;
    ASSERT_TRUE(jet::ReadUsageMap(db->pager(), before->usage_map, &pages_before).ok());
    ASSERT_TRUE(db->Begin().ok());
    jet::Status st;
    for (int i = 0; i < 40 && st.ok(); ++i) st = db->Insert(t, {});
    if (st.code() == jet::StatusCode::kUnsupported) {  // indexes on text: not writable here
      db->Rollback();
      continue;
    }
    ASSERT_TRUE(st.ok()) << st.ToString();
    ASSERT_TRUE(db->Commit().ok());
    std::vector<std::uint32_t> pages_after;
    ASSERT_TRUE(jet::ReadUsageMap(db->pager(), before->usage_map, &pages_after).ok());
    EXPECT_TRUE(std::includes(pages_after.begin(), pages_after.end(), pages_before.begin(), pages_before.end()));
    ASSERT_FALSE(pages_after.empty());
    EXPECT_GE(pages_after.back(), 743u);
    jet::PageRef holder;
    jet::RowSlot slot;
    ASSERT_TRUE(jet::ReadRowAt(db->pager(), before->usage_map, &holder, &slot).ok());
    EXPECT_EQ((*holder)[slot.start], 0x01);  // a reference map now
    st = jet::CheckTable(*db, t);
    EXPECT_TRUE(st.ok()) << st.ToString();
    ++grown;
  }
  EXPECT_GE(grown, 1u);
}

}  // namespace

// A row pointer's 32-bit number, its little-endian bytes (outside indexes) and its big-endian bytes (in
// index entries), from the smallest pointer to the largest.
TEST(JetRowPointer, BothStoredFormsOfPageAndSlot) {
  struct Case {
    std::uint32_t page;
    std::uint16_t slot;
    std::uint32_t stored;
    std::array<std::uint8_t, 4> little, big;
  };
  const Case cases[] = {
      {1, 0, 0x00000100, {0x00, 0x01, 0x00, 0x00}, {0x00, 0x00, 0x01, 0x00}},
      {0x123456, 0xAB, 0x123456AB, {0xAB, 0x56, 0x34, 0x12}, {0x12, 0x34, 0x56, 0xAB}},
      {0xFFFFFF, 0xFF, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const jet::RowPointer p{c.page, c.slot};
    EXPECT_EQ(p.Encode(), c.stored);
    EXPECT_EQ(jet::RowPointer::Decode(c.stored), p);
    std::array<std::uint8_t, 4> bytes{};
    p.EncodeTo(bytes.data());
    EXPECT_EQ(bytes, c.little);
    EXPECT_EQ(jet::RowPointer::DecodeFrom(c.little.data()), p);
    p.EncodeToIndexEntry(bytes.data());
    EXPECT_EQ(bytes, c.big);
    EXPECT_EQ(jet::RowPointer::DecodeFromIndexEntry(c.big.data()), p);
  }
}
