// Files. Whole-file writes and copies replace the destination atomically: the new bytes go to a
// temporary file in the same folder, are synced, and are renamed over the destination, so a failed or
// interrupted write leaves the old file whole. A replaced file keeps its permission bits (and, where the
// process may set it, its owner); a new file gets read-write for all less the umask. A destination that
// is a symbolic link has the file it names replaced; the link stays.
#pragma once
#include <string>

#include "jet/status.h"
#include "platform/bytes.h"

namespace platform {

// True when the path names anything but a folder; a symbolic link counts by what it names.
bool FileExists(const std::string& path);
// The file's bytes; empty when the file is missing or unreadable.
Bytes ReadWholeFile(const std::string& path);
// The operations that change files answer a jet::Status: ok, or the reason they failed (kDiskFull,
// kReadOnly, kIoError from the system's error; kInvalidArgument for a path or file of the wrong kind).

// Creates or replaces the file; on failure the old file, if any, is unchanged.
jet::Status WriteWholeFile(const std::string& path, const Bytes& bytes);
// Copies the whole file over the destination (the source must be a regular file, the destination no
// folder). A new destination takes the source's permission bits less the umask. A copy of
// a file onto itself, in any spelling (relative path, "..", symbolic or hard link), fails and leaves the
// file intact.
jet::Status CopyFileTo(const std::string& source, const std::string& destination);
// True when both paths reach one existing file, whatever their spelling (a relative path, "..", a
// symbolic or a hard link): the same device and inode. False when either reaches nothing.
bool IsSameFile(const std::string& a, const std::string& b);
// Deletes the file (a symbolic link itself, not what it names); fails when it could not be deleted (a
// missing file, kNotFound, and a folder included).
jet::Status RemoveFile(const std::string& path);
// Writes the block over the first bytes of an existing file in place (the rest of the file and its
// length stay; a block longer than the file extends it). A missing file is not created. Ok when the
// whole block was written and synced.
jet::Status WriteFileHeaderBlock(const std::string& path, const Bytes& block);
// True when a new file can be made in the folder (a probe file is made and removed again at once): false
// for a missing folder, one without write permission and one on a read-only file system.
bool FolderIsWritable(const std::string& folder);
// The folder of the running program file (links resolved), without a trailing slash; empty in the
// unlikely case that /proc/self/exe cannot be read.
std::string GetProgramFolder();

}  // namespace platform
