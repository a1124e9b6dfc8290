// What the user is told about the diary file at the start of a run: why it cannot be used, why the
// login backup could not be written, and that a missing rj.fdb was made anew.
#pragma once
#include <string>

#include "jet/status.h"
#include "store/diary_store.h"

namespace backup {

// What the user is told when the diary cannot be opened at the start: which file or folder, why, where
// the last good copy is, and what the start changed before it failed (as a rule nothing).
std::string StartFailureMessage(const jet::Status& failure, const std::string& programFolder,
                                const store::StartWrites& written = {});
// What the user is told when the login backup could not be written: the older backup stays.
std::string LoginBackupFailureMessage(const jet::Status& failure, const std::string& programFolder);
// What the user is told when rj.fdb was missing and the backup beside it, which holds a diary, was kept.
std::string MissingDiaryMessage(const std::string& programFolder);

}  // namespace backup
