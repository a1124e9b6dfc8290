#include "jet/file_operations.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "jet/file_lock.h"
#include "jet/journal.h"

namespace jet {
namespace {

// The database file by any path, opened for writing where that is allowed (a hot journal needs it),
// else for reading; its resolved name in *resolved.
Status OpenDatabaseFile(FileSystem& fs, const std::string& path, bool need_write, std::string* resolved,
                        std::unique_ptr<FileAccess>* file) {
  Status st = fs.Resolve(path, resolved);
  if (st.code() == StatusCode::kNotFound) return Status::IoError("cannot open " + path + ": no such file");
  JET_RETURN_IF_ERROR(st);
  st = fs.Open(*resolved, OpenMode::kReadWrite, file);
  if (st.code() == StatusCode::kReadOnly && !need_write) st = fs.Open(*resolved, OpenMode::kReadOnly, file);
  return st;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A lock held until the end of the scope.
class Held {
 public:
  explicit Held(FileAccess* file) : file_(file) {}
  ~Held() { Release(); }
  void Release() {
    if (file_) file_->Unlock();
    file_ = nullptr;
  }

 private:
  FileAccess* file_;
};

}  // namespace

Status CopyDatabaseFile(const std::string& source, const std::string& destination, const FileOperationOptions& options) {
  FileSystem& fs = options.file_system ? *options.file_system : PosixFileSystem();
  std::string resolved;
  std::unique_ptr<FileAccess> file;
  JET_RETURN_IF_ERROR(OpenDatabaseFile(fs, source, /*need_write=*/false, &resolved, &file));
  // The destination: a link keeps its place and gets its file replaced; the source itself is refused.
  std::string target = destination;
  FileIdentity existing;
  Status st = fs.Identify(destination, &existing);
  if (st.ok()) {
    if (existing == file->Identity()) {
      return Status::InvalidArgument(destination + " is the database file itself");
    }
    JET_RETURN_IF_ERROR(fs.Resolve(destination, &target));
  } else if (st.code() != StatusCode::kNotFound) {
    return st;
  }

  Journal journal(&fs, JournalPathFor(resolved), !file->ReadOnly());
  LockOutcome outcome;
  JET_RETURN_IF_ERROR(
      LockDatabaseFile(fs, *file, journal, LockMode::kShared, options.lock_timeout, HotJournal::kPlayBack, &outcome));
  Held lock(file.get());

  std::string temp;
  std::unique_ptr<FileAccess> out;
  JET_RETURN_IF_ERROR(fs.CreateUnique(FolderOf(target) + "/." + NameOf(target) + ".tmp-", &temp, &out));
  st = [&]() -> Status {
    const std::uint64_t size = file->Size();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, 1u << 20)));
    for (std::uint64_t at = 0; at < size;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
      JET_RETURN_IF_ERROR(file->Read(at, buffer.data(), n));
      JET_RETURN_IF_ERROR(out->Write(at, buffer.data(), n));
      at += n;
    }
    // The copy holds one state of the file now: writers may go on while it reaches the disk.
    lock.Release();
    JET_RETURN_IF_ERROR(fs.CopyPermissions(resolved, *out));
    JET_RETURN_IF_ERROR(out->Sync());
    out.reset();
    JET_RETURN_IF_ERROR(fs.Rename(temp, target));
    return fs.SyncFolderOf(target);
  }();
  if (!st.ok()) {
    out.reset();
    fs.Remove(temp).IgnoreError();  // a temporary file left behind would do no harm but litter
  }
  return st;
}

Status WriteDatabaseHeader(const std::string& path, const HeaderBytes& header, const FileOperationOptions& options) {
  FileSystem& fs = options.file_system ? *options.file_system : PosixFileSystem();
  std::string resolved;
  std::unique_ptr<FileAccess> file;
  JET_RETURN_IF_ERROR(OpenDatabaseFile(fs, path, /*need_write=*/true, &resolved, &file));
  Journal journal(&fs, JournalPathFor(resolved), /*may_write=*/true);
  LockOutcome outcome;
  JET_RETURN_IF_ERROR(
      LockDatabaseFile(fs, *file, journal, LockMode::kExclusive, options.lock_timeout, HotJournal::kPlayBack, &outcome));
  Held lock(file.get());
  const std::uint64_t size = file->Size();
  if (size < kPageSize) {
    std::uint8_t head[16] = {};
    if (size >= 16) JET_RETURN_IF_ERROR(file->Read(0, head, sizeof head));
    if (size >= 16 && std::memcmp(head, kJetSignature.data(), 16) == 0) {
      return Status::Corrupt(path + " is truncated: shorter than one page");
    }
    return Status::NotJet(path + " is too short to be a database");
  }
  // Bytes 0-15 and nothing else. Connections that keep page 0 see the change at their next statement:
  // they compare these bytes as well as the commit counter (pager rule 5). No commit rewrites page 0
  // from a cache, so nothing can put the old bytes back.
  JET_RETURN_IF_ERROR(file->Write(0, header.data(), header.size()));
  return file->Sync();
}

}  // namespace jet
