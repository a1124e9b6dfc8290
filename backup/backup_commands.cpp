/*
 * Implements the export, import and restore commands on the diary database file. Each command
 * first gets the user's go-ahead through a file dialog or a yes/no question, and refuses a path
 * that names the live database. Import and restore also refuse a missing file or one that
 * CheckDiaryDatabase rejects, before handing the path to the store. Both then go through Replace,
 * which reports the outcome and calls EndProgram only on success. WhyNoDiary and WhyNotWritten
 * turn a jet status code into the reason shown inside each message.
 */
#include "backup/backup_commands.h"

#include "platform/files.h"
#include "store/database_file.h"
#include "store/diary_file_check.h"

namespace backup {
namespace {

// Appended to every import and restore refusal to say rj.fdb was left as it was; export messages
// do not use it.
constexpr const char* kUnchanged = "日记没有改动。";

void Report(const std::string& text) { platform::Tell(text); }
void Warn(const std::string& text) { platform::Tell(text, platform::Icon::Warning); }

}  // namespace

// Any code outside the seven listed, such as kIoError, falls to the generic "cannot read it".
std::string WhyNoDiary(const jet::Status& check) {
  switch (check.code()) {
    case jet::StatusCode::kNotJet: return "它不是日记数据库";
    case jet::StatusCode::kCorrupt: return "它已损坏";
    case jet::StatusCode::kUnsupported: return "它是本程序不支持的数据库版本";
    case jet::StatusCode::kWrongPassword: return "它的数据库密码与本程序不符";
    case jet::StatusCode::kNotFound: return "它缺少日记的数据表，不是本程序的日记数据库";
    case jet::StatusCode::kBusy: return "它正被其他程序使用";
    case jet::StatusCode::kReadOnly: return "没有读取它的权限";
    default: return "无法读取它";
  }
}

// Here kReadOnly and kBusy describe the write side, so they read differently from the same codes
// in WhyNoDiary.
std::string WhyNotWritten(const jet::Status& copy) {
  switch (copy.code()) {
    case jet::StatusCode::kDiskFull: return "磁盘空间不足";
    case jet::StatusCode::kReadOnly: return "没有写入那里的权限";
    case jet::StatusCode::kBusy: return "日记文件正忙";
    default: return "读写文件时出错";
  }
}

BackupCommands::BackupCommands(DiaryStore& diary) : diary_(diary) {
  exportDialog.kind = platform::CommonDialog::Kind::Save;
  exportDialog.title = "数据备份";
  exportDialog.fileName = "岚笺日记数据备份";
  exportDialog.filter = "*.fdb|*.fdb";
  exportDialog.defaultExtension = "fdb";
  importDialog.kind = platform::CommonDialog::Kind::Open;
  importDialog.fileName = "岚笺日记数据备份";
  importDialog.filter = "*.fdb|*.fdb";
  importDialog.defaultExtension = "fdb";
}

void BackupCommands::ExportDatabaseCopy() {
  // A cancelled dialog returns quietly, with no message.
  if (!platform::ShowCommonDialog(exportDialog)) return;
  const std::string& path = exportDialog.fileName;
  // Checked before copying, so an export can never be written over the live rj.fdb.
  if (diary_.IsLiveDatabase(path)) {
    Report("操作失败！文件名不能与原数据同名！");
    return;
  }
  const jet::Status copied = diary_.ExportDatabase(path);
  if (!copied.ok()) {
    Warn("数据导出失败！" + WhyNotWritten(copied) + "，备份没有写成：\n" + path);
    return;
  }
  Report("数据导出成功!");
}

void BackupCommands::ImportDatabaseCopy() {
  if (!platform::ShowCommonDialog(importDialog)) return;
  const std::string path = importDialog.fileName;
  if (diary_.IsLiveDatabase(path)) {
    Report("操作失败！不能导入自身！");
    return;
  }
  if (!platform::FileExists(path)) {
    Warn("数据导入失败！找不到所选的文件：\n" + path + "\n" + kUnchanged);
    return;
  }
  // Checking first means a file that is not a diary is turned away while rj.fdb is still
  // untouched.
  if (const jet::Status usable = store::CheckDiaryDatabase(path); !usable.ok()) {
    Warn("数据导入失败！所选的文件不是可用的岚笺日记数据（" + WhyNoDiary(usable) + "）：\n" + path + "\n" + kUnchanged);
    return;
  }
  Replace(path, "数据导入成功!重新启动日记生效！", "数据导入失败！");
}

void BackupCommands::RestoreLoginBackup() {
  if (!platform::Ask(platform::Icon::Question, platform::Buttons::YesNo,
                     "真的要还原到本次登录前的数据吗？“是”或“否”。", "自动还原")) {
    return;
  }
  const std::string backup = store::LoginBackupPath(diary_.programFolder());
  if (!platform::FileExists(backup)) {
    Warn("自动还原失败！找不到登录前的备份“自动备份.数据”：\n" + backup + "\n" + kUnchanged);
    return;
  }
  if (const jet::Status usable = store::CheckDiaryDatabase(backup); !usable.ok()) {
    Warn("自动还原失败！登录前的备份“自动备份.数据”不是可用的日记数据（" + WhyNoDiary(usable) + "）：\n" + backup +
         "\n" + kUnchanged);
    return;
  }
  Replace(backup, "已成功还原到登录前的数据!重新登录岚笺日记本生效！", "自动还原失败！");
}

void BackupCommands::Replace(const std::string& source, const std::string& succeeded, const std::string& failed) {
  const jet::Status replaced = diary_.ReplaceDatabase(source);
  if (!replaced.ok()) {
    // The file may have changed after it was checked; a failure to write is the other cause.
    const bool noDiary = replaced.code() != jet::StatusCode::kDiskFull &&
                         replaced.code() != jet::StatusCode::kReadOnly && replaced.code() != jet::StatusCode::kBusy &&
                         replaced.code() != jet::StatusCode::kIoError;
    Warn(failed + (noDiary ? "文件不是可用的岚笺日记数据（" + WhyNoDiary(replaced) + "）"
                           : "无法替换日记文件（" + WhyNotWritten(replaced) + "）") +
         "：\n" + source + "\n" + kUnchanged);
    return;
  }
  Report(succeeded);
  // EndProgram may be unset; then the user sees the success report and the program keeps running.
  if (EndProgram) EndProgram();
}

}  // namespace backup
