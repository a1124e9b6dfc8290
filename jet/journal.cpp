#include "jet/journal.h"

#include <cstring>

#include "jet/bytes.h"
#include "jet/header_page.h"

namespace jet {
namespace {

// Journals of this layout carry commit stamps and end with a checksum computed four words at a time;
// those of earlier builds have no stamps, "JetJrnl2" with the same checksum and "JetJrnl1" with FNV-1a
// over every byte. All three are played back.
constexpr char kJournalMagic[8] = {'J', 'e', 't', 'J', 'r', 'n', 'l', '3'};
constexpr char kJournalMagicUnstamped[8] = {'J', 'e', 't', 'J', 'r', 'n', 'l', '2'};
constexpr char kJournalMagicBytewise[8] = {'J', 'e', 't', 'J', 'r', 'n', 'l', '1'};
constexpr std::size_t kJournalHeader = 32;          // magic, original page count, record count, stamps
constexpr std::size_t kUnstampedJournalHeader = 16;  // magic, original page count, record count
constexpr std::size_t kJournalRecord = 4 + kPageSize;

std::uint64_t BytewiseChecksum(const std::uint8_t* p, std::size_t n) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < n; ++i) {  // FNV-1a
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

std::uint64_t Le64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(Le32(p)) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

// A checksum that changes with any change of the bytes: four independent lanes take 8-byte words in
// turn (multiply, rotate, multiply), so the processor works on four at once; the lanes, the length and
// the last bytes are mixed together at the end. Byte by byte, checksumming a commit's journal cost as
// much as a tenth of the insert it belonged to.
std::uint64_t Checksum(const std::uint8_t* p, std::size_t n) {
  constexpr std::uint64_t k1 = 0x9E3779B185EBCA87ull, k2 = 0xC2B2AE3D27D4EB4Full, k3 = 0x165667B19E3779F9ull;
  std::uint64_t lane[4] = {k1 + k2, k2, 0, 0 - k1};
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (int l = 0; l < 4; ++l) lane[l] = Rotl(lane[l] + Le64(p + i + 8 * l) * k2, 31) * k1;
  }
  std::uint64_t h = Rotl(lane[0], 1) + Rotl(lane[1], 7) + Rotl(lane[2], 12) + Rotl(lane[3], 18) + n;
  for (; i + 8 <= n; i += 8) h = Rotl(h ^ (Rotl(Le64(p + i) * k2, 31) * k1), 27) * k1 + k3;
  for (; i < n; ++i) h = Rotl(h ^ (p[i] * k3), 11) * k1;
  h ^= h >> 33;
  h *= k2;
  h ^= h >> 29;
  h *= k3;
  return h ^ (h >> 32);
}

}  // namespace

std::uint64_t JournalChecksum(const std::uint8_t* p, std::size_t n) { return Checksum(p, n); }

Journal::Journal(FileSystem* fs, std::string path, bool may_write)
    : fs_(fs), path_(std::move(path)), may_write_(may_write), memory_({}, ":journal:") {}

Status Journal::Attach(Access access) {
  FileKind kind = FileKind::kMissing;
  FileIdentity id;
  JET_RETURN_IF_ERROR(fs_->Inspect(path_, &kind, &id));
  if (kind == FileKind::kOther) {
    // Not a journal this engine made: never opened (journal.h). A connection that only reads leaves
    // it for one that writes, which removes the name.
    Close();
    if (!may_write_ && access == Access::kRead) return Status::NotFound(path_ + " is not a journal");
    JET_RETURN_IF_ERROR(fs_->Remove(path_));
    kind = FileKind::kMissing;
  }
  if (kind == FileKind::kMissing) {
    Close();
    if (access != Access::kCreate) return Status::NotFound("no journal " + path_);
    JET_RETURN_IF_ERROR(fs_->OpenNoFollow(path_, OpenMode::kCreate, &file_));
    identity_ = file_->Identity();
    file_writable_ = true;
    name_synced_ = false;
    return Status::Ok();
  }
  if (file_ && identity_ == id && (file_writable_ || access == Access::kRead)) return Status::Ok();
  // Another file by that name now (a connection that closed removed ours, another made a new one), or
  // this one is to be written.
  Close();
  Status st;
  if (may_write_ || access != Access::kRead) {
    st = fs_->OpenNoFollow(path_, OpenMode::kReadWrite, &file_);
    file_writable_ = st.ok();
    if (!st.ok() && (access != Access::kRead || st.code() != StatusCode::kReadOnly)) return st;
  }
  if (!file_) JET_RETURN_IF_ERROR(fs_->OpenNoFollow(path_, OpenMode::kReadOnly, &file_));
  identity_ = file_->Identity();
  name_synced_ = false;
  return Status::Ok();
}

void Journal::Close() {
  file_.reset();
  identity_ = {};
  file_writable_ = false;
  name_synced_ = false;
}

bool Journal::FileExists() {
  if (in_memory()) return !memory_.bytes().empty();
  FileKind kind = FileKind::kMissing;
  FileIdentity id;
  return fs_->Inspect(path_, &kind, &id).ok() && kind != FileKind::kMissing;
}

Status Journal::Read(FileAccess& db, bool* hot, JournalContents* contents) {
  *hot = false;
  FileAccess* f = &memory_;
  if (!in_memory()) {
    Status st = Attach(Access::kRead);
    if (st.code() == StatusCode::kNotFound) return Status::Ok();
    JET_RETURN_IF_ERROR(st);
    f = file_.get();
  }
  const std::uint64_t size = f->Size();
  if (size < kUnstampedJournalHeader + 8) return Status::Ok();
  std::uint8_t magic[8];
  JET_RETURN_IF_ERROR(f->Read(0, magic, sizeof magic));
  const bool stamped = std::memcmp(magic, kJournalMagic, 8) == 0;
  const bool bytewise = std::memcmp(magic, kJournalMagicBytewise, 8) == 0;
  if (!stamped && !bytewise && std::memcmp(magic, kJournalMagicUnstamped, 8) != 0) {
    return Status::Ok();  // void (or no journal at all)
  }
  const std::size_t head_size = stamped ? kJournalHeader : kUnstampedJournalHeader;
  if (size < head_size + 8) return Status::Ok();
  std::uint8_t head[kJournalHeader];
  JET_RETURN_IF_ERROR(f->Read(0, head, head_size));
  const std::uint64_t records = Le32(head + 12);
  const std::uint64_t body = head_size + records * kJournalRecord;
  if (body + 8 > size) return Status::Ok();  // never written whole
  std::optional<CommitStamp> before;
  if (stamped) {
    // The database must carry one of the journal's stamps (journal.h) - looked at before the records
    // are read, which for a journal of another file or another time is work for nothing.
    before = CommitStamp{Le32(head + 16), Le32(head + 20)};
    const CommitStamp after{Le32(head + 24), Le32(head + 28)};
    CommitStamp now;
    JET_RETURN_IF_ERROR(ReadCommitStamp(db, &now));
    if (!(now == *before) && !(now == after)) return Status::Ok();
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(body + 8));
  JET_RETURN_IF_ERROR(f->Read(0, bytes.data(), bytes.size()));
  const std::uint64_t sum = bytewise ? BytewiseChecksum(bytes.data(), static_cast<std::size_t>(body))
                                     : Checksum(bytes.data(), static_cast<std::size_t>(body));
  if (Le32(bytes.data() + body) != static_cast<std::uint32_t>(sum) ||
      Le32(bytes.data() + body + 4) != static_cast<std::uint32_t>(sum >> 32)) {
    return Status::Ok();  // never synced whole: the database was not touched
  }
  *hot = true;
  if (contents == nullptr) return Status::Ok();
  contents->original_page_count = Le32(bytes.data() + 8);
  contents->before = before;
  contents->records.clear();
  contents->records.reserve(static_cast<std::size_t>(records));
  for (std::size_t r = 0; r < records; ++r) {
    const std::uint8_t* rec = bytes.data() + head_size + r * kJournalRecord;
    auto image = std::make_shared<Page>();
    std::memcpy(image->data(), rec + 4, kPageSize);
    contents->records.emplace_back(Le32(rec), std::move(image));
  }
  return Status::Ok();
}

Status Journal::Write(std::uint32_t original_page_count, const std::map<std::uint32_t, PageRef>& originals,
                      const CommitStamp& before, const CommitStamp& after) {
  // One buffer for the whole journal, kept from commit to commit.
  std::vector<std::uint8_t>& j = buffer_;
  j.resize(kJournalHeader + originals.size() * kJournalRecord + 8);
  std::memcpy(j.data(), kJournalMagic, 8);
  PutLe32(j.data() + 8, original_page_count);
  PutLe32(j.data() + 12, static_cast<std::uint32_t>(originals.size()));
  PutLe32(j.data() + 16, before.counter);
  PutLe32(j.data() + 20, before.tag);
  PutLe32(j.data() + 24, after.counter);
  PutLe32(j.data() + 28, after.tag);
  std::size_t pos = kJournalHeader;
  for (const auto& [pgno, image] : originals) {
    PutLe32(j.data() + pos, pgno);
    std::memcpy(j.data() + pos + 4, image->data(), kPageSize);
    pos += kJournalRecord;
  }
  const std::uint64_t sum = Checksum(j.data(), pos);
  PutLe32(j.data() + pos, static_cast<std::uint32_t>(sum));
  PutLe32(j.data() + pos + 4, static_cast<std::uint32_t>(sum >> 32));
  if (in_memory()) {
    JET_RETURN_IF_ERROR(memory_.Truncate(0));
    JET_RETURN_IF_ERROR(memory_.Write(0, j.data(), j.size()));
    return memory_.Sync();
  }
  JET_RETURN_IF_ERROR(Attach(Access::kCreate));
  // Pager rule 1: the images, and the journal's name, are durable before any page is overwritten.
  JET_RETURN_IF_ERROR(file_->Write(0, j.data(), j.size()));
  JET_RETURN_IF_ERROR(file_->Sync());
  if (!name_synced_) {
    JET_RETURN_IF_ERROR(fs_->SyncFolderOf(path_));
    name_synced_ = true;
  }
  return Status::Ok();
}

Status Journal::Void() {
  // The whole head, stamps and all: no torn write of a later journal can bring this one back (journal.h).
  static constexpr std::uint8_t kVoid[kJournalHeader] = {};
  if (in_memory()) return memory_.Truncate(0);
  JET_RETURN_IF_ERROR(Attach(Access::kWrite));
  // Pager rule 3: the void magic on the disk is the commit point.
  JET_RETURN_IF_ERROR(file_->Write(0, kVoid, sizeof kVoid));
  return file_->Sync();
}

Status Journal::Remove() {
  if (in_memory()) return memory_.Truncate(0);
  Close();
  return fs_->Remove(path_);
}

Status JournalPathOf(const std::string& database_path, std::string* out, FileSystem* fs) {
  FileSystem& files = fs ? *fs : PosixFileSystem();
  std::string resolved;
  Status st = files.Resolve(database_path, &resolved);
  if (st.code() == StatusCode::kNotFound) {
    const std::size_t slash = database_path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : database_path.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? database_path : database_path.substr(slash + 1);
    JET_RETURN_IF_ERROR(files.Resolve(folder, &resolved));
    resolved += (resolved.size() > 1 ? "/" : "") + name;
  } else {
    JET_RETURN_IF_ERROR(st);
  }
  *out = JournalPathFor(resolved);
  return Status::Ok();
}

Status PlayBackJournal(FileSystem& fs, FileAccess& db, Journal& journal, const JournalContents& contents) {
  // A connection that only reads must repair the file all the same before it reads it: through a
  // handle of its own that may write (the same file, not one put in its place since).
  FileAccess* target = &db;
  std::unique_ptr<FileAccess> writable;
  if (db.ReadOnly()) {
    JET_RETURN_IF_ERROR(fs.Open(db.Path(), OpenMode::kReadWrite, &writable));
    if (!(writable->Identity() == db.Identity())) {
      return Status::Busy("the database file was replaced while a journal was left to play back");
    }
    target = writable.get();
  }
  for (const auto& [pgno, image] : contents.records) {
    JET_RETURN_IF_ERROR(target->Write(static_cast<std::uint64_t>(pgno) * kPageSize, image->data(), kPageSize));
  }
  JET_RETURN_IF_ERROR(target->Truncate(static_cast<std::uint64_t>(contents.original_page_count) * kPageSize));
  // The file is again byte for byte what it was before the transaction, its commit stamp too (pager
  // rule 5): connections that kept pages of it from before may keep them, and a playback stopped here
  // finds the journal still hot beside the file and is done again. A journal of an earlier build knows
  // no stamp: the counter moves on, and every connection reads the file again.
  if (contents.before) {
    JET_RETURN_IF_ERROR(WriteCommitStamp(*target, *contents.before));
  } else {
    JET_RETURN_IF_ERROR(BumpCommitCounter(*target));
  }
  // The pages are back for good before the journal that could put them back again goes (pager rule 4).
  JET_RETURN_IF_ERROR(target->Sync());
  JET_RETURN_IF_ERROR(journal.Void());
  return journal.Remove();
}

}  // namespace jet
