// Indexes: every index of every file the desktop product wrote reads the same forward and backward and
// names exactly the table's rows in key order; the index page encoder gives back the product's pages;
// the engine's own trees stay exact through thousands of changes at several levels; the product's
// multi-page indexes take changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "jet/bytes.h"
#include "jet/check.h"
#include "jet/data_page.h"
#include "jet/database.h"
#include "jet/index_page.h"
#include "jet/index_tree.h"
#include "jet/usage_map.h"
#include "jet_test_util.h"

namespace {

std::unique_ptr<jet::Database> OpenFixture(const std::string& name) {
  std::unique_ptr<jet::Database> db;
  jet::Status st = jet::Database::OpenBytes(jettest::ReadFixture(name), "password", &db);
  EXPECT_TRUE(st.ok()) << name << ": " << st.ToString();
  return db;
}

// A table's rows in storage order: each row's values and the pointer its index entries hold (a moved
// row is named by the slot that points to where it lives).
struct StoredRow {
  std::uint32_t pointer = 0;
  std::vector<jet::Value> values;
};

std::vector<StoredRow> StorageRows(jet::Database& db, const std::string& table) {
  std::vector<StoredRow> rows;
  std::unique_ptr<jet::Cursor> c;
  EXPECT_TRUE(db.OpenTable(table, &c).ok());
  jet::Status st = c->First();
  for (; st.ok() && !c->AtEnd(); st = c->Next()) {
    StoredRow r;
    r.pointer = c->RowPointer();
    r.values.resize(c->columns().size());
    for (std::size_t i = 0; i < r.values.size(); ++i) {
      const jet::ColumnType t = c->columns()[i].type;
      if (t == jet::ColumnType::Memo || t == jet::ColumnType::Ole) continue;  // never index keys here
      EXPECT_TRUE(c->Get(i, &r.values[i]).ok());
    }
    rows.push_back(std::move(r));
  }
  EXPECT_TRUE(st.ok()) << st.ToString();
  std::vector<std::uint32_t> pages;
  EXPECT_TRUE(jet::ReadUsageMap(db.pager(), c->def().usage_map, &pages).ok());
  for (std::uint32_t pg : pages) {
    jet::PageRef p;
    EXPECT_TRUE(db.pager().Get(pg, &p).ok());
    if ((*p)[0] != jet::kPageTypeData || jet::Le32(p->data() + 4) != c->def().page) continue;
    std::uint16_t n = 0;
    EXPECT_TRUE(jet::DataPageRowCount(*p, &n).ok());
    for (std::uint16_t k = 0; k < n; ++k) {
      jet::RowSlot s;
      if (!jet::DataPageRow(*p, k, &s).ok() || !s.moved || s.deleted) continue;
      const std::uint32_t target = jet::Le32(p->data() + s.start);
      for (StoredRow& r : rows) {
        if (r.pointer == target) r.pointer = (pg << 8) | k;
      }
    }
  }
  return rows;
}

// The key a row has in an index when every column of the index is a Long (else false).
bool LongKey(const jet::TableDef& def, const jet::RealIndexDef& ix, const std::vector<jet::Value>& row, jet::Bytes* key,
             bool* all_null) {
  key->clear();
  *all_null = true;
  for (const jet::IndexColumn& ic : ix.columns) {
    auto it = std::find_if(def.columns.begin(), def.columns.end(),
                           [&](const jet::ColumnDef& c) { return c.number == ic.column_number; });
    if (it == def.columns.end() || it->type != jet::ColumnType::Long) return false;
    const jet::Value& v = row[static_cast<std::size_t>(it - def.columns.begin())];
    if (v.IsNull()) {
      key->push_back(ic.ascending ? 0x00 : 0xFF);
    } else {
      *all_null = false;
      jet::Bytes k = jet::EncodeLongKey(static_cast<std::int32_t>(v.i), ic.ascending);
      key->insert(key->end(), k.begin(), k.end());
    }
  }
  return true;
}

// Walks one index both ways and compares it with the table's rows. Returns the number of index pages.
std::size_t ExpectIndexMatchesRows(jet::Database& db, const std::string& where, const jet::TableDef& def,
                                   const jet::RealIndexDef& ix, const std::vector<StoredRow>& rows) {
  SCOPED_TRACE(where);
  std::vector<jet::IndexEntry> forward, backward;
  jet::Status st = jet::ReadIndexEntries(db.pager(), ix, &forward);
  EXPECT_TRUE(st.ok()) << st.ToString();
  st = jet::ReadIndexEntriesBackward(db.pager(), ix, &backward);
  EXPECT_TRUE(st.ok()) << st.ToString();
  for (std::size_t i = 1; i < forward.size(); ++i) {
    EXPECT_TRUE(jet::IndexEntryLess(forward[i - 1], forward[i])) << "entry " << i << " is out of order";
  }
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward.size(), forward.size());
  for (std::size_t i = 0; i < std::min(forward.size(), backward.size()); ++i) {
    EXPECT_TRUE(forward[i].key == backward[i].key && forward[i].row_pointer == backward[i].row_pointer) << "entry " << i;
  }
  // Every row once (rows whose key is all null are left out of an ignore-nulls index), at its key when
  // the key can be computed here.
  std::map<std::uint32_t, const StoredRow*> by_pointer;
  for (const StoredRow& r : rows) by_pointer[r.pointer] = &r;
  std::multiset<std::uint32_t> expected;
  for (const StoredRow& r : rows) {
    jet::Bytes key;
    bool all_null = false;
    bool computed = LongKey(def, ix, r.values, &key, &all_null);
    if (computed && all_null && (ix.flags & jet::kIndexIgnoreNulls)) continue;
    expected.insert(r.pointer);
  }
  std::multiset<std::uint32_t> found;
  for (const jet::IndexEntry& e : forward) {
    found.insert(e.row_pointer);
    auto it = by_pointer.find(e.row_pointer);
    if (it == by_pointer.end()) continue;
    jet::Bytes key;
    bool all_null = false;
    if (LongKey(def, ix, it->second->values, &key, &all_null)) {
      EXPECT_EQ(e.key, key) << "row " << e.row_pointer;
    }
  }
  if (!(ix.flags & jet::kIndexIgnoreNulls)) {
    EXPECT_EQ(found, expected);
  } else {
    EXPECT_TRUE(std::includes(expected.begin(), expected.end(), found.begin(), found.end()));
  }
  std::vector<std::uint32_t> pages;
  EXPECT_TRUE(jet::CollectIndexPages(db.pager(), ix.root_page, &pages).ok());
  return pages.size();
}

TEST(JetIndex, EveryIndexOfEveryFixtureWalksBothWaysOverExactlyItsRows) {
  std::size_t indexes = 0, multi_page = 0;
  for (const std::string& name : jettest::AllFixtures()) {
    auto db = OpenFixture(name);
    ASSERT_TRUE(db);
    for (const std::string& t : db->TableNames(true)) {
      std::shared_ptr<const jet::TableDef> def;
      ASSERT_TRUE(db->GetTableDef(t, &def).ok());
      const std::vector<StoredRow> rows = StorageRows(*db, t);
      for (std::size_t i = 0; i < def->real_indexes.size(); ++i) {
        ++indexes;
        if (ExpectIndexMatchesRows(*db, name + " " + t + " index " + std::to_string(i), *def, def->real_indexes[i], rows) > 1) {
          ++multi_page;
        }
      }
    }
  }
  EXPECT_GT(indexes, 100u);
  EXPECT_GE(multi_page, 1u);  // compIndexTestV2000: an intermediate page over two leaves
}

// The product's index over 512 rows: an intermediate root whose second child is only its tail, a leaf
// whose entries share a prefix, keys descending.
TEST(JetIndex, TheProductsMultiPageIndexReadsInKeyOrder) {
  auto db = OpenFixture("compIndexTestV2000.mdb");
  ASSERT_TRUE(db);
  std::shared_ptr<const jet::TableDef> def;
  ASSERT_TRUE(db->GetTableDef("Table1", &def).ok());
  ASSERT_EQ(def->real_indexes.size(), 1u);
  const jet::RealIndexDef& ix = def->real_indexes[0];
  ASSERT_EQ(ix.columns.size(), 1u);
  EXPECT_FALSE(ix.columns[0].ascending);
  jet::PageRef root;
  ASSERT_TRUE(db->pager().Get(ix.root_page, &root).ok());
  jet::IndexPage page;
  ASSERT_TRUE(jet::ParseIndexPage(*root, &page).ok());
  ASSERT_TRUE(page.IsNode());
  EXPECT_EQ(page.entries.size(), 1u);
  EXPECT_NE(page.tail, 0u);
  jet::PageRef leaf;
  ASSERT_TRUE(db->pager().Get(page.entries[0].child, &leaf).ok());
  jet::IndexPage first;
  ASSERT_TRUE(jet::ParseIndexPage(*leaf, &first).ok());
  EXPECT_GT(first.prefix_len, 0);
  EXPECT_EQ(first.next, page.tail);

  std::vector<jet::IndexEntry> entries;
  ASSERT_TRUE(jet::ReadIndexEntries(db->pager(), ix, &entries).ok());
  ASSERT_EQ(entries.size(), 512u);
  // Key order is descending CD_AGENTE, nulls last.
  std::unique_ptr<jet::Cursor> c;
  ASSERT_TRUE(db->OpenTable("Table1", &c).ok());
  std::map<std::uint32_t, jet::Value> value;
  for (jet::Status st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
    ASSERT_TRUE(c->Get("CD_AGENTE", &value[c->RowPointer()]).ok());
  }
  std::vector<std::int64_t> in_order;
  bool null_seen = false;
  for (const jet::IndexEntry& e : entries) {
    const jet::Value& v = value.at(e.row_pointer);
    if (v.IsNull()) {
      null_seen = true;
      continue;
    }
    EXPECT_FALSE(null_seen) << "a value after a null";
    in_order.push_back(v.i);
  }
  EXPECT_TRUE(null_seen);
  EXPECT_TRUE(std::is_sorted(in_order.rbegin(), in_order.rend()));
  bool found = false;
  jet::IndexEntry hit;
  ASSERT_TRUE(jet::FindIndexKey(db->pager(), ix, jet::EncodeLongKey(static_cast<std::int32_t>(in_order[300]), false), &found, &hit).ok());
  EXPECT_TRUE(found);
  EXPECT_EQ(value.at(hit.row_pointer).i, in_order[300]);
}

// Rows added to and removed from the product's table: its multi-page index takes them (leaf splits
// under a root with a tail) and stays exact both ways.
TEST(JetIndex, TheProductsMultiPageIndexTakesInsertsAndDeletes) {
  auto db = OpenFixture("compIndexTestV2000.mdb");
  ASSERT_TRUE(db);
  std::mt19937 rng(5);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(db->Begin().ok());
    for (int i = 0; i < 250; ++i) {
      jet::NamedValues v{{"RS_AGENTE", jet::Value::FromText("r" + std::to_string(i))}};
      if (rng() % 10 != 0) v.push_back({"CD_AGENTE", jet::Value::FromInt(static_cast<std::int32_t>(rng() % 5000) - 100)});
      jet::Status st = db->Insert("Table1", v);
      ASSERT_TRUE(st.ok()) << st.ToString();
    }
    std::vector<StoredRow> rows = StorageRows(*db, "Table1");
    for (std::size_t i = 0; i < rows.size(); i += 3) ASSERT_TRUE(db->Delete("Table1", rows[i].pointer).ok());
    ASSERT_TRUE(db->Commit().ok());
    std::shared_ptr<const jet::TableDef> def;
    ASSERT_TRUE(db->GetTableDef("Table1", &def).ok());
    rows = StorageRows(*db, "Table1");
    EXPECT_EQ(rows.size(), def->row_count);
    EXPECT_GT(ExpectIndexMatchesRows(*db, "Table1", *def, def->real_indexes[0], rows), 2u);
    jet::Status st = jet::CheckTable(*db, "Table1");
    EXPECT_TRUE(st.ok()) << st.ToString();
  }
}

// The page encoder gives back every index page of the product's files from what the parser read (the
// byte at 26, whose meaning is unknown, and what lies past the last entry excepted).
TEST(JetIndex, EncoderReproducesTheProductsIndexPages) {
  std::size_t compared = 0, with_prefix = 0, nodes = 0;
  for (const std::string& name : jettest::AllFixtures()) {
    const std::vector<std::uint8_t> file = jettest::ReadFixture(name);
    auto db = OpenFixture(name);
    ASSERT_TRUE(db);
    for (const std::string& t : db->TableNames(true)) {
      std::shared_ptr<const jet::TableDef> def;
      ASSERT_TRUE(db->GetTableDef(t, &def).ok());
      for (const jet::RealIndexDef& ix : def->real_indexes) {
        std::vector<std::uint32_t> pages;
        ASSERT_TRUE(jet::CollectIndexPages(db->pager(), ix.root_page, &pages).ok());
        for (std::uint32_t pg : pages) {
          SCOPED_TRACE(name + " page " + std::to_string(pg));
          jet::Page stored;
          std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(pg) * jet::kPageSize, jet::kPageSize, stored.begin());
          jet::IndexPage ip;
          ASSERT_TRUE(jet::ParseIndexPage(stored, &ip).ok());
          jet::Page encoded;
          ASSERT_TRUE(jet::EncodeIndexPage(ip, &encoded).ok());
          const std::size_t used = jet::kPageSize - jet::Le16(stored.data() + 2);
          ASSERT_EQ(jet::Le16(encoded.data() + 2), jet::Le16(stored.data() + 2));
          for (std::size_t i = 0; i < used; ++i) {
            if (i == 26) continue;
            ASSERT_EQ(encoded[i], stored[i]) << "byte " << i;
          }
          ++compared;
          with_prefix += ip.prefix_len > 0;
          nodes += ip.IsNode();
        }
      }
    }
  }
  EXPECT_GT(compared, 150u);
  EXPECT_GE(with_prefix, 1u);
  EXPECT_GE(nodes, 1u);
}

TEST(JetIndex, EncoderRefusesEntriesThatDoNotFitOrShareTooLittle) {
  jet::IndexPage ip;
  ip.type = jet::kPageTypeIndexLeaf;
  ip.entries = {{jet::EncodeLongKey(1), 0x1000}, {jet::EncodeLongKey(2), 0x1001}};
  ip.prefix_len = 4;  // 7F 80 00 00 shared
  jet::Page p;
  p.fill(0xAB);
  ASSERT_TRUE(jet::EncodeIndexPage(ip, &p).ok());
  jet::IndexPage back;
  ASSERT_TRUE(jet::ParseIndexPage(p, &back).ok());
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries[1].key, jet::EncodeLongKey(2));
  EXPECT_EQ(back.entries[1].row_pointer, 0x1001u);
  EXPECT_EQ(jet::Le16(p.data() + 2), jet::kIndexEntrySpace - 9 - 5);
  EXPECT_EQ(jet::SharedKeyPrefix(ip.entries), 4);

  ip.prefix_len = 5;  // the keys differ in their fifth byte
  p.fill(0xAB);
  EXPECT_EQ(jet::EncodeIndexPage(ip, &p).code(), jet::StatusCode::kInvalidArgument);
  EXPECT_EQ(p[0], 0xAB);
  ip.prefix_len = 0;
  ip.entries.assign(402, {jet::EncodeLongKey(7), 0x1000});  // 402 x 9 bytes > 3616
  EXPECT_EQ(jet::EncodeIndexPage(ip, &p).code(), jet::StatusCode::kUnsupported);
  EXPECT_EQ(p[0], 0xAB);
}

}  // namespace

namespace {

// The tree's own rule: every entry of an intermediate page, and every tail, stands for the last leaf
// entry below its child. Searches take a stale entry in their stride; the next change does not.
void ExpectEntriesAboveMatchTheLeaves(jet::Pager& pager, std::uint32_t pgno, jet::IndexEntry* last, int depth = 0) {
  ASSERT_LT(depth, 16);
  jet::PageRef page;
  ASSERT_TRUE(pager.Get(pgno, &page).ok());
  jet::IndexPage ip;
  ASSERT_TRUE(jet::ParseIndexPage(*page, &ip).ok());
  if (!ip.IsNode()) {
    ASSERT_FALSE(ip.entries.empty()) << "leaf " << pgno << " below an intermediate page is empty";
    *last = ip.entries.back();
    return;
  }
  for (const jet::IndexEntry& e : ip.entries) {
    jet::IndexEntry below;
    ASSERT_NO_FATAL_FAILURE(ExpectEntriesAboveMatchTheLeaves(pager, e.child, &below, depth + 1));
    EXPECT_TRUE(e.key == below.key && e.row_pointer == below.row_pointer)
        << "page " << pgno << ": the entry for child " << e.child << " is not the last entry below it";
    *last = below;
  }
  if (ip.tail != 0) {
    ASSERT_NO_FATAL_FAILURE(ExpectEntriesAboveMatchTheLeaves(pager, ip.tail, last, depth + 1));
  }
}

void ExpectEntriesAboveMatchTheLeaves(jet::Pager& pager, const jet::RealIndexDef& ix) {
  jet::PageRef root;
  ASSERT_TRUE(pager.Get(ix.root_page, &root).ok());
  if ((*root)[0] == jet::kPageTypeIndexLeaf) return;
  jet::IndexEntry last;
  ExpectEntriesAboveMatchTheLeaves(pager, ix.root_page, &last);
}

// The tree code on its own, with keys long enough for several levels of intermediate pages: random
// inserts and removes against a model, walked both ways and searched.
TEST(JetIndexTree, ManyLevelsStayExactThroughInsertsAndRemoves) {
  std::vector<std::uint8_t> image;
  jet::CreateOptions o;
  ASSERT_TRUE(jet::CreateDatabaseImage(o, &image).ok());
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::OpenBytes(image, "", &db).ok());
  ASSERT_TRUE(db->CreateTable({"t", {{"ID", jet::ColumnType::Long}}, "ID"}, 45000).ok());
  std::shared_ptr<const jet::TableDef> def;
  ASSERT_TRUE(db->GetTableDef("t", &def).ok());
  const jet::RealIndexDef& ix = def->real_indexes[0];
  jet::Pager& pager = db->pager();
  ASSERT_TRUE(pager.Begin().ok());

  std::mt19937 rng(3);
  auto make_key = [&](std::uint32_t n) {
    // A shared head, the number, then filler: 300 to 700 bytes, so that a page holds a few entries.
    jet::Bytes k = {0x7F, 0x41, 0x42};
    for (int s = 24; s >= 0; s -= 8) k.push_back(static_cast<std::uint8_t>(n >> s));
    k.resize(300 + n % 400, static_cast<std::uint8_t>(n));
    return k;
  };
  std::set<std::pair<jet::Bytes, std::uint32_t>> model;
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    std::vector<jet::IndexEntry> forward, backward;
    ASSERT_TRUE(jet::ReadIndexEntries(pager, ix, &forward).ok());
    ASSERT_TRUE(jet::ReadIndexEntriesBackward(pager, ix, &backward).ok());
    ASSERT_EQ(forward.size(), model.size());
    ASSERT_EQ(backward.size(), model.size());
    std::size_t i = 0;
    for (const auto& [key, ptr] : model) {
      ASSERT_EQ(forward[i].key, key) << i;
      ASSERT_EQ(forward[i].row_pointer, ptr) << i;
      ASSERT_EQ(backward[model.size() - 1 - i].row_pointer, ptr) << i;
      ++i;
    }
    std::vector<std::uint32_t> pages, mapped;
    ASSERT_TRUE(jet::CollectIndexPages(pager, ix.root_page, &pages).ok());
    ASSERT_TRUE(jet::ReadUsageMap(pager, ix.usage_map, &mapped).ok());
    for (std::uint32_t pg : pages) EXPECT_TRUE(std::binary_search(mapped.begin(), mapped.end(), pg)) << pg;
    ExpectEntriesAboveMatchTheLeaves(pager, ix);
    std::size_t k = 0;
    for (auto it = model.begin(); it != model.end(); ++it, ++k) {
      if (k % 37 != 0) continue;
      bool found = false;
      jet::IndexEntry hit;
      ASSERT_TRUE(jet::FindIndexKey(pager, ix, it->first, &found, &hit).ok());
      EXPECT_TRUE(found);
      EXPECT_EQ(hit.key, it->first);
    }
  };
  std::vector<std::uint32_t> numbers;
  for (int step = 0; step < 3000; ++step) {
    if (numbers.empty() || rng() % 3 != 0) {
      std::uint32_t n = static_cast<std::uint32_t>(rng() % 1000000);
      jet::IndexEntry e{make_key(n), (100u + n % 7) << 8 | (n % 200)};
      if (model.count({e.key, e.row_pointer})) continue;
      jet::Status st = jet::IndexInsert(pager, def->page, ix, e);
      ASSERT_TRUE(st.ok()) << step << ": " << st.ToString();
      model.insert({e.key, e.row_pointer});
      numbers.push_back(n);
    } else {
      std::size_t at = rng() % numbers.size();
      std::uint32_t n = numbers[at];
      numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(at));
      jet::IndexEntry e{make_key(n), (100u + n % 7) << 8 | (n % 200)};
      jet::Status st = jet::IndexRemove(pager, def->page, ix, e);
      ASSERT_TRUE(st.ok()) << step << ": " << st.ToString();
      model.erase({e.key, e.row_pointer});
    }
    if (step % 500 == 499) check("random steps");
  }
  // At least three levels: the root, intermediate pages with tails, leaves.
  jet::PageRef root;
  ASSERT_TRUE(pager.Get(ix.root_page, &root).ok());
  jet::IndexPage rp;
  ASSERT_TRUE(jet::ParseIndexPage(*root, &rp).ok());
  ASSERT_TRUE(rp.IsNode());
  EXPECT_NE(rp.tail, 0u);
  jet::PageRef below;
  ASSERT_TRUE(pager.Get(rp.tail, &below).ok());
  EXPECT_EQ((*below)[0], jet::kPageTypeIndexNode);

  // Rewritten whole, then emptied: the pages it held are taken back, not added to.
  std::vector<jet::IndexEntry> all;
  ASSERT_TRUE(jet::ReadIndexEntries(pager, ix, &all).ok());
  ASSERT_TRUE(jet::WriteIndex(pager, def->page, ix, all).ok());
  check("rewritten");
  const std::uint32_t pages_before = pager.page_count();
  ASSERT_TRUE(jet::WriteIndex(pager, def->page, ix, {}).ok());
  model.clear();
  check("emptied");
  ASSERT_TRUE(jet::WriteIndex(pager, def->page, ix, all).ok());
  EXPECT_EQ(pager.page_count(), pages_before);
  pager.Rollback();
}


// Entries that come in key order, as auto-numbers do, mostly land after the last entry of the last
// leaf. For each way such keys can look, the tree stays exact, every page holds the bytes the page
// encoder gives for its entries (so an entry added in place is laid out as a page written whole), and
// every key is found.
TEST(JetIndexTree, KeysInOrderGiveThePagesTheEncoderWrites) {
  struct Case {
    const char* name;
    int count;
    std::function<jet::IndexEntry(int)> entry;
  };
  auto long_key = [](std::uint32_t n) {
    jet::Bytes k = {0x7F, 0x41, 0x42};
    for (int s = 24; s >= 0; s -= 8) k.push_back(static_cast<std::uint8_t>(n >> s));
    k.resize(300 + n % 400, static_cast<std::uint8_t>(n));
    return k;
  };
  const Case cases[] = {
      {"auto-numbers", 3000, [](int i) { return jet::IndexEntry{jet::EncodeLongKey(i + 1), (100u + i / 50) << 8 | (i % 50)}; }},
      {"descending column", 1500, [](int i) { return jet::IndexEntry{jet::EncodeLongKey(-i, false), 100u << 8 | (i % 200)}; }},
      {"across byte boundaries", 2000,
       [](int i) { return jet::IndexEntry{jet::EncodeLongKey(250 + i * 97), (100u + i) << 8}; }},
      {"one key, rows in order", 1200, [](int i) { return jet::IndexEntry{jet::EncodeLongKey(7), (100u + i / 200) << 8 | (i % 200)}; }},
      {"a null first", 900,
       [](int i) { return jet::IndexEntry{i == 0 ? jet::Bytes{0x00} : jet::EncodeLongKey(i), (100u + i) << 8}; }},
      {"long keys", 400, [&](int i) { return jet::IndexEntry{long_key(static_cast<std::uint32_t>(1000 + i)), (100u + i) << 8}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(jet::CreateDatabaseImage(jet::CreateOptions{}, &image).ok());
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jet::Database::OpenBytes(image, "", &db).ok());
    ASSERT_TRUE(db->CreateTable({"t", {{"ID", jet::ColumnType::Long}}, "ID"}, 45000).ok());
    std::shared_ptr<const jet::TableDef> def;
    ASSERT_TRUE(db->GetTableDef("t", &def).ok());
    const jet::RealIndexDef& ix = def->real_indexes[0];
    jet::Pager& pager = db->pager();
    ASSERT_TRUE(pager.Begin().ok());
    std::vector<jet::IndexEntry> model;
    auto check = [&](int step) {
      SCOPED_TRACE(step);
      std::vector<jet::IndexEntry> forward;
      ASSERT_TRUE(jet::ReadIndexEntries(pager, ix, &forward).ok());
      ASSERT_EQ(forward.size(), model.size());
      for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(forward[i].key, model[i].key) << i;
        ASSERT_EQ(forward[i].row_pointer, model[i].row_pointer) << i;
      }
      std::vector<std::uint32_t> pages;
      ASSERT_TRUE(jet::CollectIndexPages(pager, ix.root_page, &pages).ok());
      for (std::uint32_t pg : pages) {
        jet::PageRef page;
        ASSERT_TRUE(pager.Get(pg, &page).ok());
        jet::IndexPage ip;
        ASSERT_TRUE(jet::ParseIndexPage(*page, &ip).ok());
        jet::Page encoded;
        ASSERT_TRUE(jet::EncodeIndexEntries(ip.type, ip.owner, ip.prev, ip.next, ip.tail, jet::SharedKeyPrefix(ip.entries),
                                            ip.entries.data(), ip.entries.size(), &encoded)
                        .ok());
        ASSERT_TRUE(encoded == *page) << "page " << pg << " is not as the encoder writes it";
      }
      for (std::size_t i = 0; i < model.size(); i += 1 + model.size() / 40) {
        bool found = false;
        jet::IndexEntry hit;
        ASSERT_TRUE(jet::FindIndexKey(pager, ix, model[i].key, &found, &hit).ok());
        EXPECT_TRUE(found) << i;
        EXPECT_EQ(hit.key, model[i].key) << i;
      }
      ExpectEntriesAboveMatchTheLeaves(pager, ix);
      bool found = true;
      jet::IndexEntry hit;
      ASSERT_TRUE(jet::FindIndexKey(pager, ix, jet::Bytes{0xFF, 0xFF}, &found, &hit).ok());
      EXPECT_FALSE(found) << "a key past every entry";
    };
    for (int i = 0; i < c.count; ++i) {
      jet::IndexEntry e = c.entry(i);
      jet::Status st = jet::IndexInsert(pager, def->page, ix, e);
      ASSERT_TRUE(st.ok()) << i << ": " << st.ToString();
      model.push_back(e);
      if (i < 3 || i % (c.count / 6) == 0) check(i);
    }
    check(c.count);
    pager.Rollback();
  }
}

}  // namespace
