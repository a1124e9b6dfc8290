/*
 * Simulates in memory a file system whose writes can be partly lost in a power cut, for tests of
 * recovery after a crash. Each Node keeps its bytes as now seen, its bytes as last synced, and its
 * unsynced writes and truncations in order. names_ maps paths to nodes as they are now, and
 * durable_names_ as they stood when a folder sync last made them durable. PowerCut rebuilds both
 * maps from the durable state, applying some unsynced operations according to the chosen Cut. It
 * also bumps an epoch, so every File opened earlier fails from then on. Writes, syncs,
 * truncations, removals and renames consult the process-wide fault hook first.
 */
#include "support/power_loss_file_system.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

// One file: its bytes now, its bytes on disk, and the writes and truncations since its last sync, in
// order (what a power cut may keep part of).
struct PowerLossFileSystem::Node {
  // An unsynced operation: either bytes written at offset, or a truncation to offset.
  struct Op {
    bool truncate = false;
    std::uint64_t offset = 0;  // truncate: the new size
    std::vector<std::uint8_t> bytes;
  };
  // Taken from next_inode_ in NewNode, so each node, including those PowerCut makes, has its own
  // identity.
  std::uint64_t inode = 0;
  std::vector<std::uint8_t> current, durable;
  std::vector<Op> unsynced;
  // Lock counts shared by every File open on this node.
  int shared_locks = 0;
  bool exclusive = false;
};

namespace {

using Node = PowerLossFileSystem::Node;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

class File final : public jet::FileAccess {
 public:
  // epoch points at the file system's counter and born records its value at opening; read-only
  // files refuse writes and truncations.
  File(PowerLossFileSystem* fs, std::shared_ptr<Node> node, std::string path, bool read_only, const std::uint64_t* epoch)
      : fs_(fs), node_(std::move(node)), path_(std::move(path)), read_only_(read_only), epoch_(epoch), born_(*epoch) {}
  // Releasing any held lock on destruction keeps the node's counts right for later opens.
  ~File() override { Unlock(); }

  jet::Status Read(std::uint64_t offset, void* out, std::size_t n) override {
    JET_RETURN_IF_ERROR(Alive());
    const auto& b = node_->current;
    // Reading past the end is reported as corruption, not as a short read, and the check is
    // written so that offset + n cannot overflow.
    if (offset > b.size() || n > b.size() - offset) return jet::Status::Corrupt("file ends early (truncated?)");
    if (n) std::memcpy(out, b.data() + offset, n);
    return jet::Status::Ok();
  }
  jet::Status Write(std::uint64_t offset, const void* data, std::size_t n) override {
    JET_RETURN_IF_ERROR(Alive());
    if (read_only_) return jet::Status::FromErrno(EBADF, "cannot write " + path_);
    if (!jet::FaultHookAllows(jet::FileOp::kWrite, path_)) return jet::Status::IoError("write refused by fault hook");
    auto& b = node_->current;
    // Writing past the end grows the file, with zero bytes filling any gap.
    if (offset + n > b.size()) b.resize(offset + n);
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::memcpy(b.data() + offset, p, n);
    // The write is recorded only after it lands in current; a refused write changes neither.
    node_->unsynced.push_back({false, offset, std::vector<std::uint8_t>(p, p + n)});
    return jet::Status::Ok();
  }
  jet::Status Sync() override {
    JET_RETURN_IF_ERROR(Alive());
    if (!jet::FaultHookAllows(jet::FileOp::kSync, path_)) return jet::Status::IoError("sync refused by fault hook");
    fs_->CountSync();
    // A sync makes the whole file's bytes durable at once and clears its history, but it does not
    // make the file's name durable; only SyncFolderOf does that.
    node_->durable = node_->current;
    node_->unsynced.clear();
    return jet::Status::Ok();
  }
  jet::Status Truncate(std::uint64_t size) override {
    JET_RETURN_IF_ERROR(Alive());
    if (read_only_) return jet::Status::FromErrno(EBADF, "cannot truncate " + path_);
    if (!jet::FaultHookAllows(jet::FileOp::kTruncate, path_)) return jet::Status::IoError("truncate refused by fault hook");
    node_->current.resize(size);
    node_->unsynced.push_back({true, size, {}});
    return jet::Status::Ok();
  }
  std::uint64_t Size() const override { return node_->current.size(); }
  const std::string& Path() const override { return path_; }
  bool ReadOnly() const override { return read_only_; }
  // The timeout is ignored and a conflict fails at once with Busy. Any lock this File already
  // holds is released first, so a failed change of mode leaves it holding none.
  jet::Status Lock(jet::LockMode mode, std::chrono::milliseconds) override {
    Unlock();
    if (mode == jet::LockMode::kExclusive) {
      if (node_->exclusive || node_->shared_locks > 0) return jet::Status::Busy(path_ + " is locked");
      node_->exclusive = true;
    } else {
      if (node_->exclusive) return jet::Status::Busy(path_ + " is locked");
      ++node_->shared_locks;
    }
    held_ = mode;
    holding_ = true;
    return jet::Status::Ok();
  }
  void Unlock() override {
    if (!holding_) return;
    if (held_ == jet::LockMode::kExclusive) {
      node_->exclusive = false;
    } else {
      --node_->shared_locks;
    }
    holding_ = false;
  }
  // Every file reports the same first field and its node's inode, so two names for one node give
  // equal identities.
  jet::FileIdentity Identity() const override { return {1, node_->inode}; }

 private:
  jet::Status Alive() const {
    // After a PowerCut every call fails, even for a name that survived, because the surviving
    // names point to new nodes.
    if (*epoch_ != born_) return jet::Status::IoError(path_ + ": the machine went down since this file was opened");
    return jet::Status::Ok();
  }
  PowerLossFileSystem* fs_;
  std::shared_ptr<Node> node_;
  std::string path_;
  bool read_only_;
  const std::uint64_t* epoch_;
  std::uint64_t born_;
  bool holding_ = false;
  jet::LockMode held_ = jet::LockMode::kShared;
};

// A small deterministic generator (the cut must be the same on every run).
std::uint32_t Mix(std::uint32_t x) {
  // Scrambles the bits of x so that consecutive inputs give unrelated outputs; only the lowest bit
  // is used below.
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

}  // namespace

PowerLossFileSystem::PowerLossFileSystem() = default;
PowerLossFileSystem::~PowerLossFileSystem() = default;

// Nodes are made only here, so their inode numbers never repeat within one file system.
std::shared_ptr<Node> PowerLossFileSystem::NewNode() {
  auto node = std::make_shared<Node>();
  node->inode = next_inode_++;
  return node;
}

// Puts a file whose bytes and name are both already durable, replacing any file of that name.
void PowerLossFileSystem::Put(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  auto node = NewNode();
  node->current = node->durable = bytes;
  names_[path] = node;
  durable_names_[path] = node;
}

// A missing file gives empty bytes, the same as an empty file; Exists tells the two apart.
std::vector<std::uint8_t> PowerLossFileSystem::Get(const std::string& path) const {
  auto it = names_.find(path);
  return it == names_.end() ? std::vector<std::uint8_t>{} : it->second->current;
}

bool PowerLossFileSystem::Exists(const std::string& path) const { return names_.count(path) != 0; }

void PowerLossFileSystem::PowerCut(Cut cut, std::uint32_t seed) {
  // The epoch is bumped first, so every File opened so far is invalidated whatever the cut.
  ++epoch_;
  if (cut == Cut::kProcessDeath) {
    // Every write reached the page cache, and the machine lives on to write it out.
    std::map<std::string, std::shared_ptr<Node>> fresh;
    for (const auto& [name, node] : names_) {
      auto n = NewNode();
      // Every current name survives with all its bytes, even names no folder sync made durable.
      // Each name gets its own new node, so two names that shared a node become two separate files
      // here, unlike with the other cuts.
      n->current = n->durable = node->current;
      fresh[name] = n;
    }
    names_ = fresh;
    durable_names_ = fresh;
    return;
  }
  // For the other cuts only durable names survive. A file created or renamed since its folder's
  // last sync disappears or keeps its old name, and a removal not yet synced is undone.
  std::map<std::string, std::shared_ptr<Node>> fresh;
  std::map<Node*, std::shared_ptr<Node>> done;  // a file under two durable names stays one file
  // The seed fixes the sequence of keep-or-lose choices, so the same seed and the same operations
  // give the same cut.
  std::uint32_t choice = seed * 0x9E3779B9U;
  for (const auto& [name, node] : durable_names_) {
    auto& out = done[node.get()];
    if (!out) {
      out = NewNode();
      std::vector<std::uint8_t> bytes = node->durable;
      if (cut == Cut::kFirstBlocks) {
        for (const Node::Op& op : node->unsynced) {
          if (op.truncate) continue;
          constexpr std::uint64_t kBlock = 4096;
          // kFirstBlocks keeps each unsynced write up to the end of the 4096-byte block it starts
          // in and loses the rest, while truncations are all lost. A write of 6000 bytes at offset
          // 1000 gives end = min(4096, 7000), so bytes 1000 to 4095 survive.
          const std::uint64_t end = std::min<std::uint64_t>((op.offset / kBlock + 1) * kBlock, op.offset + op.bytes.size());
          if (bytes.size() < end) bytes.resize(end);
          std::memcpy(bytes.data() + op.offset, op.bytes.data(), end - op.offset);
        }
      }
      if (cut == Cut::kTornSectors) {
        // Each unsynced operation is applied in order, a sector at a time, each piece kept or lost.
        for (const Node::Op& op : node->unsynced) {
          if (op.truncate) {
            // A truncation is kept or lost on a single coin flip.
            if (Mix(++choice) & 1) bytes.resize(op.offset);
            continue;
          }
          constexpr std::uint64_t kSector = 512;
          for (std::uint64_t at = op.offset; at < op.offset + op.bytes.size();) {
            // Pieces end at 512-byte boundaries. A write of 1000 bytes at offset 300 is cut into
            // 300 to 511, 512 to 1023 and 1024 to 1299, and each piece is kept or lost on its own
            // flip.
            const std::uint64_t end = std::min<std::uint64_t>((at / kSector + 1) * kSector, op.offset + op.bytes.size());
            if (Mix(++choice) & 1) {
              // A kept piece that lies past the current end grows the file, with zeros before it.
              if (bytes.size() < end) bytes.resize(end);
              std::memcpy(bytes.data() + at, op.bytes.data() + (at - op.offset), end - at);
            }
            at = end;
          }
        }
      }
      // The survivor is wholly durable with an empty history, so a second cut changes nothing
      // unless new writes follow.
      out->current = out->durable = bytes;
    }
    fresh[name] = out;
  }
  names_ = fresh;
  durable_names_ = fresh;
}

jet::Status PowerLossFileSystem::Open(const std::string& path, jet::OpenMode mode, std::unique_ptr<jet::FileAccess>* out) {
  auto it = names_.find(path);
  if (it == names_.end()) {
    if (mode != jet::OpenMode::kCreate) return jet::Status::FromErrno(ENOENT, "cannot open " + path);
    // Any mode but kCreate fails on a missing name, while kCreate on an existing name opens it as
    // it is, without emptying it. A new file exists only in names_ until its folder is synced.
    it = names_.emplace(path, NewNode()).first;
  }
  *out = std::make_unique<File>(this, it->second, path, mode == jet::OpenMode::kReadOnly, &epoch_);
  return jet::Status::Ok();
}

jet::Status PowerLossFileSystem::CreateUnique(const std::string& prefix, std::string* path,
                                              std::unique_ptr<jet::FileAccess>* out) {
  // Counts upward from the last number used and skips names already taken.
  do {
    *path = prefix + std::to_string(++unique_);
  } while (names_.count(*path));
  return Open(*path, jet::OpenMode::kCreate, out);
}

jet::Status PowerLossFileSystem::Identify(const std::string& path, jet::FileIdentity* out) {
  auto it = names_.find(path);
  if (it == names_.end()) return jet::Status::NotFound("no file " + path);
  *out = {1, it->second->inode};
  return jet::Status::Ok();
}

jet::Status PowerLossFileSystem::Remove(const std::string& path) {
  if (!jet::FaultHookAllows(jet::FileOp::kRemove, path)) return jet::Status::IoError("remove refused by fault hook");
  // Files already open on the removed node keep working on it, as with an unlinked file; removing
  // a missing name succeeds.
  names_.erase(path);
  return jet::Status::Ok();
}

jet::Status PowerLossFileSystem::Rename(const std::string& from, const std::string& to) {
  if (!jet::FaultHookAllows(jet::FileOp::kRename, to)) return jet::Status::IoError("rename refused by fault hook");
  auto it = names_.find(from);
  if (it == names_.end()) return jet::Status::FromErrno(ENOENT, "cannot rename " + from);
  // An existing file at the destination is replaced, and the node keeps its inode, so the file's
  // identity survives the rename.
  names_[to] = it->second;
  names_.erase(from);
  return jet::Status::Ok();
}

jet::Status PowerLossFileSystem::SyncFolderOf(const std::string& path) {
  if (!jet::FaultHookAllows(jet::FileOp::kSync, path)) return jet::Status::IoError("sync refused by fault hook");
  ++syncs_;
  const std::string folder = FolderOf(path);
  // Replaces this folder's durable names with exactly its current ones, so creations, removals and
  // renames in it become durable together, and other folders are untouched. A folder is the text
  // before the last '/', so a subfolder counts as a different folder.
  for (auto it = durable_names_.begin(); it != durable_names_.end();) {
    it = FolderOf(it->first) == folder ? durable_names_.erase(it) : std::next(it);
  }
  for (const auto& [name, node] : names_) {
    if (FolderOf(name) == folder) durable_names_[name] = node;
  }
  return jet::Status::Ok();
}

jet::Status PowerLossFileSystem::Resolve(const std::string& path, std::string* out) {
  // No links here: a file's name is its one spelling; folders exist where files are.
  if (names_.count(path) == 0) {
    bool folder = false;
    // Only files lying directly in the path count, so a folder that holds nothing but subfolders
    // is reported as not found.
    for (const auto& [name, node] : names_) folder = folder || FolderOf(name) == path;
    if (!folder) return jet::Status::NotFound("no file " + path);
  }
  *out = path;
  return jet::Status::Ok();
}

}  // namespace testsupport
