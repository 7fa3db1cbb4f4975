#include "gui/remote/remote_server.h"

#include <QFile>
#include <QTcpServer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace vdj {
namespace {

constexpr int kPollMs = 30;  // pages learn of console-side changes within this
constexpr int kMaxSessions = 64;
constexpr char kCookie[] = "vdjremote";

// Presses and states are tiny and each is waited for: no Nagle delay on the page's connection.
class LowDelayServer : public QTcpServer {
 public:
  using QTcpServer::QTcpServer;

 protected:
  void incomingConnection(qintptr fd) override {
    int one = 1;
    ::setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    QTcpServer::incomingConnection(fd);
  }
};

QByteArray Resource(const char* name) {
  QFile f(QStringLiteral(":/remote/") + QLatin1String(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QHttpServerResponse Json(const QByteArray& body, QHttpServerResponse::StatusCode code) {
  QHttpServerResponse r(QByteArray("application/json"), QByteArray(body), code);
  r.setHeader("Cache-Control", "no-store");
  return r;
}

QHttpServerResponse Page(const char* mime, const char* name) {
  QHttpServerResponse r(QByteArray(mime), Resource(name));
  r.setHeader("Cache-Control", "no-store");
  r.setHeader("X-Content-Type-Options", "nosniff");
  r.setHeader("Content-Security-Policy",
              "default-src 'self'; connect-src 'self' ws: wss:; style-src 'self' 'unsafe-inline'; frame-ancestors 'none'");
  return r;
}

QByteArray CookieValue(const QByteArray& header) {
  for (const QByteArray& part : header.split(';')) {
    const QByteArray p = part.trimmed();
    if (p.startsWith(QByteArray(kCookie) + '=')) return p.mid(static_cast<int>(sizeof kCookie));
  }
  return {};
}

QByteArray HeaderOf(const QHttpServerRequest& req, const QByteArray& name) {
  for (const auto& [k, v] : req.headers())
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

QStringList Addresses(quint16 port) {
  QStringList out;
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
      out << QStringLiteral("http://%1:%2/").arg(a.toString()).arg(port);
  if (out.isEmpty()) out << QStringLiteral("http://127.0.0.1:%1/").arg(port);
  return out;
}

}  // namespace

RemoteServer::RemoteServer(RemoteConsole& console, QObject* parent)
    : QObject(parent), console_(console), poll_(new QTimer(this)) {
  clock_.start();
  poll_->setInterval(kPollMs);
  connect(poll_, &QTimer::timeout, this, &RemoteServer::PushState);
}

RemoteServer::~RemoteServer() = default;

bool RemoteServer::Allowed(const QHostAddress& a) const {
  if (anyNet_) return true;
  bool v4 = false;
  const quint32 ip4 = a.toIPv4Address(&v4);
  if (v4) return IsLocalNetworkAddress(ip4);
  const Q_IPV6ADDR ip6 = a.toIPv6Address();
  std::array<std::uint8_t, 16> b{};
  for (int i = 0; i < 16; ++i) b[static_cast<std::size_t>(i)] = ip6[i];
  return IsLocalNetworkAddress(b);
}

bool RemoteServer::HasSession(const QByteArray& cookieHeader) const {
  const QByteArray token = CookieValue(cookieHeader);
  return !token.isEmpty() && sessions_.contains(token);
}

QString RemoteServer::Apply(const SetupSettings& s) {
  QStringList status;
  anyNet_ = s.RemoteAnyNet;
  if (s.RemotePin != pin_) {  // a new PIN ends every session
    pin_ = s.RemotePin;
    gate_ = std::make_unique<PinGate>(pin_);
    sessions_.clear();
    for (QWebSocket* p : pages_) p->close();
  }
  const bool httpWanted = s.RemoteOn && ValidRemotePin(pin_);
  if (!httpWanted || httpPort_ != s.RemotePort) {
    for (QWebSocket* p : pages_) p->close();
    http_.reset();
    httpPort_ = 0;
  }
  if (httpWanted && !http_) {
    http_ = std::make_unique<QHttpServer>();
    auto refuse = [this](const QHttpServerRequest& req) { return !Allowed(req.remoteAddress()); };
    const auto forbidden = [] { return Json("{\"error\":\"not served to this network\"}", QHttpServerResponse::StatusCode::Forbidden); };
    http_->route("/", QHttpServerRequest::Method::Get, [=](const QHttpServerRequest& req) {
      return refuse(req) ? forbidden() : Page("text/html; charset=utf-8", "index.html");
    });
    http_->route("/remote.js", QHttpServerRequest::Method::Get, [=](const QHttpServerRequest& req) {
      return refuse(req) ? forbidden() : Page("text/javascript; charset=utf-8", "remote.js");
    });
    http_->route("/login", QHttpServerRequest::Method::Post, [=, this](const QHttpServerRequest& req) {
      if (refuse(req)) return forbidden();
      const QString pin = QUrlQuery(QString::fromLatin1(req.body().left(64))).queryItemValue(QStringLiteral("pin"));
      std::int64_t waitMs = 0;
      const auto r = gate_->Try(req.remoteAddress().toString().toStdString(), pin.toStdString(),
                                clock_.elapsed(), &waitMs);
      if (r == PinGate::Result::Ok) {
        QByteArray token = QByteArray(16, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(token.data()), 4);
        token = token.toHex();
        if (sessions_.size() >= kMaxSessions) sessions_.removeFirst();
        sessions_.append(token);
        QHttpServerResponse ok = Json("{\"ok\":true}", QHttpServerResponse::StatusCode::Ok);
        ok.setHeader("Set-Cookie", QByteArray(kCookie) + '=' + token + "; Path=/; HttpOnly; SameSite=Strict");
        return ok;
      }
      const QByteArray seconds = QByteArray::number((waitMs + 999) / 1000);
      if (r == PinGate::Result::Wait)
        return Json("{\"error\":\"too many wrong PINs, wait " + seconds + " s\",\"wait\":" + seconds + "}",
                    QHttpServerResponse::StatusCode::TooManyRequests);
      return Json("{\"error\":\"wrong PIN\",\"wait\":" + seconds + "}", QHttpServerResponse::StatusCode::Forbidden);
    });
    // The WebSocket upgrade is only taken for a path with a route whose handler answers nothing;
    // the session is checked once the socket exists (NewSocket).
    http_->route("/ws", [](const QHttpServerRequest& req, QHttpServerResponder&& responder) {
      if (HeaderOf(req, "Upgrade").compare("websocket", Qt::CaseInsensitive) == 0) return;
      responder.write(QHttpServerResponder::StatusCode::NotFound);
    });
    connect(http_.get(), &QHttpServer::newWebSocketConnection, this, &RemoteServer::NewSocket);
    auto* tcp = new LowDelayServer(http_.get());
    quint16 port = 0;
    if (tcp->listen(QHostAddress::Any, static_cast<quint16>(s.RemotePort))) {
      http_->bind(tcp);
      port = tcp->serverPort();
    }
    if (port == 0) {
      http_.reset();
      status << tr("Remote page: port %1 is in use or not allowed.").arg(s.RemotePort);
    } else {
      httpPort_ = port;
      status << tr("Remote page: %1").arg(Addresses(port).join(QStringLiteral("  ")));
    }
  }
  else if (http_) {
    status << tr("Remote page: %1").arg(Addresses(httpPort_).join(QStringLiteral("  ")));
  }

  if (http_)
    poll_->start();
  else
    poll_->stop();
  return status.join(QLatin1Char('\n'));
}

void RemoteServer::NewSocket() {
  while (http_ && http_->hasPendingWebSocketConnections()) {
    QWebSocket* ws = http_->nextPendingWebSocketConnection().release();
    const QNetworkRequest req = ws->request();
    const QByteArray origin = req.rawHeader("Origin");
    const QByteArray host = req.rawHeader("Host");
    // Another site's page in the same browser may not drive the console with our cookie.
    const bool sameOrigin = origin.isEmpty() || origin == "http://" + host;
    if (!Allowed(ws->peerAddress()) || !HasSession(req.rawHeader("Cookie")) || !sameOrigin) {
      ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("log in first"));
      ws->deleteLater();
      continue;
    }
    ws->setParent(this);
    ws->setMaxAllowedIncomingMessageSize(1024);
    ws->setMaxAllowedIncomingFrameSize(1024);
    pages_.push_back(ws);
    connect(ws, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
      if (text.size() > 64) return;
      if (const auto c = ParseRemoteLine(text.toStdString())) Run(*c);
    });
    connect(ws, &QWebSocket::disconnected, this, [this, ws] {
      pages_.erase(std::remove(pages_.begin(), pages_.end(), ws), pages_.end());
      ws->deleteLater();
    });
    ws->sendTextMessage(QString::fromStdString(RemoteStateJson(console_.State())));
  }
}

void RemoteServer::Run(const RemoteCommand& c) {
  console_.Apply(c);
  PushState();
}

void RemoteServer::PushState() {
  if (pages_.empty()) {
    lastState_.clear();
    return;
  }
  const QByteArray state = QByteArray::fromStdString(RemoteStateJson(console_.State()));
  if (state == lastState_) return;
  lastState_ = state;
  const QString text = QString::fromUtf8(state);
  for (QWebSocket* p : pages_) p->sendTextMessage(text);
}

}  // namespace vdj
