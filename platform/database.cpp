// Database unit. Until the Jet engine is wired in, no file opens: every query is at its end at once and
// every statement fails, which is exactly how callers see a connection that failed to open.
#include "platform/database.h"

#include "platform/text.h"

namespace platform {

std::string ToText(const DbValue& value) {
  if (auto s = std::get_if<std::string>(&value.v)) return *s;
  if (auto n = std::get_if<double>(&value.v)) return ToText(*n);
  if (auto b = std::get_if<Bytes>(&value.v)) return ToText(*b);
  return {};
}
Bytes ToBytes(const DbValue& value) {
  if (auto b = std::get_if<Bytes>(&value.v)) return *b;
  if (auto s = std::get_if<std::string>(&value.v)) return ToBytes(std::string_view(*s));
  return {};
}
double ToNumber(const DbValue& value) {
  if (auto n = std::get_if<double>(&value.v)) return *n;
  if (auto s = std::get_if<std::string>(&value.v)) return ToNumber(std::string_view(*s));
  return 0;
}

struct DiaryConnection::Impl {};

DiaryConnection::DiaryConnection() : impl_(std::make_unique<Impl>()) {}
DiaryConnection::~DiaryConnection() = default;
bool DiaryConnection::OpenDatabaseFile(const std::string&, const std::string&, const std::string&) { return false; }
RecordSetHandle DiaryConnection::RunQuery(const std::string&, const std::vector<DbValue>&) { return 0; }
void DiaryConnection::MoveToFirstRecord(RecordSetHandle) {}
void DiaryConnection::MoveToNextRecord(RecordSetHandle) {}
bool DiaryConnection::IsEndOfRecords(RecordSetHandle) { return true; }
DbValue DiaryConnection::ReadField(RecordSetHandle, const std::string&) { return {}; }
bool DiaryConnection::ExecuteSql(const std::string&, const std::vector<DbValue>&) { return false; }
void DiaryConnection::CloseRecordSet(RecordSetHandle) {}
void DiaryConnection::CloseRecordSet() {}
void DiaryConnection::CloseDatabase() {}
bool DiaryConnection::IsOpen() const { return false; }

}  // namespace platform
