// The operating system's files with chosen operations failing: a jet::FileSystem to hand to the code
// under test (DiaryStore takes one) in place of the real one. Each write, sync, truncation, removal and
// renaming asks `allows` first, as a process-wide fault hook would; a refused one fails with kIoError
// and changes nothing.
#pragma once
#include <memory>
#include <string>

#include "jet/file.h"

namespace testsupport {

class FaultyFileSystem final : public jet::FileSystem {
 public:
  explicit FaultyFileSystem(jet::FaultHook allows) : allows_(std::move(allows)) {}

  jet::Status Open(const std::string& path, jet::OpenMode mode, std::unique_ptr<jet::FileAccess>* out) override;
  jet::Status OpenNoFollow(const std::string& path, jet::OpenMode mode,
                           std::unique_ptr<jet::FileAccess>* out) override;
  jet::Status CreateUnique(const std::string& prefix, std::string* path,
                           std::unique_ptr<jet::FileAccess>* out) override;
  jet::Status Identify(const std::string& path, jet::FileIdentity* out) override;
  jet::Status Inspect(const std::string& path, jet::FileKind* kind, jet::FileIdentity* id) override;
  jet::Status Remove(const std::string& path) override;
  jet::Status Rename(const std::string& from, const std::string& to) override;
  jet::Status SyncFolderOf(const std::string& path) override;
  jet::Status Resolve(const std::string& path, std::string* out) override;
  jet::Status CopyPermissions(const std::string& like, jet::FileAccess& to) override;

  bool Allows(jet::FileOp op, const std::string& path) const { return !allows_ || allows_(op, path); }

 private:
  jet::Status Wrap(jet::Status opened, std::unique_ptr<jet::FileAccess>* out);

  jet::FileSystem& real_ = jet::PosixFileSystem();
  jet::FaultHook allows_;
};

}  // namespace testsupport
