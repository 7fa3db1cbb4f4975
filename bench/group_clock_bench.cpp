// Group clock accuracy: one group in mode 4 with the console window shown and the engine ticking; mean step interval.
// usage: group_clock_bench [seconds] [bpm10]   (default 60 s at 1280 = 128.0 BPM)
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "console/startup.h"
#include "engine/engine.h"
#include "gui/console/konsole1_form.h"
#include "platform/high_res_timer.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  // Tempo is held at 20 or more, which is 2.0 BPM.
  const int bpm10 = argc > 2 ? std::max(20, std::atoi(argv[2])) : 1280;
  using Clock = std::chrono::steady_clock;

  auto show = std::make_unique<vdj::Show>();
  vdj::NewProject(show->Project());
  vdj::NewGroupProgramLibrary(show->Library());
  for (int i = 1; i <= vdj::kSliders; ++i) {
    show->Project().Sliders[i].DmxChannel = i;
    show->Project().Sliders[i].Group = static_cast<vdj::u8>((i - 1) / 8 + 1);
  }
  // Program(8, 1) gets eight steps so the group has something to step through.
  show->Library().Program(8, 1).StepCount = 8;
  vdj::ShowStartup(*show);

  // The console window is shown so the group clock runs with the window live; its groupStepped
  // signal supplies the timestamps.
  vdj::TKonsole1Form console(*show);
  console.show();
  vdj::Engine engine(*show);
  vdj::HighResTimer engineTimer;
  // The engine ticks every 1 ms on its own timer, separate from the group clock.
  engineTimer.setInterval(1);
  QObject::connect(&engineTimer, &vdj::HighResTimer::timeout, [&] { engine.Tick(); });
  engineTimer.setEnabled(true);

  std::vector<Clock::time_point> steps;
  steps.reserve(static_cast<std::size_t>(seconds) * 20);
  QObject::connect(&console, &vdj::TKonsole1Form::groupStepped, [&](int g) {
    if (g == 1) steps.push_back(Clock::now());
  });
  show->Console.StandbyOn = 0;
  show->Console.GroupOn[1] = 1;
  // The tempo is set before the clock is switched on.
  console.clocks().SetGroupTempo(1, bpm10);
  console.clocks().SetClockMode(1, vdj::kTimerOn);

  QTimer::singleShot(seconds * 1000, &app, [&] {
    console.clocks().SetClockMode(1, vdj::kTimerOff);
    engineTimer.setEnabled(false);
    std::vector<double> ms;
    for (std::size_t k = 1; k < steps.size(); ++k)
      ms.push_back(std::chrono::duration<double, std::milli>(steps[k] - steps[k - 1]).count());
    // At bpm10 1280 the expected step is 60000 / 128.0 = 468.75 ms.
    const double expected = 60000.0 / (bpm10 / 10.0);
    if (ms.empty()) {
      std::printf("no steps\n");
      app.quit();
      return;
    }
    // The mean over whole ten-step cycles is what the tenths spreading promises.
    const std::size_t whole = ms.size() / 10 * 10;
    double sum = 0;
    for (std::size_t k = 0; k < whole; ++k) sum += ms[k];
    // With fewer than ten intervals whole is 0 and the mean prints as 0.
    const double mean = whole ? sum / whole : 0;
    // The span over all steps, including a partial last cycle; steps has at least two entries here
    // because ms is not empty.
    const double span = std::chrono::duration<double, std::milli>(steps.back() - steps.front()).count();
    std::sort(ms.begin(), ms.end());
    std::printf("tempo %.1f BPM, expected step %.3f ms, run %d s, steps %zu\n", bpm10 / 10.0, expected, seconds,
                steps.size());
    std::printf("mean step interval %.4f ms over %zu intervals (deviation %+.4f ms); whole-run mean %.4f ms\n", mean,
                whole, mean - expected, span / (steps.size() - 1));
    // ms was sorted above, so its ends are the minimum and maximum.
    std::printf("interval min %.3f ms, median %.3f ms, max %.3f ms\n", ms.front(), ms[ms.size() / 2], ms.back());
    app.quit();
  });
  return app.exec();
}
