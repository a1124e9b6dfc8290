// Damaged files: every kind of damage gives a clear error (or, where the damage misses everything the
// reader needs, a normal read); nothing crashes, reads out of bounds or loops.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "jet/bytes.h"
#include "jet/data_page.h"
#include "jet/database.h"
#include "jet/index_page.h"
#include "jet/long_value.h"
#include "jet/pager.h"
#include "jet_test_util.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Where things are in a fixture, found with the engine on the intact file.
struct Layout {
  // The page field of a packed pointer (page number in the bits above the low byte), taken from
  // MSysObjects' usage_map.
  std::uint32_t catalog_map_page = 0;  // the page holding MSysObjects' usage map row
  std::uint32_t catalog_data_page = 0; // first data page of MSysObjects
  std::uint32_t pk_root = 0;           // root page of Table1's primary key (indexTestV2000)
};

// Opens the undamaged file and records page numbers so each damage case can patch a page found by
// the engine rather than a fixed offset. If Table1 or its primary key is missing, pk_root stays 0.
Layout Locate(const Bytes& file) {
  Layout l;
  std::unique_ptr<jet::Database> db;
  EXPECT_TRUE(jet::Database::OpenBytes(file, "", &db).ok());
  // Had the key been nonzero, the bytes the cases patch in the file would not be the bytes the
  // reader sees.
  EXPECT_EQ(db->header().database_key, 0u);  // pages are stored as they are read
  std::shared_ptr<const jet::TableDef> def;
  EXPECT_TRUE(db->GetTableDef("MSysObjects", &def).ok());
  // The low byte is a row number, so a value of 0x0105 gives page 1.
  l.catalog_map_page = def->usage_map >> 8;
  std::unique_ptr<jet::Cursor> c;
  EXPECT_TRUE(db->OpenTable("MSysObjects", &c).ok());
  EXPECT_TRUE(c->First().ok());
  // Reads the page of the catalog's first row from the cursor's packed row pointer, split the same
  // way as the usage map pointer.
  l.catalog_data_page = c->RowPointer() >> 8;
  if (db->GetTableDef("Table1", &def).ok() && def->PrimaryKey()) {
    // PrimaryKey() is a logical index; its real_index picks the entry in real_indexes that holds
    // the root page.
    l.pk_root = def->real_indexes[def->PrimaryKey()->real_index].root_page;
  }
  return l;
}

// The widening cast keeps pg times the page size from overflowing 32 bits on large page numbers.
std::uint8_t* PageAt(Bytes& f, std::uint32_t pg) { return f.data() + static_cast<std::size_t>(pg) * jet::kPageSize; }

// Reads everything, also in primary-key order.
jet::Status ReadAllOrders(Bytes file) {
  // Takes the file by value, so every call reads its own copy, which the database then owns.
  std::unique_ptr<jet::Database> db;
  JET_RETURN_IF_ERROR(jet::Database::OpenBytes(std::move(file), "password", &db));
  JET_RETURN_IF_ERROR(jettest::ReadEverything(*db));
  for (const std::string& t : db->TableNames(true)) {
    std::unique_ptr<jet::Cursor> c;
    JET_RETURN_IF_ERROR(db->OpenTable(t, &c));
    // Tables that refuse primary-key order are skipped, not treated as errors.
    if (!c->SetOrder(jet::Cursor::Order::kPrimaryKey).ok()) continue;
    jet::Status st = c->First();
    // The empty body only walks rows. The first failing First or Next ends the loop and is
    // returned just below.
    for (; st.ok() && !c->AtEnd(); st = c->Next()) {
    }
    JET_RETURN_IF_ERROR(st);
  }
  return jet::Status::Ok();
}

// One damage: a label for failure output, an edit applied to a copy of the intact file, and text
// the error must contain.
struct DamageCase {
  const char* what;
  std::function<void(Bytes&, const Layout&)> damage;
  const char* message_part;  // expected in the error text
};

TEST(JetDamage, EachDamageGivesAClearError) {
  // Every case must make the full read fail, and the error text must name the problem.
  const DamageCase cases[] = {
      {"file shorter than one page", [](Bytes& f, const Layout&) { f.resize(3000); }, "truncated"},
      {"file cut after the catalog definition", [](Bytes& f, const Layout&) { f.resize(3 * jet::kPageSize); },
       "past the end"},
      {"definition chain loops", [](Bytes& f, const Layout&) { jet::PutLe32(PageAt(f, 2) + 4, 2); }, "loop"},
      {"definition chain points past the end",
       [](Bytes& f, const Layout&) { jet::PutLe32(PageAt(f, 2) + 4, 0x00FFFFF0); }, "past the end"},
      {"definition page of the wrong type", [](Bytes& f, const Layout&) { PageAt(f, 2)[0] = 0x01; },
       "not a table definition"},
      {"definition counts absurd", [](Bytes& f, const Layout&) { jet::PutLe16(PageAt(f, 2) + 45, 0xFFFF); },
       "out of range"},
      {"column names run past the definition",
       [](Bytes& f, const Layout&) {
         // The first column name's length, right after the column entries.
         std::uint8_t* p = PageAt(f, 2);
         // The name-length field sits after a 63-byte fixed part, 12 bytes per entry counted at
         // offset 51, and 25 bytes per column counted at offset 45. For example, with 2 entries
         // and 10 columns: 63 + 24 + 250 = 337.
         std::size_t pos = 63 + 12 * jet::Le32(p + 51) + 25 * jet::Le16(p + 45);
         jet::PutLe16(p + pos, 0xFFF0);
       },
       "cut short"},
      {"usage map pointer past the end",
       [](Bytes& f, const Layout&) { jet::PutLe32(PageAt(f, 2) + 55, 0xFFFFFF00u); }, "past the end"},
      {"usage map names pages past the end",
       [](Bytes& f, const Layout& l) {
         // Row 0 of the map page is located through the first slot of the row-offset table at
         // offset 14. The mask removes bits that are not part of the offset.
         std::uint8_t* p = PageAt(f, l.catalog_map_page);
         std::uint16_t off = jet::Le16(p + 14) & jet::kRowOffsetMask;  // row 0: the catalog's map
         // Sets up to 60 bytes after the start field, clamped so the write stays on the page. A
         // row 30 bytes from the page end gets 25 bytes.
         std::memset(p + off + 5, 0xFF, jet::kPageSize - off - 5 > 60 ? 60 : jet::kPageSize - off - 5);
         // Moves the map's starting page far beyond the file, so the set bits name pages that do
         // not exist.
         jet::PutLe32(p + off + 1, 0x00FFFF00u);
       },
       "past the end"},
      {"row count larger than the page",
       [](Bytes& f, const Layout& l) { jet::PutLe16(PageAt(f, l.catalog_data_page) + 12, 0xFFFF); }, "row table"},
      {"row offset past the page",
       [](Bytes& f, const Layout& l) { jet::PutLe16(PageAt(f, l.catalog_data_page) + 14, 0x1FFF); }, "row offsets"},
      {"row column count larger than the row",
       [](Bytes& f, const Layout& l) {
         std::uint8_t* p = PageAt(f, l.catalog_data_page);
         // A column count of 0xFFFF means a null mask of (65535 + 7) / 8 = 8192 bytes, which is
         // more than the row holds.
         jet::PutLe16(p + (jet::Le16(p + 14) & jet::kRowOffsetMask), 0xFFFF);
       },
       "null mask"},
      {"variable-length offsets past the row",
       [](Bytes& f, const Layout& l) {
         std::uint8_t* p = PageAt(f, l.catalog_data_page);
         std::uint32_t start = jet::Le16(p + 14) & jet::kRowOffsetMask;
         std::uint32_t end = jet::kPageSize;
         // Treats row 0 as ending at the page's end. The column count is the row's first 16 bits.
         std::uint32_t cols = jet::Le16(p + start);
         // The null mask takes one bit per column at the row's end, with the two-byte
         // variable-column count just before it. Ten columns give a 2-byte mask, so var_count_at
         // is end - 4.
         std::uint32_t var_count_at = end - (cols + 7) / 8 - 2;
         jet::PutLe16(p + var_count_at - 4, 0x0FFF);  // offset of variable column 1
       },
       "variable-length field"},
  };
  // The damage offsets above assume this fixture's layout.
  const Bytes intact = jettest::ReadFixture("access2000-types.mdb");
  const Layout layout = Locate(intact);
  // Page 0 holds the header, so 0 here means Locate failed.
  ASSERT_NE(layout.catalog_data_page, 0u);
  for (const auto& c : cases) {
    Bytes f = intact;
    c.damage(f, layout);
    // Passing f makes a copy; f itself is not reused afterwards.
    jet::Status st = ReadAllOrders(f);
    EXPECT_FALSE(st.ok()) << c.what;
    EXPECT_NE(st.ToString().find(c.message_part), std::string::npos) << c.what << ": " << st.ToString();
  }
}

TEST(JetDamage, IndexPagesThatLoopOrPointAway) {
  const Bytes intact = jettest::ReadFixture("indexTestV2000.mdb");
  const Layout layout = Locate(intact);
  // Without a primary-key root, every case below would patch page 0.
  ASSERT_NE(layout.pk_root, 0u);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* message_part;
  };
  const Case cases[] = {
      {"leaf links to itself", [&](Bytes& f) { jet::PutLe32(PageAt(f, layout.pk_root) + jet::kIndexNextOffset, layout.pk_root); }, "loop"},
      {"leaf links past the end", [&](Bytes& f) { jet::PutLe32(PageAt(f, layout.pk_root) + jet::kIndexNextOffset, 0x7FFFFF); },
       "past the end"},
      {"root is not an index page", [&](Bytes& f) { PageAt(f, layout.pk_root)[0] = 0x07; }, "not an index page"},
      {"entry points to another table's row",
       [&](Bytes& f) {
         // First entry of the leaf: flag + 4 key bytes, then the data page (3 bytes, big-endian).
         jet::PutBe24(PageAt(f, layout.pk_root) + 0x1E0 + 5, layout.catalog_data_page);
         // Zeroes the byte right after the three page bytes, so the entry names row 0 of the
         // catalog's data page.
         PageAt(f, layout.pk_root)[0x1E0 + 8] = 0;
       },
       "another table"},
  };
  for (const auto& c : cases) {
    Bytes f = intact;
    c.damage(f);
    std::unique_ptr<jet::Database> db;
    // The damage must not stop opening the file or choosing the order; the error has to come from
    // walking the index.
    ASSERT_TRUE(jet::Database::OpenBytes(f, "", &db).ok());
    std::unique_ptr<jet::Cursor> cur;
    ASSERT_TRUE(db->OpenTable("Table1", &cur).ok());
    ASSERT_TRUE(cur->SetOrder(jet::Cursor::Order::kPrimaryKey).ok());
    jet::Status st = cur->First();
    // The cap of 100 steps ends the walk even if the reader misses a loop. In that case st stays
    // ok and the check below fails instead of hanging.
    for (int i = 0; st.ok() && !cur->AtEnd() && i < 100; ++i) st = cur->Next();
    EXPECT_FALSE(st.ok()) << c.what;
    EXPECT_NE(st.ToString().find(c.message_part), std::string::npos) << c.what << ": " << st.ToString();
  }
}

// A two-page file: a valid page 0 and one long-value page whose rows the cases write.
class LongValueDamage : public ::testing::Test {
 protected:
  // Keeps only page 0 of a real fixture and rebuilds page 1 from zeros, so each case controls
  // every byte of the one long-value page.
  Bytes MakeFile(const std::function<void(std::uint8_t*)>& fill) {
    Bytes f = jettest::ReadFixture("access2000-types.mdb");
    f.resize(2 * jet::kPageSize);
    std::uint8_t* p = PageAt(f, 1);
    std::memset(p, 0, jet::kPageSize);
    p[0] = jet::kPageTypeData;
    p[1] = 0x01;
    std::memcpy(p + 4, "LVAL", 4);
    fill(p);
    return f;
  }
  jet::Status Read(Bytes f, const std::uint8_t field[12], Bytes* out) {
    std::unique_ptr<jet::Pager> pager;
    // The bytes move into a MemoryFile that the pager reads from.
    JET_RETURN_IF_ERROR(jet::Pager::Open(std::make_unique<jet::MemoryFile>(std::move(f)), &pager));
    // The field is 12 bytes: a length with kind bits at offset 0, a row pointer at offset 4, and
    // zeros after.
    return jet::ReadLongValue(*pager, field, 12, out);
  }
};

TEST_F(LongValueDamage, ChainsAndLengths) {
  // Row 0: next pointer (4 bytes) + 6 bytes of data, at the end of the page.
  auto one_row = [](std::uint32_t next) {
    // The page gets one row: the count at offset 12 and row 0's offset at offset 14. That row
    // starts 10 bytes before the page end, with a 4-byte next pointer followed by "abcdef".
    return [next](std::uint8_t* p) {
      jet::PutLe16(p + 12, 1);
      jet::PutLe16(p + 14, jet::kPageSize - 10);
      jet::PutLe32(p + jet::kPageSize - 10, next);
      std::memcpy(p + jet::kPageSize - 6, "abcdef", 6);
    };
  };
  struct Case {
    const char* what;
    std::function<void(std::uint8_t*)> fill;
    std::uint32_t length_and_kind;
    std::uint32_t pointer;
    const char* message_part;  // nullptr: reads fine
  };
  // A pointer of 0x100 is page 1, row 0. The top bits of length_and_kind choose the kind:
  // 0x80000000 is inline, 0x40000000 is a single row, and neither means a chain. A chain length of
  // 20 needs more than the row's 6 bytes, so the reader must follow next.
  const Case cases[] = {
      {"chain of one row", one_row(0), 6, 0x100, nullptr},
      {"chain loops to itself", one_row(0x100), 20, 0x100, "loops"},
      {"chain ends early", one_row(0), 20, 0x100, "ends before"},
      {"chain points past the end", one_row(0x7FFF00), 20, 0x100, "past the end"},
      {"single row shorter than the value", one_row(0), 0x40000000u | 50, 0x100, "longer than the row"},
      {"length larger than the file", one_row(0), 0x3FFFFFFF, 0x100, "more bytes than the file"},
      {"inline value past its field", one_row(0), 0x80000000u | 30, 0, "runs past"},
      {"pointer to a missing row", one_row(0), 6, 0x105, "not on its page"},
      {"pointer to page 0", one_row(0), 0x40000000u | 6, 0x000, "page 0"},
      {"chain starts nowhere", one_row(0), 6, 0x000, "ends before"},
  };
  for (const auto& c : cases) {
    std::uint8_t field[12] = {};
    // The remaining 4 bytes of the field stay zero.
    jet::PutLe32(field, c.length_and_kind);
    jet::PutLe32(field + 4, c.pointer);
    Bytes out;
    jet::Status st = Read(MakeFile(c.fill), field, &out);
    // Only the plain one-row chain must read back exactly the six stored bytes.
    if (c.message_part == nullptr) {
      EXPECT_TRUE(st.ok()) << c.what << ": " << st.ToString();
      EXPECT_EQ(std::string(out.begin(), out.end()), "abcdef") << c.what;
    } else {
      EXPECT_FALSE(st.ok()) << c.what;
      EXPECT_NE(st.ToString().find(c.message_part), std::string::npos) << c.what << ": " << st.ToString();
    }
  }
}

// Truncations at many lengths and random byte flips in every fixture: each read ends, with a result.
TEST(JetDamage, TruncatedAndFlippedFilesNeverCrash) {
  // A fixed seed makes the same flips happen on every run.
  std::mt19937 rng(20240601);
  for (const std::string& name : jettest::AllFixtures()) {
    const Bytes intact = jettest::ReadFixture(name);
    const std::size_t pages = intact.size() / jet::kPageSize;
    // The cut lengths are empty, a few bytes, just under and just over one page, half the pages
    // rounded down (7 pages keep 3), and all but the last byte.
    for (std::size_t keep : {std::size_t{0}, std::size_t{15}, std::size_t{4095}, jet::kPageSize + 1,
                             pages / 2 * jet::kPageSize, intact.size() - 1}) {
      jet::Status st = ReadAllOrders(Bytes(intact.begin(), intact.begin() + static_cast<std::ptrdiff_t>(keep)));
      if (!st.ok()) {
        EXPECT_FALSE(st.message().empty()) << name << " cut to " << keep;
      }
      // Below one page, page 0 itself is incomplete, so the read has to fail.
      if (keep < jet::kPageSize) {
        EXPECT_FALSE(st.ok()) << name << " cut to " << keep;
      }
    }
    for (int round = 0; round < 40; ++round) {
      Bytes f = intact;
      // Flip bytes in the pages that matter most: the first few (header, catalog) and random ones.
      for (int k = 0; k < 8; ++k) {
        // Even rounds confine the flips to the first 8 pages; odd rounds spread them over the
        // whole file.
        std::size_t limit = (round % 2 == 0) ? std::min<std::size_t>(f.size(), 8 * jet::kPageSize) : f.size();
        // The first 16 bytes are never flipped.
        std::size_t at = 16 + rng() % (limit - 16);
        // Flips a single random bit of the chosen byte.
        f[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      }
      jet::Status st = ReadAllOrders(std::move(f));
      // A flip may hit bytes the reader never uses, so success is allowed. A failure must still
      // carry a message.
      if (!st.ok()) {
        EXPECT_FALSE(st.message().empty()) << name << " round " << round;
      }
    }
  }
}

}  // namespace
