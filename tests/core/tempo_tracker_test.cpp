// The tempo tracker on recorded drum loops: four-on-the-floor, rock and breakbeat, in the right octave.
#include <gtest/gtest.h>

#include "drum_loop.h"
#include "sound/sound_to_light.h"
#include "sound/tempo_tracker.h"

using namespace vdj;

namespace {

struct Case {
  const char* name;
  const drumloop::Pattern* pattern;  // nullptr: four-on-the-floor
  int bpm10;
};

}  // namespace

TEST(TempoTracker, FindsTheTempoOfShortLoopsWithinTenSeconds) {
  drumloop::Kit kit;
  if (!kit.Load()) GTEST_SKIP() << "sox or hydrogen-drumkits missing (scripts/install-deps.sh)";
  const Case cases[] = {{"four", nullptr, 1280}, {"four", nullptr, 900},    {"rock", &drumloop::kRock, 870},
                        {"rock", &drumloop::kRock, 1200}, {"break", &drumloop::kBreakbeat, 1400},
                        {"break", &drumloop::kBreakbeat, 1000}, {"four", nullptr, 1587}};
  for (const Case& c : cases) {
    const auto loop = c.pattern ? drumloop::MakePattern(kit, c.bpm10, 10.0, *c.pattern)
                                : drumloop::MakeLoop(kit, c.bpm10, 10.0);
    TempoTracker t;
    int first = -1;
    for (std::size_t i = 0; i + kAudioBufferSamples <= loop.size(); i += kAudioBufferSamples) {
      t.AddBuffer(loop.data() + i, kAudioBufferSamples);
      if (first < 0 && std::abs(t.Bpm10() - c.bpm10) <= 5) first = static_cast<int>(i / kAudioBufferSamples);
    }
    EXPECT_NEAR(t.Bpm10(), c.bpm10, 5) << c.name << " " << c.bpm10;
    EXPECT_GE(first, 0) << c.name << " " << c.bpm10;
  }
}

TEST(TempoTracker, SilenceAndAnUnrhythmicEnvelopeGiveNoEstimate) {
  TempoTracker t;
  const std::vector<std::uint8_t> silence(kAudioBufferSamples, 128);
  for (int i = 0; i < 600; ++i) EXPECT_FALSE(t.AddBuffer(silence.data(), kAudioBufferSamples));
  EXPECT_EQ(t.Bpm10(), 0);
  EXPECT_EQ(TempoTracker::EstimateBpm10(std::vector<double>(1000, 1.0)), 0);
  EXPECT_EQ(TempoTracker::EstimateBpm10(std::vector<double>(100, 0.0)), 0);  // too short to tell
}

// Through the console's buffer handler: the estimate reaches the beat manager as the audio tempo,
// while the beat average of the same breakbeat reads about half the tempo (its kicks fall off the beats).
TEST(TempoTracker, DrivesTheAudioTempoWhereTheBeatAverageReadsHalf) {
  drumloop::Kit kit;
  if (!kit.Load()) GTEST_SKIP() << "sox or hydrogen-drumkits missing (scripts/install-deps.sh)";
  const auto loop = drumloop::MakePattern(kit, 1280, 20.0, drumloop::kBreakbeat);
  SoundToLight stl;
  stl.Beats().ImgButtonAudioLiveClick();
  std::int64_t b = 0;
  for (std::size_t i = 0; i + kAudioBufferSamples <= loop.size(); i += kAudioBufferSamples, ++b)
    stl.Bufferfull(loop.data() + i, b, (b + 1) * kAudioBufferSamples);
  EXPECT_NEAR(stl.Beats().DetectedBpm10(), 1280, 5);
  EXPECT_EQ(stl.Beats().TrackerBpm10(), stl.Beats().DetectedBpm10());
  EXPECT_LT(stl.Beats().AverageBpm10(), 900);
}
