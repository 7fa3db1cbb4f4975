// Band analysis and beat detection: rounding, curves, holds, gate, gain, thresholds, editor rules, drum loops.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "drum_loop.h"
#include "sound/show_beat_outputs.h"
#include "sound/sound_to_light.h"

using namespace vdj;

namespace {

// 128 is the midpoint of unsigned 8-bit audio, so this buffer carries no signal.
std::vector<std::uint8_t> Silence() { return std::vector<std::uint8_t>(kAudioBufferSamples, 128); }

// A sine of `hz` and amplitude `amp` around 128, continuing its phase across buffers.
struct Tone {
  double hz, amp, phase = 0;
  // phase keeps its value between calls, so buffers join without a jump. With amp 100, bytes stay
  // in 28..228. With amp 127 they span 1..255.
  std::vector<std::uint8_t> Next() {
    std::vector<std::uint8_t> b(kAudioBufferSamples);
    for (auto& s : b) {
      s = static_cast<std::uint8_t>(std::lround(128 + amp * std::sin(phase)));
      phase += 2 * std::numbers::pi * hz / kSampleRate;
    }
    return b;
  }
};

// With auto gain off, the gain position stays where the settings put it, so levels and thresholds
// are repeatable.
AudioSettings Quiet() {
  AudioSettings s;
  s.autoGain = false;
  return s;
}

}  // namespace

TEST(SoundAnalysis, RoundEvenTable) {
  const struct {
    double v;
    std::int64_t r;
  } rows[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {127.5, 128}, {16.5000004, 17}, {3.49, 3}};
  for (const auto& r : rows) EXPECT_EQ(RoundEven(r.v), r.r) << r.v;
}

TEST(SoundAnalysis, BoosterAndLedCurve) {
  const struct {
    int in, out;
  } rows[] = {{0, 0}, {128, 75}, {255, 255}};
  for (const auto& r : rows) EXPECT_EQ(SineCurve(r.in), r.out) << r.in;
}

TEST(SoundAnalysis, DefaultBandsAndCoefficients) {
  AudioAnalyser a;
  const int edges[7][2] = {{40, 150}, {90, 150}, {150, 180}, {10, 70}, {120, 250}, {800, 1000}, {5500, 5500}};
  for (int j = 1; j <= 7; ++j) {
    EXPECT_EQ(a.BandLowHz(j), edges[j - 1][0]) << j;
    EXPECT_EQ(a.BandHighHz(j), edges[j - 1][1]) << j;
    // The low-pass uses the upper edge and the high-pass the lower one, each as 2π·Hz/44100. For
    // band 1, 2π·150/44100 ≈ 0.0214.
    EXPECT_NEAR(a.LowPassCoefficient(j), 2 * std::numbers::pi * edges[j - 1][1] / 44100, 1e-15);
    EXPECT_NEAR(a.HighPassCoefficient(j), 2 * std::numbers::pi * edges[j - 1][0] / 44100, 1e-15);
  }
}

TEST(SoundAnalysis, ResetButtonRestoresAnalogEdges) {
  AudioAnalyser a;
  // Edge items 1..8 cover the lower and upper edges of bands 4..7. Item 3 is 40 Hz, so band 7's
  // lower edge reads 40.
  for (int l = 1; l <= 8; ++l) a.SetAnalogEdgeIndex(l, 3);
  EXPECT_EQ(a.BandLowHz(7), 40);
  a.ResetAnalogEdges();
  EXPECT_EQ(a.BandLowHz(7), 5500);
  EXPECT_EQ(a.BandHighHz(7), 5500);
  EXPECT_EQ(a.BandHighHz(4), 70);
  // A lower edge above the upper one is allowed.
  a.SetAnalogEdgeIndex(1, 37);
  // Item 37 is 7000 Hz and becomes band 4's lower edge even though the upper edge stays at 70.
  // Item texts are padded to six characters, as "600Hz " shows.
  EXPECT_EQ(a.BandLowHz(4), 7000);
  EXPECT_EQ(a.BandHighHz(4), 70);
  EXPECT_EQ(BandFrequencyItemText(22), "600Hz ");
  EXPECT_EQ(BandFrequencyItemText(37), "7000Hz");
}

TEST(SoundAnalysis, SettingsOutOfRangeAreHeldInsideTheControls) {
  AudioSettings s;
  s.BandSel = 9;
  s.SCB[4] = 0;
  s.SCB[5] = 99999;
  s.FQ1[1] = -5;
  s.FQ2[5] = 400;
  AudioAnalyser a;
  // Out-of-range values are held inside the controls: band 9 becomes 3, gain 99999 becomes 3000, a
  // lower edge of -5 becomes 10 Hz, and upper edge item 400 becomes 7000 Hz.
  a.ApplySettings(s);
  EXPECT_EQ(a.SelectedBand(), 3);
  EXPECT_EQ(a.HoldBuffers(), 60);
  EXPECT_EQ(a.GainPosition(), 3000);
  EXPECT_EQ(a.BandLowHz(1), 10);
  EXPECT_EQ(a.BandHighHz(5), 7000);
  AudioSettings back;
  a.StoreSettings(back);
  EXPECT_EQ(back.BandSel, 3);
  // Edges are stored as item indices, not Hz, so 7000 Hz comes back as 37.
  EXPECT_EQ(back.FQ2[5], 37);
}

TEST(SoundAnalysis, BandSelectionByThirds) {
  const struct {
    int x, width, band;
  } rows[] = {{0, 300, 1}, {99, 300, 1}, {100, 300, 2}, {200, 300, 2}, {201, 300, 3}, {299, 300, 3},
              {5, 277, 1}, {140, 277, 2}, {270, 277, 3}, {1, 2, 1}};
  // For width 300, x 0..99 selects band 1, 100..200 band 2 and 201..299 band 3. Width 277 and the
  // 2-pixel case check other widths.
  for (const auto& r : rows) EXPECT_EQ(BandAtDisplayX(r.x, r.width), r.band) << r.x << "/" << r.width;
}

TEST(SoundAnalysis, BandEditorInputRules) {
  struct Row {
    bool lowerTyped;
    std::string lower, upper, wantLower, wantUpper;
  };
  // Typing the lower edge: below 10 or non-numeric becomes 10, above 6800 becomes 6800, and above
  // the upper edge lifts the upper edge to match. Typing the upper edge: above 6800 or non-numeric
  // becomes 6800, and below the lower edge pulls the lower edge down to it, with 10 as the floor.
  const Row rows[] = {
      {true, "0005", "0150", "0010", "0150"},  {true, "9999", "7000", "6800", "7000"},
      {true, "abcd", "0150", "0010", "0150"},  {true, "0200", "0150", "0200", "0200"},
      {false, "0040", "9999", "0040", "6800"}, {false, "0040", "abcd", "0040", "6800"},
      {false, "0040", "0005", "0010", "0010"}, {false, "0090", "0060", "0060", "0060"},
  };
  for (const Row& r : rows) {
    const BandEditTexts t = r.lowerTyped ? BandEditorLowerTyped(r.lower, r.upper) : BandEditorUpperTyped(r.lower, r.upper);
    EXPECT_EQ(t.lower, r.wantLower) << r.lower << " " << r.upper;
    EXPECT_EQ(t.upper, r.wantUpper) << r.lower << " " << r.upper;
  }
  AudioAnalyser a;
  // Setting band 2's edges directly also recomputes its low-pass coefficient from the new upper
  // edge, 200 Hz.
  a.SetBeatBandEdges(2, 60, 200);
  EXPECT_EQ(a.BandLowHz(2), 60);
  EXPECT_NEAR(a.LowPassCoefficient(2), 2 * std::numbers::pi * 200 / 44100, 1e-15);
  EXPECT_EQ(BandLabelText(60, 200), "60 - 200 Hz");
}

TEST(SoundAnalysis, InputListItemsAndSelection) {
  EXPECT_EQ(InputListItem(2, "Test capture"), "  2: Test capture");
  EXPECT_EQ(InputListItem(123, "x"), "123: x");
  const struct {
    int stored, count, sel;
  } rows[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, -1}, {-1, 3, 0}, {-1, 0, -1}, {0, 0, -1}};
  // A stored index inside the list is kept, one at or past the end selects -1, and -1 selects 0.
  // An empty list always selects -1.
  for (const auto& r : rows) EXPECT_EQ(InputListSelection(r.stored, r.count), r.sel) << r.stored << "/" << r.count;
  // By name first: the same device wherever the list now has it; a name not listed selects nothing.
  const std::vector<std::string> ids{"default", "plughw:CARD=USB,DEV=0", "plughw:CARD=PCH,DEV=0"};
  const struct {
    const char* name;
    int index, sel;
  } named[] = {{"plughw:CARD=PCH,DEV=0", 1, 2}, {"plughw:CARD=USB,DEV=0", 2, 1}, {"default", 2, 0},
               {"plughw:CARD=Gone,DEV=0", 0, -1}, {"", 2, 2}, {"", -1, 0}, {"", 7, -1}};
  // A listed name wins over the index. An unlisted name selects -1. An empty name falls back to
  // the index rules: 2 → 2, -1 → 0, 7 → -1.
  for (const auto& r : named) EXPECT_EQ(InputListSelection(r.name, r.index, ids), r.sel) << r.name << "/" << r.index;
}

// Silence and any constant byte, from the start and after music: no beat, no bar, no gain moved, and the
// tempo tracker gives no estimate.
TEST(SoundAnalysis, SilenceAndConstantInputsNeverBeat) {
  drumloop::Kit kit;
  const bool haveKit = kit.Load();
  const std::vector<std::uint8_t> music =
      haveKit ? drumloop::MakeLoop(kit, 1280, 5.0) : std::vector<std::uint8_t>(5 * 44100, 128);
  for (int value : {0, 1, 64, 127, 128, 129, 200, 255}) {
    for (bool afterMusic : {false, true}) {
      SoundToLight stl;
      int beats = 0;
      stl.onBandBeat = [&](std::int64_t, int) { ++beats; };
      stl.Beats().ImgButtonAudioLiveClick();
      std::int64_t b = 0;
      auto feed = [&](const std::uint8_t* p) {
        // Each call passes the buffer number and the sample count at that buffer's end.
        stl.Bufferfull(p, b, (b + 1) * kAudioBufferSamples);
        ++b;
      };
      if (afterMusic) {
        for (std::size_t i = 0; i + kAudioBufferSamples <= music.size(); i += kAudioBufferSamples) feed(music.data() + i);
        stl.Analyser().CaptureStarted();  // the constant input comes from a new capture
      }
      beats = 0;
      const int gain = stl.Analyser().GainPosition();
      const std::vector<std::uint8_t> constant(kAudioBufferSamples, static_cast<std::uint8_t>(value));
      int highestBar = 0;
      // 43 buffers make about one second, so this feeds 20 seconds of constant input and reads the
      // bars from the third second on.
      for (int i = 0; i < 20 * 43; ++i) {
        feed(constant.data());
        if (i >= 2 * 43)  // the slow bars have fallen from the music by then
          for (int k = 1; k <= 3; ++k) highestBar = std::max(highestBar, stl.Analyser().BandBarLevel(k));
      }
      EXPECT_EQ(beats, 0) << value << " after music " << afterMusic;
      EXPECT_LE(highestBar, 2) << value << " after music " << afterMusic;
      EXPECT_EQ(stl.Analyser().GainPosition(), gain) << value << " after music " << afterMusic;
      for (int j = 1; j <= 7; ++j) EXPECT_EQ(stl.Analyser().BandAmp(j), 0) << value << " band " << j;
      if (!afterMusic) {
        // The tempo estimate is checked only from a cold start, since after music the tracker may
        // still hold an estimate.
        EXPECT_EQ(stl.Tracker().Bpm10(), 0) << value;
      }
    }
  }
}

TEST(SoundAnalysis, SinglePrecisionMultiplierDecidesTheTriggerLevel) {
  // 15 x 1.1f = 16.5000004 rounds to 17; a double 1.1 would give 16.5 and 16.
  AudioSettings s = Quiet();
  s.SCB[2] = 15;
  s.SCB[3] = 10;
  AudioAnalyser a;
  a.ApplySettings(s);
  const auto sil = Silence();
  // Three silent buffers keep the band-1 average under 15, so the trigger levels below come from
  // the SCB[2] and SCB[3] settings.
  for (int i = 0; i < 3; ++i) a.AnalyseBuffer(sil.data());
  ASSERT_LT(a.BandAverage(1), 15);
  EXPECT_EQ(a.BeatThresholdHigh(1), 17);
  EXPECT_EQ(a.BeatThresholdLow(1), 9);
}

TEST(SoundAnalysis, ABandAboveItsTriggerFiresEveryHoldBuffers) {
  for (int pos : {6, 10, 8}) {
    AudioSettings s = Quiet();
    s.SCB[2] = 1;
    s.SCB[3] = 0;
    // SCB[4] picks the hold, which is PeakDelayBuffers[pos-1] buffers. The multiplier SCB[2] is 1
    // and boost is off, so only the hold decides when the band fires again.
    s.SCB[4] = pos;
    s.CheckBoost = false;
    AudioAnalyser a;
    a.ApplySettings(s);
    const auto sil = Silence();
    // 200 silent buffers let the average settle before the 100 Hz tone starts.
    for (int i = 0; i < 200; ++i) a.AnalyseBuffer(sil.data());
    Tone tone{100, 100};
    std::vector<int> fired;
    for (int b = 0; b < 120; ++b) {
      const auto buf = tone.Next();
      // Bit 0 of the result is band 1's beat.
      if (a.AnalyseBuffer(buf.data()) & 1u) fired.push_back(b);
      // The 43-buffer ring still fills, so the level stays above average x 1.0 for the whole run.
      if (b > 2 && b < 42) {
        ASSERT_GT(a.BandAmp(1), a.BeatThresholdHigh(1)) << b;
      }
    }
    const int h = PeakDelayBuffers[static_cast<std::size_t>(pos - 1)];
    ASSERT_GE(fired.size(), 2u) << pos;
    EXPECT_LE(fired[0], 2);
    EXPECT_EQ(fired[1] - fired[0], h) << pos;
    // Row 6 of the history, at the newest column, shows band 1's hold scaled so that a full hold
    // of h buffers reads 255.
    EXPECT_EQ(a.History(6, a.Controls().TimeWindow), std::lround(255.0 / h * a.BeatHold(1))) << pos;
  }
}

TEST(SoundAnalysis, GateHoldsTheAutoLevelOnSilence) {
  AudioAnalyser a;  // auto level on, gate on
  const auto s = Silence();
  a.AnalyseBuffer(s.data());
  const int after = a.GainPosition();
  // With the gate on, silence must not move the gain after the first buffer.
  for (int i = 0; i < 200; ++i) a.AnalyseBuffer(s.data());
  EXPECT_EQ(a.GainPosition(), after);
}

TEST(SoundAnalysis, OnceTheLevelIsFoundSilenceWithoutTheGateDrivesTheGainTo3000) {
  drumloop::Kit kit;
  if (!kit.Load()) GTEST_SKIP() << "sox or hydrogen-drumkits missing (scripts/install-deps.sh)";
  const auto loop = drumloop::MakeLoop(kit, 1280, 20.0);  // a level to find: the search turns once it crossed it
  AudioAnalyser a;
  for (std::size_t i = 0; i + kAudioBufferSamples <= loop.size() && !a.LevelFound(); i += kAudioBufferSamples)
    a.AnalyseBuffer(loop.data() + i);
  ASSERT_TRUE(a.LevelFound());
  const auto s = Silence();
  // After the level is found and 60 silent buffers pass with the gate still holding, turning the
  // gate off lets the gain climb by exactly one step per buffer until it stops at 3000.
  for (int i = 0; i < 60; ++i) a.AnalyseBuffer(s.data());  // the gate holds the gain while the average falls
  a.Controls().Gate = false;
  const int start = a.GainPosition();
  for (int i = 1; i <= 3000 - start; ++i) {
    a.AnalyseBuffer(s.data());
    ASSERT_EQ(a.GainPosition(), start + i) << i;
  }
  a.AnalyseBuffer(s.data());
  EXPECT_EQ(a.GainPosition(), 3000);
}

TEST(SoundAnalysis, LoudInputMovesTheGainDown) {
  AudioSettings st;
  st.SCB[5] = 2000;
  AudioAnalyser a;
  a.ApplySettings(st);
  // Starting from gain 2000 with auto gain on, a loud 100 Hz tone (bytes 8..248) has to lower the
  // gain within 100 buffers.
  Tone tone{100, 120};
  for (int i = 0; i < 100; ++i) {
    const auto b = tone.Next();
    a.AnalyseBuffer(b.data());
  }
  EXPECT_LT(a.GainPosition(), 2000);
}

TEST(SoundAnalysis, AnalogueLevelsWithAndWithoutDelay) {
  AudioSettings st = Quiet();
  st.AnalogLevel = 0;
  AudioAnalyser a;
  a.ApplySettings(st);
  Tone tone{40, 100};
  for (int i = 0; i < 20; ++i) {
    const auto b = tone.Next();
    a.AnalyseBuffer(b.data());
  }
  std::int32_t lv[4] = {};
  // With AnalogLevel 0, a tick returns 2 and copies the raw amplitudes of bands 4..7 into
  // lv[0..3].
  EXPECT_EQ(a.AnalogTick(lv), 2);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(lv[k], a.BandAmp(k + 4)) << k;
  ASSERT_GT(lv[0], 20);

  a.Controls().AnalogDelay = 3;
  const auto sil = Silence();
  for (int i = 0; i < 400; ++i) a.AnalyseBuffer(sil.data());  // sources back to 0
  const int start = a.AnalogSmooth(1);
  // With delay 3, the tick returns 3 and the smoothed value falls by one per tick: start-1 here,
  // then start-2. With LedAnalog on, that value passes through SineCurve.
  EXPECT_EQ(a.AnalogTick(lv), 3);
  EXPECT_EQ(lv[0], start - 1);
  a.Controls().LedAnalog = true;
  a.AnalogTick(lv);
  EXPECT_EQ(lv[0], SineCurve(start - 2));
}

TEST(SoundAnalysis, AnalogueSmoothingRisesByTwoUpTo255) {
  AudioSettings st = Quiet();
  st.SCB[5] = 3000;
  AudioAnalyser a;
  a.ApplySettings(st);
  Tone tone{40, 127};
  for (int i = 0; i < 10; ++i) {
    const auto b = tone.Next();
    a.AnalyseBuffer(b.data());
  }
  ASSERT_GT(a.BandAmp(4), 255);  // loud input is not clipped
  std::int32_t lv[4] = {};
  for (int t = 1; t <= 200; ++t) {
    a.AnalogTick(lv);
    // The smoothed level rises by 2 per tick from 0 and reaches 255 at tick 128, where it stays
    // although the source is above 255.
    ASSERT_EQ(lv[0], std::min(255, 2 * t)) << t;
  }
}

TEST(SoundAnalysis, ChangedTimeWindowKeepsTheNewestValueAtTheRightEdge) {
  AudioAnalyser a;
  a.ApplySettings(Quiet());
  Tone tone{100, 60};
  std::vector<int> amps;
  for (int i = 0; i < 30; ++i) {
    const auto b = tone.Next();
    a.AnalyseBuffer(b.data());
    amps.push_back(a.BandAmp(1));
  }
  for (int n : {150, 100, 200}) {
    a.Controls().TimeWindow = n;
    // Column n of the history is the newest buffer for any window n. Row 0 is band 1's amplitude
    // and row 3 its average.
    EXPECT_EQ(a.History(0, n), amps[29]) << n;
    EXPECT_EQ(a.History(0, n - 1), amps[28]) << n;
    EXPECT_EQ(a.History(3, n), a.BandAverage(1)) << n;
  }
  // The one-second tick: the ring position returns to 1 every 43 buffers.
  EXPECT_EQ(a.History(9, 200 - (30 - 1)), 255);
  EXPECT_EQ(a.History(9, 200 - (30 - 1) + 43 - 1 - 14), 0);
}

// Real drum loops: bands, selection and the hidden beat manager.
class DrumLoops : public ::testing::Test {
 protected:
  // The kit is loaded once for the whole suite. Every test is skipped if loading failed.
  static void SetUpTestSuite() {
    kit = new drumloop::Kit;
    ok = kit->Load();
  }
  static void TearDownTestSuite() { delete kit; }
  void SetUp() override {
    if (!ok) GTEST_SKIP() << "sox or hydrogen-drumkits missing (scripts/install-deps.sh)";
  }
  static drumloop::Kit* kit;
  static bool ok;
};
drumloop::Kit* DrumLoops::kit = nullptr;
bool DrumLoops::ok = false;

namespace {

struct Counting : BeatOutputs {
  // Group 1 reports clock mode 2, which follows band beats, and every other group reports mode 1.
  // Triggers are counted and ticks are recorded.
  int GroupClockMode(int g) const override { return g == 1 ? 2 : 1; }
  void BeatTrigger(int) override { ++triggers; }
  void BeatTick(int bpm10) override { ticks.push_back(bpm10); }
  int triggers = 0;
  std::vector<int> ticks;
};

struct LoopRun {
  std::vector<std::pair<std::int64_t, int>> beats;
  int detected, triggers;
};

LoopRun Analyse(const std::vector<std::uint8_t>& s, AudioSettings st, bool visible) {
  Counting out;
  SoundToLight stl(&out);
  stl.ApplySettings(st);
  stl.beatManagerVisible = visible;
  LoopRun r{};
  stl.onBandBeat = [&](std::int64_t b, int band) { r.beats.emplace_back(b, band); };
  stl.Beats().ImgButtonAudioLiveClick();
  // Triggers caused by switching to live audio are cleared, so only triggers from analysed buffers
  // count.
  out.triggers = 0;
  // Whole buffers only: a trailing partial buffer is dropped.
  for (std::size_t b = 0; (b + 1) * kAudioBufferSamples <= s.size(); ++b)
    stl.Bufferfull(s.data() + b * kAudioBufferSamples, static_cast<std::int64_t>(b),
                   static_cast<std::int64_t>(b + 1) * kAudioBufferSamples);
  r.detected = stl.Beats().DetectedBpm10();
  r.triggers = out.triggers;
  return r;
}

}  // namespace

TEST_F(DrumLoops, FollowsA120BpmLoopOnBand1) {
  AudioSettings st;
  st.SCB[5] = 1500;
  const LoopRun r = Analyse(drumloop::MakeLoop(*kit, 1200, 20.0), st, true);
  int band1 = 0;
  for (auto [b, band] : r.beats) band1 += band == 1;
  EXPECT_GT(band1, 30);  // 40 kicks in 20 s
  // A 1200 loop is detected within 20 of 1190.
  EXPECT_NEAR(r.detected, 1190, 20);
  EXPECT_EQ(r.triggers, band1);  // group 1 in "Beat Audio" follows every band-1 beat
}

TEST_F(DrumLoops, OnlyTheSelectedBandReachesTheBeatManagerAndOnlyWhileVisible) {
  AudioSettings st;
  st.SCB[5] = 1500;
  const auto loop = drumloop::MakeLoop(*kit, 1280, 8.0);
  for (int sel : {1, 2, 3}) {
    st.BandSel = sel;
    const LoopRun r = Analyse(loop, st, true);
    int selected = 0;
    for (auto [b, band] : r.beats) selected += band == sel;
    EXPECT_EQ(r.triggers, selected) << sel;
    if (sel == 1) EXPECT_GT(selected, 10);
    const LoopRun hidden = Analyse(loop, st, false);
    // A hidden beat manager sees the same band beats but sends no triggers. Its tempo stays at
    // 1200 although the loop runs at 1280.
    EXPECT_EQ(hidden.beats, r.beats) << sel;
    EXPECT_EQ(hidden.triggers, 0) << sel;
    EXPECT_EQ(hidden.detected, 1200) << sel;
  }
}

TEST(SoundAnalysis, AnalogueLevelsReachTheConsoleState) {
  AudioSettings st = Quiet();
  st.AnalogLevel = 0;
  AudioAnalyser a;
  a.ApplySettings(st);
  Tone tone{40, 100};
  for (int i = 0; i < 20; ++i) {
    const auto b = tone.Next();
    a.AnalyseBuffer(b.data());
  }
  ConsoleState console;
  EXPECT_EQ(AnalogLevelTick(a, console), 2);
  // AnalogLevelTick writes the amplitudes of bands 4..7 into AudioAnalogLevel[1..4] and returns
  // the same 2 as AnalogTick.
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(console.AudioAnalogLevel[static_cast<std::size_t>(k)], a.BandAmp(k + 3)) << k;
}
