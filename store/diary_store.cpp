#include "store/diary_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "jet/file.h"
#include "jet/file_operations.h"
#include "jet/journal.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/trace.h"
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

// Removes a staged copy and the temporary files of the copy that was making it (named after it).
void RemoveStagedCopy(const std::string& staged) {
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

// An import or restore cut short (the program killed, the power gone) leaves its staged copy, or the
// temporary file of that copy, beside rj.fdb: a second diary-sized file nobody uses. Both names are the
// program's own, so they go at the next start.
void RemoveInterruptedReplacement(const std::string& database) { RemoveStagedCopy(StagedReplacementPath(database)); }

// The file the login backup's name reaches: a symbolic link keeps its place and gets its file replaced.
std::string LoginBackupTarget(const std::string& backup) {
  std::string target = backup;
  if (platform::FileExists(backup) && !jet::PosixFileSystem().Resolve(backup, &target).ok()) target = backup;
  return target;
}

// Where the login backup's copy waits for its check, beside the backup (so the rename is one step).
std::string StagedBackupPath(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".new";
}

jet::HeaderBytes MaskHeader() { return Header(DatabaseHeaderMask()); }

// Whether the file holds the template's bytes, the first 16 (signature or mask) and the commit counter
// apart: an empty diary as a first start makes it, never written since.
bool IsBareTemplate(const std::string& path) {
  const platform::Bytes& t = DatabaseTemplate();
  struct stat info {};
  if (t.empty() || ::stat(path.c_str(), &info) != 0 || static_cast<std::uint64_t>(info.st_size) != t.size()) {
    return false;
  }
  platform::Bytes bytes = platform::ReadWholeFile(path);
  if (bytes.size() != t.size()) return false;
  platform::Bytes expected = t;
  for (platform::Bytes* b : {&bytes, &expected}) {
    std::fill_n(b->begin(), std::min<std::size_t>(16, b->size()), 0);
    if (b->size() >= jet::kCommitCounterOffset + 4) std::fill_n(b->begin() + jet::kCommitCounterOffset, 4, 0);
  }
  return bytes == expected;
}

// Whether the login backup holds a diary worth more than an empty one: a sound diary database that is
// not the bare template.
bool BackupHoldsADiary(const std::string& backup) {
  return platform::FileExists(backup) && CheckDiaryDatabase(backup).ok() && !IsBareTemplate(backup);
}

// kBusy when another program holds rj.fdb's lock so that no writer could get it in the usual wait:
// asked before anything is written, so that a start refused for it has changed nothing.
Status CheckLockFree(const std::string& path) {
  std::unique_ptr<jet::FileAccess> file;
  Status st = jet::PosixFileSystem().Open(path, jet::OpenMode::kReadWrite, &file);
  if (!st.ok()) return st.code() == jet::StatusCode::kReadOnly ? st : Status::Ok();
  st = file->Lock(jet::LockMode::kExclusive, jet::kDefaultLockTimeout);
  if (st.ok()) file->Unlock();
  return st;
}

Result<UserAccount> ReadFirstUser(platform::DiaryConnection& connection) {
  Result<platform::RecordSet> rows = connection.Query("select * from 用户 ");
  if (!rows.ok()) return rows.status();
  UserAccount user;
  if (!rows->AtEnd()) {
    user.id = ToId(rows->Field("编号"));
    user.name = platform::ToText(rows->Field("用户名"));
    user.passwordDigest = platform::ToText(rows->Field("密码"));
  }
  return user;
}

}  // namespace

// The login backup being made on its worker thread. The thread writes `outcome` and `status` before it
// sets `done`; the owner reads them after joining it.
struct DiaryStore::LoginBackupJob {
  enum class Outcome { kCopied, kCopyFailed, kDamaged };
  std::thread thread;
  std::atomic<bool> done{false};
  Outcome outcome = Outcome::kCopied;
  Status status;

  void Run(const std::string& database, const std::string& backup, const std::function<void()>& before) {
    if (before) before();
    jet::FileSystem& fs = jet::PosixFileSystem();
    const std::string target = LoginBackupTarget(backup);
    const std::string staged = StagedBackupPath(target);
    // The engine's snapshot: the file as the last run left it, under its lock, after a journal of a
    // save cut short was played back; written to the staged name and synced there.
    status = jet::CopyDatabaseFile(database, staged);
    platform::TraceMoment("backup-copy-written");
    if (!status.ok()) {
      outcome = Outcome::kCopyFailed;
    } else if (Status check = CheckDiaryDatabaseFully(staged); !check.ok()) {
      // The copy is byte for byte the diary: a copy that fails the check is a damaged diary, which must
      // not take the place of the older backup.
      fs.Remove(staged).IgnoreError();
      status = check;
      const bool damaged = check.code() != jet::StatusCode::kBusy && check.code() != jet::StatusCode::kIoError &&
                           check.code() != jet::StatusCode::kDiskFull;
      outcome = damaged ? Outcome::kDamaged : Outcome::kCopyFailed;
    } else if (status = fs.Rename(staged, target); !status.ok()) {
      fs.Remove(staged).IgnoreError();
      outcome = Outcome::kCopyFailed;
    } else {
      // Renamed: a folder that cannot be synced only makes the new backup less certain to outlive a
      // power cut; the older one is gone either way.
      fs.SyncFolderOf(target).IgnoreError();
      outcome = Outcome::kCopied;
    }
    platform::TraceMoment("backup-copy-done");
    done.store(true, std::memory_order_release);
  }
};

DiaryStore::~DiaryStore() { WaitForLoginBackup(); }

bool DiaryStore::LoginBackupRunning() const { return backup_ && !backup_->done.load(std::memory_order_acquire); }

void DiaryStore::WaitForLoginBackup() {
  if (!backup_ || !backup_->thread.joinable()) return;
  backup_->thread.join();
  if (backup_->outcome == LoginBackupJob::Outcome::kCopied) startWrites_.replacedBackup = true;
}

Status DiaryStore::LoginBackupFailure() const {
  if (!backup_ || backup_->thread.joinable()) return Status::Ok();
  return backup_->outcome == LoginBackupJob::Outcome::kCopyFailed ? backup_->status : Status::Ok();
}

Status DiaryStore::OpenAtStart() {
  JET_RETURN_IF_ERROR(BeginStart());
  return FinishStart();
}

Status DiaryStore::BeginStart() {
  WaitForLoginBackup();
  backup_.reset();
  connection_.Close();
  refused_ = false;
  replaced_ = false;
  keptBackupOfMissingDiary_ = false;
  startWrites_ = {};
  startUser_.reset();
  const std::string database = DiaryDatabasePath(programFolder_);
  const std::string backup = LoginBackupPath(programFolder_);
  // A folder that cannot be written keeps nothing: no journal, no backup, no mask. Say so before
  // anything is tried.
  if (!platform::FolderIsWritable(programFolder_)) {
    refused_ = true;
    return Status::ReadOnly("the program folder " + programFolder_ + " cannot be written");
  }
  RemoveInterruptedReplacement(database);
  // A login backup cut short left its staged copy: the older backup is whole, the copy is litter.
  RemoveStagedCopy(StagedBackupPath(LoginBackupTarget(backup)));
  bool created = false;
  if (!platform::FileExists(database)) {
    // A rollback journal left beside a file that is gone belongs to that file: the engine would play it
    // back over the new file on its first open and mix the old file's pages into it.
    platform::RemoveFile(DiaryJournalPath(programFolder_));
    // A build without its template writes no empty file that a later build would take for a database.
    if (!DatabaseTemplate().empty()) platform::WriteWholeFile(database, DatabaseTemplate());
    ImportLegacyDataFile(programFolder_);
    created = platform::FileExists(database);
    startWrites_.createdDiary = created;
  }
  if (Status diary = CheckDiaryDatabase(database); !diary.ok()) {
    // Copying a file that is no diary over the login backup would destroy the last good copy, and
    // writing the signature into it would change it further: leave both as they are.
    refused_ = true;
    return diary;
  }
  if (Status writable = CheckWritable(database); !writable.ok()) {
    // A diary that cannot be written (made read-only) would fail at the signature, after the backup had
    // been replaced: refuse it before anything is written, as for a folder.
    refused_ = true;
    return writable;
  }
  if (Status lock = CheckLockFree(database); !lock.ok()) {
    // Another program holding the file would stop the signature or the connection after the backup had
    // been replaced.
    refused_ = true;
    return lock;
  }
  // The account that logs in, read without writing anything. User rows that cannot be read are damage
  // (every password would seem wrong): the start ends before the backup could take the damaged file.
  {
    platform::DiaryConnection reader;
    Status st = reader.OpenWithoutWriting(database, platform::DatabasePassword(), MaskHeader());
    Result<UserAccount> user = st.ok() ? ReadFirstUser(reader) : Result<UserAccount>(st);
    // A page of the table lost (zeroed, overwritten) may read as fewer rows or none at all, which is
    // no empty table: the rows read are counted against the table's definition.
    if (user.ok()) {
      std::uint64_t rows = 0;
      Status st = reader.QueryEach("select 编号 from 用户", {}, [&rows](const std::vector<platform::DbValue>&) {
        ++rows;
        return true;
      });
      if (st.ok()) st = CheckRowsRead(database, "用户", rows);
      if (!st.ok()) user = st;
    }
    if (!user.ok()) {
      refused_ = true;
      const jet::StatusCode code = user.status().code();
      if (code == jet::StatusCode::kBusy || code == jet::StatusCode::kIoError) return user.status();
      return Status::Corrupt(database + ": the table 用户 cannot be read (" + user.status().message() + ")");
    }
    startUser_ = *user;
  }
  // A diary made anew from the template (rj.fdb was missing), or one still the bare template, copied over
  // a backup that holds a diary would overwrite the only copy left of it.
  if ((created || IsBareTemplate(database)) && BackupHoldsADiary(backup)) {
    keptBackupOfMissingDiary_ = created;
    return Status::Ok();
  }
  backup_ = std::make_unique<LoginBackupJob>();
  backup_->thread = std::thread([job = backup_.get(), database, backup, before = beforeLoginBackupCopy] {
    job->Run(database, backup, before);
  });
  return Status::Ok();
}

Status DiaryStore::FinishStart(const std::function<void()>& whileCopyRuns) {
  if (connection_.IsOpen()) return Status::Ok();
  if (refused_) return Status::InvalidArgument("the start of this run was refused");
  if (LoginBackupRunning() && whileCopyRuns) whileCopyRuns();
  WaitForLoginBackup();
  if (backup_ && backup_->outcome == LoginBackupJob::Outcome::kDamaged) {
    // rj.fdb is what its copy was: damaged. The older backup stayed; nothing more is written.
    refused_ = true;
    return backup_->status;
  }
  const std::string database = DiaryDatabasePath(programFolder_);
  // The login window may have been up for long: a program that took the file meanwhile is found before
  // rj.fdb is written.
  JET_RETURN_IF_ERROR(CheckLockFree(database));
  JET_RETURN_IF_ERROR(jet::WriteDatabaseHeader(database, Header(JetSignature())));
  startWrites_.wroteSignature = true;
  JET_RETURN_IF_ERROR(connection_.Open(database, kDatabaseUser, platform::DatabasePassword()));
  startUser_.reset();
  return Status::Ok();
}

void DiaryStore::CloseAtEnd() {
  // A login backup still being made (the user quit at the login window) is finished first: the mask
  // below needs the file's lock, and every start rewrites the backup.
  WaitForLoginBackup();
  startUser_.reset();
  connection_.Close();
  if (refused_) return;
  // Masking a file that is missing or no database writes nothing: the engine refuses it.
  jet::WriteDatabaseHeader(DiaryDatabasePath(programFolder_), Header(DatabaseHeaderMask())).IgnoreError();
  platform::RemoveFile(LegacyDataFilePath(programFolder_));
}

Result<UserAccount> DiaryStore::FirstUser() {
  if (!connection_.IsOpen() && startUser_) return *startUser_;
  return ReadFirstUser(connection_);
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
  // The login backup's copy reads rj.fdb and writes 自动备份.数据, the restore's source: it ends first.
  WaitForLoginBackup();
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
