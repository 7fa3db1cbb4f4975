// Device clock accuracy: one running device stepped by the tempo clock; mean step interval and drift.
// usage: device_clock_bench [seconds] [bpm10]   (default 60 s at 1280 = 128.0 BPM)
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "console/startup.h"
#include "editor/program_editor.h"
#include "platform/high_res_timer.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const int bpm10 = argc > 2 ? std::atoi(argv[2]) : 1280;
  using Clock = std::chrono::steady_clock;

  auto show = std::make_unique<vdj::Show>();
  vdj::NewProject(show->Project());
  vdj::ShowStartup(*show);
  show->Console.StandbyOn = 0;
  vdj::DeviceSlot& slot = show->Project().DeviceSlots[1];
  slot.DmxStart = 1;
  slot.Running = 1;
  slot.BeatDivider = 1;
  show->Device(1).ChannelCount = 8;
  vdj::Program& prog = show->Device(1).mutableProgram(1);
  prog.StepCount = 4;
  show->Devices.BeatMode[1] = 2;

  vdj::ProgramEditor editor(*show, 1);
  editor.SetDeviceTempo(bpm10);
  vdj::HighResTimer timer;
  timer.setInterval(editor.Clock.WholeMs);
  // Each tick's deadline: the interval set in a tick applies from the deadline after the next.
  std::vector<double> actualMs, deadlineMs;
  actualMs.reserve(static_cast<std::size_t>(seconds) * 40);
  deadlineMs.reserve(actualMs.capacity());
  double deadline = editor.Clock.WholeMs;
  int inForce = editor.Clock.WholeMs;
  Clock::time_point t0;
  QObject::connect(&timer, &vdj::HighResTimer::timeout, [&] {
    const int before = show->Devices.CurrentStep[1];
    const double now = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const double mine = deadline;
    deadline += inForce;
    inForce = editor.ClockTimerTick();
    timer.setInterval(inForce);
    if (show->Devices.CurrentStep[1] != before) {
      actualMs.push_back(now);
      deadlineMs.push_back(mine);
    }
  });
  t0 = Clock::now();
  timer.setEnabled(true);
  QTimer::singleShot(seconds * 1000, &app, [&] {
    timer.setEnabled(false);
    if (actualMs.size() < 12) {
      std::printf("too few steps: %zu\n", actualMs.size());
      app.exit(1);
      return;
    }
    // Whole ten-tick cycles only, so the tenths spreading is complete.
    const std::size_t n = ((actualMs.size() - 1) / 10) * 10;
    const double mean = (actualMs[n] - actualMs[0]) / static_cast<double>(n);
    // Least-squares slope: the interval without the jitter of the two end steps.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i <= n; ++i) {
      const double x = static_cast<double>(i), y = actualMs[i];
      sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    const double m = static_cast<double>(n + 1);
    const double slope = (m * sxy - sx * sy) / (m * sxx - sx * sx);
    const double ideal = 600000.0 / bpm10;
    std::vector<double> late;
    for (std::size_t i = 0; i <= n; ++i) late.push_back(actualMs[i] - deadlineMs[i]);
    // Drift: typical lateness of the last ten steps against the first ten (single late ticks do not count).
    auto median10 = [&](std::size_t from) {
      std::vector<double> v(late.begin() + static_cast<long>(from), late.begin() + static_cast<long>(from + 10));
      std::sort(v.begin(), v.end());
      return (v[4] + v[5]) / 2;
    };
    const double drift = median10(n - 9) - median10(0);
    std::sort(late.begin(), late.end());
    std::printf("tempo %.1f BPM: clock %d ms + %d tenths per ten ticks (period %.1f ms)\n", bpm10 / 10.0,
                editor.Clock.WholeMs, editor.Clock.TenthsMs, (editor.Clock.WholeMs * 10 + editor.Clock.TenthsMs) / 10.0);
    std::printf("steps %zu over %.3f s: mean interval %.4f ms, fitted %.4f ms (ideal %.4f ms)\n", n,
                (actualMs[n] - actualMs[0]) / 1000, mean, slope, ideal);
    std::printf("lateness behind each deadline: median %.3f ms, max %.3f ms; drift (last ten against first ten) %.3f ms\n",
                late[late.size() / 2], late.back(), drift);
    app.quit();
  });
  return app.exec();
}
