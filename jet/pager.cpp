#include "jet/pager.h"

#include <cstring>

#include "jet/bytes.h"
#include "jet/rc4.h"

namespace jet {
namespace {

constexpr char kJournalMagic[8] = {'J', 'e', 't', 'J', 'r', 'n', 'l', '1'};
constexpr std::size_t kJournalHeader = 16;  // magic, original page count, record count
constexpr std::size_t kJournalRecord = 4 + kPageSize;

std::uint64_t Checksum(const std::uint8_t* p, std::size_t n) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace

Status Pager::Open(std::unique_ptr<FileAccess> file, std::unique_ptr<Pager>* out, std::string journal_path) {
  std::unique_ptr<Pager> p(new Pager(std::move(file)));
  p->journal_path_ = std::move(journal_path);
  if (p->journal_path_.empty()) p->memory_journal_ = std::make_unique<MemoryFile>(std::vector<std::uint8_t>{}, ":journal:");
  std::uint64_t size = p->file_->Size();
  if (size < 16) return Status::NotJet("the file is too short to be a Jet database");
  if (size < kPageSize) {
    // Enough to tell a foreign file from a truncated database.
    Page head{};
    JET_RETURN_IF_ERROR(p->file_->Read(0, head.data(), static_cast<std::size_t>(size)));
    HeaderInfo ignored;
    JET_RETURN_IF_ERROR(DecodeHeaderPage(head.data(), &ignored));
    return Status::Corrupt("the file is truncated: shorter than one page");
  }
  JET_RETURN_IF_ERROR(p->Refresh());
  // Read without a lock: the first statement reads again.
  p->stale_ = true;
  *out = std::move(p);
  return Status::Ok();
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

// Re-reads page 0 and the page count; drops the cache.
Status Pager::Refresh() {
  for (auto& [pgno, page] : cache_) Recycle(std::move(page));
  cache_.clear();
  ++generation_;
  stale_ = true;
  stamp_ = file_->Stamp();
  std::uint64_t size = file_->Size();
  if (size < kPageSize) return Status::Corrupt("the file is truncated: shorter than one page");
  std::shared_ptr<Page> page0 = NewPage();
  JET_RETURN_IF_ERROR(file_->Read(0, page0->data(), kPageSize));
  JET_RETURN_IF_ERROR(DecodeHeaderPage(page0->data(), &header_));
  std::uint64_t pages = size / kPageSize;
  if (pages > 0xFFFFFFu) return Status::Unsupported("the file is larger than the format allows");
  page_count_ = static_cast<std::uint32_t>(pages);
  cache_[0] = std::move(page0);
  stale_ = false;
  return Status::Ok();
}

Status Pager::Revalidate() {
  if (!stale_ && file_->Stamp().Unchanged(stamp_)) return Status::Ok();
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
  // Read ahead: rows, long values and maps of a table mostly lie on neighbouring pages.
  std::uint32_t n = std::min<std::uint32_t>(kReadAhead, page_count_ - pgno);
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
  Status st = file_->ReadBlocks(static_cast<std::uint64_t>(pgno) * kPageSize, outs, n, kPageSize);
  if (!st.ok()) {
    for (std::uint32_t k = 0; k < n; ++k) Recycle(std::move(pages[k]));
    return st;
  }
  for (std::uint32_t k = n; k-- > 0;) {
    std::shared_ptr<Page> page = std::move(pages[k]);
    std::uint32_t at = pgno + k;
    if (header_.database_key != 0 && at != 0) {
      std::uint8_t key[4];
      PutLe32(key, at ^ header_.database_key);
      Rc4Apply(key, 4, page->data(), kPageSize);
    }
    if (k == 0) *out = page;
    cache_[at] = std::move(page);
  }
  return Status::Ok();
}

void Pager::ClearCache() {
  auto page0 = cache_[0];
  cache_.erase(0);
  for (auto& [pgno, page] : cache_) Recycle(std::move(page));
  cache_.clear();
  if (page0) cache_[0] = std::move(page0);
  ++generation_;
}

void Pager::Evict() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->first != 0 && it->second.use_count() == 1) {
      Recycle(std::move(it->second));
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

Status Pager::BeginRead() {
  // Inside a write transaction the exclusive lock is held already and reads see its changes. Asking
  // for the shared lock would turn the exclusive one into it (flock converts the lock a handle
  // holds), and EndRead would then let go of the lock the commit still needs.
  if (writing_) return Status::Ok();
  JET_RETURN_IF_ERROR(file_->Lock(false));
  // A journal in memory is hot when a failed commit could not put the pages back.
  const bool hot = journal_path_.empty() ? !memory_journal_->bytes().empty() : FileExists(journal_path_);
  if (hot) {
    // A writer died mid-commit: only an exclusive holder may repair the file.
    file_->Unlock();
    JET_RETURN_IF_ERROR(file_->Lock(true));
    Status st = RecoverJournal();
    file_->Unlock();
    JET_RETURN_IF_ERROR(st);
    JET_RETURN_IF_ERROR(file_->Lock(false));
  }
  // Another connection may have committed since: then start from the file as it is now.
  Status st = Revalidate();
  if (!st.ok()) {
    file_->Unlock();
    return st;
  }
  return Status::Ok();
}

void Pager::EndRead() {
  if (!writing_) file_->Unlock();
}

Status Pager::Begin() {
  if (writing_) return Status::InvalidArgument("a write transaction is already open");
  JET_RETURN_IF_ERROR(file_->Lock(true));
  Status st = RecoverJournal();
  if (st.ok()) st = Revalidate();
  if (!st.ok()) {
    file_->Unlock();
    return st;
  }
  writing_ = true;
  original_page_count_ = page_count_;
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
  if (pgno < original_page_count_ && originals_.find(pgno) == originals_.end()) {
    if (pgno != 0 && header_.database_key == 0) {
      originals_[pgno] = current;  // stored as it is: the cached page is the on-disk image
    } else {
      auto raw = std::make_shared<Page>();
      JET_RETURN_IF_ERROR(ReadRaw(pgno, raw.get()));
      originals_[pgno] = std::move(raw);
    }
  }
  auto copy = std::make_shared<Page>(*current);
  *out = copy.get();
  dirty_[pgno] = std::move(copy);
  return Status::Ok();
}

Status Pager::Allocate(std::uint32_t* pgno, Page** out) {
  if (!writing_) return Status::InvalidArgument("no write transaction is open");
  if (page_count_ >= 0xFFFFFFu) return Status::Unsupported("the file has reached the largest size the format allows");
  *pgno = page_count_++;
  auto page = std::make_shared<Page>();
  page->fill(0);
  *out = page.get();
  dirty_[*pgno] = std::move(page);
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

Status Pager::WriteJournal() {
  std::vector<std::uint8_t> j(kJournalHeader + originals_.size() * kJournalRecord + 8);
  std::memcpy(j.data(), kJournalMagic, 8);
  PutLe32(j.data() + 8, original_page_count_);
  PutLe32(j.data() + 12, static_cast<std::uint32_t>(originals_.size()));
  std::size_t pos = kJournalHeader;
  for (const auto& [pgno, image] : originals_) {
    PutLe32(j.data() + pos, pgno);
    std::memcpy(j.data() + pos + 4, image->data(), kPageSize);
    pos += kJournalRecord;
  }
  std::uint64_t sum = Checksum(j.data(), pos);
  PutLe32(j.data() + pos, static_cast<std::uint32_t>(sum));
  PutLe32(j.data() + pos + 4, static_cast<std::uint32_t>(sum >> 32));
  FileAccess* target = memory_journal_.get();
  if (!journal_path_.empty()) {
    JET_RETURN_IF_ERROR(OpenPosixFile(journal_path_, false, true, &journal_file_));
    target = journal_file_.get();
  }
  JET_RETURN_IF_ERROR(target->Truncate(0));
  JET_RETURN_IF_ERROR(target->Write(0, j.data(), j.size()));
  JET_RETURN_IF_ERROR(target->Sync());
  // The journal's name in its folder must be durable too before the database changes.
  return journal_path_.empty() ? Status::Ok() : SyncFolderOf(journal_path_);
}

Status Pager::EndJournal() {
  if (journal_path_.empty() || !journal_file_) return RemoveJournal();
  // The commit point. Spoil the journal's magic and sync that one block: from then on the journal is
  // void - one that comes back (a power cut can undo the removal below, which is not synced) fails
  // its check and is removed without being played back. This makes the commit as durable as a sync
  // of the folder after the removal would, at the cost of a data-only sync of a block in place.
  static constexpr std::uint8_t kVoid[8] = {};
  Status st = journal_file_->Write(0, kVoid, sizeof kVoid);
  if (st.ok()) st = journal_file_->Sync();
  journal_file_.reset();
  JET_RETURN_IF_ERROR(st);
  return RemoveFile(journal_path_);
}

Status Pager::RemoveJournal() {
  journal_file_.reset();
  if (journal_path_.empty()) return memory_journal_->Truncate(0);
  JET_RETURN_IF_ERROR(RemoveFile(journal_path_));
  // The removal is the commit: make it durable, or a power cut could bring the journal back and undo
  // a statement already reported as done.
  return SyncFolderOf(journal_path_);
}

Status Pager::ReadJournal(bool* present, std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  *present = false;
  if (journal_path_.empty()) {
    *bytes = memory_journal_->bytes();
    *present = !bytes->empty();
    return Status::Ok();
  }
  if (!FileExists(journal_path_)) return Status::Ok();
  std::unique_ptr<FileAccess> jf;
  JET_RETURN_IF_ERROR(OpenPosixFile(journal_path_, true, false, &jf));
  bytes->resize(jf->Size());
  *present = true;
  if (bytes->empty()) return Status::Ok();
  return jf->Read(0, bytes->data(), bytes->size());
}

Status Pager::PlayBack(const std::vector<std::uint8_t>& j) {
  std::uint32_t original_pages = Le32(j.data() + 8);
  std::uint32_t records = Le32(j.data() + 12);
  const FileStamp before = file_->Stamp();
  stale_ = true;  // whatever happens below, the cache no longer stands for the file
  // A connection that only reads must repair the file all the same before it reads it: through a
  // handle of its own that may write (the same file, not one put in its place since).
  FileAccess* target = file_.get();
  std::unique_ptr<FileAccess> writable;
  if (file_->ReadOnly()) {
    JET_RETURN_IF_ERROR(OpenPosixFile(file_->Path(), false, false, &writable));
    const FileStamp other = writable->Stamp();
    if (other.device != before.device || other.inode != before.inode) {
      return Status::Busy("the database file was replaced while a journal was left to play back");
    }
    target = writable.get();
  }
  for (std::uint32_t r = 0; r < records; ++r) {
    const std::uint8_t* rec = j.data() + kJournalHeader + static_cast<std::size_t>(r) * kJournalRecord;
    JET_RETURN_IF_ERROR(target->Write(static_cast<std::uint64_t>(Le32(rec)) * kPageSize, rec + 4, kPageSize));
  }
  JET_RETURN_IF_ERROR(target->Truncate(static_cast<std::uint64_t>(original_pages) * kPageSize));
  target->MarkChanged(before);
  stale_ = true;
  JET_RETURN_IF_ERROR(target->Sync());
  JET_RETURN_IF_ERROR(RemoveJournal());
  return Refresh();
}

Status Pager::RecoverJournal() {
  bool present = false;
  std::vector<std::uint8_t> j;
  JET_RETURN_IF_ERROR(ReadJournal(&present, &j));
  if (!present) return Status::Ok();
  bool complete = j.size() >= kJournalHeader + 8 && std::memcmp(j.data(), kJournalMagic, 8) == 0;
  if (complete) {
    std::uint64_t records = Le32(j.data() + 12);
    std::size_t body = kJournalHeader + static_cast<std::size_t>(records) * kJournalRecord;
    complete = j.size() == body + 8;
    if (complete) {
      std::uint64_t sum = Checksum(j.data(), body);
      complete = Le32(j.data() + body) == static_cast<std::uint32_t>(sum) &&
                 Le32(j.data() + body + 4) == static_cast<std::uint32_t>(sum >> 32);
    }
  }
  // Never synced whole (the file was not touched), or voided after its commit: nothing to undo.
  if (!complete) return RemoveJournal();
  return PlayBack(j);
}

Status Pager::Commit() {
  if (!writing_) return Status::InvalidArgument("no write transaction is open");
  if (dirty_.empty()) {
    writing_ = false;
    originals_.clear();
    file_->Unlock();
    return Status::Ok();
  }
  Status st = WriteJournal();
  bool journal_written = st.ok();
  for (auto it = dirty_.begin(); st.ok() && it != dirty_.end(); ++it) {
    const std::uint64_t offset = static_cast<std::uint64_t>(it->first) * kPageSize;
    if (it->first != 0 && header_.database_key == 0) {
      st = file_->Write(offset, it->second->data(), kPageSize);  // stored as it is
      continue;
    }
    Page disk = *it->second;
    EncodeForDisk(it->first, &disk);
    st = file_->Write(offset, disk.data(), kPageSize);
  }
  // Other connections must see a new stamp: the pages changed.
  if (journal_written) file_->MarkChanged(stamp_);
  if (st.ok()) st = file_->Sync();
  if (st.ok()) st = EndJournal();
  if (!st.ok()) {
    stale_ = true;
    // Put the file back as it was; if even that fails the journal stays hot for the next open.
    if (journal_written) (void)RecoverJournal();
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
  writing_ = false;
  stamp_ = file_->Stamp();
  file_->Unlock();
  return Status::Ok();
}

void Pager::BeginStatement() {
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
}

void Pager::Rollback() {
  statement_ = false;
  statement_saved_.clear();
  dirty_.clear();
  originals_.clear();
  if (writing_) page_count_ = original_page_count_;
  if (writing_) file_->Unlock();
  writing_ = false;
}

}  // namespace jet
