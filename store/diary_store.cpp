#include "store/diary_store.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "jet/file.h"
#include "jet/file_operations.h"
#include "jet/journal.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "store/database_file.h"
#include "store/diary_file_check.h"
#include "store/legacy_import.h"

namespace store {
namespace {

// The user the Jet file is opened as: a file without a workgroup file has this one user.
constexpr const char* kDatabaseUser = "admin";

std::int32_t ToId(const platform::DbValue& value) { return static_cast<std::int32_t>(platform::ToNumber(value)); }

DiaryEntry EntryFrom(const platform::RecordSet& rows) {
  DiaryEntry e;
  e.id = ToId(rows.Field("编号"));
  e.title = platform::ToText(rows.Field("标题"));
  e.date = platform::ToText(rows.Field("日期"));
  e.musicPath = platform::ToText(rows.Field("背景颜色"));
  e.html = platform::ToText(rows.Field("内容"));
  e.mood = platform::ToBytes(rows.Field("表情"));
  e.weather = platform::ToBytes(rows.Field("天气"));
  return e;
}

jet::HeaderBytes Header(const platform::Bytes& bytes) {
  jet::HeaderBytes header{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), header.size()), header.begin());
  return header;
}

// kReadOnly when the file may not be opened for writing; any other outcome is left to the steps that
// follow (they report their own failures).
Status CheckWritable(const std::string& path) {
  std::unique_ptr<jet::FileAccess> file;
  Status st = jet::PosixFileSystem().Open(path, jet::OpenMode::kReadWrite, &file);
  return st.code() == jet::StatusCode::kReadOnly ? st : Status::Ok();
}

// The bound values of a statement, each moved in: an entry's document goes on to the engine uncopied.
template <class... V>
std::vector<platform::DbValue> Values(V&&... values) {
  std::vector<platform::DbValue> out;
  out.reserve(sizeof...(values));
  (out.emplace_back(std::forward<V>(values)), ...);
  return out;
}

Status NoEntry(std::int32_t id) { return Status::NotFound("no diary entry has the id " + std::to_string(id)); }

}  // namespace

DiaryStore::DiaryStore(std::string programFolder) : programFolder_(std::move(programFolder)) {}

namespace {

// Where an import or a restore stages the copy that then takes the place of `target`.
std::string StagedReplacementPath(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".replacement";
}

// An import or restore cut short (the program killed, the power gone) leaves its staged copy, or the
// temporary file of that copy, beside rj.fdb: a second diary-sized file nobody uses. Both names are the
// program's own, so they go at the next start.
void RemoveInterruptedReplacement(const std::string& database) {
  const std::string staged = StagedReplacementPath(database);
  const std::size_t slash = staged.rfind('/');
  const std::string folder = staged.substr(0, slash);
  // Built by appending: GCC 12 at -O2 warns falsely (-Wrestrict) about "." + std::string&&.
  std::string tempPrefix = ".";
  tempPrefix += staged.substr(slash + 1);
  tempPrefix += ".tmp-";
  std::error_code ec;
  std::filesystem::remove(staged, ec);
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(tempPrefix, 0) == 0) std::filesystem::remove(entry.path(), ec);
  }
}

}  // namespace

Status DiaryStore::OpenAtStart() {
  refused_ = false;
  replaced_ = false;
  const std::string database = DiaryDatabasePath(programFolder_);
  // A folder that cannot be written keeps nothing: no journal, no backup, no mask. Say so before
  // anything is tried.
  if (!platform::FolderIsWritable(programFolder_)) {
    refused_ = true;
    return Status::ReadOnly("the program folder " + programFolder_ + " cannot be written");
  }
  RemoveInterruptedReplacement(database);
  if (!platform::FileExists(database)) {
    // A rollback journal left beside a file that is gone belongs to that file: the engine would play it
    // back over the new file on its first open and mix the old file's pages into it.
    platform::RemoveFile(DiaryJournalPath(programFolder_));
    // A build without its template writes no empty file that a later build would take for a database.
    if (!DatabaseTemplate().empty()) platform::WriteWholeFile(database, DatabaseTemplate());
    ImportLegacyDataFile(programFolder_);
  } else if (Status diary = CheckDiaryDatabase(database); !diary.ok()) {
    // Copying a file that is no diary over the login backup would destroy the last good copy, and
    // writing the signature into it would change it further: leave both as they are.
    refused_ = true;
    return diary;
  } else if (Status writable = CheckWritable(database); !writable.ok()) {
    // A diary that cannot be written (made read-only) would fail at the signature below, after the
    // backup had been replaced: refuse it before anything is written, as for a folder.
    refused_ = true;
    return writable;
  }
  // The backup is taken under the engine's lock after a journal of a save cut short was played back,
  // so it is a whole database and never one torn by a writer. A failed copy keeps the older backup.
  jet::CopyDatabaseFile(database, LoginBackupPath(programFolder_)).IgnoreError();
  JET_RETURN_IF_ERROR(jet::WriteDatabaseHeader(database, Header(JetSignature())));
  return connection_.Open(database, kDatabaseUser, platform::DatabasePassword());
}

void DiaryStore::CloseAtEnd() {
  connection_.Close();
  if (refused_) return;
  // Masking a file that is missing or no database writes nothing: the engine refuses it.
  jet::WriteDatabaseHeader(DiaryDatabasePath(programFolder_), Header(DatabaseHeaderMask())).IgnoreError();
  platform::RemoveFile(LegacyDataFilePath(programFolder_));
}

Result<UserAccount> DiaryStore::FirstUser() {
  Result<platform::RecordSet> rows = connection_.Query("select * from 用户 ");
  if (!rows.ok()) return rows.status();
  UserAccount user;
  if (!rows->AtEnd()) {
    user.id = ToId(rows->Field("编号"));
    user.name = platform::ToText(rows->Field("用户名"));
    user.passwordDigest = platform::ToText(rows->Field("密码"));
  }
  return user;
}

Result<std::vector<UserAccount>> DiaryStore::ListUsers() {
  std::vector<UserAccount> users;
  Status st = connection_.QueryEach("select 编号, 用户名, 密码 from 用户", {}, [&](const std::vector<platform::DbValue>& row) {
    users.push_back({ToId(row[0]), platform::ToText(row[1]), platform::ToText(row[2])});
    return true;
  });
  if (!st.ok()) return st;
  return users;
}

Result<UserAccount> DiaryStore::ReadUser(std::int32_t id) {
  Result<platform::RecordSet> rows = connection_.Query("select 编号, 用户名, 密码 from 用户 where 编号 = ?", {id});
  if (!rows.ok()) return rows.status();
  if (rows->AtEnd()) return Status::NotFound("no user has the id " + std::to_string(id));
  return UserAccount{ToId(rows->Field("编号")), platform::ToText(rows->Field("用户名")),
                     platform::ToText(rows->Field("密码"))};
}

Status DiaryStore::UpdateUser(const UserAccount& user) {
  Result<platform::ExecuteSummary> done = connection_.Execute(
      "update 用户 set 用户名 = ?, 密码 = ? where 编号 = ?", {user.name, user.passwordDigest, user.id});
  if (!done.ok()) return done.status();
  if (done->rowsAffected == 0) return Status::NotFound("no user has the id " + std::to_string(user.id));
  return Status::Ok();
}

bool DiaryStore::IsLiveDatabase(const std::string& path) const {
  return platform::IsSameFile(path, DiaryDatabasePath(programFolder_));
}

Status DiaryStore::ExportDatabase(const std::string& destination) {
  const std::string live = DiaryDatabasePath(programFolder_);
  if (IsLiveDatabase(destination)) return Status::InvalidArgument(destination + " is the diary database itself");
  return jet::CopyDatabaseFile(live, destination);
}

Status DiaryStore::ReplaceDatabase(const std::string& source) {
  const std::string live = DiaryDatabasePath(programFolder_);
  if (IsLiveDatabase(source)) return Status::InvalidArgument(source + " is the diary database itself");
  JET_RETURN_IF_ERROR(CheckDiaryDatabase(source));
  jet::FileSystem& fs = jet::PosixFileSystem();
  // The file that rj.fdb names: a symbolic link keeps its place and gets its file replaced.
  std::string target = live;
  if (platform::FileExists(live)) JET_RETURN_IF_ERROR(fs.Resolve(live, &target));
  // The copy, taken under the source's lock, waits beside rj.fdb (same folder, so the rename is one
  // step) and is checked again: what becomes rj.fdb is what was checked, whatever happens to the source.
  const std::string staged = StagedReplacementPath(target);
  JET_RETURN_IF_ERROR(jet::CopyDatabaseFile(source, staged));
  if (Status copy = CheckDiaryDatabase(staged); !copy.ok()) {
    fs.Remove(staged).IgnoreError();
    return copy;
  }
  // From here on nothing of the old file may reach the new one: the connection goes (with its cache;
  // its last close removes the journal it left void), and a journal still there belongs to the old file
  // and would be played back over the new one at its next opening. It goes before the rename: a crash
  // in between leaves the old file without its journal, never the new file with the old journal.
  const bool wasOpen = connection_.IsOpen();
  connection_.Close();
  Status st = fs.Remove(jet::JournalPathFor(target));
  if (st.ok()) st = fs.Rename(staged, target);
  if (!st.ok()) {
    fs.Remove(staged).IgnoreError();
    if (wasOpen) connection_.Open(live, kDatabaseUser, platform::DatabasePassword()).IgnoreError();
    return st;
  }
  replaced_ = true;
  // The rename has happened; a folder that cannot be synced only makes it less certain to outlive a
  // power cut.
  fs.SyncFolderOf(target).IgnoreError();
  return Status::Ok();
}

Result<std::vector<EntrySummary>> DiaryStore::ListEntries() {
  std::vector<EntrySummary> entries;
  Status st = connection_.QueryEach("select 编号, 标题, 日期 from rj", {}, [&](const std::vector<platform::DbValue>& row) {
    entries.push_back({ToId(row[0]), platform::ToText(row[1]), platform::ToText(row[2])});
    return true;
  });
  if (!st.ok()) return st;
  return entries;
}

Result<std::vector<EntrySummary>> DiaryStore::FindEntries(EntryField field, const std::string& text) {
  // The column names come from this fixed table only; the user's text travels as a bound value.
  const char* sql = nullptr;
  switch (field) {
    case EntryField::Title: sql = "select 编号, 标题, 日期 from rj where 标题 like ?"; break;
    case EntryField::Date: sql = "select 编号, 标题, 日期 from rj where 日期 like ?"; break;
    case EntryField::Content: sql = "select 编号, 标题, 日期 from rj where 内容 like ?"; break;
  }
  std::vector<EntrySummary> entries;
  Status st = connection_.QueryEach(sql, {"%" + text + "%"}, [&](const std::vector<platform::DbValue>& row) {
    entries.push_back({ToId(row[0]), platform::ToText(row[1]), platform::ToText(row[2])});
    return true;
  });
  if (!st.ok()) return st;
  return entries;
}

Result<bool> DiaryStore::HasEntryTitled(const std::string& title) {
  // The engine compares texts without regard to case; the diary tells titles apart byte for byte, so the
  // titles are compared here.
  bool found = false;
  Status st = connection_.QueryEach("select 标题 from rj", {}, [&](const std::vector<platform::DbValue>& row) {
    found = platform::ToText(row[0]) == title;
    return !found;
  });
  if (!st.ok()) return st;
  return found;
}

Result<DiaryEntry> DiaryStore::ReadEntry(std::int32_t id) {
  Result<platform::RecordSet> rows = connection_.Query("select * from rj where 编号 = ?", {id});
  if (!rows.ok()) return rows.status();
  if (rows->AtEnd()) return NoEntry(id);
  return EntryFrom(*rows);
}

Result<std::int32_t> DiaryStore::InsertEntry(DiaryEntry e) {
  Result<platform::ExecuteSummary> done = connection_.Execute(
      "insert into rj (标题, 日期, 背景颜色, 内容, 表情, 天气) values (?, ?, ?, ?, ?, ?)",
      Values(std::move(e.title), std::move(e.date), std::move(e.musicPath), std::move(e.html), std::move(e.mood),
             std::move(e.weather)));
  if (!done.ok()) return done.status();
  return static_cast<std::int32_t>(done->newId);
}

Status DiaryStore::UpdateEntry(DiaryEntry e) {
  Result<platform::ExecuteSummary> done =
      connection_.Execute("update rj set 标题 = ?, 日期 = ?, 背景颜色 = ?, 内容 = ? where 编号 = ?",
                          Values(std::move(e.title), std::move(e.date), std::move(e.musicPath), std::move(e.html), e.id));
  if (!done.ok()) return done.status();
  return done->rowsAffected == 0 ? NoEntry(e.id) : Status::Ok();
}

Status DiaryStore::DeleteEntry(std::int32_t id) {
  Result<platform::ExecuteSummary> done = connection_.Execute("delete from rj where 编号 = ?", {id});
  if (!done.ok()) return done.status();
  return done->rowsAffected == 0 ? NoEntry(id) : Status::Ok();
}

}  // namespace store
