// The engine's entry point: a Jet 4 database file opened with its password, its catalog (the
// MSysObjects table, whose definition is always at page 2), and its tables.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/cursor.h"
#include "jet/file.h"
#include "jet/header_page.h"
#include "jet/pager.h"
#include "jet/schema.h"
#include "jet/status.h"
#include "jet/table_def.h"
#include "jet/table_writer.h"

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

// A named value for Insert and Update.
using NamedValues = std::vector<std::pair<std::string, Value>>;

class Database {
 public:
  enum class Mode {
    kReadOnly,   // reads; a journal a dead writer left is played back (the file is repaired) first
    kReadWrite,  // reads and writes
    kProbe,      // writes nothing at all, ever: a hot journal is read through, not played back
  };
  struct OpenOptions {
    Mode mode = Mode::kReadOnly;
    // How long a statement (and the open itself) waits for a lock another connection holds.
    std::chrono::milliseconds lock_timeout = kDefaultLockTimeout;
    // kProbe only: first 16 bytes read as if they were the Jet signature (a program's mask of a file
    // at rest); the signature itself is accepted too.
    std::optional<HeaderBytes> header_alias;
    FileSystem* file_system = nullptr;  // nullptr: the operating system's files
    // A write that would make the file longer than this fails like a full disk (kDiskFull), nothing
    // written: 2 GB, the most Jet 4 allows; tests set less.
    std::uint64_t max_file_size = kMaxDatabaseFileSize;
  };

  // Opens a file: reads page 0 and the catalog under the shared lock (after playing back a journal a
  // writer that died left, except in kProbe). An empty password opens files that have none. Only a
  // regular file opens (a FIFO or a device is refused at once, kIoError). Every statement after makes
  // sure the file at the path is still the one it reads: a file renamed or copied over it is read
  // afresh (its catalog too), and a path that no longer names a file fails the statement (kIoError).
  static Status Open(const std::string& path, std::string_view password, const OpenOptions& options,
                     std::unique_ptr<Database>* out);
  static Status Open(const std::string& path, std::string_view password, std::unique_ptr<Database>* out,
                     Mode mode = Mode::kReadOnly);
  // Looks at a file without writing anything to it or beside it: a file whose first 16 bytes are the
  // Jet signature or `alias` opens as a Jet file with its password checked and its catalog loaded (a
  // journal left by a writer that died is read through: the catalog and tables are those the file
  // holds once the journal is played back). Not a Jet file: kNotJet (or kCorrupt when truncated).
  static Status Probe(const std::string& path, std::string_view password, const HeaderBytes& alias,
                      std::unique_ptr<Database>* out, std::chrono::milliseconds lock_timeout = kDefaultLockTimeout);
  // Opens a database held in memory (tests, fuzzing).
  static Status OpenBytes(std::vector<std::uint8_t> bytes, std::string_view password, std::unique_ptr<Database>* out);
  // Opens over any file access (the layer below); the journal in memory when `journal_path` is empty.
  static Status OpenFile(std::unique_ptr<FileAccess> file, std::string_view password, std::unique_ptr<Database>* out,
                         std::string journal_path = "");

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

  // Statement brackets for readers: a shared lock held until EndRead (writers wait), the cache dropped
  // and the catalog reread, so the statement sees every change committed before it. A SELECT runs its
  // cursor between the two.
  Status BeginRead();
  void EndRead();

  // Writing. Each call below is one atomic, durable statement of its own unless Begin() opened a
  // transaction (then Commit() or Rollback() ends it). Rows are named by Cursor::RowPointer().
  Status Begin();
  Status Commit();
  void Rollback();
  // Columns not named are null (auto-number columns draw their next number, returned in *auto_value).
  // The values are taken by value: moved in, their long texts are not copied.
  Status Insert(std::string_view table, NamedValues values, std::int64_t* auto_value = nullptr);
  // The same with the columns by number (indexes into the table definition's columns, distinct):
  // columns[i] receives values[i]. A number out of range fails with kInvalidArgument.
  Status Insert(std::string_view table, const std::vector<int>& columns, std::vector<Value> values,
                std::int64_t* auto_value = nullptr);
  // A row that no longer fits its page moves (*new_pointer): collect the rows to change before changing.
  Status Update(std::string_view table, std::uint32_t row_pointer, const NamedValues& values,
                std::uint32_t* new_pointer = nullptr);
  // The same with the columns by number, as for Insert. The values are read where they are, not copied.
  Status Update(std::string_view table, std::uint32_t row_pointer, const std::vector<int>& columns,
                const std::vector<Value>& values, std::uint32_t* new_pointer = nullptr);
  Status Delete(std::string_view table, std::uint32_t row_pointer);
  Status CreateTable(const TableSpec& table_spec, double date);

 private:
  Database() = default;
  // Loads page 0 and the catalog under the shared lock and checks the password.
  static Status Finish(std::unique_ptr<Pager> pager, std::string_view password, bool writable,
                       std::unique_ptr<Database>* out);
  Status LoadCatalog();
  // LoadCatalog() unless the pager has kept its view of the file since the last load.
  Status LoadCatalogIfChanged();
  // LoadCatalog() in a reading statement of its own (after a transaction that did not commit).
  void ReloadCatalog();
  // Runs `body` inside the open transaction, or inside one of its own.
  template <class F>
  Status Statement(F body);
  // The numbers of the named columns in def.
  static Status ColumnNumbers(const TableDef& def, const NamedValues& values, std::vector<int>* out);
  // Insert and Update by column number inside the statement under way, on the table's definition.
  Status InsertRow(TableDef def, const std::vector<int>& columns, std::vector<Value> values, std::int64_t* auto_value);
  // values[i] (not copied) is the new value of columns[i].
  Status UpdateRow(TableDef def, std::uint32_t row_pointer, const std::vector<int>& columns,
                   const std::vector<const Value*>& values, std::uint32_t* new_pointer);
  // A statement writes to a table: writes to the catalog's own table mean the catalog must be reloaded.
  void NoteWriteTo(const TableDef& def);

  bool writable_ = false;
  bool explicit_transaction_ = false;
  bool catalog_changed_ = false;  // the transaction under way wrote to the catalog

  std::unique_ptr<Pager> pager_;
  std::vector<CatalogEntry> catalog_;
  std::uint64_t catalog_generation_ = 0;  // the pager's generation at the last load
  SoundTables sound_tables_;  // tables checked before this connection wrote into them
};

}  // namespace jet
