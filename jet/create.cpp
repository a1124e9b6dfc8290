// Making databases and tables from nothing. The system tables are those an empty Access 2000 database
// holds, with their columns; their rows are the catalog's containers and system-table entries. Every
// index gets a usage map of its pages and the flags the desktop product gives it.
//
// The catalog gets only its primary key on Id. The desktop product adds an index ParentIdName on
// ParentId and Name; its Name keys are sort keys of the database's collation (2052, Chinese by
// pronunciation, for the diary), which only the Windows collation tables define. Keys this engine made
// up would be sorted differently from the desktop product's, so a lookup by name there would miss
// rows: the index is left out, as readers that find it missing scan the catalog instead.
#include <cerrno>
#include <cstring>

#include "jet/bytes.h"
#include "jet/database.h"
#include "jet/index_page.h"
#include "jet/index_tree.h"
#include "jet/page_layout.h"
#include "jet/row_pointer.h"
#include "jet/schema.h"
#include "jet/table_writer.h"
#include "jet/usage_map.h"

namespace jet {
namespace {

constexpr std::uint32_t kTablesContainer = 0x0F000001;
constexpr std::uint32_t kDatabasesContainer = 0x0F000002;
constexpr std::uint32_t kRootContainer = 0x0F000000;
// This is the Flags value of the system entries written below. MSysAccessObjects and the
// containers for user objects get other values.
constexpr std::uint32_t kSystemFlag = 0x80000000;

// Returns the bytes a column takes in the row's fixed area. A result of 0 means a variable-length
// column, which covers Text, Memo, Binary, Ole and any type not listed.
std::uint32_t FixedLength(ColumnType t) {
  switch (t) {
    case ColumnType::Boolean: case ColumnType::Byte: return 1;
    case ColumnType::Integer: return 2;
    case ColumnType::Long: case ColumnType::Single: return 4;
    case ColumnType::Currency: case ColumnType::Double: case ColumnType::DateTime: return 8;
    case ColumnType::Guid: return 16;
    case ColumnType::Decimal: return 17;
    default: return 0;
  }
}

// Places a usage map row on the map pages (page 1 first, then further ones as needed).
Status PlaceMapRow(Pager& pager, std::uint32_t* pointer) {
  // The map row goes on the first data page, counting from page 1, whose owner is 0 and that can
  // take one more row plus its offset entry. That page is laid out again with the row appended, so
  // a page holding 3 rows gives the new one slot 3 and the pointer RowPointer{pg, 3}.
  Bytes row = NewReferenceMapRow();
  for (std::uint32_t pg = 1; pg < pager.page_count(); ++pg) {
    PageRef ref;
    JET_RETURN_IF_ERROR(pager.Get(pg, &ref));
    if ((*ref)[0] != kPageTypeData || PageOwner(*ref) != 0) continue;
    std::vector<SlotContent> slots;
    JET_RETURN_IF_ERROR(ReadSlots(*ref, &slots));
    if (slots.size() >= kMaxRowsPerPage || SlotsSize(slots) + kRowOffsetSize + row.size() > kDataPageCapacity) continue;
    Page* p;
    JET_RETURN_IF_ERROR(pager.Write(pg, &p));
    slots.push_back({0, row});
    LayOutDataPage(p, slots);
    *pointer = RowPointer{pg, static_cast<std::uint16_t>(slots.size() - 1)}.Encode();
    return Status::Ok();
  }
  // No page has room, so a new owner-0 page is added at the end, where the next call's scan will
  // find it.
  std::uint32_t pg;
  Page* p;
  JET_RETURN_IF_ERROR(pager.Allocate(&pg, &p));
  InitDataPage(p, 0);
  LayOutDataPage(p, {SlotContent{0, row}});
  *pointer = RowPointer{pg, 0}.Encode();
  return Status::Ok();
}

}  // namespace

// Columns are numbered in order and all are nullable. Fixed columns are packed into the fixed area
// in order, except Boolean, which gets no offset there. For Id Long, ParentId Long, Name Text,
// Type Integer, DateCreate DateTime the offsets are 0, 4, none, 8, 10. Variable columns get
// var_index 0, 1, 2 in order. On an error, *out holds whatever was built so far.
Status BuildTableDef(const TableSpec& table_spec, std::uint16_t sort_order, std::uint8_t table_type, TableDef* out) {
  *out = TableDef{};
  if (table_spec.name.empty() || table_spec.columns.empty() || table_spec.columns.size() > 255) {
    return Status::InvalidArgument("a table needs a name and 1 to 255 columns");
  }
  out->table_type = table_type;
  std::uint16_t fixed_at = 0, var_at = 0;
  for (std::size_t i = 0; i < table_spec.columns.size(); ++i) {
    const ColumnSpec& s = table_spec.columns[i];
    // Names are compared exactly, so two names that differ only in case both pass.
    for (std::size_t k = 0; k < i; ++k) {
      if (table_spec.columns[k].name == s.name) return Status::InvalidArgument("two columns named " + s.name);
    }
    ColumnDef c;
    c.name = s.name;
    c.type = s.type;
    c.raw_type = static_cast<std::uint8_t>(s.type);
    c.number = static_cast<std::uint16_t>(i);
    c.sort_order = sort_order;
    c.flags = kColumnNullable;
    std::uint32_t fixed = FixedLength(s.type);
    if (fixed) {
      c.flags |= kColumnFixed;
      c.length = static_cast<std::uint16_t>(fixed);
      if (s.type != ColumnType::Boolean) {
        c.fixed_offset = fixed_at;
        fixed_at = static_cast<std::uint16_t>(fixed_at + fixed);
      }
    } else {
      c.var_index = var_at++;
      switch (s.type) {
        case ColumnType::Text:
          if (s.max_chars == 0 || s.max_chars > 255) return Status::InvalidArgument("text columns hold 1 to 255 characters");
          // Two bytes are counted per character, so 255 characters give a length of 510.
          c.length = static_cast<std::uint16_t>(2 * s.max_chars);
          c.extra_flags = kColumnCompressedUnicode;
          break;
        case ColumnType::Memo:
          c.extra_flags = kColumnCompressedUnicode;
          break;
        case ColumnType::Binary:
          c.length = std::min<std::uint16_t>(s.max_chars, 255);
          break;
        case ColumnType::Ole:
          break;
        default:
          return Status::InvalidArgument("unsupported column type for " + s.name);
      }
    }
    if (s.auto_number) {
      if (s.type != ColumnType::Long) return Status::InvalidArgument("only Long columns can be auto-numbered");
      c.flags |= kColumnAutoNumber;
    }
    out->columns.push_back(std::move(c));
  }
  out->max_columns = static_cast<std::uint16_t>(table_spec.columns.size());
  out->var_columns = var_at;
  // Only a single Long column can be the key. It yields one real index on that column, ascending,
  // and one logical index named PrimaryKey.
  if (!table_spec.primary_key.empty()) {
    int k = out->FindColumn(table_spec.primary_key);
    if (k < 0 || out->columns[static_cast<std::size_t>(k)].type != ColumnType::Long) {
      return Status::InvalidArgument("the primary key must be a Long column of the table");
    }
    RealIndexDef r;
    r.columns.push_back({out->columns[static_cast<std::size_t>(k)].number, true});
    r.flags = kIndexUnique | kIndexRequired | kIndexAlwaysSet;  // as the desktop product marks a primary key
    out->real_indexes.push_back(r);
    IndexDef ix;
    ix.name = "PrimaryKey";
    ix.type = kIndexTypePrimaryKey;
    out->indexes.push_back(ix);
  }
  return Status::Ok();
}

// Allocates the pages of a new table (definition at `tdef_page` when given, else a new page), its usage
// maps and index roots, and writes the definition.
Status AllocateTable(Pager& pager, TableDef* def, std::uint32_t tdef_page) {
  Page* p;
  if (tdef_page == 0) {
    JET_RETURN_IF_ERROR(pager.Allocate(&tdef_page, &p));
  }
  def->page = tdef_page;
  def->def_pages = {tdef_page};
  JET_RETURN_IF_ERROR(PlaceMapRow(pager, &def->usage_map));
  JET_RETURN_IF_ERROR(PlaceMapRow(pager, &def->free_map));
  for (RealIndexDef& r : def->real_indexes) {
    JET_RETURN_IF_ERROR(PlaceMapRow(pager, &r.usage_map));
    JET_RETURN_IF_ERROR(pager.Allocate(&r.root_page, &p));
    p->fill(0);
    (*p)[0] = kPageTypeIndexLeaf;
    (*p)[1] = 0x01;
    JET_RETURN_IF_ERROR(SetPageInUsageMap(pager, r.usage_map, r.root_page, true));
    JET_RETURN_IF_ERROR(WriteIndex(pager, def->page, r, {}));
  }
  return WriteTableDef(pager, def);
}

namespace {

// Describes one system table: its name, its columns, and its primary-key column, or "" for none.
struct SystemTable {
  const char* name;
  std::vector<ColumnSpec> columns;
  const char* primary_key;
};

// The catalog must come first. CreateDatabaseImage places the first table's definition on page 2,
// treats it as the catalog, and names each table by its position in this list.
std::vector<SystemTable> SystemTables() {
  using T = ColumnType;
  return {
      {"MSysObjects",
       {{"Id", T::Long}, {"ParentId", T::Long}, {"Name", T::Text, 255}, {"Type", T::Integer},
        {"DateCreate", T::DateTime}, {"DateUpdate", T::DateTime}, {"Owner", T::Binary, 255}, {"Flags", T::Long},
        {"Database", T::Memo}, {"Connect", T::Memo}, {"ForeignName", T::Text, 255}, {"RmtInfoShort", T::Binary, 255},
        {"RmtInfoLong", T::Ole}, {"Lv", T::Ole}, {"LvProp", T::Ole}, {"LvModule", T::Ole}, {"LvExtra", T::Ole}},
       "Id"},
      {"MSysACEs", {{"ObjectId", T::Long}, {"SID", T::Binary, 255}, {"ACM", T::Long}, {"FInheritable", T::Boolean}}, ""},
      {"MSysQueries",
       {{"ObjectId", T::Long}, {"Attribute", T::Byte}, {"Order", T::Binary, 255}, {"Name1", T::Text, 255},
        {"Name2", T::Text, 255}, {"Expression", T::Memo}, {"Flag", T::Integer}, {"LvExtra", T::Ole}},
       ""},
      {"MSysRelationships",
       {{"szRelationship", T::Text, 255}, {"grbit", T::Long}, {"ccolumn", T::Long}, {"icolumn", T::Long},
        {"szObject", T::Text, 255}, {"szColumn", T::Text, 255}, {"szReferencedObject", T::Text, 255},
        {"szReferencedColumn", T::Text, 255}},
       ""},
      {"MSysAccessObjects", {{"ID", T::Long}, {"Data", T::Binary, 255}}, "ID"},
  };
}

// Ids and flags are unsigned 32-bit values stored in signed Long columns, so values at or above
// 0x80000000 wrap. For example, 0x80000000 becomes −2147483648, while 0x0F000001 stays 251658241.
Value Int(std::int64_t v) { return Value::FromInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(v))); }

// One catalog row: Id, ParentId, Name, Type, dates, Owner, Flags; the rest null.
std::vector<Value> CatalogRow(const TableDef& catalog, std::uint32_t id, std::uint32_t parent, const std::string& name,
                              std::int16_t type, double date, std::uint32_t flags) {
  std::vector<Value> row(catalog.columns.size());
  auto set = [&](const char* col, Value v) { row[static_cast<std::size_t>(catalog.FindColumn(col))] = std::move(v); };
  set("Id", Int(id));
  set("ParentId", Int(parent));
  set("Name", Value::FromText(name));
  set("Type", Value::FromInt(type));
  set("DateCreate", Value::FromDateTime(date));
  set("DateUpdate", Value::FromDateTime(date));
  set("Owner", Value::FromBytes({0xA6, 0x33}));
  set("Flags", Int(flags));
  return row;
}

}  // namespace

// Adds a catalog entry of type 1 under the Tables container, with the same fields
// CreateDatabaseImage gives the system tables, whose ids are their definition pages.
Status AddCatalogRow(Pager& pager, TableDef& catalog, std::uint32_t id, const std::string& name, double date,
                     std::uint32_t flags) {
  TableWriter w(pager, catalog);
  return w.Insert(CatalogRow(catalog, id, kTablesContainer, name, 1, date, flags));
}

// Builds the whole file in memory inside one pager transaction. On any failure the transaction is
// rolled back and `out` is left unchanged.
Status CreateDatabaseImage(const CreateOptions& options, std::vector<std::uint8_t>* out) {
  Page page0{};
  std::memcpy(page0.data(), "\x00\x01\x00\x00Standard Jet DB", 19);
  page0[0x14] = 0x01;  // Jet 4
  PutLe16(page0.data() + 0x3C, 1252);
  PutLe16(page0.data() + 0x6E, options.sort_order);
  // The date's eight bytes are copied exactly as the host stores the double.
  std::memcpy(page0.data() + 0x72, &options.creation_date, 8);
  // The password goes into the page before EncodeHeaderPage runs over it.
  JET_RETURN_IF_ERROR(StorePassword(page0.data(), options.password));
  EncodeHeaderPage(page0.data());

  auto file = std::make_unique<MemoryFile>(std::vector<std::uint8_t>(page0.begin(), page0.end()));
  // The pager takes ownership of the file. This pointer stays usable while the pager lives and is
  // read once at the end.
  MemoryFile* mem = file.get();
  std::unique_ptr<Pager> pager;
  JET_RETURN_IF_ERROR(Pager::Open(std::move(file), &pager));
  JET_RETURN_IF_ERROR(pager->Begin());
  // The lambda gathers the early returns of JET_RETURN_IF_ERROR so that every failure reaches the
  // rollback below.
  Status st = [&]() -> Status {
    std::uint32_t pg;
    Page* p;
    // This page is allocated first, so PlaceMapRow's scan, which starts at page 1, puts every map
    // row here until the page fills.
    JET_RETURN_IF_ERROR(pager->Allocate(&pg, &p));  // page 1: usage maps
    InitDataPage(p, 0);
    // Page 2 is reserved now so the catalog's definition lands there whatever AllocateTable
    // allocates for map rows and index roots. The other tables pass 0 and get new pages.
    JET_RETURN_IF_ERROR(pager->Allocate(&pg, &p));  // page 2: the catalog's definition
    std::vector<TableDef> defs;
    for (const SystemTable& t : SystemTables()) {
      TableSpec table_spec{t.name, t.columns, t.primary_key};
      TableDef def;
      // Type 0x53 is the table type that CheckTableRows exempts from its row-count check.
      JET_RETURN_IF_ERROR(BuildTableDef(table_spec, options.sort_order, 0x53, &def));
      JET_RETURN_IF_ERROR(AllocateTable(*pager, &def, defs.empty() ? 2 : 0));
      defs.push_back(std::move(def));
    }
    TableDef& catalog = defs[0];
    // Rows are inserted only after every system table exists, so the catalog can list itself too.
    TableWriter w(*pager, catalog);
    double d = options.creation_date;
    const struct {
      std::uint32_t id, parent;
      const char* name;
      std::int16_t type;
      std::uint32_t flags;
    } containers[] = {
        {kTablesContainer, kRootContainer, "Tables", 3, kSystemFlag},
        {kDatabasesContainer, kRootContainer, "Databases", 3, kSystemFlag},
        {0x0F000003, kRootContainer, "Relationships", 3, kSystemFlag},
        {0x10000000, kDatabasesContainer, "MSysDb", 2, kSystemFlag},
        {0x80000000, kRootContainer, "DataAccessPages", 3, 0},
        {0x80000001, kRootContainer, "Forms", 3, 0},
        {0x80000002, kRootContainer, "Modules", 3, 0},
        {0x80000003, kRootContainer, "Reports", 3, 0},
        {0x80000004, kRootContainer, "Scripts", 3, 0},
        {0x80000005, kRootContainer, "SysRel", 3, 0},
        {0x80000006, kDatabasesContainer, "SummaryInfo", -32757, 0},
        {0x80000007, kDatabasesContainer, "UserDefined", -32757, 0},
    };
    for (const auto& c : containers) {
      JET_RETURN_IF_ERROR(w.Insert(CatalogRow(catalog, c.id, c.parent, c.name, c.type, d, c.flags)));
    }
    for (const TableDef& def : defs) {
      // defs was filled in the order of SystemTables(), so a definition's position names it; for
      // example, the third is MSysQueries. The list is rebuilt on each pass.
      std::string name = SystemTables()[static_cast<std::size_t>(&def - defs.data())].name;
      std::uint32_t flags = name == "MSysAccessObjects" ? 0x00000002 : kSystemFlag;
      JET_RETURN_IF_ERROR(w.Insert(CatalogRow(catalog, def.page, kTablesContainer, name, 1, d, flags)));
    }
    return Status::Ok();
  }();
  if (!st.ok()) {
    pager->Rollback();
    return st;
  }
  JET_RETURN_IF_ERROR(pager->Commit());
  *out = mem->bytes();
  return Status::Ok();
}

Status CreateDatabaseFile(const std::string& path, const CreateOptions& options) {
  // An existing file is never overwritten. The image is built in memory before anything touches
  // the disk, so a failure there leaves no file behind.
  if (FileExists(path)) return Status::InvalidArgument(path + " exists already");
  std::vector<std::uint8_t> image;
  JET_RETURN_IF_ERROR(CreateDatabaseImage(options, &image));
  const std::string tmp = path + ".new";
  Status written = [&] {
    std::unique_ptr<FileAccess> f;
    JET_RETURN_IF_ERROR(OpenPosixFile(tmp, false, true, &f));
    // Truncating drops any bytes already in a file at the .new name that would run past the image.
    JET_RETURN_IF_ERROR(f->Truncate(0));
    JET_RETURN_IF_ERROR(f->Write(0, image.data(), image.size()));
    // The bytes are synced before the rename, so the final name is given only to a file whose
    // content was synced.
    return f->Sync();
  }();
  // The rename runs only after a good write, and errno is read right after the rename fails.
  if (written.ok() && std::rename(tmp.c_str(), path.c_str()) != 0) written = Status::FromErrno(errno, "cannot create " + path);
  if (!written.ok()) {
    (void)RemoveFile(tmp);  // a part-written file is of no use
    return written;
  }
  // The new name is durable only once the folder is synced: a power cut before that could leave no file.
  return SyncFolderOf(path);
}

}  // namespace jet
