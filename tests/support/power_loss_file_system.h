// A file system in memory that knows what a power cut would keep: for each file the bytes that reached
// the disk (made durable by a sync) and the writes since, and for each folder the names that reached
// the disk (made durable by a sync of the folder). PowerCut() then throws away what was not synced, or
// keeps an arbitrary part of it at sector granularity, or the first block of each write, the way the fault-injection environment of
// LevelDB and the crash tests of SQLite simulate power loss. Ending the process instead (every write
// kept, synced or not) is kProcessDeath.
//
// Writes, syncs, truncations, removals and renames ask jet::FaultHookAllows first, like the engine's own
// files, so a test stops a statement at its n-th file operation with SetFaultHook and then cuts the
// power. Locks are kept per file and never wait: the file system belongs to one thread.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jet/file.h"

namespace testsupport {

class PowerLossFileSystem final : public jet::FileSystem {
 public:
  enum class Cut {
    kProcessDeath,  // everything written stays, synced or not (the process died, the machine did not)
    kLoseUnsynced,  // nothing that was not synced stays
    kTornSectors,   // of the writes not synced, each 512-byte sector stays or goes (seeded choice)
    kFirstBlocks,   // of each write not synced only its first file-system block stays (the bytes up to
                    // the first 4096-byte boundary past its start); truncations are lost
  };
  struct Node;

  PowerLossFileSystem();
  ~PowerLossFileSystem() override;

  // A durable file with these bytes (test set-up).
  void Put(const std::string& path, const std::vector<std::uint8_t>& bytes);
  // A file's bytes as the process sees them; empty when there is none.
  std::vector<std::uint8_t> Get(const std::string& path) const;
  bool Exists(const std::string& path) const;
  // The machine goes down and comes back: every file and folder keeps what `cut` says. Handles opened
  // before no longer reach the files.
  void PowerCut(Cut cut, std::uint32_t seed = 1);
  // Sync operations so far (files and folders).
  int syncs() const { return syncs_; }

  jet::Status Open(const std::string& path, jet::OpenMode mode, std::unique_ptr<jet::FileAccess>* out) override;
  jet::Status CreateUnique(const std::string& prefix, std::string* path, std::unique_ptr<jet::FileAccess>* out) override;
  jet::Status Identify(const std::string& path, jet::FileIdentity* out) override;
  jet::Status Remove(const std::string& path) override;
  jet::Status Rename(const std::string& from, const std::string& to) override;
  jet::Status SyncFolderOf(const std::string& path) override;
  jet::Status Resolve(const std::string& path, std::string* out) override;

  void CountSync() { ++syncs_; }

 private:
  std::shared_ptr<Node> NewNode();
  std::map<std::string, std::shared_ptr<Node>> names_;          // as the process sees them
  std::map<std::string, std::shared_ptr<Node>> durable_names_;  // as the disk holds them
  std::uint64_t next_inode_ = 1;
  std::uint64_t epoch_ = 0;  // moves on at each power cut: older handles are dead
  int syncs_ = 0;
  int unique_ = 0;
};

}  // namespace testsupport
