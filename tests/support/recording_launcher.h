// A launcher for tests: while one exists it stands in for the desktop's browser and records every
// address the program opens, in order, instead of starting anything.
#pragma once
#include <string>
#include <vector>

#include "platform/launcher.h"

namespace testsupport {

class RecordingLauncher : public platform::Launcher {
 public:
  RecordingLauncher() : previous_(platform::SetLauncher(this)) {}
  ~RecordingLauncher() override { platform::SetLauncher(previous_); }
  RecordingLauncher(const RecordingLauncher&) = delete;
  RecordingLauncher& operator=(const RecordingLauncher&) = delete;

  bool OpenWebAddress(const std::string& address) override {
    addresses_.push_back(address);
    return true;
  }
  const std::vector<std::string>& addresses() const { return addresses_; }
  void Clear() { addresses_.clear(); }

 private:
  platform::Launcher* previous_;
  std::vector<std::string> addresses_;
};

}  // namespace testsupport
