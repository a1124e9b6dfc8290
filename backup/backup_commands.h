// The user's commands on the diary database as a whole file: export a copy of rj.fdb to a file the user
// chooses, import a chosen copy in its place, and restore the copy 自动备份.数据 that every start takes.
// Each command is one method, which the 在线工具 menu and the tray menu both call.
//
// Import and restore accept only a diary database (a masked or signed header, the database password
// opens it, tables 用户 and rj) and never rj.fdb itself under any spelling; anything else is refused
// with a message that says what is wrong, and the diary and the program go on as they were. After a
// replacement the program must end: EndProgram is reported, and the end of the run masks the new file.
#pragma once
#include <functional>
#include <string>

#include "jet/status.h"
#include "platform/dialogs.h"
#include "store/diary_store.h"

namespace backup {

using store::DiaryStore;

class BackupCommands {
 public:
  explicit BackupCommands(DiaryStore& diary);
  BackupCommands(const BackupCommands&) = delete;
  BackupCommands& operator=(const BackupCommands&) = delete;

  // rj.fdb was replaced: the program ends now (its next start opens the replacement).
  std::function<void()> EndProgram;

  // "数据备份" / "备份数据": the save dialog, then the copy; says whether it was made.
  void ExportDatabaseCopy();
  // "数据还原" / "还原数据": the open dialog, then the chosen diary in place of rj.fdb and the end of
  // the program.
  void ImportDatabaseCopy();
  // "自动还原(登录前)" / "自动还原(上次登录)": asks, then 自动备份.数据 in place of rj.fdb and the end of
  // the program.
  void RestoreLoginBackup();

  // The two file dialogs (通用对话框5, 通用对话框6); neither is pointed at a folder, and each opens
  // again where its last confirmed file was.
  platform::CommonDialog exportDialog;
  platform::CommonDialog importDialog;

 private:
  // Replaces rj.fdb with the checked source; on success tells the user and ends the program.
  void Replace(const std::string& source, const std::string& succeeded, const std::string& failed);

  DiaryStore& diary_;
};

// Why a file is no usable diary, as the user is told it ("它已损坏", ...), from CheckDiaryDatabase's kind.
std::string WhyNoDiary(const jet::Status& check);
// Why a copy could not be written ("磁盘空间不足", ...), from the copy's kind.
std::string WhyNotWritten(const jet::Status& copy);

}  // namespace backup
