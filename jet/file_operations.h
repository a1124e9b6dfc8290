// Operations on a database file as a whole, under the file's lock like every statement: the snapshot
// copy (a backup taken at start-up, an export) and writing the first 16 bytes (a program's mask while
// the file is at rest, the Jet signature while it is in use). Both repair the file first when a writer
// died in the middle of a commit (file_lock.h), and wait for the lock at most the timeout (kBusy).
#pragma once
#include <chrono>
#include <string>

#include "jet/file.h"
#include "jet/header_page.h"
#include "jet/status.h"

namespace jet {

struct FileOperationOptions {
  std::chrono::milliseconds lock_timeout = kDefaultLockTimeout;
  FileSystem* file_system = nullptr;  // nullptr: the operating system's files
};

// Copies the database file's bytes as they are (a masked header stays masked) to `destination`. The
// bytes are read under the shared lock after a hot journal was played back, so the copy is one state
// of the file that a commit ended, never one torn by a writer at work nor a half-written file without
// the journal that mends it. They go to a new file in the destination's folder, which gets the
// source's permission bits, is synced and renamed over the destination; then the folder is synced. A
// destination that is a symbolic link to a file keeps the link and gets its file replaced. A
// destination that is the source itself under any spelling (relative, through links, a hard link) is
// refused with kInvalidArgument and nothing is written. Errors keep their kind (kBusy, kReadOnly,
// kDiskFull, kIoError); on failure the destination is as it was.
Status CopyDatabaseFile(const std::string& source, const std::string& destination,
                        const FileOperationOptions& options = {});

// Writes `header` over the first 16 bytes of the database file and syncs it, under the exclusive lock
// after a hot journal was played back. Nothing else in the file changes (the commit counter neither):
// connections open meanwhile see the new bytes at their next statement, which compares them with the
// ones their cache was read with. A file shorter than a page is refused (kNotJet, or kCorrupt when it begins like a Jet
// file) and left as it is.
Status WriteDatabaseHeader(const std::string& path, const HeaderBytes& header, const FileOperationOptions& options = {});

}  // namespace jet
