// Phase error of the beat manager's group steps against a second Link peer's beats on loopback.
// link_phase_bench [SECONDS]  (default 300); prints mean, p99 and max in milliseconds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "link_rig.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 300;
  const double bpm = 126.3;
  LinkPeer peer;
  if (!peer.Start(bpm)) {
    std::fprintf(stderr, "link peer did not start\n");
    return 1;
  }
  ConsoleRig rig;
  rig.link.Join();
  if (!RunUntil(5000, [&] { return rig.beats.BeatBpm10() == 1263 && rig.link.Peers() > 0; })) {
    std::fprintf(stderr, "no session with the peer\n");
    return 1;
  }
  RunUntil(2000, [] { return false; });
  rig.out.steps.clear();
  RunUntil(seconds * 1000, [] { return false; });
  PhaseErrors e = MeasurePhase(peer, rig, rig.out.steps, bpm);
  std::sort(e.ms.begin(), e.ms.end());
  double sum = 0;
  for (double v : e.ms) sum += v;
  const std::size_t n = e.ms.size();
  std::printf("steps %zu over %d s at %.1f BPM: phase error mean %.3f ms, p99 %.3f ms, max %.3f ms, bar mismatches %d\n",
              n, seconds, bpm, n ? sum / n : 0.0, n ? e.ms[std::min(n - 1, n * 99 / 100)] : 0.0,
              n ? e.ms.back() : 0.0, e.barMismatches);
  return 0;
}
