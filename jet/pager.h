// The pager: the database file as an array of 4096-byte pages, with a page cache, and the one place
// where the file changes. Page 0 is kept decoded (its header descrambled); in files with a database key
// every other page is descrambled on read and scrambled again on write. Layers above see decoded pages.
//
// Statements: BeginRead/EndRead bracket a reading statement under the shared lock; Begin() takes the
// exclusive lock for a write transaction, Write() and Allocate() hand out writable copies of pages, and
// Commit() makes them durable atomically with the rollback journal (journal.h) in the manner of SQLite.
// Every lock is taken through LockDatabaseFile, which plays back a hot journal a dead writer left
// before anyone reads the file, and waits at most the lock timeout.
//
// The cache lasts from statement to statement while the commit stamp in page 0, the first 16 bytes, the
// file's length and the file at the database's name stay as the connection last saw them; every commit
// gives the file a new stamp (the rules at the top of pager.cpp say when a page may be overwritten, when
// the journal is synced, and where the commit point is).
#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "jet/file.h"
#include "jet/header_page.h"
#include "jet/journal.h"
#include "jet/page.h"
#include "jet/status.h"

namespace jet {

// The largest database file the engine writes: Jet 4 files stop at 2 GB, and the readers of the format
// (Access, Jackcess, mdbtools, mdb-reader) take page offsets and the file's length as signed 32-bit
// numbers. 524,287 pages; a file that already holds more (an earlier build let files grow further) is
// read, never grown.
inline constexpr std::uint64_t kMaxDatabaseFileSize = (std::uint64_t{1} << 31) - kPageSize;

struct PagerOptions {
  FileSystem* file_system = nullptr;  // where the journal lives; nullptr: the operating system's files
  // The database file's resolved name: each statement first makes sure the handle still reaches the
  // file by that name, and opens the one there now when it was replaced (renamed or copied over).
  // Empty: the handle is the file for good (files in memory, a FileAccess handed in).
  std::string database_path;
  // A commit that would make the file longer fails like a full disk (kDiskFull), nothing written.
  // Tests set a small limit.
  std::uint64_t max_file_size = kMaxDatabaseFileSize;
  std::string journal_path;           // empty: the journal is kept in memory (databases in memory)
  std::chrono::milliseconds lock_timeout = kDefaultLockTimeout;
  // Write nothing, ever: a hot journal is read through (its pages stand in for the file's) instead of
  // played back. Write transactions are refused.
  bool read_through_journals = false;
  // First 16 bytes that are read as if they were the Jet signature (a program's mask of a file at rest).
  std::optional<HeaderBytes> header_alias;
};

class Pager {
 public:
  // Takes the file, reads and checks page 0 (under the shared lock, after playing back a hot journal).
  static Status Open(std::unique_ptr<FileAccess> file, PagerOptions options, std::unique_ptr<Pager>* out);
  // A pager whose journal is kept in memory, or in the file `journal_path`.
  static Status Open(std::unique_ptr<FileAccess> file, std::unique_ptr<Pager>* out, std::string journal_path = "");
  ~Pager();

  const HeaderInfo& header() const { return header_; }
  std::uint32_t page_count() const { return page_count_; }
  // A page, decoded. Fails for page numbers past the end of the file.
  Status Get(std::uint32_t pgno, PageRef* out);
  // A page for a scan that reads a table's pages once each, in order: `following` names the pages the
  // scan reads next (ascending). A page in the cache is taken from it; any other is read with the run
  // of following pages that lie right after it on disk (up to the read-ahead), and these pages enter
  // the cache only while it has room: a scan of a table larger than the cache neither evicts the
  // pages that other statements keep using (catalog, definitions, indexes) nor reads pages that are
  // not the scan's, and a table smaller than the cache is read from the file once.
  Status GetForScan(std::uint32_t pgno, const std::uint32_t* following, std::size_t following_count, PageRef* out);
  // Drops every cached page.
  void ClearCache();
  std::size_t cached_pages() const { return cache_.size(); }
  // Changes whenever the cache is emptied because the file may have changed under it (another
  // connection committed, a journal was played back). What a caller derived from pages (the catalog)
  // stays good while it stays the same - apart from the caller's own commits, which it knows of.
  std::uint64_t generation() const { return generation_; }

  // Statement brackets for readers: shared lock, hot journal played back, stale cache dropped.
  Status BeginRead();
  void EndRead();

  // Write transactions.
  Status Begin();
  bool in_transaction() const { return writing_; }
  // A writable copy of a page (its original is kept for the journal).
  Status Write(std::uint32_t pgno, Page** out);
  // A new zeroed page at the end of the file.
  Status Allocate(std::uint32_t* pgno, Page** out);
  Status Commit();
  void Rollback();
  // A statement inside a longer transaction: EndStatement(false) undoes what the statement changed.
  void BeginStatement();
  void EndStatement(bool keep);

  const std::string& journal_path() const { return journal_.path(); }
  std::chrono::milliseconds lock_timeout() const { return options_.lock_timeout; }
  void set_lock_timeout(std::chrono::milliseconds timeout) { options_.lock_timeout = timeout; }

 private:
  Pager(std::unique_ptr<FileAccess> file, PagerOptions options);
  FileSystem& file_system() const;
  // Takes the file's lock through LockDatabaseFile and brings the cache up to date under it.
  Status Lock(LockMode mode);
  // Opens the file now at options_.database_path in place of the handle (which holds no lock); the
  // cache goes at the next Revalidate.
  Status Reopen();
  // The commit tag of the transaction under way (before its stamp goes into page 0): never zero, never
  // the tag before it.
  std::uint32_t NewTag() const;
  void Evict();
  Status ReadRaw(std::uint32_t pgno, Page* out);
  void EncodeForDisk(std::uint32_t pgno, Page* page) const;
  void DecodeFromDisk(std::uint32_t pgno, Page* page) const;
  // Re-reads page 0, the page count and the commit counter; drops the cache.
  Status Refresh();
  // Refresh() unless the counter and the length show the file unchanged since the cache was filled.
  Status Revalidate();
  // Puts the pages of a commit that failed back from its journal (rule 7).
  void UndoFailedCommit();
  std::shared_ptr<Page> NewPage();
  void Recycle(std::shared_ptr<Page>&& page);
  void CheckInvariants() const;

  std::unique_ptr<FileAccess> file_;
  PagerOptions options_;
  Journal journal_;
  HeaderInfo header_;
  std::uint32_t page_count_ = 0;
  // What the cache stands for: the file with this commit stamp and this length. `known_` false: the
  // cache may not match the file whatever the stamp says.
  bool known_ = false;
  CommitStamp stamp_;
  HeaderBytes head_{};  // the file's first 16 bytes as they were read (a header write changes only them)
  std::uint64_t file_size_ = 0;
  std::uint64_t generation_ = 0;
  std::unordered_map<std::uint32_t, std::shared_ptr<Page>> cache_;
  // The pages a scan read last (the one it stands on and those ahead of it), outside the cache, until
  // it reads the next run. Only good within one statement: dropped whenever a statement or
  // transaction ends and whenever the cache is dropped.
  std::vector<std::pair<std::uint32_t, std::shared_ptr<Page>>> scan_ahead_;
  std::vector<std::shared_ptr<Page>> spare_;  // page buffers no one holds, for the next reads
  // A hot journal read through (read_through_journals): its original images stand in for the file's
  // pages, and the file is as long as it was before that transaction.
  std::unordered_map<std::uint32_t, std::shared_ptr<const Page>> overlay_;
  std::optional<std::uint32_t> overlay_page_count_;
  // Pages (4 MB). Small enough that the buffers a long scan recycles are still in the processor's
  // cache when the next pages are read into them: a larger cache made full reads slower.
  static constexpr std::size_t kCacheLimit = 1024;
  static constexpr std::uint32_t kReadAhead = 16;   // pages read at once on a miss

  bool locked_ = false;  // by this pager, for a statement or a transaction
  bool writing_ = false;
  std::uint32_t original_page_count_ = 0;
  std::map<std::uint32_t, std::shared_ptr<Page>> dirty_;      // decoded new contents
  std::map<std::uint32_t, PageRef> originals_;                // on-disk images before the change
  bool statement_ = false;
  std::uint32_t statement_page_count_ = 0;
  std::map<std::uint32_t, std::shared_ptr<Page>> statement_saved_;  // nullptr: the page was clean
};

}  // namespace jet
