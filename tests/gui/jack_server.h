// A private JACK server with the dummy driver for tests that need real MIDI ports.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

// Starts `jackd -d dummy` under a name of its own and points this process's JACK clients at it.
class JackServer {
 public:
  JackServer() : name_(QStringLiteral("vdjtest%1").arg(QCoreApplication::applicationPid())) {}
  ~JackServer() { Stop(); }

  // False (with why()) when there is no jackd or it does not come up.
  bool Start() {
    const QString jackd = QStandardPaths::findExecutable(QStringLiteral("jackd"));
    const QString lsp = QStandardPaths::findExecutable(QStringLiteral("jack_lsp"));
    if (jackd.isEmpty() || lsp.isEmpty()) return Fail(QStringLiteral("jackd or jack_lsp is not installed"));
    qputenv("JACK_DEFAULT_SERVER", name_.toUtf8());
    qputenv("JACK_NO_AUDIO_RESERVATION", "1");
    qputenv("JACK_NO_START_SERVER", "1");
    server_.setProcessChannelMode(QProcess::MergedChannels);
    // A long client timeout: on a busy test machine a slow client must not be thrown out.
    server_.start(jackd, {QStringLiteral("--no-realtime"), QStringLiteral("-t"), QStringLiteral("20000"),
                          QStringLiteral("-n"), name_, QStringLiteral("-d"),
                          QStringLiteral("dummy"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-p"),
                          QStringLiteral("256")});
    if (!server_.waitForStarted(5000)) return Fail(QStringLiteral("jackd did not start"));
    // Ready when a client can connect; the wait bounds start-up only, no result depends on it.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
      QProcess probe;
      probe.start(lsp, {});
      if (probe.waitForFinished(3000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
        return true;
      if (server_.state() == QProcess::NotRunning)
        return Fail(QStringLiteral("jackd ended: ") + QString::fromLocal8Bit(server_.readAll()));
      QThread::msleep(50);
    }
    return Fail(QStringLiteral("jackd did not answer"));
  }

  void Stop() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
      server_.kill();
      server_.waitForFinished(2000);
    }
  }

  const QString& why() const { return why_; }

  // Whether JACK lists a connection from port `from` to port `to` ("client:port").
  static bool Connected(const QString& from, const QString& to) {
    QProcess lsp;
    lsp.start(QStringLiteral("jack_lsp"), {QStringLiteral("-c")});
    if (!lsp.waitForFinished(3000)) return false;
    const QStringList lines = QString::fromLocal8Bit(lsp.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i] != from) continue;
      for (int j = i + 1; j < lines.size() && lines[j].startsWith(QLatin1Char(' ')); ++j)
        if (lines[j].trimmed() == to) return true;
    }
    return false;
  }

 private:
  bool Fail(const QString& why) {
    why_ = why;
    Stop();
    return false;
  }
  QString name_;
  QString why_;
  QProcess server_;
};
