#include "jet/database.h"

#include <algorithm>
#include <cctype>

namespace jet {
namespace {

constexpr std::uint32_t kCatalogPage = 2;

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

Status Database::Open(const std::string& path, std::string_view password, std::unique_ptr<Database>* out) {
  std::unique_ptr<FileAccess> file;
  JET_RETURN_IF_ERROR(OpenPosixFile(path, /*read_only=*/true, /*create=*/false, &file));
  return OpenFile(std::move(file), password, out);
}

Status Database::OpenBytes(std::vector<std::uint8_t> bytes, std::string_view password, std::unique_ptr<Database>* out) {
  return OpenFile(std::make_unique<MemoryFile>(std::move(bytes)), password, out);
}

Status Database::OpenFile(std::unique_ptr<FileAccess> file, std::string_view password, std::unique_ptr<Database>* out) {
  std::unique_ptr<Database> db(new Database());
  JET_RETURN_IF_ERROR(Pager::Open(std::move(file), &db->pager_));
  JET_RETURN_IF_ERROR(CheckPassword(db->pager_->header(), password));
  JET_RETURN_IF_ERROR(db->LoadCatalog());
  *out = std::move(db);
  return Status::Ok();
}

Status Database::LoadCatalog() {
  auto def = std::make_shared<TableDef>();
  JET_RETURN_IF_ERROR(ReadTableDef(*pager_, kCatalogPage, def.get()));
  int id = def->FindColumn("Id"), name = def->FindColumn("Name"), type = def->FindColumn("Type"),
      flags = def->FindColumn("Flags");
  if (id < 0 || name < 0 || type < 0 || flags < 0) return Status::Corrupt("the catalog lacks its columns");
  Cursor c(pager_.get(), std::move(def));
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
    e.page = e.id & 0x00FFFFFFu;
    e.type = static_cast<std::uint16_t>(v_type.i);
    e.flags = static_cast<std::uint32_t>(v_flags.i);
    catalog_.push_back(std::move(e));
  }
  return st;
}

std::vector<std::string> Database::TableNames(bool include_system) const {
  std::vector<std::string> names;
  for (const CatalogEntry& e : catalog_) {
    if (e.IsTable() && (include_system || !e.IsSystem())) names.push_back(e.name);
  }
  return names;
}

Status Database::GetTableDef(std::string_view name, std::shared_ptr<const TableDef>* out) {
  const CatalogEntry* found = nullptr;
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
