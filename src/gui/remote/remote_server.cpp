/*
 * Serves the remote page over HTTP and WebSocket and turns the pages' lines into console commands.
 * Apply creates or drops the HttpListener from the settings and PIN. Serve routes each request to
 * the static files, Login, logout or the WebSocket upgrade, and NewPage registers an accepted
 * socket with its session token. Each page's text passes per-page and shared rate budgets before
 * Run applies it. Run and the polling Tick both call PushState, which sends the newest state only
 * to pages that took the previous one; Tick also ages sessions, pings pages and aborts silent or
 * stalled ones.
 */
#include "gui/remote/remote_server.h"

#include <QFile>
#include <QTcpServer>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace vdj {
namespace {

constexpr int kPollMs = 30;  // pages learn of console-side changes within this
constexpr int kMaxSessions = 64;
constexpr char kCookie[] = "vdjremote";
// 60 × 60 × 1000 = 3,600,000 ms; Tick refreshes a session while any of its pages is open, so the
// hour counts from the last page closing.
constexpr qint64 kSessionIdleMs = 60LL * 60 * 1000;  // a session with no page open for an hour ends
constexpr qint64 kPingMs = 5000;
constexpr qint64 kSilentMs = 30000;     // no answer to pings for this long: the phone is gone
constexpr qint64 kStalledMs = 10000;    // states not taken for this long: the page is closed
constexpr int kMessagesPerSecond = 200;  // per page; a fader sends 25, a hand presses a few
constexpr int kRecallsPerSecond = 100;  // all pages together
constexpr qint64 kQuietMs = 30000;      // how long a wrong PIN stays on the status line
constexpr qint64 kPushWindowMs = 100;
constexpr int kPushes = 20;

// A resource that cannot be opened yields an empty body, which Serve still sends with status 200.
QByteArray Resource(const char* name) {
  QFile f(QStringLiteral(":/remote/") + QLatin1String(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QList<QByteArray> kPageFields{
    "X-Content-Type-Options: nosniff",
    "Content-Security-Policy: default-src 'self'; connect-src 'self' ws: wss:; style-src 'self' 'unsafe-inline'; "
    "frame-ancestors 'none'"};

QByteArray CookieValue(const QByteArray& header) {
  for (const QByteArray& part : header.split(';')) {
    const QByteArray p = part.trimmed();
    // sizeof kCookie counts the terminating zero, so it equals the name plus the '=': for
    // vdjremote=ab12 the value starts at index 10 and is ab12.
    if (p.startsWith(QByteArray(kCookie) + '=')) return p.mid(static_cast<int>(sizeof kCookie));
  }
  return {};
}

QByteArray Field(const HttpHead& h, const char* name) { return QByteArray::fromStdString(h.Field(name)); }

QStringList Addresses(quint16 port) {
  QStringList out;
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
      out << QStringLiteral("http://%1:%2/").arg(a.toString()).arg(port);
  if (out.isEmpty()) out << QStringLiteral("http://127.0.0.1:%1/").arg(port);
  return out;
}

// The Host a request names must be this machine, and a browser's Origin must be the page itself: another
// site's page can neither post the PIN form (and lock the DJ out) nor be served our page under its name.
bool OurRequest(const HttpHead& h, const QTcpSocket* s) {
  const std::string host = h.Field("Host");
  std::vector<std::string> ours;
  for (const QHostAddress& a : QNetworkInterface::allAddresses()) ours.push_back(a.toString().toStdString());
  if (s) ours.push_back(s->localAddress().toString().toStdString());
  static const std::string name = QHostInfo::localHostName().toStdString();
  if (!HostIsOurs(host, ours, name)) return false;
  if (h.Count("Origin") == 0) return true;
  return h.Count("Origin") == 1 && h.Field("Origin") == "http://" + host;
}

QByteArray ErrorJson(const QString& text) {
  QByteArray out = "{\"error\":\"";
  // Double quotes become single quotes so the text cannot end the JSON string early.
  out += text.toUtf8().replace('"', "'");
  return out + '"';
}

}  // namespace

RemoteServer::RemoteServer(RemoteConsole& console, QObject* parent)
    : QObject(parent), console_(console), poll_(new QTimer(this)), push_(new QTimer(this)), quiet_(new QTimer(this)) {
  push_->setSingleShot(true);
  connect(push_, &QTimer::timeout, this, &RemoteServer::PushState);
  clock_.start();
  poll_->setInterval(kPollMs);
  connect(poll_, &QTimer::timeout, this, &RemoteServer::Tick);
  quiet_->setSingleShot(true);
  // A wrong-PIN message is cleared after kQuietMs unless the gate is locked, whose message stays.
  connect(quiet_, &QTimer::timeout, this, [this] {
    if (!gate_ || !gate_->Locked()) Tell({});
  });
}

RemoteServer::~RemoteServer() {
  // Page signals are cut first so that pages closing while the listener is deleted do not call
  // back into Closed or Run on an object being destroyed.
  for (Page& p : pages_) disconnect(p.ws, nullptr, this, nullptr);
  delete http_;  // its sockets and pages with it
}

bool RemoteServer::Allowed(const QHostAddress& a) const {
  if (anyNet_) return true;
  bool v4 = false;
  const quint32 ip4 = a.toIPv4Address(&v4);
  // IPv4 peers, including IPv4-mapped ones, are checked as four-byte addresses; the rest go
  // through the sixteen-byte form.
  if (v4) return IsLocalNetworkAddress(ip4);
  const Q_IPV6ADDR ip6 = a.toIPv6Address();
  std::array<std::uint8_t, 16> b{};
  for (int i = 0; i < 16; ++i) b[static_cast<std::size_t>(i)] = ip6[i];
  return IsLocalNetworkAddress(b);
}

bool RemoteServer::HasSession(const QByteArray& cookieHeader) const {
  const QByteArray token = CookieValue(cookieHeader);
  // An absent or empty cookie never matches any session.
  return !token.isEmpty() &&
         std::any_of(sessions_.begin(), sessions_.end(), [&](const Session& s) { return s.token == token; });
}

void RemoteServer::Tell(const QString& text) {
  // Repeating the same text emits nothing, so timers and logins can call Tell freely.
  if (text == told_) return;
  told_ = text;
  emit attention(text);
}

void RemoteServer::CloseSession(const QByteArray& token, const QString& why) {
  // An empty token matches every session and page, which is how EndSessions ends them all; closed
  // pages leave pages_ later, when Closed runs from their closed signal.
  std::erase_if(sessions_, [&](const Session& s) { return token.isEmpty() || s.token == token; });
  for (const Page& p : pages_)
    if (token.isEmpty() || p.token == token) p.ws->Close(1008, why.toUtf8());
}

void RemoteServer::EndSessions() { CloseSession({}, QStringLiteral("logged out")); }

QString RemoteServer::Apply(const SetupSettings& s) {
  QStringList status;
  anyNet_ = s.RemoteAnyNet;
  if (s.RemotePin != pin_) {  // a new PIN ends every session and opens a locked PIN entry
    pin_ = s.RemotePin;
    gate_ = std::make_unique<PinGate>(pin_);
    EndSessions();
    Tell({});
  }
  // A PIN that ValidRemotePin rejects keeps the page off even when RemoteOn is set.
  const bool httpWanted = s.RemoteOn && ValidRemotePin(pin_);
  if (!httpWanted || httpPort_ != s.RemotePort) {
    // The pages go with the listener's sockets; one that held the fog lets go of it.
    const bool fog = std::any_of(pages_.begin(), pages_.end(), [](const Page& p) { return p.holdsFog; });
    for (const Page& p : pages_) disconnect(p.ws, nullptr, this, nullptr);
    pages_.clear();
    delete http_;
    // The release runs after pages_ is cleared, so it reaches the console without pushing state to
    // pages that are gone.
    if (fog) Run({RemoteAction::FogGo, 0, 0});
    http_ = nullptr;
    httpPort_ = 0;
  }
  if (httpWanted && !http_) {
    http_ = new HttpListener(HttpLimits(), [this](const QHostAddress& a) { return Allowed(a); }, this);
    http_->onRequest = [this](HttpConnection& c, const HttpHead& head, const QByteArray& body) { Serve(c, head, body); };
    quint16 port = 0;
    // serverPort is read only after a successful listen; otherwise port stays 0 and the listener
    // is discarded below.
    if (http_->listen(QHostAddress::Any, static_cast<quint16>(s.RemotePort))) port = http_->serverPort();
    if (port == 0) {
      delete http_;
      http_ = nullptr;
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

void RemoteServer::Serve(HttpConnection& c, const HttpHead& head, const QByteArray& body) {
  // The query string is cut off, so /?x=1 is served as /.
  const QByteArray path = QByteArray::fromStdString(head.target).split('?').front();
  const bool get = head.method == "GET", post = head.method == "POST";
  // Every route, the static files included, first needs a Host naming this machine and a matching
  // Origin.
  if (!OurRequest(head, c.Socket())) return c.Respond(403, "application/json", ErrorJson(tr("not served under this name")), {}, true);
  if (path == "/" || path == "/index.html") {
    if (!get) return c.Respond(405, "application/json", ErrorJson(QStringLiteral("GET only")));
    return c.Respond(200, "text/html; charset=utf-8", Resource("index.html"), kPageFields);
  }
  if (path == "/remote.js") {
    if (!get) return c.Respond(405, "application/json", ErrorJson(QStringLiteral("GET only")));
    return c.Respond(200, "text/javascript; charset=utf-8", Resource("remote.js"), kPageFields);
  }
  if (path == "/login" || path == "/logout") {
    if (!post) return c.Respond(405, "application/json", ErrorJson(QStringLiteral("POST only")));
    if (path == "/login") return Login(c, head, body);
    CloseSession(CookieValue(Field(head, "Cookie")), QStringLiteral("logged out"));
    return c.Respond(200, "application/json", "{\"ok\":true}",
                     {QByteArray("Set-Cookie: ") + kCookie + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict"});
  }
  if (path == "/ws" && get && head.HasToken("Upgrade", "websocket")) {
    WebSocketPage* ws = WebSocketPage::Accept(c, head);
    if (!ws) return;
    // The session is checked on the open socket, so a page whose session ended hears why (1008).
    const QByteArray cookie = Field(head, "Cookie");
    // The socket is already upgraded here, so a missing session is refused with a WebSocket close
    // rather than an HTTP error.
    if (!HasSession(cookie)) return ws->Close(1008, "log in first");
    return NewPage(ws, CookieValue(cookie));
  }
  c.Respond(404, "application/json", ErrorJson(QStringLiteral("not found")));
}

void RemoteServer::Login(HttpConnection& c, const HttpHead& head, const QByteArray& body) {
  const QString pin = QUrlQuery(QString::fromLatin1(body)).queryItemValue(QStringLiteral("pin"));
  const QHostAddress from = c.Socket()->peerAddress();
  const QByteArray cookie = Field(head, "Cookie");
  std::int64_t waitMs = 0;
  // Whether the caller already has a session is passed to the gate, which the lockout message
  // relies on to let a signed-in phone log in again.
  const auto r = gate_->Try(from.toString().toStdString(), pin.toStdString(), clock_.elapsed(), &waitMs,
                            HasSession(cookie));
  if (r == PinGate::Result::Ok) {
    if (gate_->WrongTotal() > 0 && told_.size()) Tell({});
    QByteArray token = QByteArray(16, '\0');
    // Four 32-bit words fill the 16 bytes from the system generator; in hex the token is 32
    // characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(token.data()), 4);
    token = token.toHex();
    // At kMaxSessions the oldest session, first in the list, is ended with its pages before the
    // new one is added.
    if (static_cast<int>(sessions_.size()) >= kMaxSessions) CloseSession(sessions_.front().token, QStringLiteral("logged out"));
    sessions_.push_back({token, clock_.elapsed()});
    return c.Respond(200, "application/json", "{\"ok\":true}",
                     {QByteArray("Set-Cookie: ") + kCookie + '=' + token + "; Path=/; HttpOnly; SameSite=Strict"});
  }
  // Rounded up to whole seconds: 1500 ms becomes 2 and 1 ms becomes 1.
  const QByteArray seconds = QByteArray::number((waitMs + 999) / 1000);
  if (r == PinGate::Result::Locked) {
    Tell(tr("Remote page locked after %1 wrong PINs: give a new PIN in Options, or log in again from a signed-in phone.")
             .arg(gate_->WrongTotal()));
    return c.Respond(429, "application/json",
                     "{\"error\":\"too many wrong PINs: locked until the console gives a new PIN\",\"locked\":true}");
  }
  if (r == PinGate::Result::Wait)
    return c.Respond(429, "application/json",
                     "{\"error\":\"too many wrong PINs, wait " + seconds + " s\",\"wait\":" + seconds + "}");
  Tell(tr("Remote page: %1 wrong PIN(s), the last from %2").arg(gate_->WrongTotal()).arg(from.toString()));
  quiet_->start(kQuietMs);
  c.Respond(403, "application/json", "{\"error\":\"wrong PIN\",\"wait\":" + seconds + "}");
}

void RemoteServer::NewPage(WebSocketPage* ws, const QByteArray& token) {
  const qint64 now = clock_.elapsed();
  // Each page starts with a full budget of kMessagesPerSecond.
  pages_.push_back({ws, token, false, false, -1, now, now, now, kMessagesPerSecond});
  connect(ws, &WebSocketPage::text, this, [this, ws](const QByteArray& text) {
    auto page = std::find_if(pages_.begin(), pages_.end(), [ws](const Page& p) { return p.ws == ws; });
    if (page == pages_.end()) return;
    const qint64 now = clock_.elapsed();
    // Any text, even one dropped below, counts as a sign of life for the silence check in Tick.
    page->pongMs = now;  // it speaks, so it is there
    if (text.size() > 64) return;
    const auto c = ParseRemoteLine(text.toStdString());
    if (!c) return;
    // The budget refills only once a second has passed since its window began: 200 lines in the
    // first 10 ms leave the page muted for the remaining 990 ms.
    if (now - page->budgetMs >= 1000) {
      page->budgetMs = now;
      page->budget = kMessagesPerSecond;
    }
    // Releasing fog always gets through, so a page that used up its budget cannot leave the fog
    // running.
    const bool release = c->action == RemoteAction::FogGo && c->value == 0;
    if (page->budget <= 0 && !release) return;  // a flood from one page: the rest of this second is dropped
    --page->budget;
    // A recall is the costly press; all pages together get a few dozen a second, more than hands can.
    if (c->action == RemoteAction::Function) {
      if (now - recallMs_ >= 1000) {
        recallMs_ = now;
        recalls_ = kRecallsPerSecond;
      }
      if (recalls_ <= 0) return;
      --recalls_;
    }
    // The latest FogGo value from this page decides whether its closing must release fog.
    if (c->action == RemoteAction::FogGo) page->holdsFog = c->value == 1;
    Run(*c);
  });
  connect(ws, &WebSocketPage::pong, this, [this, ws] {
    for (Page& p : pages_)
      if (p.ws == ws) p.pongMs = clock_.elapsed();
  });
  connect(ws, &WebSocketPage::closed, this, [this, ws] { Closed(ws); });
  // A new page gets the current state at once instead of waiting for the next change.
  ws->SendText(QByteArray::fromStdString(RemoteStateJson(console_.State())));
}

void RemoteServer::Closed(WebSocketPage* ws) {
  const auto page = std::find_if(pages_.begin(), pages_.end(), [ws](const Page& p) { return p.ws == ws; });
  if (page == pages_.end()) return;
  const bool fog = page->holdsFog;
  // The session's idle hour starts again from this page's close.
  for (Session& s : sessions_)
    if (s.token == page->token) s.lastMs = clock_.elapsed();
  pages_.erase(page);
  // The phone that held Fog Go is gone: it can never send the release.
  if (fog) Run({RemoteAction::FogGo, 0, 0});
}

void RemoteServer::Run(const RemoteCommand& c) {
  console_.Apply(c);
  // Presses are shown at once, up to kPushes every kPushWindowMs; a flood beyond that is shown at the
  // end of the window, once.
  const qint64 now = clock_.elapsed();
  // Example: with the window opened at 1000 ms, a 21st press at 1040 ms arms the timer for 60 ms,
  // and later presses in that window rely on that one push.
  if (now - pushWindowMs_ >= kPushWindowMs) {
    pushWindowMs_ = now;
    pushes_ = 0;
  }
  if (pushes_ < kPushes) {
    ++pushes_;
    PushState();
  } else if (!push_->isActive()) {
    push_->start(static_cast<int>(kPushWindowMs - (now - pushWindowMs_)));
  }
}

void RemoteServer::Tick() {
  const qint64 now = clock_.elapsed();
  // Sessions with an open page are kept fresh, so only sessions without pages can reach the idle
  // limit.
  for (Session& s : sessions_)
    if (std::any_of(pages_.begin(), pages_.end(), [&](const Page& p) { return p.token == s.token; })) s.lastMs = now;
  std::erase_if(sessions_, [now](const Session& s) { return now - s.lastMs > kSessionIdleMs; });
  std::vector<WebSocketPage*> gone;
  for (Page& p : pages_) {
    if (now - p.pingMs >= kPingMs) {
      p.pingMs = now;
      p.ws->Ping();
    }
    if (now - p.pongMs > kSilentMs || (p.stalledMs >= 0 && now - p.stalledMs > kStalledMs)) gone.push_back(p.ws);
  }
  // Aborts are gathered first; each page leaves pages_ later through the queued Ended and Closed,
  // not during this loop.
  for (WebSocketPage* ws : gone) ws->Abort();
  // Polling also pushes, so console-side changes reach pages within kPollMs.
  PushState();
}

void RemoteServer::PushState() {
  // With no pages the last state is forgotten, so the next push after a page opens marks it dirty.
  if (pages_.empty()) {
    lastState_.clear();
    return;
  }
  const QByteArray state = QByteArray::fromStdString(RemoteStateJson(console_.State()));
  if (state != lastState_) {
    lastState_ = state;
    for (Page& p : pages_) p.dirty = true;
  }
  const qint64 now = clock_.elapsed();
  for (Page& p : pages_) {
    if (!p.dirty) continue;
    // A page that has not taken the last state gets only the newest one, once it has.
    if (p.ws->BytesToWrite() > 0) {
      if (p.stalledMs < 0) p.stalledMs = now;
      continue;
    }
    p.stalledMs = -1;
    p.dirty = false;
    p.ws->SendText(state);
  }
}

}  // namespace vdj
