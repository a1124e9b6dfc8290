/*
 * Runs python3's http.server as a child process on a loopback port that the system picks. It
 * serves files that Put writes into a temporary folder, and it stops when the object is destroyed.
 * Start reads the server's output until a port number appears, and Put may be called before or
 * after it. UnusedHost finds a loopback port that was free a moment ago.
 */
#include "support/local_web_server.h"

#include <QProcess>
#include <QRegularExpression>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace testsupport {

LocalWebServer::LocalWebServer() = default;

LocalWebServer::~LocalWebServer() {
  // A server never started, or one that already exited, needs no stopping. terminate is tried
  // first, and kill follows if the process has not finished after ten seconds.
  if (process_ && process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(10000)) {
      process_->kill();
      process_->waitForFinished(10000);
    }
  }
}

void LocalWebServer::Put(const std::string& path, const std::string& content) {
  const std::filesystem::path file = std::filesystem::path(root_.path()) / path;
  std::filesystem::create_directories(file.parent_path());
  // Parent folders are created for nested paths, and an existing file is overwritten.
  std::ofstream(file, std::ios::binary) << content;
}

bool LocalWebServer::Start() {
  process_ = std::make_unique<QProcess>();
  // The startup message may come on either stream, so both are read together; python's -u flag
  // keeps the message from sitting in a buffer.
  process_->setProcessChannelMode(QProcess::MergedChannels);
  // Port 0: the system picks a free port, which the server prints ("... port 41234 ...").
  process_->start(QStringLiteral("python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                              QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                              QStringLiteral("--directory"), QString::fromStdString(root_.path())});
  if (!process_->waitForStarted(30000)) return false;
  const QRegularExpression port(QStringLiteral("port (\\d+)"));
  QString output;
  // Output accumulates across reads, so a message split between reads still matches; the result is
  // false once the process exits or stays silent for 30 seconds.
  while (process_->waitForReadyRead(30000)) {
    output += QString::fromUtf8(process_->readAll());
    const QRegularExpressionMatch m = port.match(output);
    if (m.hasMatch()) {
      host_ = "127.0.0.1:" + m.captured(1).toStdString();
      return true;
    }
  }
  return false;
}

std::string LocalWebServer::UnusedHost() {
  // Port 0 again: bound, its number read, closed; nothing listens there afterwards.
  int port = 9;  // discard, not served on a test machine, should the probe fail
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // If the socket cannot be made, bind and getsockname are skipped and the fallback port stays.
  socklen_t length = sizeof address;
  if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (s >= 0) ::close(s);
  return "127.0.0.1:" + std::to_string(port);
}

}  // namespace testsupport
