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

#include "gui/remote/remote_http.h"
#include "console/remote_control.h"
#include "storage/settings.h"

class QTimer;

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
  // Logs every phone out; they must enter the PIN again.
  void EndSessions();
  int Pages() const { return static_cast<int>(pages_.size()); }

 signals:
  // Wrong PINs and the locked PIN entry, for the console's status line; empty when all is well again.
  void attention(const QString& text);

 private:
  struct Page {
    WebSocketPage* ws = nullptr;
    QByteArray token;
    bool holdsFog = false, dirty = false;
    qint64 stalledMs = -1, pongMs = 0, pingMs = 0, budgetMs = 0;
    int budget = 0;
  };
  struct Session {
    QByteArray token;
    qint64 lastMs = 0;  // last time a page of it was open
  };
  bool Allowed(const QHostAddress& a) const;
  void Serve(HttpConnection& c, const HttpHead& head, const QByteArray& body);
  void Login(HttpConnection& c, const HttpHead& head, const QByteArray& body);
  void NewPage(WebSocketPage* ws, const QByteArray& token);
  void Closed(WebSocketPage* ws);
  void Run(const RemoteCommand& c);
  bool HasSession(const QByteArray& cookieHeader) const;
  void CloseSession(const QByteArray& token, const QString& why);
  void Tick();
  void Tell(const QString& text);

  RemoteConsole& console_;
  HttpListener* http_ = nullptr;
  QTimer* poll_;
  QTimer* push_;
  qint64 pushWindowMs_ = -1000;
  int pushes_ = 0;
  qint64 recallMs_ = -1000;
  int recalls_ = 0;
  std::vector<Page> pages_;
  std::vector<Session> sessions_;  // oldest first
  std::unique_ptr<PinGate> gate_;
  QTimer* quiet_;
  QString told_;
  std::string pin_;
  QElapsedTimer clock_;
  QByteArray lastState_;
  bool anyNet_ = false;
  quint16 httpPort_ = 0;
};

}  // namespace vdj
