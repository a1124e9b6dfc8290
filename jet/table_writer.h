// Changing the rows of one table: insert, update and delete, with their long values, the pages the
// table owns (usage maps), its row count and auto-number counter in the definition, and its indexes.
// Every change happens inside the pager's open write transaction; the caller commits or rolls back.
//
// Damage: before its first write into a table a writer checks what it will rely on (the table's usage
// maps and data pages, each row's long-value fields and the pages they start on), and while it writes,
// every data or long-value page it writes into or frees rows of. A table found damaged is refused with
// kCorrupt before anything is written: a write into it could lay a new value over rows that other
// entries still use (two rows sharing one long value) and spread the damage. A connection keeps the
// tables it found sound (SoundTables) while the file stays as it saw it.
//
// Indexes: every index whose columns are all Long (the primary keys the engine creates, auto-number
// keys) is kept exact: entries are added and removed and the index rewritten. A table with an index on
// any other column type cannot be written (its key encoding depends on the collation; refused clearly).
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "jet/pager.h"
#include "jet/row_codec.h"
#include "jet/status.h"
#include "jet/table_def.h"
#include "jet/value.h"

namespace jet {

// The tables a connection found sound before writing into them, each with the pager generation it
// was checked under (a new generation: the file changed under the connection, checked again).
struct SoundTables {
  std::map<std::uint32_t, std::uint64_t> checked;  // by definition page
};

class TableWriter {
 public:
  // Without `sound` every statement checks the table first.
  TableWriter(Pager& pager, TableDef& def, SoundTables* sound = nullptr) : pager_(pager), def_(def), sound_(sound) {}

  // One value per column of def.columns (Null on an auto-number column draws the next number; that
  // number is returned in *auto_value when given). Returns where the row went.
  // The values are taken by value: a caller that moves them in spares the copy of its long texts.
  Status Insert(std::vector<Value> values, std::uint32_t* row_pointer = nullptr, std::int64_t* auto_value = nullptr);
  // Changes the columns given (one pointer per column of def.columns; null: unchanged) of the row at
  // row_pointer. The new values are read where they stand, not copied. A row that no longer fits its
  // page moves: *new_pointer tells where it is now.
  Status Update(std::uint32_t row_pointer, const std::vector<const Value*>& changes,
                std::uint32_t* new_pointer = nullptr);
  Status Delete(std::uint32_t row_pointer);

 private:
  Status CheckWritable() const;
  // kCorrupt ("damaged") unless the table's pages and long-value fields hold together.
  Status CheckSound();
  // A data page of the table about to be written: its own, and its layout whole.
  Status CheckPageToWrite(std::uint32_t pgno);
  // The stored bytes of the columns whose value is given (null: left as *out holds it).
  Status EncodeFields(const std::vector<const Value*>& values, std::vector<FieldBytes>* out);
  Status PlaceRow(const Bytes& row, std::uint16_t flags, std::uint32_t* pointer);
  Status IndexKey(const RealIndexDef& ix, const std::vector<Value>& row, Bytes* key) const;
  Status ReadRowValues(std::uint32_t pointer, std::vector<Value>* values, std::vector<FieldBytes>* raw,
                       std::uint32_t* stored_at);
  Status ChangeIndexes(const std::vector<Value>* old_row, std::uint32_t old_ptr, const std::vector<Value>* new_row,
                       std::uint32_t new_ptr);

  Pager& pager_;
  TableDef& def_;
  SoundTables* sound_;
};

}  // namespace jet
