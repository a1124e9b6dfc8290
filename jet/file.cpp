#include "jet/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace jet {
namespace {

std::mutex g_hook_mutex;
FaultHook g_hook;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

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
        return Status::FromErrno(errno, "cannot read " + path_);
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
        return Status::FromErrno(errno, "cannot write " + path_);
      }
      done += static_cast<std::size_t>(r);
    }
    return Status::Ok();
  }

  Status WriteBlocks(std::uint64_t offset, const std::uint8_t* const* ins, std::size_t count, std::size_t block) override {
    if (!FaultHookAllows(FileOp::kWrite, path_)) return Status::IoError("write refused by fault hook");
    constexpr std::size_t kMaxParts = 64;
    struct iovec iov[kMaxParts];
    for (std::size_t first = 0; first < count; first += kMaxParts) {
      const std::size_t n = std::min(kMaxParts, count - first);
      for (std::size_t i = 0; i < n; ++i) iov[i] = {const_cast<std::uint8_t*>(ins[first + i]), block};
      ssize_t r;
      do {
        r = ::pwritev(fd_, iov, static_cast<int>(n), static_cast<off_t>(offset + first * block));
      } while (r < 0 && errno == EINTR);
      if (r < 0) return Status::FromErrno(errno, "cannot write " + path_);
      // A short write: the rest block by block (pwrite goes on where it stopped).
      for (std::size_t done = static_cast<std::size_t>(r); done < n * block;) {
        const std::size_t i = done / block, at = done % block;
        ssize_t w = ::pwrite(fd_, ins[first + i] + at, block - at, static_cast<off_t>(offset + (first + i) * block + at));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return Status::FromErrno(errno, "cannot write " + path_);
        done += static_cast<std::size_t>(w);
      }
    }
    return Status::Ok();
  }

  Status Sync() override {
    if (!FaultHookAllows(FileOp::kSync, path_)) return Status::IoError("sync refused by fault hook");
#if defined(__linux__)
    // The bytes and what it takes to read them back (the size, the blocks) - all that recovery needs;
    // the file's times are left to the system, which saves writing the inode when only data changed.
    if (::fdatasync(fd_) != 0) return Status::FromErrno(errno, "cannot sync " + path_);
#else
    if (::fsync(fd_) != 0) return Status::FromErrno(errno, "cannot sync " + path_);
#endif
    return Status::Ok();
  }

  Status Truncate(std::uint64_t size) override {
    if (!FaultHookAllows(FileOp::kTruncate, path_)) return Status::IoError("truncate refused by fault hook");
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return Status::FromErrno(errno, "cannot truncate " + path_);
    return Status::Ok();
  }

  std::uint64_t Size() const override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
  }

  const std::string& Path() const override { return path_; }
  bool ReadOnly() const override { return read_only_; }

  Status Lock(LockMode mode, std::chrono::milliseconds timeout) override {
    // flock waits without end; a holder that stopped (a process halted in a debugger, a frozen
    // machine on a network share) would hang every other connection. So try, and wait in growing
    // steps until the time is up. Trying alone would let readers that follow each other without a
    // gap shut a writer out for good; so whoever waits holds a gate first - readers together, a writer
    // alone - and newcomers queue at the gate while a writer waits for the readers already in.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Status st = Retry(deadline, timeout, [&] { return Gate(mode == LockMode::kExclusive ? F_WRLCK : F_RDLCK); });
    if (!st.ok()) return st;
    const int op = (mode == LockMode::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    st = Retry(deadline, timeout, [&] { return ::flock(fd_, op) == 0 ? 0 : errno; });
    Gate(F_UNLCK);
    return st;
  }
  void Unlock() override { ::flock(fd_, LOCK_UN); }

  FileIdentity Identity() const override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }

  int fd() const { return fd_; }

 private:
  // The gate: a lock on one byte far past any data (locks of open file descriptions, which flock's
  // locks do not meet). 0 when taken (or when the handle cannot take it: a write lock needs a handle
  // open for writing, and a reader repairing a file goes without), else errno.
  int Gate(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(1) << 62;
    range.l_len = 1;
    if (::fcntl(fd_, F_OFD_SETLK, &range) == 0) return 0;
    return errno == EAGAIN || errno == EACCES || errno == EINTR ? EWOULDBLOCK : 0;
  }

  // Runs `attempt` (0: done, EWOULDBLOCK: held by another, else errno) until done or the deadline.
  template <class Attempt>
  Status Retry(std::chrono::steady_clock::time_point deadline, std::chrono::milliseconds timeout, Attempt attempt) {
    std::chrono::microseconds pause{200};
    for (;;) {
      const int error = attempt();
      if (error == 0) return Status::Ok();
      if (error == EINTR) continue;
      if (error != EWOULDBLOCK) return Status::FromErrno(error, "cannot lock " + path_);
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) {
        return Status::Busy(path_ + " is in use by another connection (waited " + std::to_string(timeout.count()) +
                            " ms for its lock)");
      }
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
      pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
    }
  }

  int fd_;
  std::string path_;
  bool read_only_;
};

class Posix final : public FileSystem {
 public:
  Status Open(const std::string& path, OpenMode mode, std::unique_ptr<FileAccess>* out) override {
    return OpenFile(path, mode, 0, out);
  }

  Status OpenNoFollow(const std::string& path, OpenMode mode, std::unique_ptr<FileAccess>* out) override {
    return OpenFile(path, mode, O_NOFOLLOW, out);
  }

  Status CreateUnique(const std::string& prefix, std::string* path, std::unique_ptr<FileAccess>* out) override {
    std::string name = prefix + "XXXXXX";
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return Status::FromErrno(errno, "cannot create a file in " + FolderOf(prefix));
    *path = name;
    return Adopt(fd, name, false, out);
  }

  Status Identify(const std::string& path, FileIdentity* out) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return Status::NotFound("no file " + path);
      return Status::FromErrno(errno, "cannot look at " + path);
    }
    *out = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return Status::Ok();
  }

  Status Inspect(const std::string& path, FileKind* kind, FileIdentity* id) override {
    struct stat st {};
    *kind = FileKind::kMissing;
    *id = {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return Status::Ok();
      return Status::FromErrno(errno, "cannot look at " + path);
    }
    *kind = S_ISREG(st.st_mode) ? FileKind::kRegular : FileKind::kOther;
    *id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return Status::Ok();
  }

  Status Remove(const std::string& path) override { return RemoveFile(path); }

  Status Rename(const std::string& from, const std::string& to) override {
    if (!FaultHookAllows(FileOp::kRename, to)) return Status::IoError("rename refused by fault hook");
    if (::rename(from.c_str(), to.c_str()) != 0) return Status::FromErrno(errno, "cannot rename " + from + " to " + to);
    return Status::Ok();
  }

  Status SyncFolderOf(const std::string& path) override { return jet::SyncFolderOf(path); }

  Status Resolve(const std::string& path, std::string* out) override {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
      if (errno == ENOENT || errno == ENOTDIR) return Status::NotFound("no file " + path);
      return Status::FromErrno(errno, "cannot resolve " + path);
    }
    *out = resolved;
    std::free(resolved);
    return Status::Ok();
  }

  Status CopyPermissions(const std::string& like, FileAccess& to) override {
    struct stat st {};
    if (::stat(like.c_str(), &st) != 0) return Status::FromErrno(errno, "cannot look at " + like);
    auto* file = dynamic_cast<PosixFile*>(&to);
    if (file == nullptr) return Status::Ok();
    if (::fchmod(file->fd(), st.st_mode & 07777) != 0) return Status::FromErrno(errno, "cannot set the mode of " + to.Path());
    return Status::Ok();
  }

 private:
  static Status OpenFile(const std::string& path, OpenMode mode, int extra_flags, std::unique_ptr<FileAccess>* out) {
    int flags = mode == OpenMode::kReadOnly ? O_RDONLY : O_RDWR;
    if (mode == OpenMode::kCreate) flags |= O_CREAT;
    // Without O_NONBLOCK, opening a FIFO for reading waits for a writer that may never come; the file
    // is refused below anyway when it is not a regular file.
    flags |= O_CLOEXEC | O_NONBLOCK | extra_flags;
    int fd;
    do {
      fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ELOOP && (extra_flags & O_NOFOLLOW)) {
      return Status::IoError(path + " is a symbolic link, not a file of its own");
    }
    if (fd < 0) return Status::FromErrno(errno, "cannot open " + path);
    JET_RETURN_IF_ERROR(Adopt(fd, path, mode == OpenMode::kReadOnly, out));
    // Ordinary blocking reads and writes from here on (the flag means nothing to a regular file on
    // Linux, but it might elsewhere).
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return Status::Ok();
  }

  static Status Adopt(int fd, const std::string& path, bool read_only, std::unique_ptr<FileAccess>* out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return Status::IoError(path + " is not a regular file");
    }
    *out = std::make_unique<PosixFile>(fd, path, read_only);
    return Status::Ok();
  }
};

}  // namespace

FileSystem& PosixFileSystem() {
  static Posix posix;
  return posix;
}

Status OpenPosixFile(const std::string& path, bool read_only, bool create, std::unique_ptr<FileAccess>* out) {
  OpenMode mode = read_only ? OpenMode::kReadOnly : create ? OpenMode::kCreate : OpenMode::kReadWrite;
  return PosixFileSystem().Open(path, mode, out);
}

Status MemoryFile::Read(std::uint64_t offset, void* out, std::size_t n) {
  if (offset > bytes_.size() || n > bytes_.size() - offset) return Status::Corrupt("file ends early (truncated?)");
  if (n) std::memcpy(out, bytes_.data() + offset, n);
  return Status::Ok();
}

Status MemoryFile::Write(std::uint64_t offset, const void* data, std::size_t n) {
  if (!FaultHookAllows(FileOp::kWrite, name_)) return Status::IoError("write refused by fault hook");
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
  bytes_.resize(size);
  return Status::Ok();
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

Status SyncFolderOf(const std::string& path) {
  if (!FaultHookAllows(FileOp::kSync, path)) return Status::IoError("sync refused by fault hook");
  const std::string dir = FolderOf(path);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno, "cannot open folder " + dir);
  int r = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  // Some file systems do not sync folders (EINVAL): there the name is as durable as it gets.
  if (r != 0 && error != EINVAL) return Status::FromErrno(error, "cannot sync folder " + dir);
  return Status::Ok();
}

Status RemoveFile(const std::string& path) {
  if (!FaultHookAllows(FileOp::kRemove, path)) return Status::IoError("remove refused by fault hook");
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Status::FromErrno(errno, "cannot remove " + path);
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
