#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <cerrno>

namespace platform {
namespace {

// The channel's name: the folder's device and inode, so every spelling of the folder meets the same.
std::string ChannelName(const struct stat& st) {
  return "diary-" + std::to_string(static_cast<unsigned long long>(getuid())) + "-" +
         std::to_string(static_cast<unsigned long long>(st.st_dev)) + "-" +
         std::to_string(static_cast<unsigned long long>(st.st_ino));
}

constexpr char kActivate[] = "activate\n";

}  // namespace

struct SingleInstance::Impl {
  int fd = -1;
  std::string channel;
  std::unique_ptr<QLocalServer> server;
};

jet::Result<std::unique_ptr<SingleInstance>> SingleInstance::Acquire(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return jet::Status::FromErrno(errno, "open the program folder " + folder);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return jet::Status::FromErrno(e, "inspect the program folder " + folder);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return jet::Status::Busy("another copy of the program runs on " + folder);
    return jet::Status::FromErrno(e, "lock the program folder " + folder);
  }
  std::unique_ptr<SingleInstance> instance(new SingleInstance);
  instance->impl_ = std::make_unique<Impl>();
  instance->impl_->fd = fd;
  instance->impl_->channel = ChannelName(st);
  return instance;
}

SingleInstance::~SingleInstance() {
  if (!impl_) return;
  impl_->server.reset();
  if (impl_->fd >= 0) ::close(impl_->fd);  // drops the lock
}

void SingleInstance::ListenForActivation(std::function<void()> activate) {
  const QString name = QString::fromStdString(impl_->channel);
  // A channel left by a copy that was killed is stale: this copy holds the folder's lock now.
  QLocalServer::removeServer(name);
  impl_->server = std::make_unique<QLocalServer>();
  impl_->server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!impl_->server->listen(name)) return;  // the window simply cannot be raised from outside
  QLocalServer* server = impl_->server.get();
  QObject::connect(server, &QLocalServer::newConnection, server, [server, activate] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, activate] {
        if (socket->readAll().startsWith(kActivate) && activate) activate();
        socket->disconnectFromServer();
      });
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

bool SingleInstance::ActivateRunningCopy(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return false;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(ChannelName(st)));
  if (!socket.waitForConnected(1000)) return false;
  socket.write(kActivate);
  return socket.waitForBytesWritten(1000);
}

}  // namespace platform
