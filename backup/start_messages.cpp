#include "backup/start_messages.h"

#include "backup/backup_commands.h"
#include "platform/files.h"
#include "store/database_file.h"
#include "store/diary_file_check.h"

namespace backup {

std::string LoginBackupFailureMessage(const jet::Status& failure, const std::string& programFolder) {
  return "登录时的自动备份没有做成（" + WhyNotWritten(failure) + "）：\n" + store::LoginBackupPath(programFolder) +
         "\n上一次的备份仍然保留着，日记可以照常使用。";
}

std::string MissingDiaryMessage(const std::string& programFolder) {
  return "日记文件不见了：\n" + store::DiaryDatabasePath(programFolder) +
         "\n程序新建了一个空的日记。原来的日记还保存在“自动备份.数据”中，这次启动没有覆盖它：登录后用“在线工具”"
         "→“日记数据”→“自动还原(登录前)”（或托盘菜单中的“自动还原”），就能把它还原回来。";
}

std::string StartFailureMessage(const jet::Status& failure, const std::string& programFolder,
                                const store::StartWrites& written) {
  const std::string database = store::DiaryDatabasePath(programFolder);
  const std::string backup = store::LoginBackupPath(programFolder);
  using jet::StatusCode;
  std::string text;
  switch (failure.code()) {
    case StatusCode::kReadOnly:
      // The folder can be written but the file cannot (made read-only): the file is what to change.
      if (platform::FolderIsWritable(programFolder)) {
        text = "日记文件是只读的，无法写入：\n" + database +
               "\n请去掉它的只读属性（或取得写入它的权限）后再启动。";
        break;
      }
      [[fallthrough]];
    case StatusCode::kDiskFull:
      text = "程序所在的文件夹无法写入：\n" + programFolder +
             "\n日记无法在这里保存任何内容。请把程序放到可以写入的文件夹中（或腾出磁盘空间）后再启动。";
      break;
    case StatusCode::kBusy:
      text = "日记文件正被其他程序使用：\n" + database + "\n请关闭使用它的程序后再启动。";
      break;
    default: {
      std::string why;
      switch (failure.code()) {
        case StatusCode::kNotJet: why = "它不是日记数据库（也可能是空文件或已被其他内容覆盖）"; break;
        case StatusCode::kWrongPassword: why = "它的数据库密码与本程序不符"; break;
        case StatusCode::kNotFound: why = "它缺少日记的数据表，不是本程序的日记数据库"; break;
        case StatusCode::kUnsupported: why = "它是本程序不支持的数据库版本"; break;
        default: why = "文件已损坏或无法读取"; break;
      }
      text = "日记文件无法使用：\n" + database + "\n" + why + "。";
      // The backup is offered as the good copy only when it is one: a damaged backup named as the way
      // out would send the user to replace one unusable file with another.
      if (platform::FileExists(backup)) {
        if (store::CheckDiaryDatabase(backup).ok()) {
          text += "\n上次登录时的完好副本保存在“自动备份.数据”中：关闭程序后，可以用它换下损坏的文件。";
          if (failure.code() == StatusCode::kCorrupt) {
            text += "换好后登录，也可以用“数据还原”导入以前用“数据备份”保存的副本。";
          }
        } else {
          text += "\n上次登录时的副本“自动备份.数据”也无法使用，不能用它换下损坏的文件；请保留这两个文件，"
                  "用其他备份还原。";
        }
      }
    }
  }
  if (!written.createdDiary && !written.replacedBackup && !written.wroteSignature) {
    return text + "\n为免丢失内容，程序没有改动任何文件，现在将退出。";
  }
  // What the start did before it failed; the diary's entries were not touched by any of it.
  text += "\n程序在启动时已经做了这些改动：";
  if (written.createdDiary) text += "\n· 新建了空的日记文件 rj.fdb；";
  if (written.replacedBackup) text += "\n· 用日记文件启动时的副本更新了登录备份“自动备份.数据”；";
  if (written.wroteSignature) text += "\n· 在日记文件的开头写回了数据库标志（日记的内容没有改动）；";
  return text + "\n其余的文件都保持原样，现在将退出。";
}

}  // namespace backup
