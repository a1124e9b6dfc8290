#include "jet/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/uio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstring>
#include <mutex>

namespace jet {
namespace {

std::mutex g_hook_mutex;
FaultHook g_hook;

class PosixFile final : public FileAccess {
 public:
  PosixFile(int fd, std::string path, bool read_only) : fd_(fd), path_(std::move(path)), read_only_(read_only) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  Status Read(std::uint64_t offset, void* out, std::size_t n) override {
    auto* p = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < n) {
      ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return Status::IoError("read failed: " + std::string(std::strerror(errno)));
      }
      if (r == 0) return Status::Corrupt("file ends early (truncated?)");
      done += static_cast<std::size_t>(r);
    }
    return Status::Ok();
  }

  Status ReadBlocks(std::uint64_t offset, std::uint8_t* const* outs, std::size_t count, std::size_t block) override {
    if (count == 0) return Status::Ok();
    struct iovec iov[64];
    if (count > 64) return FileAccess::ReadBlocks(offset, outs, count, block);
    for (std::size_t i = 0; i < count; ++i) iov[i] = {outs[i], block};
    ssize_t r;
    do {
      r = ::preadv(fd_, iov, static_cast<int>(count), static_cast<off_t>(offset));
    } while (r < 0 && errno == EINTR);
    if (r == static_cast<ssize_t>(count * block)) return Status::Ok();
    // A short or failed read: fall back to reading block by block for a precise error.
    return FileAccess::ReadBlocks(offset, outs, count, block);
  }

  Status Write(std::uint64_t offset, const void* data, std::size_t n) override {
    if (!FaultHookAllows(FileOp::kWrite, path_)) return Status::IoError("write refused by fault hook");
    auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < n) {
      ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return Status::IoError("write failed: " + std::string(std::strerror(errno)));
      }
      done += static_cast<std::size_t>(r);
    }
    return Status::Ok();
  }

  Status Sync() override {
    if (!FaultHookAllows(FileOp::kSync, path_)) return Status::IoError("sync refused by fault hook");
#if defined(__linux__)
    // The bytes and what it takes to read them back (the size, the blocks) - all that recovery needs;
    // the file's times are left to the system, which saves writing the inode when only data changed.
    if (::fdatasync(fd_) != 0) return Status::IoError("sync failed: " + std::string(std::strerror(errno)));
#else
    if (::fsync(fd_) != 0) return Status::IoError("sync failed: " + std::string(std::strerror(errno)));
#endif
    return Status::Ok();
  }

  Status Truncate(std::uint64_t size) override {
    if (!FaultHookAllows(FileOp::kTruncate, path_)) return Status::IoError("truncate refused by fault hook");
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      return Status::IoError("truncate failed: " + std::string(std::strerror(errno)));
    }
    return Status::Ok();
  }

  std::uint64_t Size() const override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
  }

  const std::string& Path() const override { return path_; }
  bool ReadOnly() const override { return read_only_; }

  Status Lock(bool exclusive) override {
    while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
      if (errno != EINTR) return Status::Busy("cannot lock " + path_ + ": " + std::strerror(errno));
    }
    return Status::Ok();
  }
  void Unlock() override { ::flock(fd_, LOCK_UN); }

  FileStamp Stamp() const override {
    struct stat st {};
    FileStamp s;
    if (::fstat(fd_, &st) != 0) return s;  // not exact: nothing is kept
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.mtime_sec = st.st_mtim.tv_sec;
    s.mtime_nsec = st.st_mtim.tv_nsec;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.exact = IsCommitTime(st.st_mtim.tv_nsec);
    return s;
  }

  void MarkChanged(const FileStamp& before) override {
    // The time the writes gave the file is the clock's coarse tick, which two commits in one tick
    // share. Set it instead to now - and past the time the commit found - with 999 as its last three
    // digits of nanoseconds: the mark of a time a commit set. Only such times are trusted, so where
    // the time cannot be set so (file systems that keep coarser times, a writer not allowed to set
    // times), the commit leaves an unmarked time and every connection reads the file again.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t before_ns = before.mtime_sec * 1000000000 + before.mtime_nsec;
    std::int64_t t = std::max(static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec, before_ns + 1);
    t += 999 - t % 1000;
    struct timespec times[2] = {{0, UTIME_OMIT},
                                {static_cast<time_t>(t / 1000000000), static_cast<long>(t % 1000000000)}};
    if (::futimens(fd_, times) == 0) {
      FileStamp after = Stamp();
      if (after.exact && after.mtime_sec == times[1].tv_sec && after.mtime_nsec == times[1].tv_nsec) return;
    }
    // Not set as asked: make sure the time is an unmarked one (the system's "now" ends in 999 once in
    // a thousand times; then ask again).
    times[1] = {0, UTIME_NOW};
    for (int attempt = 0; attempt < 64; ++attempt) {
      if (::futimens(fd_, times) != 0 || !Stamp().exact) return;
    }
  }

 private:
  static bool IsCommitTime(long nsec) { return nsec % 1000 == 999; }
  int fd_;
  std::string path_;
  bool read_only_;
};

}  // namespace

Status OpenPosixFile(const std::string& path, bool read_only, bool create, std::unique_ptr<FileAccess>* out) {
  int flags = read_only ? O_RDONLY : O_RDWR;
  if (create && !read_only) flags |= O_CREAT;
  flags |= O_CLOEXEC;
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return Status::IoError("cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::IoError(path + " is not a regular file");
  }
  *out = std::make_unique<PosixFile>(fd, path, read_only);
  return Status::Ok();
}

Status MemoryFile::Read(std::uint64_t offset, void* out, std::size_t n) {
  if (offset > bytes_.size() || n > bytes_.size() - offset) return Status::Corrupt("file ends early (truncated?)");
  if (n) std::memcpy(out, bytes_.data() + offset, n);
  return Status::Ok();
}

Status MemoryFile::Write(std::uint64_t offset, const void* data, std::size_t n) {
  if (!FaultHookAllows(FileOp::kWrite, name_)) return Status::IoError("write refused by fault hook");
  ++changes_;
  if (offset + n > bytes_.size()) bytes_.resize(offset + n);
  if (n) std::memcpy(bytes_.data() + offset, data, n);
  return Status::Ok();
}

Status MemoryFile::Sync() {
  if (!FaultHookAllows(FileOp::kSync, name_)) return Status::IoError("sync refused by fault hook");
  return Status::Ok();
}

Status MemoryFile::Truncate(std::uint64_t size) {
  if (!FaultHookAllows(FileOp::kTruncate, name_)) return Status::IoError("truncate refused by fault hook");
  ++changes_;
  bytes_.resize(size);
  return Status::Ok();
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

Status SyncFolderOf(const std::string& path) {
  if (!FaultHookAllows(FileOp::kSync, path)) return Status::IoError("sync refused by fault hook");
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::IoError("cannot open folder " + dir + ": " + std::strerror(errno));
  int r = ::fsync(fd);
  ::close(fd);
  if (r != 0) return Status::IoError("cannot sync folder " + dir + ": " + std::strerror(errno));
  return Status::Ok();
}

Status RemoveFile(const std::string& path) {
  if (!FaultHookAllows(FileOp::kRemove, path)) return Status::IoError("remove refused by fault hook");
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Status::IoError("cannot remove " + path + ": " + std::strerror(errno));
  }
  return Status::Ok();
}

void SetFaultHook(FaultHook hook) {
  std::lock_guard<std::mutex> lock(g_hook_mutex);
  g_hook = std::move(hook);
}

bool FaultHookAllows(FileOp op, const std::string& path) {
  std::lock_guard<std::mutex> lock(g_hook_mutex);
  return !g_hook || g_hook(op, path);
}

}  // namespace jet
