// One running console per user: a lock file plus a local socket in the runtime folder.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace vdj {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // Fixed name of this program's guard, the same for every build.
  static constexpr const char* kGuardName = "{7C3E9A52-41D8-4F6B-9E27-B5D0C8A14F93}";

  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // Works before QApplication exists. Returns false when another instance
  // holds the guard; that instance is then asked to come to the front.
  bool acquire();
  // Starts listening for later starts; needs the event loop's application object.
  void listen();

  static QString runtimeFolder();

 signals:
  void anotherStartRequested();

 private:
  int lockFd_ = -1;
  QString lockPath_;
  QString socketPath_;
  QLocalServer* server_ = nullptr;
};

}  // namespace vdj
