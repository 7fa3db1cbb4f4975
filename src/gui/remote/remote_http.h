// The remote page's HTTP/1.1 front end on plain TCP: every peer is measured before anything it sends is
// kept (head and body caps, deadlines, connections per address and in total), and a WebSocket upgrade
// is handed on as the untouched socket.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>

#include "console/http_head.h"

class QTcpSocket;
class QTimer;

namespace vdj {

struct HttpLimits {
  int headBytes = 16 * 1024;
  int bodyBytes = 1024;
  int headMs = 10000;   // from the first byte of a request to its last
  int idleMs = 20000;   // a kept-alive connection with no new request
  int perAddress = 16;  // open connections, pages included
  int total = 96;
  qint64 unsentBytes = 256 * 1024;  // answers a peer does not read
};

class HttpConnection;

// Accepts only peers that pass `allowed` and the connection limits; the others are closed at once,
// before a byte of theirs is read.
class HttpListener : public QTcpServer {
  Q_OBJECT

 public:
  HttpListener(const HttpLimits& limits, std::function<bool(const QHostAddress&)> allowed, QObject* parent);
  // A request with its whole body; the handler answers through the connection or takes its socket.
  std::function<void(HttpConnection& c, const HttpHead& head, const QByteArray& body)> onRequest;
  int Open() const { return open_; }

 protected:
  void incomingConnection(qintptr fd) override;

 private:
  // Closes the oldest connection that is not a page yet (of `peer` only, when given).
  bool MakeRoom(const QHostAddress& peer = {});

  HttpLimits limits_;
  std::function<bool(const QHostAddress&)> allowed_;
  QHash<QHostAddress, int> perAddress_;
  QList<QPointer<HttpConnection>> plain_;  // not yet pages, oldest first
  int open_ = 0;
};

class HttpConnection : public QObject {
  Q_OBJECT

 public:
  HttpConnection(QTcpSocket* socket, const HttpLimits& limits, HttpListener* listener);
  QTcpSocket* Socket() const { return socket_; }
  // An answer; the connection stays open for the next request unless the request or `close` says not.
  void Respond(int code, const QByteArray& type, const QByteArray& body, const QList<QByteArray>& fields = {},
               bool close = false);
  // The socket with the request still unread in it, for another server to go on with; this object ends.
  QTcpSocket* TakeSocket();  // with the request read off it
  bool Taken() const { return taken_; }
  QHostAddress peer;  // as counted by the listener

 private:
  void Read();
  void Fail(int code, const char* why);

  QTcpSocket* socket_;
  HttpListener* listener_;
  HttpLimits limits_;
  QTimer* deadline_;
  bool reading_ = false, keepAlive_ = true, taken_ = false, closing_ = false;
  qint64 request_ = 0;  // bytes of the request being answered
};

// A page's WebSocket on a socket whose upgrade request was read: masked text frames of at most a few
// hundred bytes come in, states go out. Anything else from the page is a protocol error and closes it.
class WebSocketPage : public QObject {
  Q_OBJECT

 public:
  // Answers the upgrade (or refuses a malformed one with 400 and returns nothing).
  static WebSocketPage* Accept(HttpConnection& c, const HttpHead& head);
  void SendText(const QByteArray& utf8);
  void Ping();
  void Close(int code, const QByteArray& reason);
  void Abort();
  qint64 BytesToWrite() const;
  QHostAddress Peer() const;

 signals:
  void text(const QByteArray& utf8);
  void pong();
  void closed();

 private:
  explicit WebSocketPage(QTcpSocket* socket);
  void Read();
  void Ended();

  QTcpSocket* socket_;
  bool closing_ = false, ended_ = false;
};

}  // namespace vdj
