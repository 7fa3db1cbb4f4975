// flock() decides who runs; the socket only carries the "come to the front" request.
#include "platform/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace vdj {

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
  if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
}

QString SingleInstance::runtimeFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg) return QString::fromLocal8Bit(xdg);
  // Without a runtime folder, a private folder per user under /tmp.
  const QString dir = QStringLiteral("/tmp/VeltranoDJ-%1").arg(::getuid());
  ::mkdir(dir.toLocal8Bit().constData(), 0700);
  return dir;
}

bool SingleInstance::acquire() {
  const QString base = runtimeFolder() + QStringLiteral("/VeltranoDJ-") + QString::fromLatin1(kGuardName);
  lockPath_ = base + QStringLiteral(".lock");
  socketPath_ = base + QStringLiteral(".sock");

  lockFd_ = ::open(lockPath_.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) return true;  // no usable runtime folder: run rather than refuse
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;

  ::close(lockFd_);
  lockFd_ = -1;
  // Ask the running instance to come forward; it may not answer, and nothing waits for it.
  const QByteArray path = socketPath_.toLocal8Bit();
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s >= 0) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) < sizeof addr.sun_path) {
      std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
      if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const char msg[] = "raise\n";
        [[maybe_unused]] auto n = ::write(s, msg, sizeof msg - 1);
      }
    }
    ::close(s);
  }
  return false;
}

void SingleInstance::listen() {
  if (server_ || lockFd_ < 0) return;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(socketPath_);  // left over from a crash; we hold the lock
  if (!server_->listen(socketPath_)) return;
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* c = server_->nextPendingConnection()) {
      connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
      emit anotherStartRequested();
    }
  });
}

}  // namespace vdj
