// The engine's entry point: a Jet 4 database file opened with its password, its catalog (the
// MSysObjects table, whose definition is always at page 2), and its tables.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/cursor.h"
#include "jet/file.h"
#include "jet/header_page.h"
#include "jet/pager.h"
#include "jet/status.h"
#include "jet/table_def.h"

namespace jet {

struct CatalogEntry {
  std::string name;
  std::uint32_t id = 0;       // MSysObjects Id
  std::uint32_t page = 0;     // first table definition page (Id & 0x00FFFFFF)
  std::uint16_t type = 0;     // 1 table, 5 query, 6 linked table, ...
  std::uint32_t flags = 0;    // 0x80000000 or 0x00000002: system object
  bool IsTable() const { return (type & 0x7F) == 1; }
  bool IsSystem() const { return (flags & 0x80000002u) != 0; }
};

class Database {
 public:
  // Opens a file for reading. An empty password opens files that have none.
  static Status Open(const std::string& path, std::string_view password, std::unique_ptr<Database>* out);
  // Opens a database held in memory (tests, fuzzing).
  static Status OpenBytes(std::vector<std::uint8_t> bytes, std::string_view password, std::unique_ptr<Database>* out);
  // Opens over any file access (the layer below).
  static Status OpenFile(std::unique_ptr<FileAccess> file, std::string_view password, std::unique_ptr<Database>* out);

  const HeaderInfo& header() const { return pager_->header(); }
  Pager& pager() { return *pager_; }

  // Names of the user tables (or also the system tables), in catalog order.
  std::vector<std::string> TableNames(bool include_system = false) const;
  const std::vector<CatalogEntry>& catalog() const { return catalog_; }
  // The definition of a table by name (exact match; table names are matched without regard to ASCII case
  // when no exact match exists, as Jet does).
  Status GetTableDef(std::string_view name, std::shared_ptr<const TableDef>* out);
  // A cursor over a table's rows in storage order.
  Status OpenTable(std::string_view name, std::unique_ptr<Cursor>* out);

 private:
  Database() = default;
  Status LoadCatalog();

  std::unique_ptr<Pager> pager_;
  std::vector<CatalogEntry> catalog_;
};

}  // namespace jet
