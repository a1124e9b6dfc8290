// Files on a POSIX file system.
//
// Atomic replacement (WriteWholeFile, CopyFileTo): the new content goes to a fresh temporary file
// ".<name>.tmp-XXXXXX" in the destination's own folder (so the rename stays on one file system), which
// is written in full, given the old file's permission bits and owner, synced with fsync, and renamed
// over the destination; then the folder is synced so the rename itself is durable. Until the rename
// the old file is untouched; the rename swaps old for new in one step. On any failure before the rename
// the temporary file is removed and the old file stays whole. A crash can leave a temporary file behind,
// never a damaged destination. When the destination is a symbolic link, the file it points to is
// replaced and the link stays. Being a new file, the replacement keeps the old file's permission bits
// and owner but not its extended attributes, and a file with several hard links is replaced under this
// one name only (the other names keep the old content).
#include "platform/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/file_fault_injection.h"

namespace platform {
namespace {

std::atomic<std::int64_t> gFaultAfterBytes{-1};
std::atomic<testhooks::FaultAction> gFaultAction{testhooks::FaultAction::kFailWrite};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes and reports whether the close succeeded (a failed close can mean lost data).
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

int OpenRetry(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteAll(int fd, const std::uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;  // no progress and no reason given
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Writes the content of a temporary file, honouring an armed fault.
class TempWriter {
 public:
  explicit TempWriter(int fd) : fd_(fd) {}
  bool Write(const std::uint8_t* data, size_t size) {
    std::int64_t limit = gFaultAfterBytes.load();
    if (limit >= 0 && written_ + static_cast<std::int64_t>(size) >= limit) {
      size_t part = static_cast<size_t>(std::max<std::int64_t>(0, limit - written_));
      if (!WriteAll(fd_, data, part)) return false;
      written_ += static_cast<std::int64_t>(part);
      return Fault();
    }
    if (!WriteAll(fd_, data, size)) return false;
    written_ += static_cast<std::int64_t>(size);
    return true;
  }
  // Called when all content is written: an armed fault whose limit was not reached strikes here.
  bool Finish() { return gFaultAfterBytes.load() >= 0 ? Fault() : true; }

 private:
  bool Fault() {
    if (gFaultAction.load() == testhooks::FaultAction::kExitProcess) ::_exit(86);
    errno = EIO;
    return false;
  }
  int fd_;
  std::int64_t written_ = 0;
};

std::string ParentFolder(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path to replace: the destination itself, or, when it is a symbolic link to an existing file,
// the file the link names.
std::string ReplacementTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return resolved;
  }
  return path;
}

// The status of the system call that just failed, naming what was done to which file.
jet::Status LastError(const std::string& what, const std::string& path) {
  return jet::Status::FromErrno(errno, what + " " + path);
}

void SyncFolder(const std::string& folder) {
  int fd = OpenRetry(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename has happened either way
  ::close(fd);
}

// Replaces the file at `path` by what `produce` writes. `newMode` is the mode (before the umask) of a
// file that did not exist; an existing file keeps its permission bits and owner.
// On failure `produce` leaves errno set to the reason.
jet::Status ReplaceAtomically(const std::string& path, mode_t newMode,
                              const std::function<bool(TempWriter&)>& produce) {
  if (path.empty()) return jet::Status::InvalidArgument("no file name given");
  const std::string target = ReplacementTarget(path);
  const std::string base = BaseName(target);
  if (base.empty() || base == "." || base == "..") return jet::Status::InvalidArgument("no file name: " + path);
  const std::string folder = ParentFolder(target);

  struct stat old;
  bool hadOld = ::stat(target.c_str(), &old) == 0;
  if (hadOld && !S_ISREG(old.st_mode)) return jet::Status::InvalidArgument("not a regular file: " + target);

  std::string temp;
  FileDescriptor fd;
  for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
      return LastError("cannot get random bytes for a temporary file beside", target);
    std::string suffix;
    for (unsigned char r : random) suffix.push_back(kLetters[r % 62]);
    temp = folder + "/." + base + ".tmp-" + suffix;
    fd.Reset(OpenRetry(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, newMode));
    if (!fd.valid() && errno != EEXIST) return LastError("cannot create a temporary file beside", target);
  }
  if (!fd.valid()) return jet::Status::IoError("no free temporary file name beside " + target);

  bool ok = true;
  if (hadOld) {
    ok = ::fchmod(fd.get(), old.st_mode & 07777) == 0;
    if (ok && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
      // Keeping the owner needs privileges; without them the new file is ours, as any rewrite is.
      (void)::fchown(fd.get(), old.st_uid, old.st_gid);
      (void)::fchmod(fd.get(), old.st_mode & 07777);
    }
  }
  TempWriter writer(fd.get());
  // The first failing step names the failure; errno still holds its reason when it is read.
  const char* step = ok ? nullptr : "cannot set the permissions of the new";
  if (!step && !(produce(writer) && writer.Finish())) step = "cannot write the new";
  if (!step && ::fsync(fd.get()) != 0) step = "cannot sync the new";
  if (!fd.Close() && !step) step = "cannot close the new";
  if (!step && ::rename(temp.c_str(), target.c_str()) != 0) step = "cannot rename the new file over";
  if (step) {
    jet::Status failed = LastError(step, target);
    ::unlink(temp.c_str());
    return failed;
  }
  SyncFolder(folder);
  return jet::Status::Ok();
}

}  // namespace

namespace testhooks {
void ArmWriteFault(std::int64_t afterBytes, FaultAction action) {
  gFaultAction.store(action);
  gFaultAfterBytes.store(afterBytes < 0 ? 0 : afterBytes);
}
void DisarmWriteFault() { gFaultAfterBytes.store(-1); }
}  // namespace testhooks

bool FileExists(const std::string& path) {
  // Anything but a folder counts (a symbolic link counts by what it names).
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

Bytes ReadWholeFile(const std::string& path) {
  // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are read.
  FileDescriptor fd(OpenRetry(path.c_str(), O_RDONLY | O_NONBLOCK));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  Bytes bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

jet::Status WriteWholeFile(const std::string& path, const Bytes& bytes) {
  return ReplaceAtomically(path, 0666, [&](TempWriter& w) { return w.Write(bytes.data(), bytes.size()); });
}

jet::Status CopyFileTo(const std::string& source, const std::string& destination) {
  FileDescriptor in(OpenRetry(source.c_str(), O_RDONLY | O_NONBLOCK));
  struct stat src;
  if (!in.valid() || ::fstat(in.get(), &src) != 0) return LastError("cannot open", source);
  if (!S_ISREG(src.st_mode)) return jet::Status::InvalidArgument("not a regular file: " + source);
  // The same file under another name (relative path, "..", symbolic or hard link) is refused: the
  // device and inode numbers name a file whatever path leads to it.
  struct stat dst;
  if (::stat(destination.c_str(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
    return jet::Status::InvalidArgument("a file cannot be copied onto itself: " + destination);
  return ReplaceAtomically(destination, src.st_mode & 0777, [&](TempWriter& w) {
    std::uint8_t buffer[65536];
    for (;;) {
      ssize_t n = ::read(in.get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      if (!w.Write(buffer, static_cast<size_t>(n))) return false;
    }
  });
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

jet::Status RemoveFile(const std::string& path) {
  if (path.empty()) return jet::Status::InvalidArgument("no file name given");
  if (::unlink(path.c_str()) == 0) return jet::Status::Ok();
  if (errno == ENOENT) return jet::Status::NotFound("no file " + path);
  return LastError("cannot remove", path);
}

jet::Status WriteFileHeaderBlock(const std::string& path, const Bytes& block) {
  FileDescriptor fd(OpenRetry(path.c_str(), O_RDWR));  // no O_CREAT: a missing file stays missing
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return LastError("cannot open", path);
  if (!S_ISREG(st.st_mode)) return jet::Status::InvalidArgument("not a regular file: " + path);
  size_t done = 0;
  while (done < block.size()) {
    ssize_t n = ::pwrite(fd.get(), block.data() + done, block.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return LastError("cannot write the header of", path);
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd.get()) != 0) return LastError("cannot sync", path);
  if (!fd.Close()) return LastError("cannot close", path);
  return jet::Status::Ok();
}

bool FolderIsWritable(const std::string& folder) {
  std::string probe = folder + "/.write-probe-XXXXXX";
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::string GetProgramFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) return {};
  std::string folder = exe.parent_path().string();
  return folder;
}

}  // namespace platform
