// Engine timer accuracy: ticks counted over a run with the window idle, and their lateness.
// usage: timer_bench [seconds]   (default 10)
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/high_res_timer.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // atoi gives 0 for a non-numeric argument, so the run length is clamped to at least 1 second.
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  using Clock = std::chrono::steady_clock;

  vdj::HighResTimer timer;
  timer.setInterval(1);
  std::vector<double> lateUs;
  // Room for about 1,000 ticks a second plus margin, so the vector does not reallocate while ticks
  // are being timed.
  lateUs.reserve(static_cast<std::size_t>(seconds) * 1100);
  long ticks = 0;
  Clock::time_point first;
  QObject::connect(&timer, &vdj::HighResTimer::timeout, [&] {
    const auto now = Clock::now();
    // Tick n (0-based) is due at first + (n + 1) ms on a fixed 1 ms grid, so early ticks come out
    // negative and lost ticks pile up as growing lateness; the third tick (ticks = 2) is due at
    // first + 3 ms.
    const auto deadline = first + std::chrono::milliseconds(ticks + 1);
    lateUs.push_back(std::chrono::duration<double, std::micro>(now - deadline).count());
    ++ticks;
  });
  // Taken just before enabling, so the grid starts at the enable.
  first = Clock::now();
  timer.setEnabled(true);
  QTimer::singleShot(seconds * 1000, &app, [&] {
    const double elapsed = std::chrono::duration<double>(Clock::now() - first).count();
    timer.setEnabled(false);
    std::sort(lateUs.begin(), lateUs.end());
    // Nearest-rank pick from the sorted list: with 1,001 samples p = 0.99 reads index 990, and p =
    // 1.0 gives the maximum.
    auto pct = [&](double p) { return lateUs.empty() ? 0.0 : lateUs[static_cast<std::size_t>(p * (lateUs.size() - 1))]; };
    std::printf("run %.3f s, ticks %ld, expected %.0f, deviation %.3f %%\n", elapsed, ticks, elapsed * 1000,
                100.0 * (ticks - elapsed * 1000) / (elapsed * 1000));
    std::printf("lateness: median %.0f us, p99 %.0f us, max %.0f us\n", pct(0.5), pct(0.99), pct(1.0));
    app.quit();
  });
  return app.exec();
}
