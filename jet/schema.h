// Describing new tables and databases: what CreateDatabase and Database::CreateTable take.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "jet/status.h"
#include "jet/table_def.h"
#include "jet/value.h"

namespace jet {

struct ColumnSpec {
  std::string name;
  ColumnType type = ColumnType::Text;
  std::uint16_t max_chars = 255;  // Text: the character limit (1..255); Binary: the byte limit
  bool auto_number = false;       // Long only
};

struct TableSpec {
  std::string name;
  std::vector<ColumnSpec> columns;
  std::string primary_key;  // a Long column's name, or empty; the index is named "PrimaryKey"
};

struct CreateOptions {
  double creation_date = 0;          // OLE day count; the same inputs give the same bytes
  std::string password;              // database password, at most 20 characters; empty for none
  std::uint16_t sort_order = 2052;   // collation locale of the database and of every text column
};

// The definition for a new table (pages and usage maps not yet assigned).
Status BuildTableDef(const TableSpec& table_spec, std::uint16_t sort_order, std::uint8_t table_type, TableDef* out);

// The bytes of a new, empty database: page 0, the catalog (MSysObjects) with its rows, and the other
// system tables an empty database of the desktop product holds.
Status CreateDatabaseImage(const CreateOptions& options, std::vector<std::uint8_t>* out);
// Writes a new database file; refuses to overwrite an existing file.
Status CreateDatabaseFile(const std::string& path, const CreateOptions& options);

}  // namespace jet
