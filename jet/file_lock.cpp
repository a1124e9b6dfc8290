#include "jet/file_lock.h"

#include <algorithm>

namespace jet {

Status CheckFileAtItsName(FileSystem& fs, FileAccess& db) {
  const FileIdentity mine = db.Identity();
  if (mine == FileIdentity{}) return Status::Ok();
  FileIdentity there;
  Status st = fs.Identify(db.Path(), &there);
  if (st.code() == StatusCode::kNotFound) {
    return Status::IoError(db.Path() + " was removed or renamed while it was open");
  }
  JET_RETURN_IF_ERROR(st);
  if (!(there == mine)) return Status::IoError(db.Path() + " was replaced by another file while it was open");
  return Status::Ok();
}

Status LockDatabaseFile(FileSystem& fs, FileAccess& db, Journal& journal, LockMode mode,
                        std::chrono::milliseconds timeout, HotJournal policy, LockOutcome* outcome) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  auto remaining = [&] {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
  };
  *outcome = LockOutcome{};
  for (;;) {
    JET_RETURN_IF_ERROR(db.Lock(mode, remaining()));
    Status st = CheckFileAtItsName(fs, db);
    if (!st.ok()) {
      db.Unlock();
      outcome->replaced = true;
      return st;
    }
    // Under any lock no writer is at work: a hot journal is one whose writer died.
    bool hot = false;
    st = journal.Read(db, &hot, policy == HotJournal::kReadThrough ? &outcome->contents : nullptr);
    if (!st.ok() || !hot) {
      if (!st.ok()) db.Unlock();
      return st;
    }
    if (policy == HotJournal::kReadThrough) {
      outcome->hot = true;
      return Status::Ok();
    }
    if (mode == LockMode::kShared) {
      // Only the exclusive holder may repair the file. Another connection may repair it in between.
      db.Unlock();
      JET_RETURN_IF_ERROR(db.Lock(LockMode::kExclusive, remaining()));
    }
    JournalContents contents;
    st = journal.Read(db, &hot, &contents);
    if (st.ok() && hot) st = PlayBackJournal(fs, db, journal, contents);
    if (!st.ok()) {
      db.Unlock();
      return st;
    }
    outcome->played_back = outcome->played_back || hot;
    if (mode == LockMode::kExclusive) return Status::Ok();
    // Back to the shared lock: a writer may come and go (and die) in between, so look again.
    db.Unlock();
  }
}

}  // namespace jet
