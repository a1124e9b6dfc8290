/*
 * Wraps the POSIX file system so that each changing operation asks the test's hook first. Files
 * opened through Open, OpenNoFollow or CreateUnique come back wrapped in FaultyFile, whose writes,
 * syncs and truncations consult FaultyFileSystem::Allows on the file's own path. Removals, renames
 * and folder syncs are checked by the file system itself. Reads, sizes, locks and lookups go
 * straight to the real one. A refused operation returns an I/O error without ever calling the real
 * one. Each FaultyFile holds a reference to its file system, which must therefore outlive every
 * file it opened.
 */
#include "support/faulty_file_system.h"

namespace testsupport {
namespace {

// The error for refused operations; its message names the operation and the path.
jet::Status Refused(const std::string& what, const std::string& path) {
  return jet::Status::IoError(what + " of " + path + " refused by the test's file system");
}

// A real file whose changes ask the file system first.
class FaultyFile final : public jet::FileAccess {
 public:
  // real is the opened file; files is consulted on each change and must outlive this object.
  FaultyFile(std::unique_ptr<jet::FileAccess> real, const FaultyFileSystem& files)
      : real_(std::move(real)), files_(files) {}
  // The unwrapped file, which CopyPermissions hands to the real file system.
  jet::FileAccess& real() { return *real_; }

  jet::Status Read(std::uint64_t offset, void* out, std::size_t n) override { return real_->Read(offset, out, n); }
  jet::Status ReadBlocks(std::uint64_t offset, std::uint8_t* const* outs, std::size_t count,
                         std::size_t block) override {
    return real_->ReadBlocks(offset, outs, count, block);
  }
  jet::Status Write(std::uint64_t offset, const void* data, std::size_t n) override {
    // The hook sees kWrite and the file's own path for single and block writes alike.
    if (!files_.Allows(jet::FileOp::kWrite, Path())) return Refused("a write", Path());
    return real_->Write(offset, data, n);
  }
  jet::Status WriteBlocks(std::uint64_t offset, const std::uint8_t* const* ins, std::size_t count,
                          std::size_t block) override {
    if (!files_.Allows(jet::FileOp::kWrite, Path())) return Refused("a write", Path());
    return real_->WriteBlocks(offset, ins, count, block);
  }
  jet::Status Sync() override {
    if (!files_.Allows(jet::FileOp::kSync, Path())) return Refused("a sync", Path());
    return real_->Sync();
  }
  jet::Status Truncate(std::uint64_t size) override {
    if (!files_.Allows(jet::FileOp::kTruncate, Path())) return Refused("a truncation", Path());
    return real_->Truncate(size);
  }
  std::uint64_t Size() const override { return real_->Size(); }
  const std::string& Path() const override { return real_->Path(); }
  bool ReadOnly() const override { return real_->ReadOnly(); }
  // Locks pass straight through, so any contention is decided by the real system.
  jet::Status Lock(jet::LockMode mode, std::chrono::milliseconds timeout) override {
    return real_->Lock(mode, timeout);
  }
  void Unlock() override { real_->Unlock(); }
  jet::FileIdentity Identity() const override { return real_->Identity(); }

 private:
  std::unique_ptr<jet::FileAccess> real_;
  const FaultyFileSystem& files_;
};

}  // namespace

// Only a successful open is wrapped; on failure *out stays as the real call left it and the status
// is returned unchanged.
jet::Status FaultyFileSystem::Wrap(jet::Status opened, std::unique_ptr<jet::FileAccess>* out) {
  if (opened.ok()) *out = std::make_unique<FaultyFile>(std::move(*out), *this);
  return opened;
}

jet::Status FaultyFileSystem::Open(const std::string& path, jet::OpenMode mode,
                                   std::unique_ptr<jet::FileAccess>* out) {
  return Wrap(real_.Open(path, mode, out), out);
}

jet::Status FaultyFileSystem::OpenNoFollow(const std::string& path, jet::OpenMode mode,
                                           std::unique_ptr<jet::FileAccess>* out) {
  return Wrap(real_.OpenNoFollow(path, mode, out), out);
}

jet::Status FaultyFileSystem::CreateUnique(const std::string& prefix, std::string* path,
                                           std::unique_ptr<jet::FileAccess>* out) {
  return Wrap(real_.CreateUnique(prefix, path, out), out);
}

jet::Status FaultyFileSystem::Identify(const std::string& path, jet::FileIdentity* out) {
  return real_.Identify(path, out);
}

jet::Status FaultyFileSystem::Inspect(const std::string& path, jet::FileKind* kind, jet::FileIdentity* id) {
  return real_.Inspect(path, kind, id);
}

jet::Status FaultyFileSystem::Remove(const std::string& path) {
  if (!Allows(jet::FileOp::kRemove, path)) return Refused("the removal", path);
  return real_.Remove(path);
}

jet::Status FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  // The hook is asked with the destination path, not the source.
  if (!Allows(jet::FileOp::kRename, to)) return Refused("the renaming", to);
  return real_.Rename(from, to);
}

jet::Status FaultyFileSystem::SyncFolderOf(const std::string& path) {
  if (!Allows(jet::FileOp::kSync, path)) return Refused("a folder sync", path);
  return real_.SyncFolderOf(path);
}

jet::Status FaultyFileSystem::Resolve(const std::string& path, std::string* out) { return real_.Resolve(path, out); }

jet::Status FaultyFileSystem::CopyPermissions(const std::string& like, jet::FileAccess& to) {
  // The real file system sets the mode through its own file, which a FaultyFile wraps.
  auto* wrapped = dynamic_cast<FaultyFile*>(&to);
  // When to is not a FaultyFile, it is passed on as it is.
  return real_.CopyPermissions(like, wrapped ? wrapped->real() : to);
}

}  // namespace testsupport
