/*
 * Opens a Jet database through a Pager from a path, bytes in memory or a FileAccess, and every
 * route ends in Finish, which checks the password and loads the catalog under the shared lock. The
 * catalog is cached in catalog_ together with the pager's generation at load, and
 * LoadCatalogIfChanged rereads it only when that stamp differs. Reads are bracketed by BeginRead
 * and EndRead. Each write runs through Statement, either as a nested statement inside a
 * transaction Begin opened or as its own transaction committed at once. A write to the catalog's
 * table sets catalog_changed_, so the catalog is reread before commit while the lock still holds.
 */
#include "jet/database.h"

#include <algorithm>
#include <cctype>

#include "jet/table_writer.h"

namespace jet {
namespace {

// Page of the catalog table's definition. NoteWriteTo compares a written table's page with it to
// tell whether a write went to the catalog.
constexpr std::uint32_t kCatalogPage = 2;

// Sizes are compared first. Each byte goes through unsigned char so that bytes above 0x7F stay
// valid arguments to std::tolower.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

// Shorthand for the OpenOptions overload with only the mode set; lock timeout, size limit and file
// system keep their defaults.
Status Database::Open(const std::string& path, std::string_view password, std::unique_ptr<Database>* out, Mode mode) {
  OpenOptions options;
  options.mode = mode;
  return Open(path, password, options, out);
}

Status Database::Open(const std::string& path, std::string_view password, const OpenOptions& options,
                      std::unique_ptr<Database>* out) {
  // Checked before anything touches the file, so a misused alias fails with kInvalidArgument and
  // nothing is opened.
  if (options.header_alias && options.mode != Mode::kProbe) {
    return Status::InvalidArgument("a header alias is only for looking at a file at rest");
  }
  // A null file_system falls back to the operating system's files.
  FileSystem& fs = options.file_system ? *options.file_system : PosixFileSystem();
  // The journal is named from the file the path reaches, so that a link to the file and the file's own
  // name share it: a connection through either finds what a writer through the other left.
  std::string resolved;
  Status st = fs.Resolve(path, &resolved);
  // Only a missing file is turned into kIoError, with the path in the message; every other resolve
  // error passes through unchanged.
  if (st.code() == StatusCode::kNotFound) return Status::IoError("cannot open " + path + ": no such file");
  JET_RETURN_IF_ERROR(st);
  // Only kReadWrite opens the file for writing. kReadOnly and kProbe both open it read-only, and
  // the Database is marked not writable.
  const bool writable = options.mode == Mode::kReadWrite;
  std::unique_ptr<FileAccess> file;
  JET_RETURN_IF_ERROR(fs.Open(resolved, writable ? OpenMode::kReadWrite : OpenMode::kReadOnly, &file));
  PagerOptions pager_options;
  pager_options.file_system = &fs;
  // Read-only connections know the journal too: a writer that dies leaves one that their next
  // statement must play back rather than read the half-written file.
  pager_options.journal_path = JournalPathFor(resolved);
  pager_options.database_path = resolved;
  pager_options.max_file_size = options.max_file_size;
  pager_options.lock_timeout = options.lock_timeout;
  // Only a probe reads through a hot journal; the other modes let the pager play it back.
  pager_options.read_through_journals = options.mode == Mode::kProbe;
  pager_options.header_alias = options.header_alias;
  std::unique_ptr<Pager> pager;
  JET_RETURN_IF_ERROR(Pager::Open(std::move(file), std::move(pager_options), &pager));
  return Finish(std::move(pager), password, writable, out);
}

Status Database::Probe(const std::string& path, std::string_view password, const HeaderBytes& alias,
                       std::unique_ptr<Database>* out, std::chrono::milliseconds lock_timeout) {
  OpenOptions options;
  options.mode = Mode::kProbe;
  options.header_alias = alias;
  options.lock_timeout = lock_timeout;
  return Open(path, password, options, out);
}

Status Database::OpenBytes(std::vector<std::uint8_t> bytes, std::string_view password, std::unique_ptr<Database>* out) {
  // In memory: the journal lives in memory too.
  std::unique_ptr<Pager> pager;
  // Always writable, and the pager gets no journal path.
  JET_RETURN_IF_ERROR(Pager::Open(std::make_unique<MemoryFile>(std::move(bytes)), &pager));
  return Finish(std::move(pager), password, /*writable=*/true, out);
}

Status Database::OpenFile(std::unique_ptr<FileAccess> file, std::string_view password, std::unique_ptr<Database>* out,
                          std::string journal_path) {
  // Whether writes are allowed follows the file access itself, not a mode.
  const bool writable = !file->ReadOnly();
  std::unique_ptr<Pager> pager;
  JET_RETURN_IF_ERROR(Pager::Open(std::move(file), &pager, std::move(journal_path)));
  return Finish(std::move(pager), password, writable, out);
}

Status Database::Finish(std::unique_ptr<Pager> pager, std::string_view password, bool writable,
                        std::unique_ptr<Database>* out) {
  // The constructor is private, so make_unique cannot be used here.
  std::unique_ptr<Database> db(new Database());
  db->pager_ = std::move(pager);
  db->writable_ = writable;
  // Page 0 and the catalog are read under the shared lock like any statement: a writer committing
  // meanwhile can neither make them look corrupt nor leave them half old, half new.
  JET_RETURN_IF_ERROR(db->pager_->BeginRead());
  // The password is checked before the catalog is read. EndRead runs whichever step failed, and
  // *out is set only when both succeed.
  Status st = CheckPassword(db->pager_->header(), password);
  if (st.ok()) st = db->LoadCatalog();
  db->pager_->EndRead();
  JET_RETURN_IF_ERROR(st);
  *out = std::move(db);
  return Status::Ok();
}

Status Database::LoadCatalogIfChanged() {
  // A generation of 0 means no load is in force, so it always triggers a reload. Example: after a
  // load at generation 7, nothing is read while the pager is still at 7; once it reaches 8, the
  // catalog is read again.
  if (catalog_generation_ != 0 && catalog_generation_ == pager_->generation()) return Status::Ok();
  return LoadCatalog();
}

Status Database::LoadCatalog() {
  catalog_generation_ = 0;  // no load in force until this one succeeds
  auto def = std::make_shared<TableDef>();
  JET_RETURN_IF_ERROR(ReadTableDef(*pager_, kCatalogPage, def.get()));
  int id = def->FindColumn("Id"), name = def->FindColumn("Name"), type = def->FindColumn("Type"),
      flags = def->FindColumn("Flags");
  // All four columns are read by position below. If one is missing the load fails as kCorrupt,
  // leaving the old catalog_ in place but no longer current.
  if (id < 0 || name < 0 || type < 0 || flags < 0) return Status::Corrupt("the catalog lacks its columns");
  // The column numbers are taken before def is moved into the cursor.
  Cursor c(pager_.get(), std::move(def));
  // Cleared only once the definition has loaded. A row that fails to read below leaves catalog_
  // partly filled and catalog_generation_ at 0, so the next LoadCatalogIfChanged loads it again.
  catalog_.clear();
  Status st = c.First();
  for (; st.ok() && !c.AtEnd(); st = c.Next()) {
    Value v_id, v_name, v_type, v_flags;
    JET_RETURN_IF_ERROR(c.Get(static_cast<std::size_t>(id), &v_id));
    JET_RETURN_IF_ERROR(c.Get(static_cast<std::size_t>(name), &v_name));
    JET_RETURN_IF_ERROR(c.Get(static_cast<std::size_t>(type), &v_type));
    JET_RETURN_IF_ERROR(c.Get(static_cast<std::size_t>(flags), &v_flags));
    CatalogEntry e;
    e.name = v_name.text;
    e.id = static_cast<std::uint32_t>(v_id.i);
    // The page is the Id's low 24 bits: Id 0x01000005 gives page 5.
    e.page = e.id & 0x00FFFFFFu;
    e.type = static_cast<std::uint16_t>(v_type.i);
    e.flags = static_cast<std::uint32_t>(v_flags.i);
    catalog_.push_back(std::move(e));
  }
  // Stamped only after every row has been read; a failed First or Next leaves the generation at 0.
  if (st.ok()) catalog_generation_ = pager_->generation();
  return st;
}

std::vector<std::string> Database::TableNames(bool include_system) const {
  std::vector<std::string> names;
  for (const CatalogEntry& e : catalog_) {
    // Objects IsSystem flags are left out unless include_system is set, and names come back in
    // catalog order.
    if (e.IsTable() && (include_system || !e.IsSystem())) names.push_back(e.name);
  }
  return names;
}

Status Database::GetTableDef(std::string_view name, std::shared_ptr<const TableDef>* out) {
  const CatalogEntry* found = nullptr;
  // There is no break, so with duplicate exact names the last one in catalog order wins. The
  // case-blind pass runs only when no exact match exists, and it also keeps the last match.
  for (const CatalogEntry& e : catalog_) {
    if (e.IsTable() && e.name == name) found = &e;
  }
  if (found == nullptr) {
    for (const CatalogEntry& e : catalog_) {
      if (e.IsTable() && EqualsIgnoringAsciiCase(e.name, name)) found = &e;
    }
  }
  if (found == nullptr) return Status::NotFound("no table named " + std::string(name));
  auto def = std::make_shared<TableDef>();
  // The definition is read from the pager on every call rather than cached, so it reflects pages
  // the current statement has already written.
  JET_RETURN_IF_ERROR(ReadTableDef(*pager_, found->page, def.get()));
  *out = std::move(def);
  return Status::Ok();
}

Status Database::OpenTable(std::string_view name, std::unique_ptr<Cursor>* out) {
  std::shared_ptr<const TableDef> def;
  JET_RETURN_IF_ERROR(GetTableDef(name, &def));
  *out = std::make_unique<Cursor>(pager_.get(), std::move(def));
  return Status::Ok();
}

}  // namespace jet

namespace jet {

Status Database::BeginRead() {
  // The lock is taken before the catalog check. If the catalog fails to load, the lock is released
  // here, so a caller calls EndRead only after success.
  JET_RETURN_IF_ERROR(pager_->BeginRead());
  Status st = LoadCatalogIfChanged();
  if (!st.ok()) pager_->EndRead();
  return st;
}

void Database::EndRead() { pager_->EndRead(); }

Status Database::Begin() {
  // Refused before the pager is touched.
  if (!writable_) return Status::InvalidArgument("the database was opened read-only");
  JET_RETURN_IF_ERROR(pager_->Begin());
  explicit_transaction_ = true;
  // Reset so that only the catalog writes of this transaction count at Commit.
  catalog_changed_ = false;
  // Another connection may have added tables since.
  Status st = LoadCatalogIfChanged();
  // On failure the transaction is rolled back, so no lock is left held.
  if (!st.ok()) {
    explicit_transaction_ = false;
    pager_->Rollback();
  }
  return st;
}

Status Database::Commit() {
  // Cleared first, because whatever follows, the transaction ends here.
  explicit_transaction_ = false;
  // A transaction that wrote to the catalog: the catalog it leaves, read while the lock still holds.
  if (catalog_changed_) {
    // Read before pager_->Commit so it happens under the exclusive lock. If the new catalog does
    // not load, the whole transaction is rolled back, the catalog from before it is loaded again,
    // and the load error is returned.
    Status cat = LoadCatalog();
    if (!cat.ok()) {
      catalog_changed_ = false;
      pager_->Rollback();
      ReloadCatalog();
      return cat;
    }
  }
  Status st = pager_->Commit();
  // After a failed commit, catalog_ may list rows that never reached the file, so it is reloaded
  // from the file.
  if (!st.ok()) ReloadCatalog();
  catalog_changed_ = false;
  return st;
}

void Database::Rollback() {
  // The catalog loaded at Begin() is the file's again.
  explicit_transaction_ = false;
  catalog_changed_ = false;
  pager_->Rollback();
}

void Database::ReloadCatalog() {
  // Under the shared lock like every read; failing that, the next statement loads it under its own.
  Status st = pager_->BeginRead();
  if (st.ok()) {
    st = LoadCatalog();
    pager_->EndRead();
  }
  // A generation of 0 makes the next LoadCatalogIfChanged load the catalog under its own lock.
  if (!st.ok()) catalog_generation_ = 0;
}

template <class F>
Status Database::Statement(F body) {
  if (!writable_) return Status::InvalidArgument("the database was opened read-only");
  // own is true when no transaction is open; the statement then begins, and commits or rolls back,
  // a transaction of its own.
  bool own = !pager_->in_transaction();
  if (own) {
    JET_RETURN_IF_ERROR(pager_->Begin());
    // Another connection may have added tables. A catalog that does not load ends the transaction
    // here: left open, it would hold the lock and swallow the statements after it uncommitted.
    Status cat = LoadCatalogIfChanged();
    if (!cat.ok()) {
      pager_->Rollback();
      return cat;
    }
  }
  // Inside an open transaction, the body is bracketed as a statement and the pager is told whether
  // it succeeded. The transaction stays open, catalog_changed_ stays set for Commit, and the
  // catalog is not reloaded here.
  if (!own) pager_->BeginStatement();
  Status st = body();
  if (!own) pager_->EndStatement(st.ok());
  if (!own) return st;
  // The catalog loaded at the start is the file's again after a rollback; after a commit that wrote
  // to it, it is read while the exclusive lock still holds.
  if (st.ok() && catalog_changed_) st = LoadCatalog();
  // Reset on every path so the next statement of its own starts clean.
  catalog_changed_ = false;
  if (!st.ok()) {
    pager_->Rollback();
    // Reloads only when a failed LoadCatalog above left the generation at 0. Otherwise catalog_ is
    // still the one loaded at the start, which matches the file again after the rollback.
    if (catalog_generation_ == 0) ReloadCatalog();
    return st;
  }
  st = pager_->Commit();
  // A failed commit may leave catalog_ holding rows that never committed, so it is reloaded.
  if (!st.ok()) ReloadCatalog();
  return st;
}

void Database::NoteWriteTo(const TableDef& def) {
  // Only the table whose definition sits at the catalog page counts. CreateTable sets
  // catalog_changed_ itself because its catalog row does not pass through here.
  if (def.page == kCatalogPage) catalog_changed_ = true;
}

// Numbers come back in the order of values, and the first unknown name fails with kNotFound.
// Duplicate names are not checked.
Status Database::ColumnNumbers(const TableDef& def, const NamedValues& values, std::vector<int>* out) {
  out->clear();
  out->reserve(values.size());
  for (const auto& [name, value] : values) {
    const int i = def.FindColumn(name);
    if (i < 0) return Status::NotFound("no column named " + name);
    out->push_back(i);
  }
  return Status::Ok();
}

// def is taken by value, so the writer works on a copy of the shared definition.
Status Database::InsertRow(TableDef def, const std::vector<int>& columns, std::vector<Value> values,
                           std::int64_t* auto_value) {
  if (columns.size() != values.size()) return Status::InvalidArgument("one value per column number is needed");
  // One default Value per column of the table; columns that are not named stay that way.
  std::vector<Value> row(def.columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] < 0 || static_cast<std::size_t>(columns[i]) >= row.size()) {
      return Status::InvalidArgument("no column number " + std::to_string(columns[i]));
    }
    // Example: columns {2, 0} with values {a, b} set row[2] to a and row[0] to b. A repeated
    // number keeps the later value.
    row[static_cast<std::size_t>(columns[i])] = std::move(values[i]);
  }
  NoteWriteTo(def);
  TableWriter w(*pager_, def, &sound_tables_);
  return w.Insert(std::move(row), nullptr, auto_value);
}

Status Database::UpdateRow(TableDef def, std::uint32_t row_pointer, const std::vector<int>& columns,
                           const std::vector<const Value*>& values, std::uint32_t* new_pointer) {
  if (columns.size() != values.size()) return Status::InvalidArgument("one value per column number is needed");
  // The writer reads each new value where it stands: a long text is encoded from the caller's own.
  std::vector<const Value*> changes(def.columns.size(), nullptr);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] < 0 || static_cast<std::size_t>(columns[i]) >= changes.size()) {
      return Status::InvalidArgument("no column number " + std::to_string(columns[i]));
    }
    changes[static_cast<std::size_t>(columns[i])] = values[i];
  }
  NoteWriteTo(def);
  TableWriter w(*pager_, def, &sound_tables_);
  return w.Update(row_pointer, changes, new_pointer);
}

Status Database::Insert(std::string_view table, NamedValues values, std::int64_t* auto_value) {
  return Statement([&]() -> Status {
    std::shared_ptr<const TableDef> def;
    JET_RETURN_IF_ERROR(GetTableDef(table, &def));
    std::vector<int> columns;
    // The column numbers are looked up before the values are moved out. Each value is then moved,
    // not copied, into the row in the order of its name.
    JET_RETURN_IF_ERROR(ColumnNumbers(*def, values, &columns));
    std::vector<Value> row;
    row.reserve(values.size());
    for (auto& named : values) row.push_back(std::move(named.second));
    return InsertRow(*def, columns, std::move(row), auto_value);
  });
}

Status Database::Insert(std::string_view table, const std::vector<int>& columns, std::vector<Value> values,
                        std::int64_t* auto_value) {
  return Statement([&]() -> Status {
    std::shared_ptr<const TableDef> def;
    JET_RETURN_IF_ERROR(GetTableDef(table, &def));
    return InsertRow(*def, columns, std::move(values), auto_value);
  });
}

Status Database::Update(std::string_view table, std::uint32_t row_pointer, const NamedValues& values,
                        std::uint32_t* new_pointer) {
  return Statement([&]() -> Status {
    std::shared_ptr<const TableDef> def;
    JET_RETURN_IF_ERROR(GetTableDef(table, &def));
    std::vector<int> columns;
    JET_RETURN_IF_ERROR(ColumnNumbers(*def, values, &columns));
    std::vector<const Value*> changed;
    // These are pointers into the caller's values, which live until this call returns.
    for (const auto& named : values) changed.push_back(&named.second);
    return UpdateRow(*def, row_pointer, columns, changed, new_pointer);
  });
}

Status Database::Update(std::string_view table, std::uint32_t row_pointer, const std::vector<int>& columns,
                        const std::vector<Value>& values, std::uint32_t* new_pointer) {
  return Statement([&]() -> Status {
    std::shared_ptr<const TableDef> def;
    JET_RETURN_IF_ERROR(GetTableDef(table, &def));
    std::vector<const Value*> changed;
    // Pointers into the caller's vector, read by the writer where they stand.
    for (const Value& value : values) changed.push_back(&value);
    return UpdateRow(*def, row_pointer, columns, changed, new_pointer);
  });
}

Status Database::Delete(std::string_view table, std::uint32_t row_pointer) {
  return Statement([&]() -> Status {
    std::shared_ptr<const TableDef> cdef;
    JET_RETURN_IF_ERROR(GetTableDef(table, &cdef));
    // Copied from the shared definition for NoteWriteTo and the writer.
    TableDef def = *cdef;
    NoteWriteTo(def);
    TableWriter w(*pager_, def, &sound_tables_);
    return w.Delete(row_pointer);
  });
}

// Declared here for CreateTable.
Status AllocateTable(Pager& pager, TableDef* def, std::uint32_t tdef_page);
Status AddCatalogRow(Pager& pager, TableDef& catalog, std::uint32_t id, const std::string& name, double date,
                     std::uint32_t flags);

Status Database::CreateTable(const TableSpec& table_spec, double date) {
  Status st = Statement([&]() -> Status {
    // This runs inside Statement, so catalog_ was refreshed at its start when the transaction is
    // its own. The name check ignores ASCII case, as GetTableDef does when it finds tables.
    for (const CatalogEntry& e : catalog_) {
      if (e.IsTable() && EqualsIgnoringAsciiCase(e.name, table_spec.name)) return Status::InvalidArgument("a table named " + table_spec.name + " exists already");
    }
    TableDef def;
    JET_RETURN_IF_ERROR(BuildTableDef(table_spec, header().sort_order, 0x4E, &def));
    JET_RETURN_IF_ERROR(AllocateTable(*pager_, &def, 0));
    // Set directly because AddCatalogRow is not routed through NoteWriteTo. Statement then rereads
    // the catalog before committing, so the new table is listed.
    catalog_changed_ = true;
    TableDef catalog;
    // The catalog's definition is read afresh from the pager, after AllocateTable's writes.
    JET_RETURN_IF_ERROR(ReadTableDef(*pager_, kCatalogPage, &catalog));
    // The new table's first definition page serves as its Id, so LoadCatalog's low-24-bit mask
    // gives that page back for any page below 2^24.
    return AddCatalogRow(*pager_, catalog, def.page, table_spec.name, date, 0);
  });
  return st;
}

}  // namespace jet
