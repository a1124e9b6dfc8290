// The lowest layer: byte access to the database file (and, later, its journal). Everything above reads
// and writes whole pages through a FileAccess, so tests can put the database in memory and inject faults.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jet/status.h"

namespace jet {

// Called before every write and sync with the operation and its running number (counted per process
// from 1 by the hook's owner). Returning false makes the operation fail with an I/O error and leaves
// the file untouched, which is how crash tests stop a statement at its n-th write or sync.
enum class FileOp : std::uint8_t { kWrite, kSync, kTruncate, kRemove };
using FaultHook = std::function<bool(FileOp op, const std::string& path)>;

// The identity of a file's contents as other connections see it: size and modification time (and
// which file). Every committing writer moves the modification time forward to a time only a commit
// sets (FileAccess::MarkChanged); such a stamp is `exact`, and an equal exact stamp means no one
// committed in between. Only an exact, equal stamp lets a connection keep its page cache.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t mtime_sec = 0;
  std::int64_t mtime_nsec = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool exact = false;
  bool operator==(const FileStamp& o) const {
    return size == o.size && mtime_sec == o.mtime_sec && mtime_nsec == o.mtime_nsec && device == o.device &&
           inode == o.inode && exact == o.exact;
  }
  // Nothing changed since `earlier`, provably.
  bool Unchanged(const FileStamp& earlier) const { return exact && *this == earlier; }
};

class FileAccess {
 public:
  virtual ~FileAccess() = default;
  // Reads exactly n bytes at offset; a short read (end of file) is an error.
  virtual Status Read(std::uint64_t offset, void* out, std::size_t n) = 0;
  // Reads consecutive blocks of `block` bytes into separate buffers (one system call where possible).
  virtual Status ReadBlocks(std::uint64_t offset, std::uint8_t* const* outs, std::size_t count, std::size_t block) {
    for (std::size_t i = 0; i < count; ++i) JET_RETURN_IF_ERROR(Read(offset + i * block, outs[i], block));
    return Status::Ok();
  }
  virtual Status Write(std::uint64_t offset, const void* data, std::size_t n) = 0;
  // Makes the written bytes and the size durable (not necessarily the file times).
  virtual Status Sync() = 0;
  virtual Status Truncate(std::uint64_t size) = 0;
  virtual std::uint64_t Size() const = 0;
  virtual const std::string& Path() const = 0;
  // Opened for reading only: writes fail (a journal is then played back through a handle of its own).
  virtual bool ReadOnly() const { return false; }
  // Advisory lock between connections (in this process or others): shared for readers, exclusive for
  // the one writer. Files in memory have a single user and always succeed.
  virtual Status Lock(bool exclusive) { (void)exclusive; return Status::Ok(); }
  virtual void Unlock() {}
  // What tells the file's contents now from its contents at an earlier statement (see FileStamp).
  virtual FileStamp Stamp() const = 0;
  // Called by a committing writer under the exclusive lock after its last write: makes Stamp() differ
  // from `before` (the stamp when the writer took the lock) and from every stamp the file had earlier.
  virtual void MarkChanged(const FileStamp& before) { (void)before; }
};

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
  std::vector<std::uint8_t>& mutable_bytes() {
    ++changes_;
    return bytes_;
  }
  const std::string& Path() const override { return name_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // Counts the changes (a file in memory has its one owner: the count is exact).
  FileStamp Stamp() const override {
    FileStamp s;
    s.size = bytes_.size();
    s.mtime_sec = static_cast<std::int64_t>(changes_);
    s.exact = true;
    return s;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t changes_ = 0;
  std::string name_;
};

// Installs a process-wide fault hook for writes and syncs of every FileAccess (nullptr removes it).
void SetFaultHook(FaultHook hook);
// Asks the installed hook whether the operation may go ahead.
bool FaultHookAllows(FileOp op, const std::string& path);

}  // namespace jet
