// The pager's rules. Every change to the database file keeps to them; the code cites them by number.
//
//  1. A page below the transaction's original page count is overwritten only after the journal holds
//     its on-disk image and the original page count, and the journal is synced - its bytes, and its
//     name in the folder the first time this connection writes it. Pages at or past the original page
//     count need no image: cutting the file back undoes them. The one exception is the commit stamp
//     (eight bytes of page 0 outside every page image, header_page.h): the journal holds the stamp
//     from before instead, and a playback writes it back.
//  2. The database file is synced after its last page is written and before the journal is voided.
//  3. The commit point is the journal's void head reaching the disk (written, then synced). Before it,
//     a crash leaves a hot journal and the transaction is undone; after it, the transaction stays,
//     whatever becomes of the journal's file. Nothing is reported done before the commit point.
//  4. A hot journal is played back before anyone reads the file, by the holder of the exclusive lock:
//     the images are written back, the file cut to its original length, its commit stamp put back,
//     the file synced, and only then the journal voided (file_lock.h, journal.h).
//  5. Every commit gives the file a new commit stamp - the counter one up, a new tag - in the
//     same writes as its pages, before its commit point. A playback puts back the stamp from before
//     (the file is byte for byte what it was then). A header write (the first 16 bytes,
//     file_operations.h) changes those 16 bytes and nothing else. A connection keeps its cache from one
//     statement to the next only while the stamp, the first 16 bytes and the file's length are as it
//     last saw them.
//  6. Pages are read only under a lock: the shared one for a reading statement, the exclusive one for
//     the whole of a write transaction (a read inside it keeps it). No lock wait outlasts the timeout.
//  7. A commit that fails puts the original pages back from its journal before it lets go of the
//     lock; where even that fails, the journal stays hot and the next connection plays it back.
//  8. A journal is played back only beside a file that carries one of its two stamps - the one from
//     before its transaction, or the one the transaction gives - and the head that holds them (magic,
//     counts, stamps) is what a commit point zeroes. Why this keeps rule 3 whatever a power cut does to
//     the journal written over in place at the next commit: journal.h.
//  9. Nothing is written to a file that is no longer the one at the database's name: each statement
//     makes sure of it under its lock, before any journal by that name is looked at (a file renamed
//     over the database is opened in its place, its cache started afresh), and a commit again before
//     its journal is written (one renamed over it during the transaction fails the commit, nothing
//     written).
// 10. The file never grows past PagerOptions::max_file_size (2 GB, what Jet 4 allows): a transaction
//     that needs one page more fails like a full disk, and rolls back, nothing written.
//
// Invariants, asserted in debug builds: an open statement implies an open write transaction; dirty
// pages lie below the page count; saved originals lie below the original page count; no page is
// written without the lock.
#include "jet/pager.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "jet/bytes.h"
#include "jet/file_lock.h"
#include "jet/rc4.h"

namespace jet {

Pager::Pager(std::unique_ptr<FileAccess> file, PagerOptions options)
    : file_(std::move(file)),
      options_(std::move(options)),
      journal_(options_.file_system ? options_.file_system : &PosixFileSystem(), options_.journal_path,
               !options_.read_through_journals && !file_->ReadOnly()) {}

std::uint32_t Pager::NewTag() const {
  // A hash chain: the stamp before, the page counts, and every page the commit writes, as it writes
  // them. Commits that differ in anything get different tags (but for one chance in four billion);
  // the same commit made on the same file gets the same tag, so a file built twice is the same bytes.
  constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = (static_cast<std::uint64_t>(stamp_.counter) << 32 | stamp_.tag) * k;
  h = (h ^ (static_cast<std::uint64_t>(original_page_count_) << 32 | page_count_)) * k;
  for (const auto& [pgno, page] : dirty_) {
    h = (h ^ pgno) * k;
    h = (h ^ JournalChecksum(page->data(), kPageSize)) * k;
  }
  std::uint32_t tag = static_cast<std::uint32_t>(h ^ (h >> 32));
  if (tag == stamp_.tag) tag ^= 0x5A5A5A5Au;
  return tag == 0 ? 1 : tag;
}

Status Pager::Open(std::unique_ptr<FileAccess> file, PagerOptions options, std::unique_ptr<Pager>* out) {
  std::unique_ptr<Pager> pager(new Pager(std::move(file), std::move(options)));
  // Page 0 is read under the shared lock like every page (rule 6).
  JET_RETURN_IF_ERROR(pager->BeginRead());
  pager->EndRead();
  *out = std::move(pager);
  return Status::Ok();
}

Status Pager::Open(std::unique_ptr<FileAccess> file, std::unique_ptr<Pager>* out, std::string journal_path) {
  PagerOptions options;
  options.journal_path = std::move(journal_path);
  return Open(std::move(file), std::move(options), out);
}

Pager::~Pager() {
  if (writing_) Rollback();
  // The last connection to go removes the journal it leaves void, so that no journal lies beside a
  // file no one uses. One that is hot stays for the next connection to play back.
  if (journal_.in_memory() || options_.read_through_journals || file_->ReadOnly() || !journal_.FileExists()) return;
  if (!file_->Lock(LockMode::kExclusive, std::chrono::milliseconds(0)).ok()) return;  // others are at work
  bool hot = true;
  if (journal_.Read(*file_, &hot).ok() && !hot) journal_.Remove().IgnoreError();
  file_->Unlock();
}

FileSystem& Pager::file_system() const {
  return options_.file_system ? *options_.file_system : PosixFileSystem();
}

std::shared_ptr<Page> Pager::NewPage() {
  if (spare_.empty()) return std::shared_ptr<Page>(new Page);  // filled by the caller: no zeroing
  std::shared_ptr<Page> page = std::move(spare_.back());
  spare_.pop_back();
  return page;
}

void Pager::Recycle(std::shared_ptr<Page>&& page) {
  // Only a buffer no cursor still holds; as many as the cache can hold, so memory stays bounded.
  if (page && page.use_count() == 1 && spare_.size() < kCacheLimit) spare_.push_back(std::move(page));
  page.reset();
}

void Pager::CheckInvariants() const {
#ifndef NDEBUG
  assert(!statement_ || writing_);
  assert(!writing_ || locked_);
  for (const auto& [pgno, page] : dirty_) assert(pgno < page_count_);
  for (const auto& [pgno, page] : originals_) assert(pgno < original_page_count_);
  for (const auto& [pgno, page] : statement_saved_) assert(pgno < statement_page_count_);
#endif
}

Status Pager::Lock(LockMode mode) {
  LockOutcome outcome;
  // Rule 9: a file renamed over the database is opened in its place (a few times over at most, for
  // a name that keeps changing).
  for (int reopened = 0;; ++reopened) {
    Status st = LockDatabaseFile(file_system(), *file_, journal_, mode, options_.lock_timeout,
                                 options_.read_through_journals ? HotJournal::kReadThrough : HotJournal::kPlayBack,
                                 &outcome);
    if (st.ok()) break;
    if (!outcome.replaced || options_.database_path.empty() || reopened == 3) return st;
    JET_RETURN_IF_ERROR(Reopen());
  }
  locked_ = true;
  if (outcome.played_back) known_ = false;
  if (outcome.hot || overlay_page_count_) {
    // Reading through a hot journal: the file as it was before the dead writer's transaction.
    overlay_.clear();
    overlay_page_count_.reset();
    if (outcome.hot) {
      for (auto& [pgno, image] : outcome.contents.records) overlay_[pgno] = std::move(image);
      overlay_page_count_ = outcome.contents.original_page_count;
    }
    known_ = false;
  }
  Status st = Revalidate();
  if (!st.ok()) {
    locked_ = false;
    file_->Unlock();
  }
  return st;
}

Status Pager::Reopen() {
  std::unique_ptr<FileAccess> file;
  Status st = file_system().Open(options_.database_path, file_->ReadOnly() ? OpenMode::kReadOnly : OpenMode::kReadWrite, &file);
  if (st.code() == StatusCode::kIoError) {
    return Status::IoError(options_.database_path + " was replaced or removed while it was open (" + st.message() + ")");
  }
  JET_RETURN_IF_ERROR(st);
  file_ = std::move(file);
  known_ = false;
  return Status::Ok();
}

Status Pager::Refresh() {
  known_ = false;
  scan_ahead_.clear();
  for (auto& [pgno, page] : cache_) Recycle(std::move(page));
  cache_.clear();
  ++generation_;
  const std::uint64_t size = file_->Size();
  std::shared_ptr<Page> page0 = NewPage();
  page0->fill(0);
  std::uint64_t pages = size / kPageSize;
  if (overlay_page_count_) {
    pages = *overlay_page_count_;
    auto it = overlay_.find(0);
    if (it != overlay_.end()) {
      *page0 = *it->second;
    } else {
      JET_RETURN_IF_ERROR(file_->Read(0, page0->data(), kPageSize));
    }
  } else if (size < kPageSize) {
    // Enough to tell a foreign file from a truncated database.
    if (size < 16) return Status::NotJet("the file is too short to be a Jet database");
    JET_RETURN_IF_ERROR(file_->Read(0, page0->data(), static_cast<std::size_t>(size)));
  } else {
    JET_RETURN_IF_ERROR(file_->Read(0, page0->data(), kPageSize));
  }
  const CommitStamp stamp{Le32(page0->data() + kCommitCounterOffset), Le32(page0->data() + kCommitTagOffset)};
  std::memcpy(head_.data(), page0->data(), head_.size());
  if (options_.header_alias && std::memcmp(page0->data(), options_.header_alias->data(), 16) == 0) {
    std::memcpy(page0->data(), kJetSignature.data(), 16);
  }
  HeaderInfo header;
  JET_RETURN_IF_ERROR(DecodeHeaderPage(page0->data(), &header));
  // The password was checked against the file when the connection opened it; a file put in its place
  // (rule 9) that has another one is not read with it.
  if (page_count_ != 0 && header.password != header_.password) {
    return Status::WrongPassword("the database file was replaced by one with another password");
  }
  header_ = std::move(header);
  if (pages == 0) return Status::Corrupt("the file is truncated: shorter than one page");
  if (pages > 0xFFFFFFu) return Status::Unsupported("the file is larger than the format allows");
  page_count_ = static_cast<std::uint32_t>(pages);
  cache_[0] = std::move(page0);
  stamp_ = stamp;
  file_size_ = size;
  // Through a journal nothing is kept: the next statement reads the journal and the file again.
  known_ = !overlay_page_count_;
  return Status::Ok();
}

Status Pager::Revalidate() {
  if (!known_) return Refresh();
  // Rule 5: the stamp, the first 16 bytes and the length tell whether anyone changed the file since.
  const std::uint64_t size = file_->Size();
  CommitStamp stamp;
  JET_RETURN_IF_ERROR(ReadCommitStamp(*file_, &stamp));
  HeaderBytes head{};
  if (size >= head.size()) JET_RETURN_IF_ERROR(file_->Read(0, head.data(), head.size()));
  if (size == file_size_ && stamp == stamp_ && head == head_) return Status::Ok();
  return Refresh();
}

Status Pager::ReadRaw(std::uint32_t pgno, Page* out) {
  return file_->Read(static_cast<std::uint64_t>(pgno) * kPageSize, out->data(), kPageSize);
}

Status Pager::Get(std::uint32_t pgno, PageRef* out) {
  if (writing_) {
    auto d = dirty_.find(pgno);
    if (d != dirty_.end()) {
      *out = d->second;
      return Status::Ok();
    }
  }
  auto it = cache_.find(pgno);
  if (it != cache_.end()) {
    *out = it->second;
    return Status::Ok();
  }
  if (pgno >= page_count_) {
    return Status::Corrupt("page " + std::to_string(pgno) + " is past the end of the file (" +
                           std::to_string(page_count_) + " pages)");
  }
  if (cache_.size() + kReadAhead >= kCacheLimit) Evict();
  // Read ahead: rows, long values and maps of a table mostly lie on neighbouring pages. Not through a
  // journal, whose pages come one by one.
  std::uint32_t n = overlay_page_count_ ? 1 : std::min<std::uint32_t>(kReadAhead, page_count_ - pgno);
  for (std::uint32_t k = 1; k < n; ++k) {
    if (cache_.count(pgno + k) || dirty_.count(pgno + k)) {
      n = k;
      break;
    }
  }
  std::shared_ptr<Page> pages[kReadAhead];
  std::uint8_t* outs[kReadAhead];
  for (std::uint32_t k = 0; k < n; ++k) {
    pages[k] = NewPage();
    outs[k] = pages[k]->data();
  }
  Status st;
  auto overlaid = overlay_.find(pgno);
  if (overlaid != overlay_.end()) {
    *pages[0] = *overlaid->second;
  } else {
    st = file_->ReadBlocks(static_cast<std::uint64_t>(pgno) * kPageSize, outs, n, kPageSize);
  }
  if (!st.ok()) {
    for (std::uint32_t k = 0; k < n; ++k) Recycle(std::move(pages[k]));
    return st;
  }
  for (std::uint32_t k = n; k-- > 0;) {
    std::shared_ptr<Page> page = std::move(pages[k]);
    std::uint32_t at = pgno + k;
    DecodeFromDisk(at, page.get());
    if (k == 0) *out = page;
    cache_[at] = std::move(page);
  }
  return Status::Ok();
}

Status Pager::GetForScan(std::uint32_t pgno, const std::uint32_t* following, std::size_t following_count,
                         PageRef* out) {
  if (writing_) {
    auto d = dirty_.find(pgno);
    if (d != dirty_.end()) {
      *out = d->second;
      return Status::Ok();
    }
  }
  // The run read last, the page the scan stands on included (it asks again for each of its rows).
  // Within a statement these are the file's pages as the cache would hold them.
  for (const auto& [at, page] : scan_ahead_) {
    if (at == pgno) {
      *out = page;
      return Status::Ok();
    }
  }
  auto it = cache_.find(pgno);
  if (it != cache_.end()) {
    *out = it->second;
    return Status::Ok();
  }
  // Through a journal pages come one by one, as Get reads them.
  if (overlay_page_count_) return Get(pgno, out);
  if (pgno >= page_count_) {
    return Status::Corrupt("page " + std::to_string(pgno) + " is past the end of the file (" +
                           std::to_string(page_count_) + " pages)");
  }
  // The run: the following pages that come right after pgno on disk and are read nowhere else.
  std::uint32_t n = 1;
  while (n < kReadAhead && n - 1 < following_count && following[n - 1] == pgno + n && pgno + n < page_count_ &&
         cache_.find(pgno + n) == cache_.end() && (!writing_ || dirty_.find(pgno + n) == dirty_.end())) {
    ++n;
  }
  scan_ahead_.clear();
  std::shared_ptr<Page> pages[kReadAhead];
  std::uint8_t* outs[kReadAhead];
  for (std::uint32_t k = 0; k < n; ++k) {
    pages[k] = NewPage();
    outs[k] = pages[k]->data();
  }
  Status st = file_->ReadBlocks(static_cast<std::uint64_t>(pgno) * kPageSize, outs, n, kPageSize);
  if (!st.ok()) {
    for (std::uint32_t k = 0; k < n; ++k) Recycle(std::move(pages[k]));
    return st;
  }
  // While the cache has room the pages stay in it, so that a table smaller than the cache is read
  // from the file once; they never take the place of other pages.
  const bool room = cache_.size() + n + kReadAhead < kCacheLimit;
  for (std::uint32_t k = 0; k < n; ++k) {
    DecodeFromDisk(pgno + k, pages[k].get());
    if (room) cache_[pgno + k] = pages[k];
    scan_ahead_.emplace_back(pgno + k, std::move(pages[k]));
  }
  *out = scan_ahead_.front().second;
  return Status::Ok();
}

void Pager::ClearCache() {
  scan_ahead_.clear();
  auto page0 = cache_[0];
  cache_.erase(0);
  for (auto& [pgno, page] : cache_) Recycle(std::move(page));
  cache_.clear();
  if (page0) cache_[0] = std::move(page0);
  ++generation_;
}

namespace {
constexpr std::uint8_t kRowsOrLongValues = 0x01;  // the type of data pages (data_page.h)
}  // namespace

void Pager::Evict() {
  // Rows and long values go first: every statement needs the catalog, the table definitions, the
  // indexes and the usage maps again, and they are few. Those go too only when they fill half the cache.
  // Pages someone still holds stay.
  for (bool all : {false, true}) {
    if (all && cache_.size() < kCacheLimit / 2) return;
    for (auto it = cache_.begin(); it != cache_.end();) {
      if (it->first != 0 && it->second.use_count() == 1 && (all || (*it->second)[0] == kRowsOrLongValues)) {
        Recycle(std::move(it->second));
        it = cache_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

Status Pager::BeginRead() {
  // Inside a write transaction the exclusive lock is held already and reads see its changes. Asking
  // for the shared lock would turn the exclusive one into it (flock converts the lock a handle
  // holds), and EndRead would then let go of the lock the commit still needs (rule 6).
  if (writing_) return Status::Ok();
  return Lock(LockMode::kShared);
}

void Pager::EndRead() {
  scan_ahead_.clear();
  if (writing_) return;
  locked_ = false;
  file_->Unlock();
}

Status Pager::Begin() {
  if (writing_) return Status::InvalidArgument("a write transaction is already open");
  if (options_.read_through_journals) return Status::InvalidArgument("the database was opened to be looked at, not written");
  JET_RETURN_IF_ERROR(Lock(LockMode::kExclusive));
  writing_ = true;
  original_page_count_ = page_count_;
  CheckInvariants();
  return Status::Ok();
}

Status Pager::Write(std::uint32_t pgno, Page** out) {
  if (!writing_) return Status::InvalidArgument("no write transaction is open");
  auto d = dirty_.find(pgno);
  if (statement_ && pgno < statement_page_count_ && statement_saved_.find(pgno) == statement_saved_.end()) {
    statement_saved_[pgno] = d == dirty_.end() ? nullptr : std::make_shared<Page>(*d->second);
  }
  if (d != dirty_.end()) {
    *out = d->second.get();
    return Status::Ok();
  }
  PageRef current;
  JET_RETURN_IF_ERROR(Get(pgno, &current));
  // The image the journal keeps (rule 1). Pages past the original count need none.
  if (pgno < original_page_count_ && originals_.find(pgno) == originals_.end()) {
    if (pgno != 0 && header_.database_key == 0) {
      originals_[pgno] = current;  // stored as it is: the cached page is the on-disk image
    } else {
      auto raw = std::make_shared<Page>();
      JET_RETURN_IF_ERROR(ReadRaw(pgno, raw.get()));
      originals_[pgno] = std::move(raw);
    }
  }
  std::shared_ptr<Page> copy = NewPage();  // a spare buffer where there is one
  *copy = *current;
  *out = copy.get();
  dirty_[pgno] = std::move(copy);
  CheckInvariants();
  return Status::Ok();
}

Status Pager::Allocate(std::uint32_t* pgno, Page** out) {
  if (!writing_) return Status::InvalidArgument("no write transaction is open");
  // Rule 10.
  const std::uint64_t limit = std::min<std::uint64_t>(options_.max_file_size / kPageSize, 0xFFFFFFu);
  if (page_count_ >= limit) {
    return Status::DiskFull("the database file has reached the largest size it may have (" +
                            std::to_string(limit * kPageSize) + " bytes)");
  }
  *pgno = page_count_++;
  std::shared_ptr<Page> page = NewPage();
  page->fill(0);
  *out = page.get();
  dirty_[*pgno] = std::move(page);
  CheckInvariants();
  return Status::Ok();
}

void Pager::EncodeForDisk(std::uint32_t pgno, Page* page) const {
  if (pgno == 0) {
    EncodeHeaderPage(page->data());
  } else if (header_.database_key != 0) {
    std::uint8_t key[4];
    PutLe32(key, pgno ^ header_.database_key);
    Rc4Apply(key, 4, page->data(), kPageSize);
  }
}

void Pager::DecodeFromDisk(std::uint32_t pgno, Page* page) const {
  if (header_.database_key != 0 && pgno != 0) {
    std::uint8_t key[4];
    PutLe32(key, pgno ^ header_.database_key);
    Rc4Apply(key, 4, page->data(), kPageSize);
  }
}

void Pager::UndoFailedCommit() {
  known_ = false;
  bool hot = false;
  JournalContents contents;
  // Where this fails too, the journal stays hot for the next connection (rule 7).
  if (journal_.Read(*file_, &hot, &contents).ok() && hot) PlayBackJournal(file_system(), *file_, journal_, contents).IgnoreError();
}

Status Pager::Commit() {
  if (!writing_) return Status::InvalidArgument("no write transaction is open");
  CheckInvariants();
  if (dirty_.empty()) {
    writing_ = false;
    originals_.clear();
    locked_ = false;
    file_->Unlock();
    return Status::Ok();
  }
  // Rule 9: still the file at the database's name.
  Status st = options_.database_path.empty() ? Status::Ok() : CheckFileAtItsName(file_system(), *file_);
  // Rules 1 and 8: the originals and the stamps are durable in the journal before any page is
  // overwritten.
  const CommitStamp before = stamp_;
  const CommitStamp after{stamp_.counter + 1, NewTag()};
  if (st.ok()) st = journal_.Write(original_page_count_, originals_, before, after);
  const bool journal_written = st.ok();
  // Rule 5: the commit gives the file its new stamp. In page 0 when the transaction writes it, else alone.
  auto page0 = dirty_.find(0);
  if (page0 != dirty_.end()) {
    PutLe32(page0->second->data() + kCommitCounterOffset, after.counter);
    PutLe32(page0->second->data() + kCommitTagOffset, after.tag);
  }
  // Runs of consecutive pages go in one write each (a new long value's pages, a table's new pages).
  std::vector<const std::uint8_t*> run;
  std::vector<Page> encoded;  // pages stored otherwise than they are kept (page 0, scrambled pages)
  // Reserved whole before the first is added (`run` points into it), and only when needed: most
  // commits store every page as it is kept.
  if (header_.database_key != 0) {
    encoded.reserve(dirty_.size());
  } else if (page0 != dirty_.end()) {
    encoded.reserve(1);
  }
  std::uint32_t run_start = 0;
  for (auto it = dirty_.begin(); st.ok() && it != dirty_.end(); ++it) {
    if (!run.empty() && it->first != run_start + run.size()) {
      st = file_->WriteBlocks(static_cast<std::uint64_t>(run_start) * kPageSize, run.data(), run.size(), kPageSize);
      run.clear();
      if (!st.ok()) break;
    }
    if (run.empty()) run_start = it->first;
    if (it->first != 0 && header_.database_key == 0) {
      run.push_back(it->second->data());  // stored as it is
      continue;
    }
    encoded.push_back(*it->second);
    EncodeForDisk(it->first, &encoded.back());
    run.push_back(encoded.back().data());
  }
  if (st.ok() && !run.empty()) {
    st = file_->WriteBlocks(static_cast<std::uint64_t>(run_start) * kPageSize, run.data(), run.size(), kPageSize);
  }
  if (st.ok() && page0 == dirty_.end()) {
    std::uint8_t bytes[8];
    PutLe32(bytes, after.counter);
    PutLe32(bytes + 4, after.tag);
    st = file_->Write(kCommitCounterOffset, bytes, sizeof bytes);
  }
  if (st.ok()) st = file_->Sync();  // rule 2
  if (st.ok()) st = journal_.Void();  // rule 3: the commit point
  if (!st.ok()) {
    if (journal_written) UndoFailedCommit();  // rule 7
    Rollback();
    return st;
  }
  for (auto& [pgno, page] : dirty_) {
    if (pgno == 0) {
      HeaderInfo h;
      Page raw = *page;
      EncodeForDisk(0, &raw);
      if (DecodeHeaderPage(raw.data(), &h).ok()) header_ = h;
    }
    if (cache_.size() >= kCacheLimit) Evict();
    std::shared_ptr<Page>& slot = cache_[pgno];
    Recycle(std::move(slot));
    slot = page;
  }
  dirty_.clear();
  originals_.clear();
  scan_ahead_.clear();
  writing_ = false;
  stamp_ = after;
  file_size_ = std::max<std::uint64_t>(file_size_, static_cast<std::uint64_t>(page_count_) * kPageSize);
  locked_ = false;
  file_->Unlock();
  return Status::Ok();
}

void Pager::BeginStatement() {
  assert(writing_);
  statement_ = writing_;
  statement_page_count_ = page_count_;
  statement_saved_.clear();
}

void Pager::EndStatement(bool keep) {
  if (statement_ && !keep) {
    for (auto& [pgno, saved] : statement_saved_) {
      if (saved) {
        dirty_[pgno] = saved;
      } else {
        dirty_.erase(pgno);
      }
    }
    for (auto it = dirty_.lower_bound(statement_page_count_); it != dirty_.end();) it = dirty_.erase(it);
    page_count_ = statement_page_count_;
  }
  statement_ = false;
  statement_saved_.clear();
  CheckInvariants();
}

void Pager::Rollback() {
  scan_ahead_.clear();
  statement_ = false;
  statement_saved_.clear();
  dirty_.clear();
  originals_.clear();
  if (writing_) {
    page_count_ = original_page_count_;
    locked_ = false;
    file_->Unlock();
  }
  writing_ = false;
}

}  // namespace jet
