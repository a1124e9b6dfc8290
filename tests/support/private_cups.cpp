/*
 * Runs a private print service through one shell script: the constructor only points the
 * environment and libcups at files in folder_, Start wipes the folder's service state and PDF
 * output and then runs the script's start command, and most other operations run the script with a
 * command word and the folder. Any script failure leaves the command line and its merged output in
 * error_. SetUserDefault alone bypasses the script and calls lpoptions directly.
 */
#include "support/private_cups.h"

#include <cups/cups.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <filesystem>

namespace testsupport {
namespace {

// Adjacent literals join the DIARY_SOURCE_DIR macro's string with the script's relative path when
// compiling.
const char kScript[] = DIARY_SOURCE_DIR "/tests/support/private_cups.sh";
// The script's exit status when the machine has no cupsd to run.
constexpr int kNoCupsd = 3;

}  // namespace

PrivateCups::PrivateCups() {
  const std::string socket = folder_.file("cups.sock");
  // The third argument of 1 overwrites any value the test program inherited.
  setenv("CUPS_SERVER", socket.c_str(), 1);
  setenv("CUPS_SERVERROOT", folder_.file("client").c_str(), 1);
  setenv("HOME", folder_.file("home").c_str(), 1);
  // LPDEST and PRINTER name a default destination that libcups clients prefer over the server's
  // default, so an inherited value would hide the default that Start sets.
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  // Also sets the server for this thread directly, in case libcups already read its settings here.
  cupsSetServer(socket.c_str());
}

// The result is dropped because a destructor has no way to report it.
PrivateCups::~PrivateCups() { (void)Stop(); }

bool PrivateCups::Script(const std::vector<std::string>& arguments, int* exitCode) {
  QStringList args;
  for (const std::string& a : arguments) args << QString::fromStdString(a);
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QString::fromLatin1(kScript), args);
  // Two minutes (120000 ms); a script still running then counts as failed.
  const bool finished = process.waitForFinished(120000);
  const QString output = QString::fromLocal8Bit(process.readAll());
  // A timeout or crash yields -1, so it can never be mistaken for 0 or kNoCupsd.
  if (exitCode) *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    error_ = "private_cups.sh " + args.join(' ').toStdString() + " failed: " + output.toStdString();
    return false;
  }
  return true;
}

bool PrivateCups::Start(const std::vector<std::string>& queues) {
  // The running service is stopped before its folders are deleted; if stopping fails, nothing is
  // deleted or started.
  if (!Stop()) return false;
  // Afresh: no queue, job or setting of an earlier start survives.
  for (const char* sub : {"etc", "spool", "cache", "state", "client", "home"}) {
    std::error_code ec;
    std::filesystem::remove_all(folder_.file(sub), ec);
  }
  // Top-level PDFs are the queues' output files, so a test never reads a job from an earlier
  // start.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    if (entry.path().extension() == ".pdf") std::filesystem::remove(entry.path());
  }
  std::vector<std::string> arguments{"start", folder_.path()};
  arguments.insert(arguments.end(), queues.begin(), queues.end());
  int exitCode = 0;
  const bool started = Script(arguments, &exitCode);
  // Set again on every start that gets this far, so a later successful start clears it.
  unavailable_ = exitCode == kNoCupsd;
  return started;
}

bool PrivateCups::Stop() {
  // A start that failed after cupsd came up has left it running too: the pid file says.
  if (!std::filesystem::exists(folder_.file("cupsd.pid"))) return true;
  return Script({"stop", folder_.path()});
}

bool PrivateCups::AddQueue(const std::string& queue) { return Script({"add", folder_.path(), queue}); }
bool PrivateCups::RemoveQueue(const std::string& queue) { return Script({"remove", folder_.path(), queue}); }
bool PrivateCups::SetServerDefault(const std::string& queue) { return Script({"default", folder_.path(), queue}); }
bool PrivateCups::RejectJobs(const std::string& queue) { return Script({"reject", folder_.path(), queue}); }
bool PrivateCups::WaitForJobs() { return Script({"wait", folder_.path()}); }

bool PrivateCups::SetUserDefault(const std::string& queue) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  // lpoptions inherits the environment set by the constructor, so it writes under client or home
  // in folder_, and gets one minute (60000 ms).
  process.start(QStringLiteral("lpoptions"), {QStringLiteral("-d"), QString::fromStdString(queue)});
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    error_ = "lpoptions -d " + queue + " failed: " + QString::fromLocal8Bit(process.readAll()).toStdString();
    return false;
  }
  return true;
}

std::vector<std::string> PrivateCups::UserDefaultFiles() const {
  std::vector<std::string> files;
  // root's choice goes to the client settings folder, anyone else's to the home folder.
  for (const std::string& candidate : {folder_.file("client/lpoptions"), folder_.file("home/.cups/lpoptions")}) {
    if (std::filesystem::exists(candidate)) files.push_back(candidate);
  }
  return files;
}

}  // namespace testsupport
