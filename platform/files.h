// Files. Whole-file writes and copies replace the destination atomically: the new bytes go to a
// temporary file in the same folder, are synced, and are renamed over the destination, so a failed or
// interrupted write leaves the old file whole.
#pragma once
#include <string>

#include "platform/bytes.h"

namespace platform {

bool FileExists(const std::string& path);
// The file's bytes; empty when the file is missing or unreadable.
Bytes ReadWholeFile(const std::string& path);
// Creates or replaces the file; false on failure (the old file, if any, is then unchanged).
bool WriteWholeFile(const std::string& path, const Bytes& bytes);
// Copies the whole file over the destination; false on failure. A copy of a file onto itself, in any
// spelling (relative path, "..", symbolic or hard link), fails and leaves the file intact.
bool CopyFileTo(const std::string& source, const std::string& destination);
// Deletes the file; false when it could not be deleted (a missing file included).
bool RemoveFile(const std::string& path);
// Writes the block over the first bytes of an existing file in place (the rest of the file and its
// length stay; a block longer than the file extends it). A missing file is not created. True when the
// whole block was written.
bool WriteFileHeaderBlock(const std::string& path, const Bytes& block);
// The folder of the running program file, without a trailing slash.
std::string GetProgramFolder();

}  // namespace platform
