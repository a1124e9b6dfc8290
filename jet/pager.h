// The pager: the database file as an array of 4096-byte pages, with a page cache, and the one place
// where the file changes. Page 0 is kept decoded (its header descrambled); in files with a database key
// every other page is descrambled on read and scrambled again on write. Layers above see decoded pages.
//
// Writing: Begin() takes the exclusive file lock; Write() and Allocate() hand out writable copies of
// pages; Commit() makes them durable atomically with a rollback journal, in the manner of SQLite:
//   1. the journal FILE-journal receives the original image of every page about to change and the
//      original page count, with a checksum over all of it; it and its folder are synced;
//   2. the changed pages are written to the database file, which is synced;
//   3. the journal's magic is overwritten and synced - the commit point: a void journal is never
//      played back - and the journal is removed.
// A journal found at open (a "hot" journal: the writer died between 1 and 3) whose checksum holds is
// played back: the original images are written, the file is cut to its original length and synced, and
// the journal removed. A journal whose checksum fails was never complete, so the file was not touched
// yet, or was voided after the commit; it is removed. Readers take the shared lock for each statement
// (BeginRead/EndRead) and play back a hot journal first - connections opened read-only too, through a
// writable handle of their own.
//
// The cache lasts from statement to statement only while the file provably did not change: every
// statement, read or write, compares the file's stamp (FileStamp: size, modification time) under its
// lock with the stamp it saw last, and every committing writer - and every journal playback - moves
// the stamp on before it unlocks. A different (or inexact) stamp empties the cache, so no connection,
// in this process or another, serves pages another one has changed.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "jet/file.h"
#include "jet/header_page.h"
#include "jet/status.h"

namespace jet {

using Page = std::array<std::uint8_t, kPageSize>;
using PageRef = std::shared_ptr<const Page>;

class Pager {
 public:
  // Takes the file, reads and checks page 0 (signature, version) and descrambles it. `journal_path`
  // empty: the journal is kept in memory (databases in memory).
  static Status Open(std::unique_ptr<FileAccess> file, std::unique_ptr<Pager>* out, std::string journal_path = "");

  const HeaderInfo& header() const { return header_; }
  std::uint32_t page_count() const { return page_count_; }
  // A page, decoded. Fails for page numbers past the end of the file.
  Status Get(std::uint32_t pgno, PageRef* out);
  // Drops every cached page (another connection may have changed the file).
  void ClearCache();
  std::size_t cached_pages() const { return cache_.size(); }
  // Changes whenever the cache is emptied because the file may have changed under it (another
  // connection committed, a journal was played back). What a caller derived from pages (the catalog)
  // stays good while it stays the same - apart from the caller's own commits, which it knows of.
  std::uint64_t generation() const { return generation_; }

  // Statement brackets for readers: shared lock, stale cache dropped.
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

  // Plays back or removes a journal left by a writer that died (also done by Open for writable files).
  Status RecoverJournal();
  const std::string& journal_path() const { return journal_path_; }

 private:
  explicit Pager(std::unique_ptr<FileAccess> file) : file_(std::move(file)) {}
  void Evict();
  Status ReadRaw(std::uint32_t pgno, Page* out);
  void EncodeForDisk(std::uint32_t pgno, Page* page) const;
  Status WriteJournal();
  Status RemoveJournal();
  Status EndJournal();  // after a commit's pages are durable
  Status ReadJournal(bool* present, std::vector<std::uint8_t>* bytes);
  Status PlayBack(const std::vector<std::uint8_t>& journal);
  Status Refresh();
  // Refresh() unless the file provably did not change since the cache was filled.
  Status Revalidate();
  std::shared_ptr<Page> NewPage();
  void Recycle(std::shared_ptr<Page>&& page);

  std::unique_ptr<FileAccess> file_;
  std::string journal_path_;
  std::unique_ptr<MemoryFile> memory_journal_;  // when journal_path_ is empty
  std::unique_ptr<FileAccess> journal_file_;     // the journal of the commit under way
  HeaderInfo header_;
  std::uint32_t page_count_ = 0;
  FileStamp stamp_;          // the file's stamp when the cache was last known good
  bool stale_ = true;        // the cache may not match the file whatever the stamp says
  std::uint64_t generation_ = 0;
  std::unordered_map<std::uint32_t, std::shared_ptr<Page>> cache_;
  std::vector<std::shared_ptr<Page>> spare_;  // page buffers no one holds, for the next reads
  // Pages (4 MB). Small enough that the buffers a long scan recycles are still in the processor's
  // cache when the next pages are read into them: a larger cache made full reads slower.
  static constexpr std::size_t kCacheLimit = 1024;
  static constexpr std::uint32_t kReadAhead = 16;   // pages read at once on a miss

  bool writing_ = false;
  std::uint32_t original_page_count_ = 0;
  std::map<std::uint32_t, std::shared_ptr<Page>> dirty_;      // decoded new contents
  std::map<std::uint32_t, std::shared_ptr<const Page>> originals_;  // on-disk images before the change
  bool statement_ = false;
  std::uint32_t statement_page_count_ = 0;
  std::map<std::uint32_t, std::shared_ptr<Page>> statement_saved_;  // nullptr: the page was clean
};

}  // namespace jet
