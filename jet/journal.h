// The rollback journal of a database file: FILE-journal, where FILE is the database's resolved name (so
// that every path to the file, through symbolic links or not, finds the same journal). Layout:
//    0  8  magic "JetJrnl2"; eight zero bytes instead: the journal is void (its commit ended it)
//    8  4  the database's page count before the transaction
//   12  4  number of records n
//   16     n records: 4 page number, then the page's 4096 bytes as they were on disk
//   16 + 4100 n   8  checksum (64 bits) over every byte before it, computed 8-byte word by word
//                    (journal.cpp); a journal with the magic "JetJrnl1" has FNV-1a over every byte
// Whatever follows the checksum means nothing: the file is written over in place from one commit to the
// next and keeps the length of its longest journal, which spares every commit the creation of a file
// and the sync of its folder. The last connection to close removes a void journal.
//
// A journal is hot - the database file may hold pages of a transaction that never committed - when its
// magic is there and its checksum holds. A journal with its magic and a failing checksum was never
// synced whole, so the database was not touched yet; a void one belongs to a finished commit. Neither
// is played back.
//
// A database held in memory keeps its journal in memory, in the same layout.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "jet/file.h"
#include "jet/page.h"
#include "jet/status.h"

namespace jet {

// What a hot journal holds.
struct JournalContents {
  std::uint32_t original_page_count = 0;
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

  // Whether the journal is hot; when it is and `contents` is given, its records.
  Status Read(bool* hot, JournalContents* contents = nullptr);
  // Writes the journal of a transaction and makes it durable: its bytes, and its name the first time
  // this connection writes it (the file may have been created by a process that died before it synced
  // its folder).
  Status Write(std::uint32_t original_page_count, const std::map<std::uint32_t, PageRef>& originals);
  // Voids the journal durably: the commit point of a transaction.
  Status Void();
  // Removes the journal's file (or empties the journal in memory). Only for a void or played-back
  // journal: the removal is not synced, and a journal that comes back after a power cut is void.
  Status Remove();
  // A file by the journal's name exists (whatever it holds).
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

// The journal's name for a database file's resolved name.
inline std::string JournalPathFor(const std::string& resolved_database_path) { return resolved_database_path + "-journal"; }
// The journal's name for a database file by any path: the file's resolved name (or, for a file that does
// not exist, its folder's resolved name and the file's name) followed by "-journal".
Status JournalPathOf(const std::string& database_path, std::string* out, FileSystem* fs = nullptr);

// Plays a hot journal back over the database file (the caller holds the exclusive lock): writes every
// recorded page back, cuts the file to its former length, moves the commit counter on, syncs the file,
// then voids and removes the journal. A database file opened for reading only is written through a
// handle of its own to the same file; where that cannot be had the file stays as it is and the error
// (kReadOnly, ...) is returned.
Status PlayBackJournal(FileSystem& fs, FileAccess& db, Journal& journal, const JournalContents& contents);

}  // namespace jet
