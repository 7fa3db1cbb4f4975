#include "gui/remote/remote_http.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vdj {
namespace {

const char* Reason(int code) {
  switch (code) {
    case 200: return "OK";
    case 101: return "Switching Protocols";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    default: return "Error";
  }
}

QHostAddress PeerOf(int fd) {
  sockaddr_storage sa{};
  socklen_t len = sizeof sa;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return {};
  QHostAddress a(reinterpret_cast<const sockaddr*>(&sa));
  bool v4 = false;
  const quint32 ip4 = a.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip4) : a;  // one key for an IPv4 peer on a dual-stack socket
}

}  // namespace

HttpListener::HttpListener(const HttpLimits& limits, std::function<bool(const QHostAddress&)> allowed, QObject* parent)
    : QTcpServer(parent), limits_(limits), allowed_(std::move(allowed)) {}

void HttpListener::incomingConnection(qintptr fd) {
  const int s = static_cast<int>(fd);
  const QHostAddress peer = PeerOf(s);
  if (peer.isNull() || !allowed_(peer) || (perAddress_.value(peer) >= limits_.perAddress && !MakeRoom(peer)) ||
      (open_ >= limits_.total && !MakeRoom())) {
    ::close(s);
    return;
  }
  // Presses and states are tiny and each is waited for: no Nagle delay.
  int one = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  auto* socket = new QTcpSocket(this);
  if (!socket->setSocketDescriptor(fd)) {
    delete socket;
    ::close(s);
    return;
  }
  ++open_;
  ++perAddress_[peer];
  // Counted until the socket is gone, also after a page took it over.
  connect(socket, &QObject::destroyed, this, [this, peer] {
    --open_;
    if (--perAddress_[peer] <= 0) perAddress_.remove(peer);
  });
  plain_.removeIf([](const QPointer<HttpConnection>& c) { return !c || c->Taken(); });
  auto* c = new HttpConnection(socket, limits_, this);
  c->peer = peer;
  plain_.append(c);
}

bool HttpListener::MakeRoom(const QHostAddress& peer) {
  // The oldest connection that is not a page yet gives way: peers that hold connections open cannot
  // keep a phone from reaching the page, nor can a browser's own idle connections.
  plain_.removeIf([](const QPointer<HttpConnection>& c) { return !c || c->Taken(); });
  for (qsizetype i = 0; i < plain_.size(); ++i) {
    if (!peer.isNull() && plain_[i]->peer != peer) continue;
    QTcpSocket* s = plain_.takeAt(i)->Socket();
    s->abort();
    s->deleteLater();
    return true;
  }
  return false;
}

HttpConnection::HttpConnection(QTcpSocket* socket, const HttpLimits& limits, HttpListener* listener)
    : QObject(socket), socket_(socket), listener_(listener), limits_(limits), deadline_(new QTimer(this)) {
  // Qt keeps no more of a request than one head and body may be; the rest waits in the kernel.
  socket_->setReadBufferSize(limits_.headBytes + limits_.bodyBytes);
  deadline_->setSingleShot(true);
  connect(deadline_, &QTimer::timeout, this, [this] {
    if (reading_ && !closing_)
      Fail(408, "request too slow");
    else
      socket_->abort();
  });
  connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::Read);
  connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
    if (closing_ && socket_->bytesToWrite() == 0) socket_->disconnectFromHost();
  });
  connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
  connect(socket_, &QTcpSocket::errorOccurred, socket_, [s = socket_] {
    if (s->state() == QAbstractSocket::UnconnectedState) s->deleteLater();
  });
  deadline_->start(limits_.headMs);
  reading_ = true;
  Read();
}

void HttpConnection::Fail(int code, const char* why) {
  Respond(code, "application/json", QByteArray("{\"error\":\"") + why + "\"}", {}, true);
}

void HttpConnection::Respond(int code, const QByteArray& type, const QByteArray& body, const QList<QByteArray>& fields,
                             bool close) {
  if (taken_ || closing_) return;
  if (close) keepAlive_ = false;
  QByteArray out = "HTTP/1.1 " + QByteArray::number(code) + ' ' + Reason(code) + "\r\nContent-Type: " + type +
                   "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nCache-Control: no-store\r\n";
  for (const QByteArray& f : fields) out += f + "\r\n";
  if (!keepAlive_) out += "Connection: close\r\n";
  out += "\r\n" + body;
  socket_->write(out);
  if (socket_->bytesToWrite() > limits_.unsentBytes) {
    socket_->abort();  // asks and never reads the answers
    return;
  }
  if (!keepAlive_) {
    closing_ = true;
    // Nothing more is read, and the answer gets a second to leave: a peer that keeps sending must not
    // hold its connection (and its place in the limits) any longer.
    disconnect(socket_, &QTcpSocket::readyRead, this, nullptr);
    deadline_->start(1000);
    if (socket_->bytesToWrite() == 0) socket_->disconnectFromHost();
  }
}

QTcpSocket* HttpConnection::TakeSocket() {
  taken_ = true;
  socket_->skip(request_);
  deadline_->stop();
  disconnect(socket_, nullptr, this, nullptr);
  // Whoever takes it ends it: its own end must come before the socket goes.
  disconnect(socket_, nullptr, socket_, nullptr);
  socket_->setReadBufferSize(0);
  setParent(nullptr);
  deleteLater();
  return socket_;
}

void HttpConnection::Read() {
  while (!taken_ && !closing_ && socket_->bytesAvailable() > 0) {
    if (!reading_) {
      reading_ = true;
      deadline_->start(limits_.headMs);
    }
    const QByteArray data = socket_->peek(limits_.headBytes + limits_.bodyBytes);
    HttpHead head;
    std::size_t used = 0;
    switch (ParseHttpHead(std::string_view(data.constData(), static_cast<std::size_t>(data.size())),
                          static_cast<std::size_t>(limits_.headBytes), head, used)) {
      case HttpParse::NeedMore: return;
      case HttpParse::TooLarge: return Fail(431, "request head too large");
      case HttpParse::Bad: return Fail(400, "malformed request");
      case HttpParse::Done: break;
    }
    const auto length = HttpBodyLength(head);
    if (!length) return Fail(400, "bad Content-Length");
    if (*length > static_cast<std::uint64_t>(limits_.bodyBytes)) return Fail(413, "request body too large");
    const qint64 whole = static_cast<qint64>(used + *length);
    if (data.size() < whole) return;  // the rest of the body is on its way
    keepAlive_ = head.KeepAlive();
    request_ = whole;
    const QByteArray body = data.mid(static_cast<qsizetype>(used), static_cast<qsizetype>(*length));
    if (listener_->onRequest) listener_->onRequest(*this, head, body);
    if (taken_) return;
    socket_->skip(whole);
    reading_ = false;
    if (!closing_) deadline_->start(limits_.idleMs);
  }
}

namespace {
constexpr int kFrameBytes = 1024;
constexpr int kClosingMs = 5000;
}  // namespace

WebSocketPage* WebSocketPage::Accept(HttpConnection& c, const HttpHead& head) {
  const QByteArray key = QByteArray::fromStdString(head.Field("Sec-WebSocket-Key"));
  if (head.Field("Sec-WebSocket-Version") != "13" || QByteArray::fromBase64(key).size() != 16 ||
      !head.HasToken("Connection", "upgrade")) {
    c.Respond(400, "application/json", "{\"error\":\"not a WebSocket upgrade\"}", {}, true);
    return nullptr;
  }
  const QByteArray accept =
      QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
  QTcpSocket* socket = c.TakeSocket();
  socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
  return new WebSocketPage(socket);
}

WebSocketPage::WebSocketPage(QTcpSocket* socket) : QObject(socket), socket_(socket) {
  // A page sends short lines: Qt holds no more than a few of its frames, the rest waits in the kernel.
  socket_->setReadBufferSize(4 * kFrameBytes);
  connect(socket_, &QTcpSocket::readyRead, this, &WebSocketPage::Read);
  // The end is told from the event loop, never from inside a call the server is making on its pages.
  connect(socket_, &QTcpSocket::disconnected, this, &WebSocketPage::Ended, Qt::QueuedConnection);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
    if (socket_->state() == QAbstractSocket::UnconnectedState)
      QMetaObject::invokeMethod(this, &WebSocketPage::Ended, Qt::QueuedConnection);
  });
  QMetaObject::invokeMethod(this, &WebSocketPage::Read, Qt::QueuedConnection);
}

void WebSocketPage::Ended() {
  if (ended_) return;
  ended_ = true;
  emit closed();
  socket_->deleteLater();
}

void WebSocketPage::SendText(const QByteArray& utf8) {
  if (!closing_) socket_->write(QByteArray::fromStdString(ServerFrame(1, utf8.toStdString())));
}

void WebSocketPage::Ping() {
  if (!closing_) socket_->write(QByteArray::fromStdString(ServerFrame(9, "vdj")));
}

void WebSocketPage::Close(int code, const QByteArray& reason) {
  if (closing_ || ended_) return;
  closing_ = true;
  QByteArray payload;
  payload += static_cast<char>(code >> 8);
  payload += static_cast<char>(code & 0xFF);
  payload += reason.left(100);
  socket_->write(QByteArray::fromStdString(ServerFrame(8, payload.toStdString())));
  disconnect(socket_, &QTcpSocket::readyRead, this, nullptr);
  socket_->disconnectFromHost();
  QTimer::singleShot(kClosingMs, this, [this] { Abort(); });
}

void WebSocketPage::Abort() {
  if (ended_) return;
  closing_ = true;
  socket_->abort();
  QMetaObject::invokeMethod(this, &WebSocketPage::Ended, Qt::QueuedConnection);
}

qint64 WebSocketPage::BytesToWrite() const { return socket_->bytesToWrite(); }

QHostAddress WebSocketPage::Peer() const { return socket_->peerAddress(); }

void WebSocketPage::Read() {
  while (!closing_ && !ended_ && socket_->bytesAvailable() > 0) {
    const QByteArray data = socket_->peek(4 * kFrameBytes);
    WsFrame f;
    std::size_t used = 0;
    switch (ParseClientFrame(std::string_view(data.constData(), static_cast<std::size_t>(data.size())), kFrameBytes, f, used)) {
      case WsParse::NeedMore: return;
      case WsParse::Bad: return Close(1002, "protocol error");
      case WsParse::TooLarge: return Close(1009, "message too big");
      case WsParse::Done: break;
    }
    socket_->skip(static_cast<qint64>(used));
    switch (f.opcode) {
      case 1:
        // The page never splits a line into pieces.
        if (!f.fin) return Close(1003, "whole lines only");
        emit text(QByteArray::fromStdString(f.payload));
        break;
      case 8: return Close(1000, {});
      case 9: socket_->write(QByteArray::fromStdString(ServerFrame(10, f.payload))); break;
      case 10: emit pong(); break;
      default: return Close(1003, "text only");
    }
  }
}

}  // namespace vdj
