// Sound-to-light: analysis and tempo tracking of one buffer, and the detected tempo of drum loops at known tempos.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "../tests/core/drum_loop.h"
#include "sound/sound_to_light.h"
#include "sound/tempo_tracker.h"

using namespace vdj;

namespace {

// One 1,024-sample buffer of a 128 BPM drum loop (or a tone without the drum kit), round and round.
void BM_AnalyseOneBuffer(benchmark::State& state) {
  drumloop::Kit kit;
  std::vector<std::uint8_t> material;
  if (kit.Load()) {
    material = drumloop::MakeLoop(kit, 1280, 10.0);
  } else {
    for (int i = 0; i < 441000; ++i) material.push_back(static_cast<std::uint8_t>(128 + 100 * ((i / 200) % 2)));
  }
  const std::size_t buffers = material.size() / kAudioBufferSamples;
  AudioAnalyser a;
  std::size_t b = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.AnalyseBuffer(material.data() + b * kAudioBufferSamples));
    b = (b + 1) % buffers;
  }
}
BENCHMARK(BM_AnalyseOneBuffer)->Unit(benchmark::kMicrosecond);

// The tempo tracker on one buffer: four spectra, and every eighth buffer the estimate over 10 s of envelope.
void BM_TrackerOneBuffer(benchmark::State& state) {
  drumloop::Kit kit;
  std::vector<std::uint8_t> material;
  if (kit.Load()) {
    material = drumloop::MakePattern(kit, 1280, 20.0, drumloop::kRock);
  } else {
    for (int i = 0; i < 882000; ++i) material.push_back(static_cast<std::uint8_t>(128 + 100 * ((i / 200) % 2)));
  }
  const std::size_t buffers = material.size() / kAudioBufferSamples;
  TempoTracker t;
  for (std::size_t b = 0; b < buffers; ++b) t.AddBuffer(material.data() + b * kAudioBufferSamples, kAudioBufferSamples);
  std::size_t b = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.AddBuffer(material.data() + b * kAudioBufferSamples, kAudioBufferSamples));
    b = (b + 1) % buffers;
  }
  state.counters["Bpm10"] = t.Bpm10();
}
BENCHMARK(BM_TrackerOneBuffer)->Unit(benchmark::kMicrosecond);

// DetectedBpm10 after 60 s of a four-on-the-floor loop, default settings, gain from 500 and from 1500.
void BM_TempoAccuracy(benchmark::State& state) {
  drumloop::Kit kit;
  if (!kit.Load()) {
    state.SkipWithError("sox or hydrogen-drumkits missing");
    return;
  }
  const int bpm10 = static_cast<int>(state.range(0));
  const int gain = static_cast<int>(state.range(1));
  const auto loop = drumloop::MakeLoop(kit, bpm10, 60.0);
  int detected = 0, beats = 0, first = -1;
  for (auto _ : state) {
    SoundToLight stl;
    AudioSettings st;
    st.SCB[5] = gain;
    stl.ApplySettings(st);
    beats = 0;
    first = -1;
    stl.onBandBeat = [&](std::int64_t b, int band) {
      if (band != 1) return;
      ++beats;
      if (first < 0) first = static_cast<int>(b);
    };
    stl.Beats().ImgButtonAudioLiveClick();
    const std::int64_t n = static_cast<std::int64_t>(loop.size()) / kAudioBufferSamples;
    for (std::int64_t b = 0; b < n; ++b)
      stl.Bufferfull(loop.data() + b * kAudioBufferSamples, b, (b + 1) * kAudioBufferSamples);
    detected = stl.Beats().DetectedBpm10();
  }
  state.counters["true_bpm10"] = bpm10;
  state.counters["DetectedBpm10"] = detected;
  state.counters["band1_beats"] = beats;
  state.counters["first_beat_buffer"] = first;
  std::printf("tempo %5.1f BPM, start gain %4d: DetectedBpm10 %4d (%+d), %d band-1 beats of %d kicks, first at buffer %d\n",
              bpm10 / 10.0, gain, detected, detected - bpm10, beats, static_cast<int>(60.0 * bpm10 / 600), first);
}
BENCHMARK(BM_TempoAccuracy)
    ->ArgsProduct({{900, 1200, 1280, 1400}, {500, 1500}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
