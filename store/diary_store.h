// The diary's data service: it owns the connection to rj.fdb, runs the file steps at the start and the
// end of a run, and offers the typed operations the windows need. Every SQL text of the program is in
// this folder, and every value that comes from the user is bound to a `?` mark.
//
// A run: BeginStart (before the login window shows anything), FinishStart (after the login, before the
// main window can write anything), the operations, CloseAtEnd (when the main window is destroyed, on
// every way out). OpenAtStart is the two halves in one, for callers that have no login between them. Every operation answers with a Status or a Result, so a
// window can tell a failure from an empty answer, and what kind of failure it was.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jet/status.h"
#include "platform/database.h"
#include "store/diary_records.h"

namespace store {

using jet::Result;
using jet::Status;

// The fields of an entry that a query searches.
enum class EntryField { Title, Date, Content };

// What a start wrote before it could fail: what the user is told when the run then has to end.
struct StartWrites {
  bool createdDiary = false;    // rj.fdb was missing and was made from the template
  bool replacedBackup = false;  // 自动备份.数据 was replaced by this start's copy
  bool wroteSignature = false;  // the Jet signature was written over rj.fdb's mask
};

class DiaryStore {
 public:
  explicit DiaryStore(std::string programFolder);
  ~DiaryStore();  // waits for a login backup still being made
  DiaryStore(const DiaryStore&) = delete;
  DiaryStore& operator=(const DiaryStore&) = delete;

  const std::string& programFolder() const { return programFolder_; }

  // The whole start at once, BeginStart then FinishStart (below), waiting for the login backup: the
  // program folder must be writable (kReadOnly otherwise); rj.fdb made from the template when it is
  // missing (a journal of a former rj.fdb removed first; then a legacy data file rj.数据 imported when
  // there is a sound one); rj.fdb checked, without writing anything, to be a writable diary database
  // (CheckDiaryDatabase) that no other program holds; the file copied as it lies to the login backup
  // 自动备份.数据 (a journal of a save cut short played back first) once the copy passed the full check;
  // the Jet signature written back over the mask; the connection opened. When the folder cannot be
  // written, rj.fdb is no usable diary, is damaged, is held or cannot be written, nothing at all is
  // written: the failure says why, and the run must end.
  Status OpenAtStart();

  // The first half of the start, quick whatever the diary's size: every check that can refuse the start
  // is made before anything is written (the folder writable; rj.fdb made from the template when it is
  // missing; an existing rj.fdb a diary, writable, and not locked by another program); then the first
  // user is read without writing anything (user rows that cannot be read refuse the start as damage,
  // kCorrupt); then the login backup is started on a worker thread. The backup is the engine's snapshot
  // of rj.fdb as the last run left it (taken under the file's lock after a journal of a save cut short
  // was played back), written beside 自动备份.数据, synced, fully checked (CheckDiaryDatabaseFully) and
  // only then renamed over it. A copy that fails the check means rj.fdb is damaged: the older backup
  // stays and FinishStart refuses the start. A start that had to make rj.fdb anew, or finds rj.fdb still
  // the bare template, keeps a 自动备份.数据 that holds a diary instead of copying the template over it.
  // Nothing is written to rj.fdb itself here.
  Status BeginStart();
  // The second half, at the first moment anything may be written: waits for the login backup (first
  // calling whileCopyRuns on this thread when it is still being made, for a progress indication; that
  // may return at any time), refuses a diary whose copy failed the full check (kCorrupt, nothing more is
  // written), makes sure once more that no other program holds rj.fdb's lock, then writes the signature
  // and opens the connection.
  Status FinishStart(const std::function<void()>& whileCopyRuns = {});
  // Whether the login backup is still being made.
  bool LoginBackupRunning() const;
  // Waits until the login backup is done (at once when none runs).
  void WaitForLoginBackup();
  // Why the login backup could not be written (the disk full, ...), once it is done: the older backup
  // stayed and the run goes on. Ok when it was written, when none was taken, and when the copy failed
  // the full check (FinishStart's refusal says that).
  Status LoginBackupFailure() const;
  // The start had to make rj.fdb from the template (it was missing) and kept the 自动备份.数据 beside it,
  // which holds a diary, instead of overwriting it.
  bool KeptBackupOfMissingDiary() const { return keptBackupOfMissingDiary_; }
  // Whether this start was refused (BeginStart or FinishStart failed for the file or the folder).
  bool StartRefused() const { return refused_; }
  // What this start has written so far.
  const StartWrites& startWrites() const { return startWrites_; }
  // Test seam: runs on the worker thread just before the login backup's copy begins.
  std::function<void()> beforeLoginBackupCopy;
  // The end of a run: the connection closed, the header mask written over rj.fdb, rj.数据 removed.
  // Safe on every way out, also when OpenAtStart never ran. After a start that refused the folder or
  // the file it writes nothing.
  void CloseAtEnd();
  bool IsOpen() const { return connection_.IsOpen(); }

  // The first row of 用户, the account that logs in; an empty account when the table has no rows.
  // Between BeginStart and FinishStart, the row BeginStart read.
  Result<UserAccount> FirstUser();
  // Every row of 用户, in storage order (the first one is FirstUser's).
  Result<std::vector<UserAccount>> ListUsers();
  // The user with that id; kNotFound when there is none.
  Result<UserAccount> ReadUser(std::int32_t id);
  // Changes the name and the digest of the user with that id. Both are bound values, so any text is a
  // name (quotes included); one longer than the column's 255 characters fails and changes nothing.
  // kNotFound when there is no such user.
  Status UpdateUser(const UserAccount& user);

  // --- rj.fdb as a whole file ---

  // Whether the path reaches rj.fdb itself, in any spelling (relative, through symbolic links, a hard
  // link): the file's identity decides, not its name.
  bool IsLiveDatabase(const std::string& path) const;
  // Copies rj.fdb as the engine's consistent snapshot (taken under the file's lock, never torn by a
  // statement at work) to the destination, replacing it atomically. rj.fdb itself under any spelling is
  // refused with kInvalidArgument. On failure the destination is as it was; the diary is never changed.
  Status ExportDatabase(const std::string& destination);
  // Puts a copy of the diary database at `source` in the place of rj.fdb, for the next start. The source
  // must be a diary (CheckDiaryDatabase; rj.fdb itself in any spelling is refused with
  // kInvalidArgument); its copy is taken first, beside rj.fdb, and checked again. Then the connection
  // is closed for the rest of the run, so that no page, cache or journal of the old file can reach the
  // new one and the store writes nothing more; a journal of the old file is removed, and the copy is
  // renamed over rj.fdb in one step. CloseAtEnd then masks the new file, so the run ends with rj.fdb
  // exactly the source with the mask. On any failure rj.fdb and the connection are as they were.
  Status ReplaceDatabase(const std::string& source);
  // Whether ReplaceDatabase replaced rj.fdb in this run.
  bool Replaced() const { return replaced_; }

  // Every entry's id, title and date, in storage order; the documents are not read.
  Result<std::vector<EntrySummary>> ListEntries();
  // The id, title and date of every entry whose field holds the text, in storage order. The text is the
  // middle of the LIKE pattern '%text%' and keeps the pattern language of the engine (jet/like.h): a %
  // in it stands for any run of characters, a _ for any one character, [...] for one character of a
  // list; letters match in either case. It is bound as a value, never part of the statement. A pattern
  // the engine cannot read (a [ without its ]) fails with kInvalidArgument.
  Result<std::vector<EntrySummary>> FindEntries(EntryField field, const std::string& text);
  // Whether an entry has exactly this title: byte for byte, letter case and blanks counting.
  Result<bool> HasEntryTitled(const std::string& title);
  // One whole entry; kNotFound when there is no entry with that id.
  Result<DiaryEntry> ReadEntry(std::int32_t id);
  // Adds the entry (its id is ignored) and returns the id it got. The entry is taken by value: moved
  // in, its document goes down to the file without a copy (it is converted once, to the stored text).
  Result<std::int32_t> InsertEntry(DiaryEntry entry);
  // Writes title, date, music path and document of the entry with entry.id; its pictures stay as they
  // were stored. kNotFound when there is no such entry. Taken by value as for InsertEntry.
  Status UpdateEntry(DiaryEntry entry);
  // kNotFound when there is no such entry.
  Status DeleteEntry(std::int32_t id);

 private:
  struct LoginBackupJob;

  // Whether the start refused the folder or the file: then the end writes nothing either.
  bool refused_ = false;
  bool replaced_ = false;
  bool keptBackupOfMissingDiary_ = false;
  StartWrites startWrites_;
  // The first user as BeginStart read it, until the connection is open.
  std::optional<UserAccount> startUser_;
  std::unique_ptr<LoginBackupJob> backup_;
  std::string programFolder_;
  platform::DiaryConnection connection_;
};

}  // namespace store
