// A second Link peer for the tests: commits a tempo and answers questions about its session.
// stdin: "beat MICROS" -> its beat then, "tempo", "peers", "now" -> its host clock, "quit".
#include <ableton/Link.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  const double bpm = argc > 1 ? std::atof(argv[1]) : 120.0;
  ableton::Link link(bpm);
  auto commit = [&] {
    auto s = link.captureAppSessionState();
    s.setTempo(bpm, link.clock().micros());
    link.commitAppSessionState(s);
  };
  // Ours is to be the tempo committed last, so commit again when a first peer turns up.
  std::atomic<bool> stop{false};
  std::thread watch([&] {
    std::size_t before = 0;
    while (!stop) {
      const std::size_t n = link.numPeers();
      if (n > 0 && before == 0) commit();
      before = n;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  link.enable(true);
  commit();
  std::cout << "ready" << std::endl;
  std::string cmd;
  while (std::cin >> cmd) {
    const auto s = link.captureAppSessionState();
    if (cmd == "beat") {
      long long t = 0;
      std::cin >> t;
      std::cout.precision(12);
      std::cout << s.beatAtTime(std::chrono::microseconds(t), 4.0) << std::endl;
    } else if (cmd == "tempo") {
      std::cout.precision(12);
      std::cout << s.tempo() << std::endl;
    } else if (cmd == "peers") {
      std::cout << link.numPeers() << std::endl;
    } else if (cmd == "now") {
      std::cout << link.clock().micros().count() << std::endl;
    } else if (cmd == "quit") {
      break;
    }
  }
  stop = true;
  watch.join();
  return 0;
}
