// jet-make-sample OUT [ROWS]: writes a new Jet 4 database with a diary-like table and ROWS rows (Chinese
// and non-BMP text, memos from a few bytes to several pages, pictures, one 5 MB document and picture),
// then updates and deletes some of them, each change its own statement, and runs the consistency
// check, so that the reference readers can check what the engine writes. Password "password".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jet/check.h"
#include "jet/cursor.h"
#include "jet/database.h"
#include "jet/schema.h"

namespace {

std::string Memo(int i) {
  std::string s;
  int repeat = (i % 97 == 0) ? 3000 : (i % 3 == 0 ? 200 : 2);
  for (int k = 0; k < repeat; ++k) s += "<p>日记第" + std::to_string(i) + "篇 😀 line " + std::to_string(k) + "</p>";
  return s;
}

jet::Bytes Picture(int i) {
  jet::Bytes b(static_cast<std::size_t>(40 + (i % 5) * 3000));
  for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>((k * 7 + static_cast<std::size_t>(i)) & 0xFF);
  return b;
}

int Fail(const jet::Status& st) {
  std::fprintf(stderr, "jet-make-sample: %s\n", st.ToString().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: jet-make-sample OUT [ROWS]\n");
    return 2;
  }
  int rows = argc > 2 ? std::atoi(argv[2]) : 60;
  jet::CreateOptions options;
  options.creation_date = 45000.5;
  options.password = "password";
  std::remove(argv[1]);
  jet::Status st = jet::CreateDatabaseFile(argv[1], options);
  if (!st.ok()) return Fail(st);
  std::unique_ptr<jet::Database> db;
  st = jet::Database::Open(argv[1], "password", &db, jet::Database::Mode::kReadWrite);
  if (!st.ok()) return Fail(st);
  jet::TableSpec rj{"rj",
                    {{"ID", jet::ColumnType::Long, 0, true},
                     {"标题", jet::ColumnType::Text, 255},
                     {"内容", jet::ColumnType::Memo},
                     {"心情", jet::ColumnType::Ole},
                     {"日期", jet::ColumnType::Text, 50}},
                    "ID"};
  jet::TableSpec users{"用户", {{"ID", jet::ColumnType::Long, 0, true}, {"用户名", jet::ColumnType::Text, 50}}, "ID"};
  if (!(st = db->CreateTable(rj, 45000.5)).ok() || !(st = db->CreateTable(users, 45000.5)).ok()) return Fail(st);
  if (!(st = db->Insert("用户", {{"用户名", jet::Value::FromText("岚笺")}})).ok()) return Fail(st);
  for (int i = 0; i < rows; ++i) {
    jet::NamedValues v{{"标题", jet::Value::FromText("标题 " + std::to_string(i) + (i % 4 ? "" : " 𠀋"))},
                       {"内容", jet::Value::FromText(Memo(i))},
                       {"日期", jet::Value::FromText("2024-01-" + std::to_string(1 + i % 28))}};
    if (i % 2 == 0) v.push_back({"心情", jet::Value::FromBytes(Picture(i))});
    if (i == 1) {
      std::string big;
      while (big.size() < 5u << 20) big += "<p>五兆字节的文档 big document 😀</p>";
      v[1].second = jet::Value::FromText(big);
      jet::Bytes picture(5u << 20);
      for (std::size_t k = 0; k < picture.size(); ++k) picture[k] = static_cast<std::uint8_t>(k * 31 + (k >> 12));
      v.push_back({"心情", jet::Value::FromBytes(std::move(picture))});
    }
    if (!(st = db->Insert("rj", v)).ok()) return Fail(st);
  }
  // Update every third row (memo grows or shrinks), delete every fifth.
  std::unique_ptr<jet::Cursor> c;
  if (!(st = db->OpenTable("rj", &c)).ok()) return Fail(st);
  std::vector<std::pair<std::int64_t, std::uint32_t>> where;
  for (st = c->First(); st.ok() && !c->AtEnd(); st = c->Next()) {
    jet::Value id;
    if (!(st = c->Get("ID", &id)).ok()) return Fail(st);
    where.push_back({id.i, c->RowPointer()});
  }
  if (!st.ok()) return Fail(st);
  for (auto [id, ptr] : where) {
    if (id % 5 == 0) {
      st = db->Delete("rj", ptr);
    } else if (id % 3 == 0) {
      st = db->Update("rj", ptr, {{"内容", jet::Value::FromText(Memo(static_cast<int>(id) + 1))},
                                  {"标题", jet::Value::FromText("改 " + std::to_string(id))}});
    }
    if (!st.ok()) return Fail(st);
  }
  if (!(st = jet::CheckDatabase(*db)).ok()) return Fail(st);
  return 0;
}
