// The rollback journal of a database file: FILE-journal, where FILE is the database's resolved name (so
// that every path to the file, through symbolic links or not, finds the same journal). Layout:
//    0  8  magic "JetJrnl3"; zeros instead (the whole 32-byte head): the journal is void
//    8  4  the database's page count before the transaction
//   12  4  number of records n
//   16  8  the database's commit stamp before the transaction (counter, tag: header_page.h)
//   24  8  the commit stamp the transaction gives the database
//   32     n records: 4 page number, then the page's 4096 bytes as they were on disk
//   32 + 4100 n   8  checksum (64 bits) over every byte before it, computed 8-byte word by word
//                    (journal.cpp)
// Journals of earlier builds have a 16-byte head (no stamps) and are played back as before: magic
// "JetJrnl2" with the same checksum, "JetJrnl1" with FNV-1a over every byte.
// Whatever follows the checksum means nothing: the file is written over in place from one commit to the
// next and keeps the length of its longest journal, which spares every commit the creation of a file
// and the sync of its folder. The last connection to close removes a void journal.
//
// A journal is hot - the database file may hold pages of a transaction that never committed - when its
// magic is there, its checksum holds and the database beside it carries one of its two stamps. A
// journal with its magic and a failing checksum was never synced whole, so the database was not touched
// yet; a void one belongs to a finished commit; one whose stamps the database does not carry belongs to
// another file or another time (a file copied or renamed over the database, a journal of an earlier
// commit whose magic came back). None of these is played back.
//
// Why the stamps, and why both. The journal is written over in place, so a power cut in the middle of
// writing the next commit's journal may leave a file whose first block is new and the rest the previous,
// finished commit's journal; were the two journals alike in their first block (the same pages changed,
// the same count), the old one would stand whole again and its playback would undo a commit already
// reported done. The stamps differ from commit to commit (the counter moves on, the tag changes)
// and sit in the first block under the checksum, and voiding zeroes the whole head, stamps included:
// no mix of a new head with an old body, nor of a head torn within itself, passes the checksum. The
// database's stamp then says whether the journal belongs to this file at this moment: while a commit
// is under way the file carries the stamp from before it until its page 0 is written, the new one after
// (the eight bytes sit in one sector: never half and half), and a playback puts the stamp from before
// back; any other stamp means the journal is not this file's to play back. (The stamp cannot tell a
// finished commit from one stopped just before its commit point - the file is the same in both; that is
// the void head's work.)
//
// Only a regular file is ever a journal: something else at the journal's name (a symbolic link, a FIFO,
// a device) is never opened - a link would be written through, a FIFO would hold the connection
// forever - and a connection that writes removes the name (the link itself, never what it points to).
//
// A database held in memory keeps its journal in memory, in the same layout.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jet/file.h"
#include "jet/header_page.h"
#include "jet/page.h"
#include "jet/status.h"

namespace jet {

// What a hot journal holds.
struct JournalContents {
  std::uint32_t original_page_count = 0;
  // The database's commit stamp before the transaction (none in journals of earlier builds).
  std::optional<CommitStamp> before;
  std::vector<std::pair<std::uint32_t, std::shared_ptr<const Page>>> records;  // in page order
};

class Journal {
 public:
  // The journal at `path` in `fs`; in memory when `path` is empty. `may_write`: the connection writes
  // (else the journal's file is only ever opened for reading).
  Journal(FileSystem* fs, std::string path, bool may_write);
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  const std::string& path() const { return path_; }
  bool in_memory() const { return path_.empty(); }

  // Whether the journal is hot beside the database file `db` (whole, and `db` carries one of its
  // stamps); when it is and `contents` is given, its records.
  Status Read(FileAccess& db, bool* hot, JournalContents* contents = nullptr);
  // Writes the journal of a transaction that takes the database from the commit stamp `before` to
  // `after`, and makes it durable: its bytes, and its name the first time this connection writes it
  // (the file may have been created by a process that died before it synced its folder).
  Status Write(std::uint32_t original_page_count, const std::map<std::uint32_t, PageRef>& originals,
               const CommitStamp& before, const CommitStamp& after);
  // Voids the journal durably (its whole head zeroed): the commit point of a transaction.
  Status Void();
  // Removes the journal's file (or empties the journal in memory). Only for a void or played-back
  // journal: the removal is not synced, and a journal that comes back after a power cut is void.
  Status Remove();
  // Something is at the journal's name (whatever it is).
  bool FileExists();
  // Lets go of the open handle.
  void Close();

 private:
  enum class Access { kRead, kWrite, kCreate };
  // Opens the file the journal's name reaches now (keeping the handle while it is the same file).
  Status Attach(Access access);

  FileSystem* fs_;
  std::string path_;
  bool may_write_;
  MemoryFile memory_;
  std::unique_ptr<FileAccess> file_;
  FileIdentity identity_;
  bool file_writable_ = false;
  bool name_synced_ = false;
  std::vector<std::uint8_t> buffer_;  // the journal being written
};

// The checksum journals use (64 bits, fast, every byte counts), for other uses.
std::uint64_t JournalChecksum(const std::uint8_t* p, std::size_t n);

// The journal's name for a database file's resolved name.
inline std::string JournalPathFor(const std::string& resolved_database_path) { return resolved_database_path + "-journal"; }
// The journal's name for a database file by any path: the file's resolved name (or, for a file that does
// not exist, its folder's resolved name and the file's name) followed by "-journal".
Status JournalPathOf(const std::string& database_path, std::string* out, FileSystem* fs = nullptr);

// Plays a hot journal back over the database file (the caller holds the exclusive lock): writes every
// recorded page back, cuts the file to its former length, puts back the commit stamp it had before the
// transaction (a journal of an earlier build: moves the counter on), syncs the file, then voids and
// removes the journal. A database file opened for reading only is written through a
// handle of its own to the same file; where that cannot be had the file stays as it is and the error
// (kReadOnly, ...) is returned.
Status PlayBackJournal(FileSystem& fs, FileAccess& db, Journal& journal, const JournalContents& contents);

}  // namespace jet
