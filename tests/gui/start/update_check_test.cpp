// Update check against a small local HTTP server, and starting the updater.
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/update_check.h"

using namespace vdj;

namespace {

// Answers HEAD and GET of /update/version.txt with `body`; other paths get 404.
class VersionServer : public QObject {
 public:
  // listen without a port picks a free one on localhost. Bytes are gathered per socket until the
  // blank line that ends the headers; only the request line is parsed and logged as "METHOD path".
  // The reply always carries the Content-Length of the body it describes, but the body is sent
  // only for GET, as a HEAD reply has none.
  explicit VersionServer(QByteArray body) : body_(std::move(body)) {
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
          buffer_[s] += s->readAll();
          // A request split over several reads waits here until its headers are complete.
          if (!buffer_[s].contains("\r\n\r\n")) return;
          const QList<QByteArray> line = buffer_[s].left(buffer_[s].indexOf("\r\n")).split(' ');
          buffer_.remove(s);
          const QByteArray method = line.value(0), path = line.value(1);
          requests << method + ' ' + path;
          const bool found = path == "/update/version.txt";
          QByteArray reply = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
          const QByteArray content = found ? body_ : QByteArray("missing");
          reply += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(content.size()) + "\r\n\r\n";
          if (method == "GET") reply += content;
          s->write(reply);
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  // No trailing slash; tests append their own path.
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  QStringList requests;

 private:
  QTcpServer server_;
  QByteArray body_;
  QHash<QTcpSocket*, QByteArray> buffer_;
};

}  // namespace

class UpdateCheckTest : public QObject {
  Q_OBJECT

 private slots:
  // The local version is 4.5.12 in every row, and only a newer remote version reports found. The
  // "4.6.1\r\n" row shows that trailing line breaks are ignored, and that the text gets a leading
  // space and a V.
  void repliesAgainstLocalVersion_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("text");
    QTest::newRow("4.6.1 is newer") << QByteArray("4.6.1\r\n") << true << QStringLiteral(" V4.6.1");
    QTest::newRow("4.5.12 is the same") << QByteArray("4.5.12") << false << QString();
    QTest::newRow("4.4.99 is older") << QByteArray("4.4.99") << false << QString();
  }
  void repliesAgainstLocalVersion() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, found);
    QFETCH(QString, text);
    VersionServer server(reply);
    UpdateCheck check;
    QSignalSpy available(&check, &UpdateCheck::updateAvailable);
    QSignalSpy finished(&check, &UpdateCheck::finished);
    check.Start(server.base() + QStringLiteral("/"), VersionParts{4, 5, 12});
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), found);
    QCOMPARE(available.count(), found ? 1 : 0);
    if (found) QCOMPARE(available.at(0).at(0).toString(), text);
    // Every row sees HEAD then GET: the file is fetched whatever version it holds.
    QCOMPARE(server.requests,
             (QStringList{QStringLiteral("HEAD /update/version.txt"), QStringLiteral("GET /update/version.txt")}));
  }

  // The base path is kept before /update/version.txt; the 404 answer to HEAD ends the check with
  // false and no GET.
  void missingFileEndsAfterHead() {
    VersionServer server("4.6.1");
    UpdateCheck check;
    QSignalSpy available(&check, &UpdateCheck::updateAvailable);
    QSignalSpy finished(&check, &UpdateCheck::finished);
    check.Start(server.base() + QStringLiteral("/elsewhere"), VersionParts{4, 5, 12});
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(available.count(), 0);
    QCOMPARE(server.requests, QStringList{QStringLiteral("HEAD /elsewhere/update/version.txt")});
  }

  // An empty server emits finished(false) inside Start, before any event loop runs, since the
  // count is checked without waiting.
  void noServerNoRequest() {
    UpdateCheck check;
    QSignalSpy finished(&check, &UpdateCheck::finished);
    check.Start(QString(), VersionParts{4, 5, 12});
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
  }

  void versionUrls_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("url");
    QTest::newRow("host") << "updates.example.org" << "http://updates.example.org/update/version.txt";
    QTest::newRow("port and slash") << "http://127.0.0.1:8080/" << "http://127.0.0.1:8080/update/version.txt";
    QTest::newRow("https base path") << "https://h.example/vdj" << "https://h.example/vdj/update/version.txt";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("other scheme") << "file:///etc" << "";
    QTest::newRow("ftp") << "ftp://h.example" << "";
  }
  void versionUrls() {
    QFETCH(QString, base);
    QFETCH(QString, url);
    QCOMPARE(UpdateVersionUrl(base).toString(), url);
  }

  // StartUpdater fails while the folder holds no file named update. Once an executable script is
  // there, it is started with "/update" as its first argument, which the script writes beside
  // itself.
  void updaterStartsWithItsArgument() {
    QTemporaryDir dir;
    QVERIFY2(!StartUpdater(dir.path()), "missing updater");
    QFile script(dir.filePath(QStringLiteral("update")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/started.txt\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    QVERIFY(StartUpdater(dir.path()));
    QFile started(dir.filePath(QStringLiteral("started.txt")));
    // The script runs independently of the call, so its output file is polled for.
    QTRY_VERIFY(started.exists() && started.size() > 0);
    QVERIFY(started.open(QIODevice::ReadOnly));
    QCOMPARE(started.readAll().trimmed(), QByteArray("/update"));
  }
};

QTEST_MAIN(UpdateCheckTest)
#include "update_check_test.moc"
