// Beat manager: tempo splitting, manual clock, taps, audio tempo, tempo entry, wheel, presets, states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/beat_manager.h"
#include "sound/show_beat_outputs.h"

using namespace vdj;

namespace {

// Records what the beat manager sends; group g's clock mode is modes[g - 1].
struct Recorder : BeatOutputs {
  // Group g's clock mode is modes[g - 1], so g runs from 1 to 3. In the tests below, the mode-3
  // group is triggered by every manual tick, and the mode-2 group by manual ticks only while audio
  // is off and by audio beats while it is on. Group 1 (mode 1) is triggered in none of them.
  int modes[3] = {1, 2, 3};
  int GroupClockMode(int g) const override { return modes[g - 1]; }
  void SetGroupBeatBpm(int bpm10) override { groupBpm = bpm10; }
  void BeatTrigger(int g) override { triggers.push_back(g); }
  void BeatTick(int bpm10) override { ticks.push_back(bpm10); }
  void FlashBeatLamp(int ms) override { flashes.push_back(ms); }
  void ManualTimer(bool on, int interval) override {
    timerOn = on;
    timerInterval = interval;
  }
  void ShowTempo(int bpm10) override { shown = bpm10; }
  void StartAudio() override { ++starts; }
  void StopAudio() override { ++stops; }
  // Each of these fields keeps only the last value sent, while the vectors below keep every call
  // in order, so tests can check both what was sent and in which order.
  int groupBpm = 0, shown = 0, starts = 0, stops = 0, timerInterval = 0;
  bool timerOn = false;
  std::vector<int> triggers, ticks, flashes;
};

}  // namespace

// Tempos are in tenths of a BPM, and a beat lasts 600000 / bpm10 ms, split into whole ms and
// rounded tenths: 1230 gives 487.80, so 487 and 8; 1281 gives 468.38, so 468 and 4; 1280 gives
// 468.75, which rounds to 8.
TEST(BeatManager, TempoSplitsIntoMillisecondsAndTenths) {
  const struct {
    int bpm10, ms, tenths;
  } rows[] = {{1200, 500, 0}, {1230, 487, 8}, {20, 30000, 0}, {3500, 171, 4}, {1280, 468, 8}, {1281, 468, 4}};
  BeatManager m;
  for (const auto& r : rows) {
    m.SetBeatTempo(r.bpm10);
    EXPECT_EQ(m.BeatMs(), r.ms) << r.bpm10;
    EXPECT_EQ(m.BeatTenths(), r.tenths) << r.bpm10;
  }
}

// At 487.8 ms per beat, ten ticks use 488 ms eight times and 487 ms twice, 4878 ms in all, so the
// tenths are not lost over ten beats.
TEST(BeatManager, ManualClockSpreadsTheTenthsOverTenTicks) {
  Recorder out;
  BeatManager m(&out);
  m.SetBeatTempo(1230);
  m.ButtonStart1Click();  // on, first tick at once
  std::vector<int> intervals{out.timerInterval};
  for (int i = 0; i < 9; ++i) {
    m.ManBeatTimerTimer();
    intervals.push_back(out.timerInterval);
  }
  int sum = 0, longOnes = 0;
  for (int v : intervals) {
    sum += v;
    longOnes += v == 488;
  }
  EXPECT_EQ(longOnes, 8);
  EXPECT_EQ(sum, 4878);
}

TEST(BeatManager, ManualTickTriggersBpmGroupsAndWhileAudioIsOffAlsoAudioGroupsAndDevices) {
  Recorder out;
  BeatManager m(&out);
  m.ButtonStart1Click();
  EXPECT_TRUE(m.ManualBeatOn());
  EXPECT_TRUE(out.timerOn);
  // The default tempo is 1200 (120.0 BPM), and a manual tick triggers group 3 then group 2, sends
  // one device tick and flashes the beat lamp for 125 ms.
  EXPECT_EQ(out.groupBpm, 1200);
  EXPECT_EQ(out.triggers, (std::vector<int>{3, 2}));
  EXPECT_EQ(out.ticks, (std::vector<int>{1200}));
  EXPECT_EQ(out.flashes, (std::vector<int>{125}));

  m.ImgButtonAudioLiveClick();  // audio on; the clock already runs, so no extra tick
  EXPECT_TRUE(m.AudioLive());
  EXPECT_EQ(out.starts, 1);
  out.triggers.clear();
  out.ticks.clear();
  m.ManBeatTimerTimer();
  // While audio is live, a manual tick triggers only the mode-3 group and sends no device tick.
  EXPECT_EQ(out.triggers, (std::vector<int>{3}));
  EXPECT_TRUE(out.ticks.empty());

  // An audio beat triggers the mode-2 group, sends a device tick at the current tempo and flashes
  // the lamp for 100 ms; the triggers read 3 then 2 only because the vector was cleared before the
  // manual tick.
  m.AudioBeat(50000);
  EXPECT_EQ(out.triggers, (std::vector<int>{3, 2}));
  EXPECT_EQ(out.ticks, (std::vector<int>{1200}));
  EXPECT_EQ(out.flashes.back(), 100);
}

TEST(BeatManager, StartStopAlwaysEndsAudioAndAudioButtonStartsTheClock) {
  Recorder out;
  BeatManager m(&out);
  // Switching audio on while the clock is off starts the clock and its timer as well; the start
  // button then switches off both and stops audio once.
  m.ImgButtonAudioLiveClick();
  EXPECT_TRUE(m.ManualBeatOn());
  EXPECT_TRUE(m.TimerEnabled());
  EXPECT_TRUE(m.AudioLive());
  m.ButtonStart1Click();
  EXPECT_FALSE(m.ManualBeatOn());
  EXPECT_FALSE(m.TimerEnabled());
  EXPECT_FALSE(m.AudioLive());
  EXPECT_EQ(out.stops, 1);

  m.ImgButtonAudioLiveClick();
  m.ImgButtonAudioLiveClick();  // audio off again, the clock keeps running
  EXPECT_FALSE(m.AudioLive());
  EXPECT_TRUE(m.ManualBeatOn());

  m.ResetToIdle();
  EXPECT_FALSE(m.ManualBeatOn());
  EXPECT_FALSE(m.AudioLive());
}

TEST(BeatManager, ClockSwitchedOffStopsItsTimerOnTheNextTick) {
  Recorder out;
  BeatManager m(&out);
  m.ButtonStart1Click();
  m.ButtonStart1Click();
  out.triggers.clear();
  m.ManBeatTimerTimer();  // a direct single beat still happens
  // Once the clock has been switched off, the tick leaves the timer off yet still triggers groups
  // 3 and 2.
  EXPECT_FALSE(out.timerOn);
  EXPECT_EQ(out.triggers, (std::vector<int>{3, 2}));
}

TEST(BeatManager, TapsHalfASecondApartGive120) {
  Recorder out;
  BeatManager m(&out);
  m.SetBeatTempo(900);
  Stamp10 t = 4000;
  m.TapSync(t);  // only starts the measurement
  EXPECT_EQ(m.BeatBpm10(), 900);
  // Stamp10 counts tenths of a millisecond, so 5000 is 0.5 s and gives 1200; the tap count stops
  // at 10 although 12 intervals were tapped.
  for (int i = 0; i < 12; ++i) m.TapSync(t += 5000);
  EXPECT_EQ(m.BeatBpm10(), 1200);
  EXPECT_EQ(out.shown, 1200);
  EXPECT_EQ(m.TapCount(), 10);
  m.TapSync(t += 30000);  // 3 s later: restart, tempo kept
  EXPECT_EQ(m.BeatBpm10(), 1200);
  EXPECT_EQ(m.TapCount(), 0);
  // After a restart the first interval already sets the tempo: 4000 (400 ms) gives 1500.
  m.TapSync(t += 4000);
  EXPECT_EQ(m.BeatBpm10(), 1500);
  m.TapSync(t);  // no time between two taps: a restart, not a division by zero
  EXPECT_EQ(m.TapCount(), 0);
}

TEST(BeatManager, NineAudioBeatsHalfASecondApartGive1190) {
  Recorder out;
  BeatManager m(&out);
  m.SetAudioTempoMethod(BeatManager::kTempoFromBeats);
  Stamp10 t = BufferStamp(10);  // the first beat has no previous one, however soon after the start it comes
  // The detected tempo stays at its default of 1200 through the first eight beats and changes on
  // the ninth, when eight intervals of 500 ms are in; that result reads 1190.
  for (int i = 0; i < 8; ++i) {
    m.AudioBeat(t);
    t += 5000;
    EXPECT_EQ(m.DetectedBpm10(), 1200) << i;
  }
  m.AudioBeat(t);
  EXPECT_EQ(m.DetectedBpm10(), 1190);
  EXPECT_EQ(m.AudioBpm10(), 1190);
  EXPECT_EQ(m.BeatBpm10(), 1200);  // the manual clock is off, so its tempo stays
}

TEST(BeatManager, AudioTempoUpdatesOnTheEighthAndEverySixteenthBeat) {
  Recorder out;
  BeatManager m(&out);
  m.SetAudioTempoMethod(BeatManager::kTempoFromBeats);
  m.ButtonStart1Click();  // the clock runs, so it takes the audio tempo over
  Stamp10 t = 1000;
  m.AudioBeat(t);
  // 4800 tenths of a ms is 480 ms, or 125 BPM; after eight intervals the detected tempo is 1240
  // and the running clock takes it over.
  for (int i = 1; i <= 8; ++i) m.AudioBeat(t += 4800);  // 125 BPM
  EXPECT_EQ(m.DetectedBpm10(), 1240);
  EXPECT_EQ(m.BeatBpm10(), 1240);
  // Beats 9 to 15 leave the detected tempo as it is, and only position 16 updates it, to 1215 once
  // the 500 ms intervals have come in.
  for (int i = 9; i <= 15; ++i) m.AudioBeat(t += 5000);
  EXPECT_EQ(m.DetectedBpm10(), 1240);
  m.AudioBeat(t += 5000);  // position 16
  EXPECT_EQ(m.DetectedBpm10(), 1215);
  m.AudioBeat(t += 20000);  // 30 BPM: out of range, restarts
  EXPECT_EQ(m.AudioCount(), 0);
  EXPECT_EQ(m.DetectedBpm10(), 1215);
}

// The tracker drives the audio tempo by default; the beat average is kept beside it and can take over.
TEST(BeatManager, TempoSourceChoosesWhatDrivesTheAudioTempo) {
  Recorder out;
  BeatManager m(&out);
  EXPECT_EQ(m.AudioTempoMethod(), BeatManager::kTempoFromTracker);
  m.ButtonStart1Click();  // the clock runs, so it takes the audio tempo over
  Stamp10 t = 1000;
  for (int i = 0; i <= 8; ++i) m.AudioBeat(t += 5000);
  // With the tracker as the source, the beat average is still computed (1190), but the detected
  // tempo stays at 1200 until a tracker tempo arrives.
  EXPECT_EQ(m.AverageBpm10(), 1190);
  EXPECT_EQ(m.DetectedBpm10(), 1200);
  m.TrackerTempo(1283);
  EXPECT_EQ(m.TrackerBpm10(), 1283);
  EXPECT_EQ(m.DetectedBpm10(), 1283);
  EXPECT_EQ(m.AudioBpm10(), 1283);
  EXPECT_EQ(m.BeatBpm10(), 1283);

  // With beats as the source, a tracker tempo is still recorded but no longer moves the detected
  // tempo.
  m.SetAudioTempoMethod(BeatManager::kTempoFromBeats);
  m.TrackerTempo(1290);
  EXPECT_EQ(m.DetectedBpm10(), 1283);
  for (int i = 0; i < 16; ++i) m.AudioBeat(t += 5000);
  EXPECT_EQ(m.DetectedBpm10(), 1190);
  EXPECT_EQ(m.TrackerBpm10(), 1290);

  AudioSettings s;
  m.StoreSettings(s);
  // In the settings, TempoSource 0 stands for beats.
  EXPECT_EQ(s.TempoSource, 0);
  s.TempoSource = 7;  // anything else is the tracker
  m.ApplySettings(s);
  EXPECT_EQ(m.AudioTempoMethod(), BeatManager::kTempoFromTracker);
}

TEST(BeatManager, TempoEntryRules) {
  const struct {
    const char* typed;
    const char* shown;
    int bpm10;
  } rows[] = {{"0005", "0020", 20}, {"9999", "3500", 3500}, {"12a0", "1200", 1200}, {"", "1200", 1200}, {"1280", "1280", 1280}};
  Recorder out;
  BeatManager m(&out);
  // Entries are clamped to 20..3500 and shown as four digits; "12a0" and the empty text both give
  // 1200 rather than keeping the 3500 of the row before.
  for (const auto& r : rows) {
    EXPECT_EQ(m.MaskEditChange(r.typed), r.shown) << r.typed;
    EXPECT_EQ(m.BeatBpm10(), r.bpm10) << r.typed;
    EXPECT_EQ(out.shown, r.bpm10) << r.typed;
  }
}

TEST(BeatManager, WheelStepsAndJumpsTo20Bpm) {
  Recorder out;
  BeatManager m(&out);
  m.SetBeatTempo(101);
  // Steps are 1 (0.1 BPM), but a step down from 100 jumps up to 200 (20.0 BPM), and 3500 is the
  // ceiling a step up cannot pass.
  m.BeatTempoStep(false);
  EXPECT_EQ(m.BeatBpm10(), 100);
  m.BeatTempoStep(false);
  EXPECT_EQ(m.BeatBpm10(), 200);
  m.BeatTempoStep(true);
  EXPECT_EQ(m.BeatBpm10(), 201);
  m.SetBeatTempo(3500);
  m.BeatTempoStep(true);
  EXPECT_EQ(m.BeatBpm10(), 3500);
  const struct {
    int x, y;
    bool over;
  } rows[] = {{17, 71, true}, {16, 80, false}, {167, 109, true}, {168, 80, false}, {50, 70, false}, {50, 110, false}};
  // The tempo display spans x offsets 17 to 167 and y offsets 71 to 109 from the origin given as
  // the last two arguments, with both ends inclusive.
  for (const auto& r : rows) EXPECT_EQ(WheelOverTempoDisplay(1000 + r.x, 500 + r.y, 1000, 500), r.over) << r.x << "," << r.y;
}

TEST(BeatManager, PresetDropAndClickGiveTheSameTempoBack) {
  Recorder out;
  BeatManager m(&out);
  m.MaskEditChange("1337");
  m.PresetDrop(3, false);  // only the tempo display is accepted
  EXPECT_EQ(m.Preset(3), 1200);
  m.PresetDrop(3, true);
  EXPECT_EQ(m.Preset(3), 1337);
  m.MaskEditChange("0900");
  // The click puts the stored preset over the 0900 typed just before, on both the clock and the
  // detected tempo, and sends a device tick.
  m.PresetClick(3);
  EXPECT_EQ(m.BeatBpm10(), 1337);
  EXPECT_EQ(m.DetectedBpm10(), 1337);
  EXPECT_EQ(out.ticks.back(), 1337);
  AudioSettings s;
  m.StoreSettings(s);
  EXPECT_EQ(s.ManBeat[3], 1337);
  s.ManBeat[1] = 0;  // a damaged preset would divide by zero
  m.ApplySettings(s);
  m.PresetClick(1);
  // The zero preset comes back as 20, the lowest tempo.
  EXPECT_EQ(m.BeatBpm10(), 20);
}

TEST(BeatManager, TextsAndSampleClock) {
  // TempoText pads to three digits before the separator and one after it; the separator defaults
  // to a point.
  EXPECT_EQ(TempoText(1200), "120.0");
  EXPECT_EQ(TempoText(305, ','), "030,5");
  EXPECT_EQ(BufferStamp(0), 232);   // 232.2
  EXPECT_EQ(BufferStamp(42), 9985);  // 43 x 1024 / 44100 s
  // Stamps are in tenths of a ms: 441 samples at 44100 Hz is 10 ms, so 100, and buffer n stamps
  // the end of n + 1 buffers of 1024 samples, rounded.
  EXPECT_EQ(SampleStamp(441), 100);
  EXPECT_EQ(SampleStamp(2205 * 3), 1500);
}

TEST(BeatManager, ShowOutputsFollowTheConsoleClockModes) {
  ConsoleState console;
  console.GroupClockMode[1] = 2;
  console.GroupClockMode[2] = 3;
  console.GroupClockMode[3] = 4;
  ShowBeatOutputs out(console);
  std::vector<int> triggered;
  out.beatTrigger = [&](int g) { triggered.push_back(g); };
  BeatManager m(&out);
  m.SetBeatTempo(1280);
  m.ManBeatTimerTimer();
  EXPECT_EQ(console.GroupBeatBpm[3], 1280);
  // With console modes 2, 3 and 4 for groups 1 to 3, the tick triggers group 2 then group 1 and
  // stores the tempo in group 3's Beat BPM.
  EXPECT_EQ(triggered, (std::vector<int>{2, 1}));
}
