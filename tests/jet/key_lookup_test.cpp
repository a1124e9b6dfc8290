// WHERE column = value on a column the table keeps an index on: the rows come from the index, not from
// a scan of the table, and they are exactly the rows a scan finds - on the desktop product's files
// (several indexes, descending keys, equal keys, Null keys) and on tables the engine wrote and then
// changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/engine_tables.h"
#include "jet/index_tree.h"
#include "jet/schema.h"
#include "jet/sql_executor.h"
#include "jet_test_util.h"
#include "support/temp_folder.h"

namespace {

using jet::Value;

// The engine's tables, counting the whole-table scans the executor asks for.
class ScanCountingTables final : public jet::TableSource {
 public:
  explicit ScanCountingTables(jet::TableSource& inner) : inner_(inner) {}

  jet::Status BeginStatement(bool writes) override { return inner_.BeginStatement(writes); }
  jet::Status EndStatement(bool commit) override {
    tables_.clear();
    return inner_.EndStatement(commit);
  }
  jet::Result<jet::Table*> FindTable(std::string_view name) override {
    jet::Result<jet::Table*> found = inner_.FindTable(name);
    if (!found.ok()) return found;
    tables_.push_back(std::make_unique<Counting>(**found, &scans));
    return tables_.back().get();
  }

  int scans = 0;

 private:
  class Counting final : public jet::Table {
   public:
    Counting(jet::Table& inner, int* scans) : inner_(inner), scans_(scans) {}
    const std::vector<jet::ColumnInfo>& Columns() const override { return inner_.Columns(); }
    jet::Status Scan(const std::function<bool(jet::RowView&)>& visit) override {
      ++*scans_;
      return inner_.Scan(visit);
    }
    jet::Status LookUp(int column, const Value& key, const std::function<bool(jet::RowView&)>& visit,
                       bool* indexed) override {
      return inner_.LookUp(column, key, visit, indexed);
    }
    jet::Result<std::int64_t> Insert(const std::vector<int>& columns, std::vector<Value> values) override {
      return inner_.Insert(columns, std::move(values));
    }
    jet::Status Update(jet::RowId row, const std::vector<int>& columns, const std::vector<Value>& values) override {
      return inner_.Update(row, columns, values);
    }
    jet::Status Delete(jet::RowId row) override { return inner_.Delete(row); }

   private:
    jet::Table& inner_;
    int* scans_;
  };

  jet::TableSource& inner_;
  std::vector<std::unique_ptr<Counting>> tables_;
};

using Row = std::vector<std::string>;

std::string Text(const Value& v) { return v.IsNull() ? "<null>" : jet::ValueText(v); }

std::vector<Row> Rows(const jet::Result<jet::QueryRows>& r) {
  EXPECT_TRUE(r.ok()) << r.status().ToString();
  std::vector<Row> out;
  if (!r.ok()) return out;
  for (const auto& values : r->rows) {
    Row row;
    for (const Value& v : values) row.push_back(Text(v));
    out.push_back(std::move(row));
  }
  return out;
}

// The rows of a whole table (select *, a scan) whose column `column` holds `key`, picked out here.
std::vector<Row> Picked(const std::vector<Row>& all, std::size_t column, const Value& key) {
  std::vector<Row> out;
  if (key.IsNull()) return out;  // Null equals nothing
  for (const Row& row : all) {
    if (row[column] == jet::ValueText(key)) out.push_back(row);
  }
  return out;
}

// The columns of a table that are the only column of one of its indexes and are Long.
std::vector<std::size_t> IndexedLongColumns(jet::Database& db, const std::string& table) {
  std::shared_ptr<const jet::TableDef> def;
  EXPECT_TRUE(db.GetTableDef(table, &def).ok());
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < def->columns.size(); ++i) {
    if (def->columns[i].type != jet::ColumnType::Long) continue;
    for (const jet::RealIndexDef& ix : def->real_indexes) {
      if (ix.columns.size() == 1 && ix.columns[0].column_number == def->columns[i].number) {
        out.push_back(i);
        break;
      }
    }
  }
  return out;
}

// Keys to look up in a column: every value it holds (equal keys included), values it does not hold
// (below, between and above them) and Null.
std::vector<Value> KeysFor(const std::vector<Row>& all, std::size_t column) {
  std::set<std::int64_t> held;
  for (const Row& row : all) {
    if (row[column] != "<null>") held.insert(std::stoll(row[column]));
  }
  std::vector<Value> keys{Value::Null()};
  for (std::int64_t k : held) keys.push_back(Value::FromInt(k));
  if (!held.empty()) {
    keys.push_back(Value::FromInt(*held.begin() - 1));
    keys.push_back(Value::FromInt(*held.rbegin() + 1));
    for (std::int64_t k = *held.begin(); k < *held.rbegin(); ++k) {
      if (!held.count(k)) {
        keys.push_back(Value::FromInt(k));
        break;
      }
    }
  }
  keys.push_back(Value::FromInt(0));
  return keys;
}

// Every Long column with an index of its own, in every table of the product's files: for every key it
// holds and keys it does not, `select * ... where c = ?` gives the rows a scan picks, in the same
// order, and never scans.
TEST(KeyLookup, TheProductsIndexesFindWhatAScanFinds) {
  std::size_t columns = 0, lookups = 0, equal_keys = 0, tables_with_several = 0;
  for (const std::string& file : jettest::AllFixtures()) {
    std::unique_ptr<jet::Database> db;
    if (!jet::Database::OpenBytes(jettest::ReadFixture(file), "password", &db).ok()) continue;
    jet::EngineTables engine(*db);
    ScanCountingTables tables(engine);
    for (const std::string& name : db->TableNames()) {
      const std::vector<std::size_t> indexed = IndexedLongColumns(*db, name);
      tables_with_several += indexed.size() >= 2;
      if (indexed.empty()) continue;
      const std::vector<Row> all = Rows(jet::RunQuery(engine, "select * from [" + name + "]", {}));
      const jet::Result<jet::QueryRows> shape = jet::RunQuery(engine, "select * from [" + name + "]", {});
      ASSERT_TRUE(shape.ok());
      for (std::size_t column : indexed) {
        ++columns;
        const std::string& column_name = shape->columns[column].name;
        const std::string sql = "select * from [" + name + "] where [" + column_name + "] = ?";
        for (const Value& key : KeysFor(all, column)) {
          SCOPED_TRACE(file + ": " + sql + " with " + Text(key));
          tables.scans = 0;
          const std::vector<Row> expected = Picked(all, column, key);
          EXPECT_EQ(Rows(jet::RunQuery(tables, sql, {key})), expected);
          EXPECT_EQ(tables.scans, 0);
          ++lookups;
          equal_keys += expected.size() >= 2;
        }
      }
    }
  }
  EXPECT_GE(columns, 3u);
  EXPECT_GE(tables_with_several, 1u);
  EXPECT_GE(equal_keys, 1u);  // a key several rows share
  EXPECT_GT(lookups, 100u);
}

// A table of the product's with four indexes on three Long columns (one of them unique), changed by
// UPDATE and DELETE where key = ?: each changes exactly the rows a scan picks - keys several rows
// share, keys no row holds, Null, a key given as a text, the key column itself set - with inserts and
// deletes in between; every index then finds what a scan finds.
TEST(KeyLookup, UpdatesAndDeletesByKeyChangeWhatAScanWouldPick) {
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::OpenBytes(jettest::ReadFixture("indexTestV2000.mdb"), "password", &db).ok());
  const std::vector<std::size_t> indexed = IndexedLongColumns(*db, "Table1");
  ASSERT_EQ(indexed, (std::vector<std::size_t>{0, 1, 2}));  // id, otherfk1, otherfk2
  jet::EngineTables engine(*db);
  ScanCountingTables tables(engine);
  const auto all = [&] { return Rows(jet::RunQuery(engine, "select * from Table1", {})); };
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(jet::ExecuteStatement(engine, "insert into Table1 (id, otherfk1, otherfk2, data, otherfk3) values (?, ?, ?, ?, 0)",
                                      {Value::FromInt(100 + i), Value::FromInt(10 + i % 6), Value::FromInt(i),
                                       Value::FromText("r" + std::to_string(i))})
                    .ok());
  }
  constexpr std::size_t kKey = 1, kText = 3;  // otherfk1, data

  struct Case {
    const char* what;
    std::string sql;
    std::vector<Value> params;
    std::size_t column;          // the WHERE column
    const char* text = nullptr;  // what UPDATE sets data to
  };
  const Case cases[] = {
      {"update rows that share a key", "update Table1 set data = ? where otherfk1 = ?", {Value::FromText("shared"), Value::FromInt(10)}, kKey, "shared"},
      {"update a key no row holds", "update Table1 set data = 'none' where otherfk1 = ?", {Value::FromInt(987654)}, kKey, "none"},
      {"update with a Null key", "update Table1 set data = 'none' where otherfk1 = ?", {Value::Null()}, kKey, "none"},
      {"move rows to another key", "update Table1 set otherfk1 = ? where otherfk1 = ?", {Value::FromInt(12), Value::FromInt(11)}, kKey},
      {"insert a row", "insert into Table1 (id, otherfk1, otherfk2) values (200, ?, 0)", {Value::FromInt(12)}, kKey},
      {"delete the rows of a key", "delete from Table1 where otherfk1 = ?", {Value::FromInt(12)}, kKey},
      {"insert a row under a deleted key", "insert into Table1 (id, otherfk1, otherfk2) values (201, ?, 0)", {Value::FromInt(12)}, kKey},
      {"update it by its key", "update Table1 set data = 'found' where otherfk1 = ?", {Value::FromInt(12)}, kKey, "found"},
      {"delete a key no row holds", "delete from Table1 where otherfk1 = ?", {Value::FromInt(987654)}, kKey},
      {"delete by a key given as a text", "delete from Table1 where otherfk1 = ?", {Value::FromText("13")}, kKey},
      {"update through another index", "update Table1 set data = 'two' where otherfk2 = ?", {Value::FromInt(0)}, 2, "two"},
      {"delete through the unique index", "delete from Table1 where id = ?", {Value::FromInt(104)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Row> before = all();
    const bool insert = c.sql.rfind("insert", 0) == 0;
    const Value& where = c.params.back();
    const Value where_key = where.kind == Value::Kind::Text ? Value::FromInt(std::stoll(where.text)) : where;
    const std::vector<Row> picked = insert ? std::vector<Row>{} : Picked(before, c.column, where_key);
    tables.scans = 0;
    const jet::Result<jet::ExecuteSummary> done = jet::ExecuteStatement(tables, c.sql, c.params);
    ASSERT_TRUE(done.ok()) << done.status().ToString();
    EXPECT_EQ(tables.scans, 0);
    if (insert) continue;
    EXPECT_EQ(done->rows_affected, static_cast<std::int64_t>(picked.size()));
    // Every row the scan did not pick is as it was; the picked ones are changed or gone.
    std::vector<Row> untouched, after_untouched, changed;
    for (const Row& row : before) {
      if (std::find(picked.begin(), picked.end(), row) == picked.end()) untouched.push_back(row);
    }
    for (const Row& row : all()) {
      (std::find(untouched.begin(), untouched.end(), row) != untouched.end() ? after_untouched : changed).push_back(row);
    }
    std::sort(untouched.begin(), untouched.end());
    std::sort(after_untouched.begin(), after_untouched.end());
    EXPECT_EQ(after_untouched, untouched);
    EXPECT_EQ(changed.size(), c.sql.rfind("delete", 0) == 0 ? 0u : picked.size());
    for (const Row& row : changed) {
      if (c.text) {
        EXPECT_EQ(row[kText], c.text);
      }
    }
  }
  // Every key of every index, looked up, gives what a scan picks.
  const std::vector<Row> final_rows = all();
  const jet::Result<jet::QueryRows> shape = jet::RunQuery(engine, "select * from Table1", {});
  ASSERT_TRUE(shape.ok());
  for (std::size_t column : indexed) {
    for (const Value& k : KeysFor(final_rows, column)) {
      SCOPED_TRACE(shape->columns[column].name + " = " + Text(k));
      EXPECT_EQ(Rows(jet::RunQuery(tables, "select * from Table1 where " + shape->columns[column].name + " = ?", {k})),
                Picked(final_rows, column, k));
    }
  }
}

// The diary's own table, written by the engine: a primary key over two index levels, rows inserted and
// deleted, looked up found and missing; conditions the index cannot answer still scan.
TEST(KeyLookup, TheEnginesPrimaryKeyFindsRowsAfterInsertsAndDeletes) {
  testsupport::TempFolder folder;
  const std::string path = folder.file("k.mdb");
  jet::CreateOptions options;
  options.creation_date = 40000;
  ASSERT_TRUE(jet::CreateDatabaseFile(path, options).ok());
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(jet::Database::Open(path, "", &db, jet::Database::Mode::kReadWrite).ok());
  ASSERT_TRUE(db->CreateTable({"rj",
                               {{"编号", jet::ColumnType::Long, 0, true},
                                {"标题", jet::ColumnType::Text, 50},
                                {"天数", jet::ColumnType::Long},
                                {"内容", jet::ColumnType::Memo}},
                               "编号"},
                              40000)
                  .ok());
  jet::EngineTables engine(*db);
  ScanCountingTables tables(engine);
  ASSERT_TRUE(db->Begin().ok());
  for (int i = 1; i <= 1500; ++i) {
    ASSERT_TRUE(db->Insert("rj", {{"标题", Value::FromText("t" + std::to_string(i))},
                                  {"天数", Value::FromInt(i % 7)},
                                  {"内容", Value::FromText(std::string(static_cast<std::size_t>(i % 5) * 900, 'c'))}})
                    .ok());
  }
  ASSERT_TRUE(db->Commit().ok());
  std::shared_ptr<const jet::TableDef> def;
  ASSERT_TRUE(db->GetTableDef("rj", &def).ok());
  std::vector<std::uint32_t> index_pages;
  ASSERT_TRUE(jet::CollectIndexPages(db->pager(), def->real_indexes[0].root_page, &index_pages).ok());
  ASSERT_GE(index_pages.size(), 3u);  // a root above two leaves at least
  for (int id = 3; id <= 1500; id += 7) {
    ASSERT_EQ(jet::ExecuteStatement(tables, "delete from rj where 编号 = ?", {Value::FromInt(id)})->rows_affected, 1);
  }
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(jet::ExecuteStatement(tables, "insert into rj (标题) values ('late')", {}).ok());
  EXPECT_EQ(tables.scans, 0);

  const std::vector<Row> all = Rows(jet::RunQuery(engine, "select * from rj", {}));
  ASSERT_EQ(all.size(), 1500u - 214u + 20u);
  struct Case {
    Value key;
    std::size_t rows;
  };
  const Case cases[] = {{Value::FromInt(1), 1},    {Value::FromInt(750), 1}, {Value::FromInt(1500), 1},
                        {Value::FromInt(1520), 1}, {Value::FromInt(3), 0},   {Value::FromInt(1494), 0},
                        {Value::FromInt(0), 0},    {Value::FromInt(1521), 0}, {Value::FromInt(-5), 0},
                        {Value::Null(), 0},        {Value::FromDouble(750.0), 1}, {Value::FromText(" 751 "), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.key));
    tables.scans = 0;
    const Value as_number = c.key.kind == Value::Kind::Text   ? Value::FromInt(751)
                            : c.key.kind == Value::Kind::Double ? Value::FromInt(750)
                                                                : c.key;
    const std::vector<Row> expected = Picked(all, 0, as_number);
    EXPECT_EQ(expected.size(), c.rows);
    EXPECT_EQ(Rows(jet::RunQuery(tables, "select * from rj where 编号 = ?", {c.key})), expected);
    EXPECT_EQ(Rows(jet::RunQuery(tables, "select 内容, 编号 from rj where 编号 = ?", {c.key})).size(), c.rows);
    EXPECT_EQ(tables.scans, 0);
  }
  // A column without an index of its own, and LIKE, are answered by a scan, with the same rows.
  tables.scans = 0;
  EXPECT_EQ(Rows(jet::RunQuery(tables, "select * from rj where 天数 = 3", {})), Picked(all, 2, Value::FromInt(3)));
  EXPECT_EQ(Rows(jet::RunQuery(tables, "select 编号 from rj where 编号 like '75'", {})).size(), 1u);
  EXPECT_EQ(tables.scans, 2);
}

}  // namespace
