// diary-template OUT: writes the diary's built-in database template, the file a new installation starts
// with: the tables rj, 用户 and 背景皮肤 (each with its auto-number 编号 as primary key "PrimaryKey"),
// the seed user, the help entry and the one 背景皮肤 row, the auto-number counters, and the database
// password. The build runs it and embeds OUT in the program. Its creation date and every other input
// are fixed, so the same inputs always give the same bytes.
//
// Inputs fixed at build time: DIARY_TEMPLATE_DB_PASSWORD (the database password), the seed user's
// initial password (platform::InitialUserPassword), and from the resources folder the help document
// (its @INITIAL_PASSWORD@ filled in) and the 发呆 and 多云 pictures. Nothing secret is printed.
#include <cstdio>
#include <memory>
#include <string>

#include "jet/database.h"
#include "jet/schema.h"
#include "jet/table_def.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "store/diary_tables.h"

namespace {

// 2009-01-24 00:00, as an OLE day count.
constexpr double kCreationDate = 39837.0;

using jet::Value;

int Fail(const std::string& what) {
  std::fprintf(stderr, "diary-template: %s\n", what.c_str());
  return 1;
}

std::string Resource(const std::string& name) { return std::string(DIARY_RESOURCES_DIR) + "/" + name; }

bool ReadResource(const std::string& name, platform::Bytes* out) {
  if (!platform::FileExists(Resource(name))) return false;
  *out = platform::ReadWholeFile(Resource(name));
  return !out->empty();
}

// Sets the last number a table's auto-number column has handed out (the next one is one above it).
jet::Status SetLastAutoNumber(jet::Database& db, const std::string& table, std::uint32_t last) {
  std::shared_ptr<const jet::TableDef> current;
  JET_RETURN_IF_ERROR(db.GetTableDef(table, &current));
  JET_RETURN_IF_ERROR(db.pager().Begin());
  jet::TableDef def = *current;
  def.last_auto_number = last;
  jet::Status st = jet::UpdateTableCounts(db.pager(), def);
  if (!st.ok()) {
    db.pager().Rollback();
    return st;
  }
  return db.pager().Commit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: diary-template OUT\n");
    return 2;
  }
  const std::string out = argv[1];

  platform::Bytes help, dazed, cloudy;
  if (!ReadResource("help.html", &help)) return Fail("cannot read help.html");
  if (!ReadResource("pictures/mood_dazed.gif", &dazed)) return Fail("cannot read mood_dazed.gif");
  if (!ReadResource("pictures/weather_cloudy.gif", &cloudy)) return Fail("cannot read weather_cloudy.gif");
  const std::string initial = platform::InitialUserPassword();
  std::string document(help.begin(), help.end());
  const std::string placeholder = "@INITIAL_PASSWORD@";
  const std::size_t at = document.find(placeholder);
  if (at == std::string::npos) return Fail("the help document lacks its password placeholder");
  document.replace(at, placeholder.size(), initial);

  // Built in a temporary file beside OUT, which replaces OUT only when complete.
  const std::string temp = out + ".part";
  std::remove(temp.c_str());
  std::remove((temp + "-journal").c_str());
  jet::CreateOptions options;
  options.creation_date = kCreationDate;
  options.password = DIARY_TEMPLATE_DB_PASSWORD;
  options.sort_order = 2052;
  jet::Status st = jet::CreateDatabaseFile(temp, options);
  if (!st.ok()) return Fail(st.ToString());
  std::unique_ptr<jet::Database> db;
  st = jet::Database::Open(temp, options.password, &db, jet::Database::Mode::kReadWrite);
  if (!st.ok()) return Fail(st.ToString());

  for (const jet::TableSpec& t : store::DiaryTables()) {
    if (!(st = db->CreateTable(t, kCreationDate)).ok()) return Fail(st.ToString());
  }

  st = db->Insert("用户", {{"编号", Value::FromInt(22)},
                          {"用户名", Value::FromText("岚笺")},
                          {"密码", Value::FromText(platform::PasswordDigest(initial))}});
  if (st.ok()) {
    st = db->Insert("rj", {{"编号", Value::FromInt(539)},
                          {"标题", Value::FromText("岚笺日记帮助")},
                          {"日期", Value::FromText("2009-1-24")},
                          {"背景颜色", Value::FromText("")},
                          {"内容", Value::FromText(document)},
                          {"表情", Value::FromBytes(dazed)},
                          {"天气", Value::FromBytes(cloudy)}});
  }
  if (st.ok()) {
    st = db->Insert("背景皮肤", {{"编号", Value::FromInt(22)},
                               {"背景皮肤", Value::FromText("skin/背景.jpg")},
                               {"备注", Value::FromText("缩放")},
                               {"备注1", Value::FromText("8409343")}});
  }
  if (st.ok()) st = SetLastAutoNumber(*db, "rj", 545);
  if (st.ok()) st = SetLastAutoNumber(*db, "用户", 24);
  if (!st.ok()) return Fail(st.ToString());
  db.reset();

  if (std::rename(temp.c_str(), out.c_str()) != 0) return Fail("cannot write " + out);
  return 0;
}
