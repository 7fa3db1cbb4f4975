// Beat-to-light latency: from the moment a captured buffer that holds a beat is full to the engine
// tick that emits the changed DMX value (group 1 in "Beat Audio", no fade). Capture runs from a real
// input in real time; bench/run_audio_latency.sh plays a drum loop through PulseAudio into it.
//
// audio_latency [ALSA input name] [seconds]
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/group_clocks.h"
#include "console/startup.h"
#include "engine/engine.h"
#include "platform/high_res_timer.h"
#include "platform/wave_in.h"
#include "sound/show_beat_outputs.h"
#include "sound/sound_to_light.h"

using namespace vdj;

namespace {

// Returns the steady clock in nanoseconds; latencies subtract a buffer's filledNs from this value,
// so they only mean something if both come from the same clock.
std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Records only channels 1 to 8, the eight patched sliders, and raises changed when one of them
// takes a value different from the last one it sent.
class Recorder : public OutputSink {
 public:
  void SendData(int channel, int value) override {
    // operator[] creates an unseen channel at 0, so a first value of 0 does not count as a change,
    // while a first value of 255 on channel 3 does.
    if (channel >= 1 && channel <= 8 && last[channel] != value) {
      last[channel] = value;
      changed = true;
    }
  }
  std::map<int, int> last;
  bool changed = false;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string input = argc > 1 ? argv[1] : "default";
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;

  auto show = std::make_unique<Show>();
  NewProject(show->Project());
  NewGroupProgramLibrary(show->Library());
  // Sliders 1 to 8 go to DMX channels 1 to 8, all in group 1, which is the window the Recorder
  // watches.
  for (int i = 1; i <= 8; ++i) {
    show->Project().Sliders[i].DmxChannel = i;
    show->Project().Sliders[i].Group = 1;
    show->Project().Sliders[i].ParType = 1;
  }
  // An eight-step chase: every step moves the light to the next PAR.
  RunLightProgram& chase = show->Library().Program(8, 1);
  chase.StepCount = 8;
  // Step st holds slider st at 255 and every other slider at 0, so each step changes two channel
  // values and the Recorder always sees it.
  for (int st = 1; st <= 8; ++st)
    for (int m = 1; m <= 8; ++m) chase.Level(st, m) = st == m ? 255 : 0;
  ShowStartup(*show);
  GroupClocks clocks(*show);
  clocks.Create();
  show->Console.StandbyOn = 0;
  show->Console.GroupOn[1] = 1;
  clocks.SetClockMode(1, kBeatAudio);

  Recorder out;
  Engine engine(*show);
  engine.AddOutput(&out);
  ShowBeatOutputs beatOut(show->Console);
  SoundToLight stl(&beatOut);
  // Zero means no beat is waiting; while one waits, later beats do not restamp it, so each
  // measurement starts at the first beat since the last light change.
  std::int64_t pendingSince = 0;  // fill time of the buffer whose beat stepped the group
  std::int64_t currentFill = 0;
  // The trigger still steps the clock for every group; only group 1 is timed, against the fill
  // time of the buffer being analysed when the beat fired.
  beatOut.beatTrigger = [&](int g) {
    clocks.BeatTrigger(g);
    if (g == 1 && pendingSince == 0) pendingSince = currentFill;
  };
  stl.Beats().ImgButtonAudioLiveClick();
  int bandBeats = 0, steps = 0;
  stl.onBandBeat = [&](std::int64_t, int) { ++bandBeats; };
  clocks.stepped = [&](int) { ++steps; };

  std::vector<double> latencyMs;
  HighResTimer tick;
  tick.setInterval(1);
  // A 1 ms engine tick: changed is cleared before each Tick so it reflects only this tick's
  // output, and the latency is now minus the stamped fill time.
  QObject::connect(&tick, &HighResTimer::timeout, [&] {
    out.changed = false;
    engine.Tick();
    if (out.changed && pendingSince != 0) {
      latencyMs.push_back((NowNs() - pendingSince) / 1e6);
      pendingSince = 0;
    }
  });
  tick.setEnabled(true);

  QObject window;
  TWaveIn* wp = nullptr;
  std::int64_t buffers = 0;
  // currentFill is set before Bufferfull so a beat found inside it is stamped with this buffer's
  // fill time; wp is assigned after construction, and the callback hands the buffer back with
  // AddNextBuffer.
  TWaveIn wave(&window, kAudioBufferSamples, 4, [&](const WaveHeader& h) {
    currentFill = h.filledNs;
    stl.Bufferfull(h.data, buffers++, h.sampleEnd);
    ++wp->BuffersDone;
    wp->AddNextBuffer();
  });
  wp = &wave;
  // Stays -1 when no device id equals the requested input name.
  int id = -1;
  for (int i = 0; i < wave.DeviceCount; ++i)
    if (wave.DeviceIds[static_cast<std::size_t>(i)] == input) id = i;
  if (!wave.Open(id) || !wave.Start()) {
    std::fprintf(stderr, "cannot capture from %s: %s\n", input.c_str(), wave.LastError.c_str());
    return 1;
  }
  QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  app.exec();
  wave.Stop();

  // Sorted for the percentiles: with 20 latencies the median is index 10 and p95 is index 19, the
  // largest.
  std::sort(latencyMs.begin(), latencyMs.end());
  // An empty list fails the run and prints the counters that show where the chain stopped:
  // buffers, band beats, group steps and gain.
  if (latencyMs.empty()) {
    std::printf("%lld buffers, %d band beats, %d group steps, gain %d: no beat reached the light\n",
                static_cast<long long>(buffers), bandBeats, steps, stl.Analyser().GainPosition());
    return 1;
  }
  double sum = 0;
  for (double v : latencyMs) sum += v;
  std::printf("%lld buffers in %d s, %zu beats to light; latency after the full buffer: mean %.2f ms, "
              "median %.2f ms, p95 %.2f ms, max %.2f ms; DetectedBpm10 %d\n",
              static_cast<long long>(buffers), seconds, latencyMs.size(), sum / latencyMs.size(),
              latencyMs[latencyMs.size() / 2], latencyMs[latencyMs.size() * 95 / 100], latencyMs.back(),
              stl.Beats().DetectedBpm10());
  return 0;
}
