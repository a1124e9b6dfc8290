// The database unit: one SQL connection to the diary's Jet 4 file. Values of user text are bound to `?`
// marks, never pasted into the statement. Every call answers with a jet::Status or a jet::Result, so a
// failed query is never taken for one that found nothing, and the caller can tell a wrong password, a
// damaged file, a read-only file, a file locked by another program and a full disk apart.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "jet/header_page.h"
#include "jet/status.h"
#include "platform/bytes.h"

namespace platform {

using jet::Result;
using jet::Status;
using jet::StatusCode;

// A field value or a bound parameter: nothing (null), a number, a text (UTF-8) or a byte block.
struct DbValue {
  std::variant<std::monostate, double, std::string, Bytes> v;
  DbValue() = default;
  DbValue(double n) : v(n) {}
  DbValue(int n) : v(static_cast<double>(n)) {}
  DbValue(std::int64_t n) : v(static_cast<double>(n)) {}
  DbValue(std::string s) : v(std::move(s)) {}
  DbValue(const char* s) : v(std::string(s)) {}
  DbValue(Bytes b) : v(std::move(b)) {}
  bool IsNull() const { return std::holds_alternative<std::monostate>(v); }
};

// The value as text: a text as it is, a number as ToText(number), bytes as their GB18030 text, null as "".
std::string ToText(const DbValue& value);
// The value as bytes: bytes as they are, a text as its GB18030 bytes, null as empty.
Bytes ToBytes(const DbValue& value);
// The value as a number: a number as it is, a text through ToNumber, otherwise 0.
double ToNumber(const DbValue& value);

// The rows of one query, read whole when the query ran: later statements do not disturb them.
// A missing Text or Memo value reads as "", a missing OLE or Binary value as empty bytes.
class RecordSet {
 public:
  RecordSet() = default;
  RecordSet(std::vector<std::string> columns, std::vector<std::vector<DbValue>> rows);

  std::size_t RowCount() const { return rows_.size(); }
  bool Empty() const { return rows_.empty(); }
  // Position: starts on the first row.
  void MoveToFirst() { position_ = 0; }
  void MoveToNext() { if (position_ < rows_.size()) ++position_; }
  bool AtEnd() const { return position_ >= rows_.size(); }
  // The current row's value of the named column (exact name first, then without regard to ASCII case);
  // null when there is no current row or no such column.
  const DbValue& Field(std::string_view column) const;
  // Row r's value of column c (indexes into Columns()).
  const DbValue& At(std::size_t row, std::size_t column) const { return rows_[row][column]; }
  const std::vector<std::string>& Columns() const { return columns_; }

 private:
  std::vector<std::string> columns_;
  std::vector<std::vector<DbValue>> rows_;
  std::size_t position_ = 0;
};

// What a statement did: the rows it changed, and for an INSERT into a table with an auto-number
// column the number the new row got (0 otherwise).
struct ExecuteSummary {
  std::int64_t rowsAffected = 0;
  std::int64_t newId = 0;
};

class DiaryConnection {
 public:
  DiaryConnection();
  ~DiaryConnection();
  DiaryConnection(const DiaryConnection&) = delete;
  DiaryConnection& operator=(const DiaryConnection&) = delete;

  // Opens the file with user and password. An open connection is closed first. Only the user "admin"
  // (any case) exists in a Jet file without a workgroup file. A file that may not be written opens
  // read-only: queries work, statements fail with kReadOnly. Failures: kNotFound (no such file),
  // kWrongPassword (another user, or a password that does not match), kNotJet (not a Jet database),
  // kCorrupt (a damaged file), kIoError and the other codes of the engine.
  Status Open(const std::string& path, const std::string& user, const std::string& password);
  // Opens the file for queries only, writing nothing to it or beside it (a journal a writer left is read
  // through, not played back): a look at a file before anything may change it. Its first 16 bytes may
  // be `headerAlias` (a program's mask of a file at rest) as well as the Jet signature. Statements fail
  // with kReadOnly. Failures as Open's.
  Status OpenWithoutWriting(const std::string& path, const std::string& password, const jet::HeaderBytes& headerAlias);
  // Runs a SELECT and reads its rows. Fails (never an empty set) on a malformed statement, an unknown
  // table or column, a closed connection, or anything the engine reports.
  Result<RecordSet> Query(const std::string& sql, const std::vector<DbValue>& params = {});
  // Runs a SELECT and hands each row to onRow as it is read (values in the order of the statement's
  // columns), without keeping the rows; onRow returns false to stop. For long lists.
  Status QueryEach(const std::string& sql, const std::vector<DbValue>& params,
                   const std::function<bool(const std::vector<DbValue>& row)>& onRow);
  // Executes an INSERT, UPDATE or DELETE with its `?` values in order as one atomic, durable statement.
  // A later query sees the change. The values are taken by value: moved in, a long text goes on to the
  // engine without a copy.
  Result<ExecuteSummary> Execute(const std::string& sql, std::vector<DbValue> params = {});
  // Closes the connection; harmless when not open.
  void Close();
  bool IsOpen() const;
  bool IsReadOnly() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
