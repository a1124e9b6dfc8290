// The SQL executor's TableSource over one connection of our engine, for the benchmarks: a statement is
// a read bracket (BeginRead/EndRead) or a write transaction (Begin/Commit), tables are found in the
// catalog, scanned with a cursor in storage order, and written with Database::Insert/Update/Delete.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "jet/database.h"
#include "jet/table_access.h"

namespace diary_bench {

class EngineTables : public jet::TableSource {
 public:
  explicit EngineTables(jet::Database* db) : db_(db) {}
  ~EngineTables() override;

  jet::AccessStatus BeginStatement(bool writes) override;
  jet::AccessStatus EndStatement(bool commit) override;
  jet::Table* FindTable(std::string_view name) override;

 private:
  jet::Database* db_;
  bool writing_ = false;
  bool open_ = false;
  std::map<std::string, std::unique_ptr<jet::Table>> tables_;  // found during the open statement
};

}  // namespace diary_bench
