// What the SQL executor needs of the storage engine: tables found by name, their columns, a scan over
// their rows, and inserts, updates and deletes of single rows. The storage side implements these
// interfaces over the database file; tests implement them in memory.
//
// Contract:
// - Values cross this interface in the forms of jet::Value: Text and Memo columns as Text (UTF-8), OLE
//   and Binary columns as Bytes, Byte/Integer/Long as Int, Single/Double as Double, Boolean as Bool,
//   DateTime as DateTime, Currency/Decimal/Guid as their text kinds; a missing value is Null. The
//   executor has already converted every value to the column's kind and checked Text lengths before it
//   calls Insert or Update; the storage side still rejects what it cannot store.
// - A statement runs between BeginStatement and EndStatement on one TableSource. Every table access of
//   the statement happens in between, the reads of the whole statement first and then its writes, so the
//   storage side can take its locks, see the newest committed state, and journal the writes of one
//   statement as one atomic change. EndStatement(true) commits, EndStatement(false) undoes every write
//   made since BeginStatement; it is called exactly once after each successful BeginStatement.
// - Scan and LookUp never see a change made during the same scan: the executor collects the row ids first and
//   changes rows only after the scan has returned.
// - Every failure is a jet::Status with a message; nothing throws across this interface. The executor
//   hands a storage failure on to its caller with its code unchanged (kBusy, kReadOnly, kDiskFull,
//   kCorrupt, kIoError, ...), so the storage side should say what kind of failure it met.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/status.h"
#include "jet/value.h"

namespace jet {

struct ColumnInfo {
  std::string name;
  ColumnType type = ColumnType::Text;
  int max_length = 0;        // Text: the most characters (UTF-16 code units) a value may hold; else 0
  bool auto_number = false;  // the storage side assigns the value on insert; it cannot be updated
};

// Names a row of one table until the statement ends; its meaning belongs to the storage side (for
// example the data page and the row's slot on it).
using RowId = std::uint64_t;

// The row a scan stands on. Values are read on demand, so a scan that tests one column does not have to
// decode the long values of the others.
class RowView {
 public:
  virtual ~RowView() = default;
  virtual RowId Id() const = 0;
  // Reads the value of column `column` (an index into Table::Columns()) into *out.
  virtual Status Read(int column, Value* out) = 0;
};

class Table {
 public:
  virtual ~Table() = default;

  // The table's columns in their defined order (the order of SELECT *). The name is as stored.
  virtual const std::vector<ColumnInfo>& Columns() const = 0;

  // Calls visit once for every row in the table's storage order; visit returns false to stop early.
  // The RowView is valid only during the call of visit.
  virtual Status Scan(const std::function<bool(RowView&)>& visit) = 0;

  // Calls visit for every row whose column `column` equals `key` (a value of the column's kind, never
  // Null), found through an index of the storage side without reading the other rows, in storage
  // order; visit returns false to stop early. *indexed false: no index serves the column, nothing was
  // visited, and the caller scans. The executor still tests each visited row against its whole WHERE.
  virtual Status LookUp(int column, const Value& key, const std::function<bool(RowView&)>& visit, bool* indexed) {
    (void)column;
    (void)key;
    (void)visit;
    *indexed = false;
    return Status::Ok();
  }

  // Adds a row. columns[i] (an index into Columns()) receives values[i]; columns not named get their
  // auto number when they have one and Null otherwise. The indexes are distinct. The result is the
  // auto number the storage side drew for the row, 0 when it drew none (no auto-number column, or the
  // statement gave its value). The values are taken by value: the executor moves them in, so a long
  // text is not copied on its way to the storage side.
  virtual Result<std::int64_t> Insert(const std::vector<int>& columns, std::vector<Value> values) = 0;

  // Sets columns[i] of the row to values[i]; the other columns keep their values. The values are read
  // where they stand (the same values may go to several rows), so a long text is not copied either.
  virtual Status Update(RowId row, const std::vector<int>& columns, const std::vector<Value>& values) = 0;

  virtual Status Delete(RowId row) = 0;
};

// The tables of one connection.
class TableSource {
 public:
  virtual ~TableSource() = default;

  // Starts a statement; `writes` tells whether it may change rows (INSERT, UPDATE, DELETE).
  virtual Status BeginStatement(bool writes) = 0;
  // Ends the statement begun last: commit true makes its writes durable, false undoes them.
  virtual Status EndStatement(bool commit) = 0;

  // The user table of that name, compared without regard to ASCII case as the engine does ("RJ" finds
  // rj; Chinese names compare exactly). kNotFound when there is none; any other failure is one of the
  // storage side (a table definition that does not load, say). The table is never null when the
  // result is ok, and stays valid until EndStatement.
  virtual Result<Table*> FindTable(std::string_view name) = 0;
};

}  // namespace jet
