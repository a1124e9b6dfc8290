// The diary's data service: it owns the connection to rj.fdb, runs the file steps at the start and the
// end of a run, and offers the typed operations the windows need. Every SQL text of the program is in
// this folder, and every value that comes from the user is bound to a `?` mark.
//
// A run: OpenAtStart (before the login window shows anything), the operations, CloseAtEnd (when the
// main window is destroyed, on every way out). Every operation answers with a Status or a Result, so a
// window can tell a failure from an empty answer, and what kind of failure it was.
#pragma once
#include <cstdint>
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

class DiaryStore {
 public:
  explicit DiaryStore(std::string programFolder);
  DiaryStore(const DiaryStore&) = delete;
  DiaryStore& operator=(const DiaryStore&) = delete;

  const std::string& programFolder() const { return programFolder_; }

  // The start of a run, in this order: the program folder must be writable (kReadOnly otherwise); rj.fdb
  // made from the template when it is missing (a journal of a former rj.fdb removed first; then a legacy
  // data file rj.数据 imported when there is a sound one); an existing rj.fdb checked, without writing
  // anything, to be a diary database (CheckDiaryDatabase); the file copied as it lies to the login
  // backup 自动备份.数据 (a journal of a save cut short played back first); the Jet signature written
  // back over the mask; the connection opened. When the folder cannot be written, rj.fdb is no usable
  // diary or rj.fdb itself cannot be written (kReadOnly), nothing at all is written: the failure says
  // why, and the run must end.
  Status OpenAtStart();
  // The end of a run: the connection closed, the header mask written over rj.fdb, rj.数据 removed.
  // Safe on every way out, also when OpenAtStart never ran. After a start that refused the folder or
  // the file it writes nothing.
  void CloseAtEnd();
  bool IsOpen() const { return connection_.IsOpen(); }

  // The first row of 用户, the account that logs in; an empty account when the table has no rows.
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
  // Whether the start refused the folder or the file: then the end writes nothing either.
  bool refused_ = false;
  bool replaced_ = false;
  std::string programFolder_;
  platform::DiaryConnection connection_;
};

}  // namespace store
