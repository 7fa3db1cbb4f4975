// The beat clock on the music's beats: the phase found in the onset envelope of recorded drum loops,
// the sample clock carried to the steady clock, and the manual clock's ticks gliding onto the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "drum_loop.h"
#include "sound/beat_phase.h"
#include "sound/sound_to_light.h"
#include "sound/tempo_sync.h"

using namespace vdj;

namespace {

constexpr double kRate = 44100.0;

// Signed distance in ms of sample position `at` from the nearest beat of a loop at `bpm10`.
double MsFromBeat(double at, int bpm10) {
  const double period = kRate * 600.0 / bpm10;
  const double k = std::round(at / period);
  return (at - k * period) * 1000.0 / kRate;
}

struct Loop {
  const char* name;
  const drumloop::Pattern* pattern;  // nullptr: kick on the beat, hat on the off-beat
  int bpm10;
};

const Loop kLoops[] = {{"four", nullptr, 1280},           {"four", nullptr, 1000},
                       {"rock", &drumloop::kRock, 1200},  {"break", &drumloop::kBreakbeat, 1400},
                       {"break", &drumloop::kBreakbeat, 1250}};

std::vector<std::uint8_t> Make(const drumloop::Kit& kit, const Loop& l, double seconds) {
  return l.pattern ? drumloop::MakePattern(kit, l.bpm10, seconds, *l.pattern) : drumloop::MakeLoop(kit, l.bpm10, seconds);
}

}  // namespace

// The phase lies on the kick/snare beats (not the off-beat hats, not the breakbeat's pushed kicks),
// within a few ms, every time it is placed again while the loop plays; a single placement that strays
// (the breakbeat's bar for a moment) does not move the grid that the clock follows.
TEST(BeatPhase, FindsTheBeatOfRecordedLoopsNotTheOffBeat) {
  drumloop::Kit kit;
  if (!kit.Load()) GTEST_SKIP() << "sox or hydrogen-drumkits missing (scripts/install-deps.sh)";
  for (const Loop& l : kLoops) {
    const auto loop = Make(kit, l, 14.0);
    TempoTracker t;
    BeatGridFilter filter;
    int placed = 0, strays = 0;
    double worst = 0;
    for (std::size_t i = 0; i + kAudioBufferSamples <= loop.size(); i += kAudioBufferSamples) {
      t.AddBuffer(loop.data() + i, kAudioBufferSamples);
      const auto end = static_cast<std::int64_t>(i + kAudioBufferSamples);
      if (end < 4 * 44100 || (i / kAudioBufferSamples) % 8 != 0) continue;
      // The true tempo, so that the phase alone is tested here.
      const BeatPhase::Grid g =
          BeatPhase::Find(t.Envelope(), t.LowEnvelope(), end - t.SamplesSinceFrame(), TempoTracker::kHop, l.bpm10 / 10.0);
      ASSERT_TRUE(g.found) << l.name << " " << l.bpm10 << " at " << end;
      EXPECT_NEAR(g.periodSamples, kRate * 600.0 / l.bpm10, 1.0);
      if (std::abs(MsFromBeat(g.beatSample, l.bpm10)) > 6.0) ++strays;
      worst = std::max(worst, std::abs(MsFromBeat(filter.Take(g).beatSample, l.bpm10)));
      ++placed;
    }
    EXPECT_GT(placed, 40) << l.name;
    EXPECT_LE(strays, placed / 20) << l.name << " " << l.bpm10;
    EXPECT_LT(worst, 6.0) << l.name << " " << l.bpm10;
  }
}

TEST(BeatPhase, NoGridInSilenceOrWithoutATempo) {
  const std::vector<double> none;
  EXPECT_FALSE(BeatPhase::Find(std::vector<double>(1500, 0.0), none, 400000, 256, 128).found);
  EXPECT_FALSE(BeatPhase::Find(std::vector<double>(1500, 1.0), none, 400000, 256, 128).found);
  std::vector<double> env(1500, 0.0);
  for (std::size_t i = 0; i < env.size(); i += 80) env[i] = 5;
  EXPECT_TRUE(BeatPhase::Find(env, none, 400000, 256, 128).found);
  EXPECT_FALSE(BeatPhase::Find(env, none, 400000, 256, 0).found);
  EXPECT_FALSE(BeatPhase::Find(std::vector<double>(env.begin(), env.begin() + 100), none, 400000, 256, 128).found);
}

// A busy machine hands buffers over late; the earliest arrivals tell when the sound was there.
TEST(SampleClock, LateBuffersDoNotMoveIt) {
  SampleClock c;
  EXPECT_FALSE(c.Known());
  const std::int64_t t0 = 5'000'000'000;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> late(0, 40);
  for (std::int64_t b = 1; b <= 300; ++b) {
    const std::int64_t end = b * 1024;
    c.Add(end, t0 + static_cast<std::int64_t>(end * 1e9 / kRate) + (b % 5 == 0 ? 0 : late(rng)) * 1'000'000);
  }
  EXPECT_TRUE(c.Known());
  EXPECT_NEAR(static_cast<double>(c.NsAt(44100.0 * 3) - t0), 3e9, 1e5);
  c.Reset();
  EXPECT_FALSE(c.Known());
}

TEST(TempoSync, AimedIntervalGlidesOntoTheGrid) {
  struct Case {
    const char* what;
    double errorMs;  // where the grid's nearest beat lies, seen from one period after the tick
    int interval;
  };
  const double period = 468.75e6;  // 128 BPM
  const Case cases[] = {{"on the grid", 0, 469},          {"a little late", 3.2, 472},
                        {"a little early", -3.6, 465},    {"far late: half, capped", 100, 497},
                        {"far early: half", -40, 449},     {"near the off-beat: capped", 230, 497}};
  const std::int64_t tick = 10'000'000'000;
  for (const Case& c : cases) {
    const auto beat = static_cast<std::int64_t>(tick + period + c.errorMs * 1e6 + 7 * period);
    EXPECT_EQ(AimedIntervalMs(tick, beat, period), c.interval) << c.what;
    // The first grid is taken whole.
    EXPECT_EQ(AimedIntervalMs(tick, beat, period, true), std::lround(468.75 + c.errorMs)) << c.what;
  }
  EXPECT_EQ(AimedIntervalMs(tick, tick, 0), 500);
}

namespace {

// The manual timer as the window runs it: deadlines in whole ms, each the last plus the interval in force.
class TimerOutputs : public BeatOutputs {
 public:
  std::int64_t lastDeadlineNs = 1'000'000'000;
  int interval = 500;
  bool enabled = false;
  void ManualTimer(bool on, int ms) override {
    enabled = on;
    interval = ms;
  }
  bool ManualTickNs(std::int64_t& ns) const override {
    ns = lastDeadlineNs;
    return enabled;
  }
};

}  // namespace

// With audio on, the first grid of the music moves the "Beat BPM" clock onto its beats (less the lead
// to the wire) at once; a correction of the grid after the first seconds glides there, no interval
// more than 6 % off a beat, and then the intervals hold.
TEST(BeatManager, BeatClockLocksOntoTheGridAndGlidesWithIt) {
  TimerOutputs out;
  BeatManager m(&out);
  m.ImgButtonAudioLiveClick();
  ASSERT_TRUE(m.AudioLive());
  ASSERT_TRUE(out.enabled);
  const double period = 600000.0 / 1280 * 1e6;
  std::int64_t beat = 1'000'000'000 + 211'000'000;  // 211 ms after the clock's phase
  std::vector<int> intervals;
  std::vector<double> offsets;  // ms of each tick from the aimed beat
  const auto ticks = [&](int n) {
    for (int i = 0; i < n; ++i) {
      out.lastDeadlineNs += static_cast<std::int64_t>(out.interval) * 1'000'000;
      offsets.push_back(MsFromBeat((out.lastDeadlineNs + BeatManager::kStepLeadNs - beat) * kRate / 1e9, 1280));
      m.ManBeatTimerTimer();
      intervals.push_back(out.interval);
    }
  };
  m.SetBeatGrid(beat, period);
  ticks(10);
  for (std::size_t i = 1; i < 10; ++i) {
    EXPECT_NEAR(offsets[i], 0.0, 0.6) << i;
    EXPECT_NEAR(intervals[i], period / 1e6, 1.0) << i;
  }
  beat += 70'000'000;  // a better estimate of the same music
  m.SetBeatGrid(beat, period);
  ticks(30);
  for (std::size_t i = 10; i < intervals.size(); ++i) EXPECT_NEAR(intervals[i], period / 1e6, 0.06 * period / 1e6 + 1) << i;
  EXPECT_GT(std::abs(offsets[11]), 20.0);  // it did not jump
  for (std::size_t i = 30; i < offsets.size(); ++i) EXPECT_NEAR(offsets[i], 0.0, 0.6) << i;
  for (std::size_t i = 31; i < intervals.size(); ++i) EXPECT_LE(std::abs(intervals[i] - intervals[i - 1]), 1) << i;

  // Audio off: the clock runs on its own again.
  m.ImgButtonAudioLiveClick();
  out.lastDeadlineNs += 7'000'000;
  m.ManBeatTimerTimer();
  EXPECT_EQ(out.interval, m.BeatMs() + (m.BeatTenthPhase() <= m.BeatTenths() ? 1 : 0));
}

// The whole road inside the console: recorded drums arrive buffer by buffer, some of them late; the
// beat manager's grid lands on the true beats on the steady clock.
TEST(SoundToLight, PlacesTheBeatGridOnTheSteadyClock) {
  drumloop::Kit kit;
  if (!kit.Load()) GTEST_SKIP() << "sox or hydrogen-drumkits missing (scripts/install-deps.sh)";
  for (const Loop& l : {kLoops[0], kLoops[3]}) {
    const auto loop = Make(kit, l, 12.0);
    SoundToLight stl;
    stl.Beats().ImgButtonAudioLiveClick();
    const std::int64_t t0 = 3'000'000'000;  // when the first sample sounded
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> late(0, 30);
    std::int64_t b = 0;
    for (std::size_t i = 0; i + kAudioBufferSamples <= loop.size(); i += kAudioBufferSamples, ++b) {
      const std::int64_t end = (b + 1) * kAudioBufferSamples;
      const std::int64_t arrived = t0 + static_cast<std::int64_t>(end * 1e9 / kRate) + (b % 7 == 0 ? 0 : late(rng)) * 1'000'000;
      stl.Bufferfull(loop.data() + i, b, end, arrived);
    }
    ASSERT_TRUE(stl.Beats().BeatGridKnown()) << l.name;
    ASSERT_NEAR(stl.Beats().TrackerBpm10(), l.bpm10, 5) << l.name;
    const double sample = (stl.Beats().BeatGridNs() - t0) * kRate / 1e9;
    EXPECT_NEAR(MsFromBeat(sample, l.bpm10), 0.0, 8.0) << l.name;
    EXPECT_NEAR(stl.Beats().BeatGridPeriodNs(), 600000.0 / stl.Beats().TrackerBpm10() * 1e6, 1e3) << l.name;
  }
}
