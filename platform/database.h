// The database unit: one window's SQL connection to the diary's Jet 4 file, and the record sets of its
// queries. Values of user text are bound to `?` marks, never pasted into the statement.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/bytes.h"

namespace platform {

// A field value or a bound parameter: nothing (null), a number, a text (UTF-8) or a byte block.
struct DbValue {
  std::variant<std::monostate, double, std::string, Bytes> v;
  DbValue() = default;
  DbValue(double n) : v(n) {}
  DbValue(int n) : v(static_cast<double>(n)) {}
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

// The handle of one query's result; 0 names none.
using RecordSetHandle = std::int32_t;

class DiaryConnection {
 public:
  DiaryConnection();
  ~DiaryConnection();
  DiaryConnection(const DiaryConnection&) = delete;
  DiaryConnection& operator=(const DiaryConnection&) = delete;

  // Opens the file with user and password; true when open. An open connection is closed first.
  bool OpenDatabaseFile(const std::string& path, const std::string& user, const std::string& password);
  // Runs a query; the record set stands on its first row. A rejected query, or any query on a closed
  // connection, yields a record set that is at its end at once (never 0 from a failed query).
  RecordSetHandle RunQuery(const std::string& sql, const std::vector<DbValue>& params = {});
  void MoveToFirstRecord(RecordSetHandle rs);
  void MoveToNextRecord(RecordSetHandle rs);
  // True when the position is past the last row (at once for an empty result or an unknown handle).
  bool IsEndOfRecords(RecordSetHandle rs);
  // The current row's value of the named column; null when there is no current row or no such column.
  DbValue ReadField(RecordSetHandle rs, const std::string& column);
  // Executes a statement with its `?` values in order; true on success. A later query sees the change.
  bool ExecuteSql(const std::string& sql, const std::vector<DbValue>& params = {});
  // Closes one record set; harmless on 0, on a handle already closed and after CloseDatabase.
  // Without a handle, closes every record set of the connection.
  void CloseRecordSet(RecordSetHandle rs);
  void CloseRecordSet();
  // Closes the connection and its record sets; harmless when not open.
  void CloseDatabase();
  bool IsOpen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
