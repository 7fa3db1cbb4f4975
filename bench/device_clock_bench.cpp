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
  std::vector<Clock::time_point> steps;
  steps.reserve(static_cast<std::size_t>(seconds) * 40);
  QObject::connect(&timer, &vdj::HighResTimer::timeout, [&] {
    const int before = show->Devices.CurrentStep[1];
    timer.setInterval(editor.ClockTimerTick());
    if (show->Devices.CurrentStep[1] != before) steps.push_back(Clock::now());
  });
  timer.setEnabled(true);
  QTimer::singleShot(seconds * 1000, &app, [&] {
    timer.setEnabled(false);
    if (steps.size() < 12) {
      std::printf("too few steps: %zu\n", steps.size());
      app.exit(1);
      return;
    }
    // Whole ten-tick cycles only, so the tenths spreading is complete.
    const std::size_t n = ((steps.size() - 1) / 10) * 10;
    const double total = std::chrono::duration<double, std::milli>(steps[n] - steps[0]).count();
    const double mean = total / static_cast<double>(n);
    const double ideal = 600000.0 / bpm10;
    double worst = 0;
    for (std::size_t i = 1; i <= n; ++i) {
      const double d = std::chrono::duration<double, std::milli>(steps[i] - steps[i - 1]).count();
      worst = std::max(worst, std::abs(d - ideal));
    }
    const double drift = total - static_cast<double>(n) * (editor.Clock.WholeMs * 10 + editor.Clock.TenthsMs) / 10.0;
    std::printf("tempo %.1f BPM: clock %d ms + %d tenths per ten ticks\n", bpm10 / 10.0, editor.Clock.WholeMs,
                editor.Clock.TenthsMs);
    std::printf("steps %zu over %.3f s: mean interval %.4f ms (ideal %.4f ms, off %.4f ms)\n", n, total / 1000, mean, ideal,
                mean - ideal);
    std::printf("largest single-step deviation %.3f ms; drift against the clock's own period %.3f ms over the run\n",
                worst, drift);
    app.quit();
  });
  return app.exec();
}
