// The lowest layer: byte access to the database file and its journal, and the few folder operations the
// layers above need (remove, rename, sync a folder, resolve a name). Everything above reads and writes
// whole pages through a FileAccess it got from a FileSystem, so tests can put the files in memory, make
// them fail, or throw away what a power cut would lose.
//
// Errors keep their kind: a full disk (ENOSPC, EDQUOT) is kDiskFull, a file or folder that may not be
// written (EROFS, EACCES, EPERM) kReadOnly, a lock held by another connection longer than the caller's
// timeout kBusy; anything else the system refuses is kIoError.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jet/status.h"

namespace jet {

// Called before every write, sync, truncation, removal and renaming with the operation and the path.
// Returning false makes the operation fail with an I/O error and leaves the file untouched, which is
// how crash tests stop a statement at its n-th write or sync.
enum class FileOp : std::uint8_t { kWrite, kSync, kTruncate, kRemove, kRename };
using FaultHook = std::function<bool(FileOp op, const std::string& path)>;

enum class LockMode : std::uint8_t { kShared, kExclusive };

// How long a connection waits for a lock another connection holds before it gives up with kBusy: long
// enough for any commit of a diary, short enough that a window does not seem to hang.
inline constexpr std::chrono::milliseconds kDefaultLockTimeout{5000};

// Which file a handle or a name reaches, whatever the spelling of its path (links, "..", relative).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

class FileAccess {
 public:
  virtual ~FileAccess() = default;
  // Reads exactly n bytes at offset; a short read (end of file) is kCorrupt.
  virtual Status Read(std::uint64_t offset, void* out, std::size_t n) = 0;
  // Reads consecutive blocks of `block` bytes into separate buffers (one system call where possible).
  virtual Status ReadBlocks(std::uint64_t offset, std::uint8_t* const* outs, std::size_t count, std::size_t block) {
    for (std::size_t i = 0; i < count; ++i) JET_RETURN_IF_ERROR(Read(offset + i * block, outs[i], block));
    return Status::Ok();
  }
  virtual Status Write(std::uint64_t offset, const void* data, std::size_t n) = 0;
  // Writes consecutive blocks of `block` bytes from separate buffers (one system call where possible).
  virtual Status WriteBlocks(std::uint64_t offset, const std::uint8_t* const* ins, std::size_t count, std::size_t block) {
    for (std::size_t i = 0; i < count; ++i) JET_RETURN_IF_ERROR(Write(offset + i * block, ins[i], block));
    return Status::Ok();
  }
  // Makes the written bytes and the size durable (not necessarily the file times).
  virtual Status Sync() = 0;
  virtual Status Truncate(std::uint64_t size) = 0;
  virtual std::uint64_t Size() const = 0;
  virtual const std::string& Path() const = 0;
  // Opened for reading only: writes fail.
  virtual bool ReadOnly() const { return false; }
  // Advisory lock between connections (in this process or others): shared for readers, exclusive for
  // the one writer. Waits at most `timeout` for other holders, then fails with kBusy (timeout zero:
  // one try). Asking for the other mode while holding one converts the lock, not atomically: it may be
  // let go in between, and after a failed conversion no lock is held. Files with a single user (in
  // memory) always succeed.
  virtual Status Lock(LockMode mode, std::chrono::milliseconds timeout) {
    (void)mode;
    (void)timeout;
    return Status::Ok();
  }
  virtual void Unlock() {}
  // The file this handle reaches (zero for files that have no place in a file system).
  virtual FileIdentity Identity() const { return {}; }
};

// What a name holds, its last part not followed when it is a symbolic link.
enum class FileKind : std::uint8_t {
  kMissing,  // nothing
  kRegular,  // a regular file
  kOther,    // a symbolic link, a FIFO, a device, a socket or a folder
};

enum class OpenMode : std::uint8_t {
  kReadOnly,   // an existing file, for reading
  kReadWrite,  // an existing file, for reading and writing
  kCreate,     // read and write; created (empty) when missing
};

// Where files live: the operating system's file system (PosixFileSystem), or one that tests provide.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens a regular file; anything else (a FIFO, a device, a folder) is refused with kIoError, without
  // waiting for a FIFO's other end.
  virtual Status Open(const std::string& path, OpenMode mode, std::unique_ptr<FileAccess>* out) = 0;
  // Opens like Open, but never through a symbolic link at the end of `path` (refused with kIoError; a
  // dangling one is not followed to create its target either).
  virtual Status OpenNoFollow(const std::string& path, OpenMode mode, std::unique_ptr<FileAccess>* out) {
    return Open(path, mode, out);
  }
  // A new file of a unique name beginning with `prefix` (a path: folder and start of the name),
  // created exclusively for reading and writing; its name in *path.
  virtual Status CreateUnique(const std::string& prefix, std::string* path, std::unique_ptr<FileAccess>* out) = 0;
  // The identity of the file a name reaches; kNotFound when there is none.
  virtual Status Identify(const std::string& path, FileIdentity* out) = 0;
  // What the name itself holds (a symbolic link at its end is kOther, not followed), and its identity.
  // Nothing there is no error: kMissing.
  virtual Status Inspect(const std::string& path, FileKind* kind, FileIdentity* id) {
    Status st = Identify(path, id);
    *kind = st.ok() ? FileKind::kRegular : FileKind::kMissing;
    return st.code() == StatusCode::kNotFound ? Status::Ok() : st;
  }
  // Removes a name; a missing one is no error.
  virtual Status Remove(const std::string& path) = 0;
  // Puts `from` in the place of `to` in one step (replacing what `to` named).
  virtual Status Rename(const std::string& from, const std::string& to) = 0;
  // Makes the creation, removal or renaming of the files in the folder of `path` durable.
  virtual Status SyncFolderOf(const std::string& path) = 0;
  // The name of an existing file with every symbolic link, "." and ".." resolved: the one spelling
  // that every path to the file shares (hard links apart).
  virtual Status Resolve(const std::string& path, std::string* out) = 0;
  // Mode bits for a new file that stands in for `like` (the source's permissions for a copy).
  virtual Status CopyPermissions(const std::string& like, FileAccess& to) {
    (void)like;
    (void)to;
    return Status::Ok();
  }
};

// The operating system's files (POSIX calls, flock locks).
FileSystem& PosixFileSystem();

bool FileExists(const std::string& path);
// Makes the creation or removal of a file in its folder durable (fsync of the folder).
Status SyncFolderOf(const std::string& path);
Status RemoveFile(const std::string& path);

// Opens an existing file (read_only) or creates/opens it for writing.
Status OpenPosixFile(const std::string& path, bool read_only, bool create, std::unique_ptr<FileAccess>* out);

// A file held in memory: for the fuzzer, tests and building databases before they are written out.
class MemoryFile final : public FileAccess {
 public:
  explicit MemoryFile(std::vector<std::uint8_t> bytes = {}, std::string name = ":memory:")
      : bytes_(std::move(bytes)), name_(std::move(name)) {}
  Status Read(std::uint64_t offset, void* out, std::size_t n) override;
  Status Write(std::uint64_t offset, const void* data, std::size_t n) override;
  Status Sync() override;
  Status Truncate(std::uint64_t size) override;
  std::uint64_t Size() const override { return bytes_.size(); }
  std::vector<std::uint8_t>& mutable_bytes() { return bytes_; }
  const std::string& Path() const override { return name_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::string name_;
};

// Installs a process-wide fault hook for writes and syncs of every FileAccess (nullptr removes it).
void SetFaultHook(FaultHook hook);
// Asks the installed hook whether the operation may go ahead.
bool FaultHookAllows(FileOp op, const std::string& path);

}  // namespace jet
