// A private CUPS print service for one test program (see private_cups.sh): its own cupsd in a
// temporary folder with file-backed PDF queues, and this process's print clients (libcups, and Qt
// through it) pointed at it. The system's print service is neither read nor changed.
//
// libcups reads its client settings (the server, the settings folder, the home folder) from the
// environment once per thread and keeps them, so a test program makes one PrivateCups and keeps it
// (its folder stays the same across restarts), and each test starts the service as it needs it.
//
//   static testsupport::PrivateCups* cups = new testsupport::PrivateCups;   // in SetUpTestSuite
//   if (!cups->Start({"FileA", "FileB"})) GTEST_SKIP() << cups->error();   // FileA the server default
//   ... print on FileB ...
//   ASSERT_TRUE(cups->WaitForJobs());
//   ReadPdf(cups->OutputFile("FileB"));
#pragma once
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace testsupport {

class PrivateCups {
 public:
  // Makes the folder and points this process's print clients at it; starts nothing yet.
  PrivateCups();
  // Stops the service.
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // (Re)starts the service afresh with exactly these queues, the first one the server's default (none
  // for no queues), no user-chosen default, and no output files. False, with error(), when it did not
  // start; then unavailable() tells whether that is because this machine has no cupsd to run.
  bool Start(const std::vector<std::string>& queues);
  // Stops the service; clients then find no print service at all.
  bool Stop();
  bool AddQueue(const std::string& queue);
  bool RemoveQueue(const std::string& queue);
  bool SetServerDefault(const std::string& queue);
  // Makes the queue refuse new jobs, as `cupsreject` does; it stays listed.
  bool RejectJobs(const std::string& queue);
  // Makes the queue the user's own default, as `lpoptions -d` (and the system's printer settings) do.
  bool SetUserDefault(const std::string& queue);
  // Waits until every job has left the queues.
  bool WaitForJobs();

  // Where the queue writes its jobs (each job replaces the file).
  std::string OutputFile(const std::string& queue) const { return folder_.file(queue + ".pdf"); }
  // The files that hold a user-chosen default printer; none exists until one is chosen.
  std::vector<std::string> UserDefaultFiles() const;
  const std::string& folder() const { return folder_.path(); }
  const std::string& error() const { return error_; }
  bool unavailable() const { return unavailable_; }

 private:
  // Runs the script with the command and the arguments; false with error() when it failed.
  bool Script(const std::vector<std::string>& arguments, int* exitCode = nullptr);

  TempFolder folder_;
  std::string error_;
  bool unavailable_ = false;
};

}  // namespace testsupport
