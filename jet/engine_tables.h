// The SQL executor's view of a database file: jet::TableSource over jet::Database.
//
// Statement brackets: a reading statement runs between Database::BeginRead and EndRead (the shared lock,
// and pages that another connection changed are dropped first); a writing statement runs inside
// Database::Begin and Commit (or Rollback when the executor asks to undo), so its reads and writes see
// one state and its writes land as one atomic, journalled change. Rows are named by the engine's row
// pointer (jet/row_pointer.h), which stays valid until the statement ends. Values are handed out as
// the engine's cursor reads them (Text and Memo as UTF-8 text, OLE and Binary as bytes, Long as an
// integer), which is the form table_access.h asks for. The engine's own Status passes through as it is,
// so a caller sees kBusy, kCorrupt, kIoError, kDiskFull and the rest with the engine's message.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "jet/database.h"
#include "jet/table_access.h"

namespace jet {

class EngineTable;

class EngineTables : public TableSource {
 public:
  // The database must outlive this object. `mode` is the mode the database was opened in: on a
  // database opened read-only a writing statement fails with kReadOnly before it begins.
  explicit EngineTables(Database& db, Database::Mode mode = Database::Mode::kReadWrite);
  ~EngineTables() override;

  Status BeginStatement(bool writes) override;
  Status EndStatement(bool commit) override;
  // User tables only: the engine's own system tables are not reachable through SQL.
  Result<Table*> FindTable(std::string_view name) override;

 private:
  Database& db_;
  Database::Mode mode_;
  bool open_ = false;
  bool writes_ = false;
  std::map<std::string, std::unique_ptr<EngineTable>, std::less<>> tables_;  // of the open statement
};

}  // namespace jet
