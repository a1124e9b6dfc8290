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

// The byte of the diary file whose write lock marks the copy that runs on it: next to the database
// engine's gate byte (1 << 62), never the same one.
constexpr off_t kDiaryLockByte = (static_cast<off_t>(1) << 62) + 1;

// Locks the diary file the path reaches. -1 with *error 0 when there is nothing to lock (no such file,
// no regular file, not writable: the start then refuses or makes the file itself); -1 with *error set
// when another process holds the lock (EWOULDBLOCK) or the lock failed; else the descriptor that holds it.
int LockDiaryFileAt(const std::string& path, int* error) {
  *error = 0;
  if (path.empty()) return -1;
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = kDiaryLockByte;
  range.l_len = 1;
  if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
    const int e = errno;
    ::close(fd);
    // A file system without such locks: the folder's lock alone, as before.
    *error = (e == EAGAIN || e == EACCES) ? EWOULDBLOCK : 0;
    return -1;
  }
  return fd;
}

}  // namespace

struct SingleInstance::Impl {
  int fd = -1;
  int diaryFd = -1;
  std::string channel;
  std::unique_ptr<QLocalServer> server;
};

jet::Result<std::unique_ptr<SingleInstance>> SingleInstance::Acquire(const std::string& folder,
                                                                     const std::string& diaryFile) {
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
  int diaryError = 0;
  const int diaryFd = LockDiaryFileAt(diaryFile, &diaryError);
  if (diaryError != 0) {
    ::close(fd);
    return jet::Status::Busy("another copy of the program runs on the diary file " + diaryFile);
  }
  std::unique_ptr<SingleInstance> instance(new SingleInstance);
  instance->impl_ = std::make_unique<Impl>();
  instance->impl_->fd = fd;
  instance->impl_->diaryFd = diaryFd;
  instance->impl_->channel = ChannelName(st);
  return instance;
}

SingleInstance::~SingleInstance() {
  if (!impl_) return;
  impl_->server.reset();
  if (impl_->diaryFd >= 0) ::close(impl_->diaryFd);  // drops the diary file's lock
  if (impl_->fd >= 0) ::close(impl_->fd);            // drops the folder's lock
}

jet::Status SingleInstance::LockDiaryFile(const std::string& diaryFile) {
  if (impl_->diaryFd >= 0) return jet::Status::Ok();
  int error = 0;
  impl_->diaryFd = LockDiaryFileAt(diaryFile, &error);
  if (error != 0) return jet::Status::Busy("another copy of the program runs on the diary file " + diaryFile);
  return jet::Status::Ok();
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
