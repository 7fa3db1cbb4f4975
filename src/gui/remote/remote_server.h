// The remote page (HTTP + WebSocket) of the console; off until switched on.
#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "console/remote_control.h"
#include "storage/settings.h"

class QHttpServer;
class QHttpServerRequest;
class QTimer;
class QWebSocket;

namespace vdj {

class RemoteServer : public QObject {
  Q_OBJECT

 public:
  RemoteServer(RemoteConsole& console, QObject* parent = nullptr);
  ~RemoteServer() override;

  // Starts, stops or moves the page after the settings; returns the state in words.
  QString Apply(const SetupSettings& s);
  quint16 HttpPort() const { return httpPort_; }
  // Sends the state to every page at once when it changed (after any action; also polled).
  void PushState();

 private:
  bool Allowed(const QHostAddress& a) const;
  void NewSocket();
  void Run(const RemoteCommand& c);
  bool HasSession(const QByteArray& cookieHeader) const;

  RemoteConsole& console_;
  std::unique_ptr<QHttpServer> http_;
  QTimer* poll_;
  std::vector<QWebSocket*> pages_;
  QList<QByteArray> sessions_;  // oldest first
  std::unique_ptr<PinGate> gate_;
  std::string pin_;
  QElapsedTimer clock_;
  QByteArray lastState_;
  bool anyNet_ = false;
  quint16 httpPort_ = 0;
};

}  // namespace vdj
