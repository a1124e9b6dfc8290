#include "store/store_lifecycle.h"

#include <utility>

#include "platform/files.h"
#include "platform/settings.h"
#include "store/database_file.h"
#include "store/legacy_import.h"
#include "workspace/globals.h"

namespace diary {

void InitLoginWindow(const std::string& programFolder, platform::DiaryConnection& 外部数据库1,
                     platform::EditBox& 用户名框, platform::EditBox& 真实密码框, platform::EditBox& 编辑框4,
                     platform::Label& 透明标签8) {
  const std::string database = DiaryDatabasePath(programFolder);
  if (!platform::FileExists(database)) {
    // A rollback journal left beside a file that is gone belongs to that file: the engine would play it
    // back over the new file on its first open and mix the old file's pages into it.
    platform::RemoveFile(DiaryJournalPath(programFolder));
    // A build without its template writes no empty file that a later build would take for a database.
    if (!DatabaseTemplate().empty()) platform::WriteWholeFile(database, DatabaseTemplate());
    ImportLegacyDataFile(programFolder);
  }
  if (platform::FileExists(DiaryJournalPath(programFolder))) {
    // The program died in the middle of a save: the file is half written until the engine plays the
    // journal back, which it does when it opens the file. Do that before the copy, so that the login
    // backup is a whole database and not the half-written file without the journal that mends it.
    platform::WriteFileHeaderBlock(database, JetSignature());
    platform::DiaryConnection repair;
    repair.Open(database, "admin", platform::DatabasePassword()).IgnoreError();
  }
  platform::CopyFileTo(database, LoginBackupPath(programFolder));
  platform::WriteFileHeaderBlock(database, JetSignature());
  if (!外部数据库1.Open(database, "admin", platform::DatabasePassword()).ok()) return;

  // The first row of the query, read where the record set stands (a failed query reads as no row).
  platform::Result<platform::RecordSet> users = 外部数据库1.Query("select * from 用户 ");
  loginRecordSet = users.ok() ? std::move(users).value() : platform::RecordSet();
  用户名框.SetText(platform::ToText(loginRecordSet.Field("用户名")));
  真实密码框.SetText(platform::ToText(loginRecordSet.Field("密码")));
  编辑框4.SetText(platform::ToText(loginRecordSet.Field("密码")));
  透明标签8.SetCaption(用户名框.Text() + "日记本");
}

void ShutdownStore(const std::string& programFolder, platform::DiaryConnection& 外部数据库1) {
  外部数据库1.Close();
  entryRecordSet = platform::RecordSet();
  platform::WriteFileHeaderBlock(DiaryDatabasePath(programFolder), DatabaseHeaderMask());
  platform::RemoveFile(LegacyDataFilePath(programFolder));
  // The advert pane gets its own handling of its inner window back here once it exists
  // (adBrowserSubclassed is 0 until then).
}

}  // namespace diary
