// A Link peer in its own process and the console's beat manager following the session.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/high_res_timer.h"
#include "run_until.h"
#include "platform/link_clock.h"
#include "sound/beat_manager.h"

// The peer program built beside the test: a second member of the session on loopback.
class LinkPeer {
 public:
  ~LinkPeer() { Stop(); }
  bool Start(double bpm) {
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start(QStringLiteral(VDJ_LINK_PEER), {QString::number(bpm, 'f', 3)});
    return proc_.waitForStarted(5000) && Line() == "ready";
  }
  std::string Ask(const std::string& cmd) {
    proc_.write((cmd + "\n").c_str());
    return Line();
  }
  double Number(const std::string& cmd) { return std::stod(Ask(cmd)); }
  void Stop() {
    if (proc_.state() == QProcess::NotRunning) return;
    proc_.write("quit\n");
    if (!proc_.waitForFinished(5000)) {
      proc_.kill();
      proc_.waitForFinished(2000);
    }
  }

 private:
  std::string Line() {
    while (!proc_.canReadLine())
      if (!proc_.waitForReadyRead(10000)) return "";
    return proc_.readLine().trimmed().toStdString();
  }
  QProcess proc_;
};

// Group 1 steps on the beat manager's clock; each step's time on the session's host clock.
class StepRecorder : public vdj::BeatOutputs {
 public:
  std::function<std::int64_t()> now;
  std::function<void(bool, int)> timer;
  std::function<bool(double&, double&)> sessionBeat;
  std::function<void(int)> publish;
  std::vector<std::int64_t> steps;
  int GroupClockMode(int g) const override { return g == 1 ? 3 : 1; }
  // The hooks are set once the rig is built; the beat manager calls some while it is built.
  void BeatTrigger(int) override { if (now) steps.push_back(now()); }
  void ManualTimer(bool on, int ms) override { if (timer) timer(on, ms); }
  bool SessionBeat(double& beat, double& bpm) const override { return sessionBeat && sessionBeat(beat, bpm); }
  void PublishTempo(int bpm10) override { if (publish) publish(bpm10); }
};

struct ConsoleRig {
  StepRecorder out;
  vdj::BeatManager beats{&out};
  vdj::HighResTimer timer;
  vdj::LinkClock link{beats, timer};
  ConsoleRig() {
    out.now = [this] { return link.Session().NowMicros(); };
    out.timer = [this](bool on, int ms) {
      timer.setInterval(ms);
      timer.setEnabled(on);
    };
    out.sessionBeat = [this](double& b, double& bpm) { return link.SessionBeat(b, bpm); };
    out.publish = [this](int bpm10) { link.PublishTempo(bpm10); };
    QObject::connect(&timer, &vdj::HighResTimer::timeout, [this] { beats.ManBeatTimerTimer(); });
  }
};

// Milliseconds from each step to the peer's nearest beat, and whether its beat number within
// the bar is the one the console counted.
struct PhaseErrors {
  std::vector<double> ms;
  int barMismatches = 0;
};
inline PhaseErrors MeasurePhase(LinkPeer& peer, ConsoleRig& rig, const std::vector<std::int64_t>& steps, double bpm) {
  PhaseErrors e;
  for (std::int64_t t : steps) {
    const double theirs = peer.Number("beat " + std::to_string(t));
    double ours = 0, tempo = 0;
    rig.link.Session().BeatAt(t, ours, tempo);
    e.ms.push_back(std::abs(theirs - std::round(theirs)) * 60000.0 / bpm);
    if (std::lround(theirs) % 4 != std::lround(ours) % 4) ++e.barMismatches;
  }
  return e;
}
