// libFuzzer target: any bytes as a database file, read as far as the engine gets, then one row inserted
// into every user table (and rolled back). The engine must return an error or succeed; it must never
// crash, read or write out of bounds or hang.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "jet/cursor.h"
#include "jet/database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<jet::Database> db;
  if (!jet::Database::OpenBytes(std::vector<std::uint8_t>(data, data + size), "password", &db).ok()) return 0;
  for (const std::string& name : db->TableNames(true)) {
    for (auto order : {jet::Cursor::Order::kStorage, jet::Cursor::Order::kPrimaryKey}) {
      std::unique_ptr<jet::Cursor> c;
      if (!db->OpenTable(name, &c).ok() || !c->SetOrder(order).ok()) continue;
      int rows = 0;
      for (jet::Status st = c->First(); st.ok() && !c->AtEnd() && rows < 100000; st = c->Next(), ++rows) {
        for (std::size_t i = 0; i < c->columns().size(); ++i) {
          jet::Value v;
          (void)c->Get(i, &v);
        }
      }
      bool found = false;
      (void)c->SeekPrimaryKey(1, &found);
    }
  }
  for (const std::string& name : db->TableNames()) {
    if (!db->Begin().ok()) break;
    (void)db->Insert(name, {});
    db->Rollback();
  }
  return 0;
}
