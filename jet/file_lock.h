// Taking a database file's lock: the one place where a connection - or an operation on the whole file -
// finds and repairs what a writer that died in the middle of a commit left behind.
#pragma once
#include <chrono>

#include "jet/file.h"
#include "jet/journal.h"
#include "jet/status.h"

namespace jet {

enum class HotJournal : std::uint8_t {
  kPlayBack,     // repair the file (under the exclusive lock) before the lock is handed to the caller
  kReadThrough,  // write nothing: hand the journal's contents to the caller, who reads through them
};

struct LockOutcome {
  bool played_back = false;  // a hot journal was played back (the file changed)
  bool replaced = false;     // refused: `db` is no longer the file at its name (see CheckFileAtItsName)
  bool hot = false;          // kReadThrough: a hot journal is there, its records in `contents`
  JournalContents contents;
};

// Whether `db` is still the file its name (db.Path()) reaches: a file renamed over it, or its removal,
// leaves a handle to a file no one will find again, and what is written through it is lost. kIoError
// when it is not. Handles with no place in a file system (zero identity) always pass.
Status CheckFileAtItsName(FileSystem& fs, FileAccess& db);

// Takes the lock on `db` in `mode`, waiting at most `timeout` in all (else kBusy), with no hot journal
// left beside the file unless `policy` is kReadThrough. Playing back needs the exclusive lock: a
// shared request lets go of its lock, repairs under the exclusive one and asks again. On failure no
// lock is held. A `db` that is no longer the file at its name is refused before any journal is looked at
// (the journal by that name belongs to the file that is there now): kIoError, outcome->replaced.
Status LockDatabaseFile(FileSystem& fs, FileAccess& db, Journal& journal, LockMode mode,
                        std::chrono::milliseconds timeout, HotJournal policy, LockOutcome* outcome);

}  // namespace jet
