// One copy of the program per program folder, and per diary file. The first copy holds an exclusive lock
// on the folder itself (flock on the folder's descriptor, so no file is created in it) and one on the
// diary file that the folder's name for it reaches (through symbolic links: two folders whose diary
// names lead to one file are one diary) for its whole run; the system
// drops the lock when the process ends in any way, so a killed copy never blocks the next start. The
// first copy also listens on a local channel named after the folder's identity (device and inode), so a
// second start can ask it to bring its window to the front before that second start ends.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "jet/status.h"

namespace platform {

class SingleInstance {
 public:
  // Takes the folder's lock, and the lock of the file `diaryFile` reaches when it names an existing
  // regular file that may be written (the lock is an open-file-description lock on one byte far past
  // any data, apart from the bytes the database engine locks, so the engine's own locks never meet it).
  // kBusy when another copy of the program runs on the folder or on the diary file; another failure
  // when the folder cannot be opened.
  static jet::Result<std::unique_ptr<SingleInstance>> Acquire(const std::string& folder,
                                                              const std::string& diaryFile = "");
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the diary file's lock now, when Acquire found no file to lock (the start makes it later): kBusy
  // when another copy holds it; Ok when this copy holds it or there is still nothing to lock.
  jet::Status LockDiaryFile(const std::string& diaryFile);

  // Starts listening for later starts on the same folder; `activate` runs (on the user-interface
  // thread) each time one asks to see the running copy.
  void ListenForActivation(std::function<void()> activate);

  // Asks the copy that runs on the folder to show its window; true when it answered.
  static bool ActivateRunningCopy(const std::string& folder);

 private:
  SingleInstance() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
