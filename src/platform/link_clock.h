// The beat manager's manual clock following a Link session: phase at each tick, tempo and peers.
#pragma once

#include <QObject>

#include <functional>

#include "link/link_session.h"
#include "sound/beat_manager.h"

class QTimer;

namespace vdj {

class HighResTimer;

class LinkClock : public QObject {
  Q_OBJECT

 public:
  // `timer` is the manual clock's timer, which the beat manager drives.
  LinkClock(BeatManager& beats, HighResTimer& timer, QObject* parent = nullptr);
  ~LinkClock() override;

  // Both return at once; leaving keeps the last tempo.
  void Join();
  void Leave();
  bool Joined() const { return session_.Wanted(); }
  int Peers() const { return peers_; }
  LinkSession& Session() { return session_; }

  // For the beat manager's hooks.
  bool SessionBeat(double& beat, double& bpm) const;
  void PublishTempo(int bpm10);

  // Tempo or peers changed, or the session became ready.
  std::function<void()> onChanged;

 private:
  void Poll();

  BeatManager& beats_;
  HighResTimer& timer_;
  LinkSession session_;
  QTimer* poll_;
  bool following_ = false;  // the session is ready and steers the clock
  int peers_ = 0;
};

}  // namespace vdj
