// The remote page's server over real loopback sockets: a dropped page lets go of the fog it held,
// PIN guessing from many source addresses locks the PIN entry and reaches the console, sessions end.
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

#include <memory>

#include "console/console_controls.h"
#include "console/function_memories.h"
#include "console/group_clocks.h"
#include "console/remote_control.h"
#include "console/startup.h"
#include "editor/program_editor.h"
#include "gui/remote/remote_server.h"

using namespace vdj;

namespace {

// Counts Start and Stop calls in place of real fog output, so a test can tell exactly how often
// the fog was started and released.
class CountingFog : public FogIntervalSeam {
 public:
  void Start(int, int, int) override { ++starts; }
  void Stop() override { ++stops; }
  int starts = 0, stops = 0;
};

// A clock driver that does nothing, so the group clocks can be created without driving any real
// clock.
class NoClock : public GroupClockDriver {
  void SetClockInterval(int, int) override {}
  void SetClockRunning(int, bool) override {}
};

constexpr char kPin[] = "271828";

// Builds the chain in dependency order: show, clocks with the null driver, editor, memories,
// controls with the counting fog, console, and finally the server, which starts serving on Apply.
struct Rig {
  Rig() {
    show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    clocks = std::make_unique<GroupClocks>(*show);
    clocks->driver = &driver;
    clocks->Create();
    editor = std::make_unique<ProgramEditor>(*show, 1);
    mem = std::make_unique<FunctionMemories>(*show, *clocks);
    mem->editor = editor.get();
    mem->Create();
    controls = std::make_unique<ConsoleControls>(*show);
    controls->fog = &fog;
    console = std::make_unique<RemoteConsole>(*show, *controls, *mem, *clocks);
    server = std::make_unique<RemoteServer>(*console);
    setup.RemoteOn = true;
    // Port 0 lets the system pick a free port; Port() then reports the one actually in use.
    setup.RemotePort = 0;
    setup.RemotePin = kPin;
    server->Apply(setup);
  }
  ConsoleState& Con() { return show->Console; }
  quint16 Port() const { return server->HttpPort(); }

  // One whole HTTP exchange from a chosen loopback source address: the status code and the head.
  std::pair<int, QByteArray> Post(const QByteArray& path, const QByteArray& body, const QByteArray& from = "127.0.0.1",
                                  const QByteArray& cookie = {}) {
    // Binding first sets the source address; it fails with -1 if the address cannot be bound, and
    // a failed connect gives -2.
    QTcpSocket s;
    if (!s.bind(QHostAddress(QString::fromLatin1(from)))) return {-1, {}};
    s.connectToHost(QHostAddress::LocalHost, Port());
    if (!s.waitForConnected(10000)) return {-2, {}};
    // Connection: close makes the server end the exchange, which also ends the wait loop below.
    QByteArray req = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(Port()) +
                     "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n";
    if (!cookie.isEmpty()) req += "Cookie: " + cookie + "\r\n";
    s.write(req + "\r\n" + body);
    QByteArray answer;
    QDeadlineTimer deadline(10000);
    // The server runs in this thread: its events must be served while we wait.
    while (!deadline.hasExpired() && s.state() == QAbstractSocket::ConnectedState) {
      QTest::qWait(5);
      answer += s.readAll();
      // Stops early once the header end and a closing brace have arrived, so a complete small body
      // does not wait for the socket to close.
      if (answer.contains("\r\n\r\n") && answer.contains("}")) break;
    }
    answer += s.readAll();
    // The three digits after "HTTP/1.1 " are the status, e.g. "HTTP/1.1 429 ..." gives 429;
    // anything else gives 0.
    const int code = answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
    return {code, answer};
  }

  // Returns the "vdjremote=..." cookie up to its ';', or an empty array when the login is not
  // answered with 200.
  QByteArray Login(const QByteArray& pin = kPin) {
    const auto [code, answer] = Post("/login", "pin=" + pin);
    if (code != 200) return {};
    const int at = answer.indexOf("vdjremote=");
    return answer.mid(at, answer.indexOf(';', at) - at);
  }

  // Opening is asynchronous, so callers wait on Pages() before sending anything.
  std::unique_ptr<QWebSocket> Page(const QByteArray& cookie) {
    auto ws = std::make_unique<QWebSocket>();
    QNetworkRequest req(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(Port())));
    req.setRawHeader("Cookie", cookie);
    ws->open(req);
    return ws;
  }

  std::unique_ptr<Show> show;
  // The driver and the fog are declared before the objects that point to them, so they are
  // destroyed after those objects.
  NoClock driver;
  CountingFog fog;
  std::unique_ptr<GroupClocks> clocks;
  std::unique_ptr<ProgramEditor> editor;
  std::unique_ptr<FunctionMemories> mem;
  std::unique_ptr<ConsoleControls> controls;
  std::unique_ptr<RemoteConsole> console;
  std::unique_ptr<RemoteServer> server;
  SetupSettings setup;
};

}  // namespace

class RemoteServerTest : public QObject {
  Q_OBJECT

 private slots:
  void aDroppedPageLetsGoOfTheFog() {
    Rig rig;
    QVERIFY(rig.Port() != 0);
    // Standby off and fog active are set first, so the page's "fog 1" can actually run the fog.
    rig.Con().StandbyOn = 0;
    rig.Con().FogActive = 1;
    const QByteArray cookie = rig.Login();
    QVERIFY(!cookie.isEmpty());
    auto page = rig.Page(cookie);
    QTRY_COMPARE_WITH_TIMEOUT(rig.server->Pages(), 1, 10000);
    page->sendTextMessage(QStringLiteral("fog 1"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Con().FogRunning.load(), 1, 10000);
    // The phone vanishes without a release: no close handshake, just the connection gone.
    page->abort();
    // With no release message, only the lost connection can stop the fog; exactly one Stop must
    // follow.
    QTRY_COMPARE_WITH_TIMEOUT(rig.Con().FogRunning.load(), 0, 10000);
    QCOMPARE(rig.fog.stops, 1);

    // A page that let go itself and then closes changes nothing more.
    auto other = rig.Page(cookie);
    QTRY_COMPARE_WITH_TIMEOUT(rig.server->Pages(), 1, 10000);
    other->sendTextMessage(QStringLiteral("fog 1"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Con().FogRunning.load(), 1, 10000);
    other->sendTextMessage(QStringLiteral("fog 0"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Con().FogRunning.load(), 0, 10000);
    other->abort();
    QTRY_COMPARE_WITH_TIMEOUT(rig.server->Pages(), 0, 10000);
    // Two starts and two stops: the second page's own "fog 0" stopped it, and its later abort
    // added no further stop.
    QCOMPARE(rig.fog.starts, 2);
    QCOMPARE(rig.fog.stops, 2);
  }

  void guessesFromManyAddressesLockThePinEntry() {
    Rig rig;
    QSignalSpy told(rig.server.get(), &RemoteServer::attention);
    const QByteArray signedIn = rig.Login();
    QVERIFY(!signedIn.isEmpty());
    int wrong = 0, locked = 0;
    for (int i = 0; i < 30; ++i) {
      const QByteArray from = "127.0.7." + QByteArray::number(10 + i);
      const auto [code, answer] = rig.Post("/login", "pin=000000", from);
      QVERIFY2(code == 403 || code == 429, answer.constData());
      (code == 403 ? wrong : locked)++;
    }
    // The lock counts wrong PINs across all addresses: only the first kWrongPerMinute - 1 are
    // answered 403, and every later one gets 429.
    QCOMPARE(wrong, PinGate::kWrongPerMinute - 1);
    QCOMPARE(locked, 30 - wrong);
    QVERIFY(!told.isEmpty());
    QVERIFY2(told.last().at(0).toString().contains(QStringLiteral("locked")), qPrintable(told.last().at(0).toString()));
    // The right PIN from a new phone stays out; from a phone that is signed in it opens the entry again.
    QCOMPARE(rig.Post("/login", QByteArray("pin=") + kPin, "127.0.8.1").first, 429);
    // The cookie of a signed-in phone lets the right PIN through while locked; after that a new
    // phone gets in too, and the attention text is cleared.
    QCOMPARE(rig.Post("/login", QByteArray("pin=") + kPin, "127.0.8.2", signedIn).first, 200);
    QCOMPARE(rig.Post("/login", QByteArray("pin=") + kPin, "127.0.8.3").first, 200);
    QVERIFY(told.last().at(0).toString().isEmpty());

    // Locked again; a new PIN on the console opens it.
    for (int i = 0; i < PinGate::kWrongPerMinute; ++i) rig.Post("/login", "pin=000000", "127.0.9." + QByteArray::number(10 + i));
    QCOMPARE(rig.Post("/login", QByteArray("pin=") + kPin, "127.0.8.4").first, 429);
    rig.setup.RemotePin = "161803";
    // Applying a new PIN from the console reopens the entry, and the new PIN works at once.
    rig.server->Apply(rig.setup);
    QCOMPARE(rig.Post("/login", "pin=161803", "127.0.8.4").first, 200);
  }

  void logoutAndEndingSessions() {
    Rig rig;
    // Two logins must give two different session cookies.
    const QByteArray a = rig.Login(), b = rig.Login();
    QVERIFY(!a.isEmpty() && !b.isEmpty() && a != b);
    auto pageA = rig.Page(a);
    auto pageB = rig.Page(b);
    QTRY_COMPARE_WITH_TIMEOUT(rig.server->Pages(), 2, 10000);
    QSignalSpy closedA(pageA.get(), &QWebSocket::disconnected);
    const auto [code, answer] = rig.Post("/logout", {}, "127.0.0.1", a);
    QCOMPARE(code, 200);
    // Max-Age=0 tells the browser to drop the cookie.
    QVERIFY(answer.contains("Max-Age=0"));
    QTRY_COMPARE_WITH_TIMEOUT(closedA.size(), 1, 10000);
    // The server closes the logged-out page with the policy-violated code.
    QCOMPARE(pageA->closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    QTRY_COMPARE_WITH_TIMEOUT(rig.server->Pages(), 1, 10000);
    // The logged-out cookie opens nothing any more; the other phone stays until all sessions end.
    auto again = rig.Page(a);
    QSignalSpy refused(again.get(), &QWebSocket::disconnected);
    QTRY_COMPARE_WITH_TIMEOUT(refused.size(), 1, 10000);
    QCOMPARE(again->closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    QCOMPARE(rig.server->Pages(), 1);
    // EndSessions closes the remaining page and also invalidates cookie b, as the refused
    // reconnect shows.
    rig.server->EndSessions();
    QTRY_COMPARE_WITH_TIMEOUT(rig.server->Pages(), 0, 10000);
    auto afterEnd = rig.Page(b);
    QSignalSpy refusedB(afterEnd.get(), &QWebSocket::disconnected);
    QTRY_COMPARE_WITH_TIMEOUT(refusedB.size(), 1, 10000);
    QCOMPARE(rig.server->Pages(), 0);
  }
};

// Creates the application the sockets and widgets need, then runs each private slot as a test.
QTEST_MAIN(RemoteServerTest)
#include "remote_server_test.moc"
