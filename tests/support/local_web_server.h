// A web server on this machine for tests that load pages: python3's http.server serving a temporary
// folder on 127.0.0.1 at a port the system picks. Nothing leaves the machine. The server stops when the
// object goes.
//
//   testsupport::LocalWebServer server;
//   server.Put("gg/rj.htm", "<p>广告</p>");
//   ASSERT_TRUE(server.Start());
//   setenv("DIARY_SECOND_SITE_HOST", server.host().c_str(), 1);   // "127.0.0.1:PORT"
#pragma once
#include <memory>
#include <string>

#include "support/temp_folder.h"

class QProcess;

namespace testsupport {

class LocalWebServer {
 public:
  LocalWebServer();
  ~LocalWebServer();
  LocalWebServer(const LocalWebServer&) = delete;
  LocalWebServer& operator=(const LocalWebServer&) = delete;

  // Writes a file to serve, at a path below the server's root ("gg/rj.htm").
  void Put(const std::string& path, const std::string& content);
  // Starts the server and waits until it listens; false when it could not be started.
  bool Start();
  // "127.0.0.1:PORT" once started.
  const std::string& host() const { return host_; }

  // A host on this machine where nothing listens: a port the system gave out and that was closed again.
  static std::string UnusedHost();

 private:
  TempFolder root_;
  std::unique_ptr<QProcess> process_;
  std::string host_;
};

}  // namespace testsupport
