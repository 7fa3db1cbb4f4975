// Following outside tempo: steering onto a session's beats, MIDI clock, the source and what is published.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/beat_manager.h"
#include "sound/tempo_sync.h"

using namespace vdj;

namespace {

// A session at a fixed tempo with beat 0 at time 0; the clock's last deadline is `deadline` ms.
struct Session : BeatOutputs {
  double bpm = 126.3;
  double deadline = 0;
  bool joined = true;
  bool timerOn = false;
  int interval = 0;
  std::vector<int> published;
  int triggers = 0;
  int GroupClockMode(int g) const override { return g == 1 ? 3 : 1; }
  void BeatTrigger(int) override { ++triggers; }
  void ManualTimer(bool on, int ms) override {
    timerOn = on;
    interval = ms;
  }
  void PublishTempo(int bpm10) override { published.push_back(bpm10); }
  bool SessionBeat(double& beat, double& tempo) const override {
    if (!joined) return false;
    beat = deadline * bpm / 60000.0;
    tempo = bpm;
    return true;
  }
};

}  // namespace

TEST(TempoSync, SteeredIntervalAimsForTheNextBeat) {
  const struct {
    double beat, bpm;
    int ms;
  } rows[] = {
      {0.0, 120, 500},     // on the beat: a whole beat
      {7.98, 120, 510},    // a little early: this tick is beat 8, aim for 9
      {8.02, 120, 490},    // a little late: shorter
      {8.5, 120, 750},     // half-way counts as the later beat
      {3.4, 120, 300},     // joined between beats: the coming beat
      {0.0, 126.3, 475},
      {-0.01, 60, 1010},   // before the session's start
      {5.0, 0, 500},       // no tempo: the plain clock
  };
  for (const auto& r : rows) EXPECT_EQ(SteeredIntervalMs(r.beat, r.bpm), r.ms) << r.beat << " @ " << r.bpm;
}

TEST(TempoSync, SteeredClockLandsOnTheSessionsBeats) {
  // The timer has whole milliseconds; each step stays on its beat, no error adds up.
  Session s;
  BeatManager m(&s);
  m.FollowSession(s.bpm);
  EXPECT_EQ(m.Source(), TempoSource::Link);
  EXPECT_TRUE(s.timerOn);
  EXPECT_EQ(m.BeatBpm10(), 1263);
  EXPECT_TRUE(s.published.empty()) << "a session's tempo is not sent back to it";
  double worst = 0;
  for (int i = 0; i < 200; ++i) {
    s.deadline += s.interval;  // the timer's next deadline
    const double beat = s.deadline * s.bpm / 60000.0;
    if (i > 0) worst = std::max(worst, std::abs(beat - std::round(beat)) * 60000.0 / s.bpm);
    m.ManBeatTimerTimer();
  }
  EXPECT_LE(worst, 0.5);
  EXPECT_EQ(s.triggers, 200);
}

TEST(TempoSync, ConsoleTempoIsPublishedAndTheSourceShown) {
  Session s;
  s.joined = false;
  BeatManager m(&s);
  m.MaskEditChange("1300");
  EXPECT_EQ(m.Source(), TempoSource::Manual);
  m.TapSync(0);
  m.TapSync(5000);  // 120 BPM
  EXPECT_EQ(m.Source(), TempoSource::Tap);
  m.PresetClick(2);
  EXPECT_EQ(m.Source(), TempoSource::Manual);
  EXPECT_EQ(s.published, (std::vector<int>{1300, 1200, 600}));
  // Joined: the source stays Link whatever sets the tempo; each is published.
  s.joined = true;
  m.FollowSession(126.3);
  s.published.clear();
  m.BeatTempoStep(true);
  m.PresetClick(3);
  EXPECT_EQ(m.Source(), TempoSource::Link);
  EXPECT_EQ(s.published, (std::vector<int>{1264, 1200}));
  m.FollowTempo(128.04);
  EXPECT_EQ(m.BeatBpm10(), 1280);
  EXPECT_EQ(s.published.size(), 2u);
  // Stored and restored; numbers no source has read as manual.
  AudioSettings a;
  m.StoreSettings(a);
  EXPECT_EQ(a.TempoDriver, 3);
  const struct {
    int stored;
    TempoSource source;
    const char* text;
  } rows[] = {{0, TempoSource::Manual, "manual tempo"}, {1, TempoSource::Tap, "tap tempo"}, {2, TempoSource::Audio, "audio tempo"},
              {3, TempoSource::Link, "Link"},     {4, TempoSource::MidiClock, "MIDI clock"},
              {9, TempoSource::Manual, "manual tempo"}, {-1, TempoSource::Manual, "manual tempo"}};
  for (const auto& r : rows) {
    BeatManager fresh;
    a.TempoDriver = r.stored;
    fresh.ApplySettings(a);
    EXPECT_EQ(fresh.Source(), r.source) << r.stored;
    EXPECT_STREQ(TempoSourceText(fresh.Source()), r.text);
  }
}

TEST(TempoSync, MidiClockGivesBeatsAndASteadyTempo) {
  const struct {
    double bpm;
    double jitterUs;  // pulses early or late by up to this
  } rows[] = {{128, 0}, {128, 1000}, {90.5, 0}, {174, 1000}, {60, 500}};
  for (const auto& r : rows) {
    MidiClockFollower f;
    f.Start();
    const double pulseUs = 60e6 / (r.bpm * 24);
    std::vector<int> beats;
    double bpmAfterTwoBeats = 0;
    for (int p = 0; p < 24 * 8; ++p) {
      const double jitter = ((p * 7919) % 13 - 6) / 6.0 * r.jitterUs;  // spread over +-jitterUs
      const auto res = f.Pulse(static_cast<std::int64_t>(1000000 + p * pulseUs + jitter));
      if (res.beat) beats.push_back(p);
      if (p == 48) bpmAfterTwoBeats = res.bpm;
    }
    EXPECT_NEAR(bpmAfterTwoBeats, r.bpm, 0.2) << r.bpm << " jitter " << r.jitterUs;
    EXPECT_NEAR(f.Bpm(), r.bpm, 0.2);
    ASSERT_EQ(beats.size(), 8u);
    for (std::size_t i = 0; i < beats.size(); ++i) EXPECT_EQ(beats[i], static_cast<int>(24 * i));
  }
}

TEST(TempoSync, MidiClockStartStopContinue) {
  MidiClockFollower f;
  const double us = 60e6 / (120 * 24);
  std::int64_t t = 0;
  auto pulses = [&](int n) {
    std::vector<int> beats;
    for (int i = 0; i < n; ++i) {
      t += static_cast<std::int64_t>(us);
      if (f.Pulse(t).beat) beats.push_back(i);
    }
    return beats;
  };
  // Without a Start gear that is already playing counts from the first pulse heard.
  EXPECT_EQ(pulses(30), (std::vector<int>{0, 24}));
  f.Start();  // the next pulse is beat one again
  EXPECT_EQ(pulses(30), (std::vector<int>{0, 24}));
  f.Stop();
  EXPECT_TRUE(pulses(30).empty());
  EXPECT_NEAR(f.Bpm(), 120, 0.2) << "a stopped clock keeps its last tempo";
  f.Continue();  // on from pulse 30 of the bar count
  EXPECT_EQ(pulses(24), (std::vector<int>{18}));
  t += 5000000;  // a long pause is no tempo
  pulses(1);
  EXPECT_NEAR(f.Bpm(), 120, 0.2);
}

// A console beating with jitter and a tempo change leads the clock: every quarter note keeps its
// 24 pulses, its first pulse goes out at the console's beat, and no pulse is due in the past.
TEST(TempoSync, ClockOutFollowsTheConsolesBeats) {
  struct Case {
    double bpm, consoleBpm;  // the planner's tempo, and the tempo the console actually beats at
    double jitterUs;
  };
  for (const Case& c : {Case{128, 128, 0}, Case{128, 128, 1500}, Case{120, 123, 800}, Case{140, 137, 800}}) {
    MidiClockPlanner p;
    std::int64_t now = 1000000;
    p.SetTempo(c.bpm, now);
    const double beatUs = 60e6 / c.consoleBpm;
    std::vector<std::int64_t> firsts;  // send times of each quarter's first pulse
    std::vector<int> perQuarter;
    int inQuarter = 0;
    std::int64_t lastSent = 0;
    for (int b = 1; b <= 40; ++b) {
      const double jitter = ((b * 7919) % 13 - 6) / 6.0 * c.jitterUs;
      const auto beatAt = static_cast<std::int64_t>(now + 3000 + b * beatUs + jitter);
      // The clock thread sends every pulse due before the beat, then the console beats.
      while (p.NextPulseAt() < beatAt) {
        const std::int64_t at = p.NextPulseAt();
        ASSERT_GE(at, lastSent) << "pulses go out in order";
        lastSent = at;
        if (p.TakePulse()) {
          firsts.push_back(at);
          if (b > 1) perQuarter.push_back(inQuarter);
          inQuarter = 0;
        }
        ++inQuarter;
      }
      p.Beat(beatAt);
      ASSERT_GE(p.NextPulseAt(), beatAt) << "nothing is sent before the beat that was just heard";
      if (b > 2) {
        // Pulses that the beat pulled in now, then the next quarter's first pulse at the beat.
        while (p.NextPulseAt() == beatAt && p.PulseInBeat() != 0) {
          p.TakePulse();
          ++inQuarter;
        }
        if (p.PulseInBeat() == 0) EXPECT_EQ(p.NextPulseAt(), beatAt) << c.bpm << " beat " << b;
      }
    }
    for (int n : perQuarter) EXPECT_EQ(n, MidiClockPlanner::kPpqn) << c.bpm << " -> " << c.consoleBpm;
    ASSERT_GT(firsts.size(), 30u);
  }
}

TEST(TempoSync, ClockOutTempoChangeTakesEffectFromTheLastPulse) {
  MidiClockPlanner p;
  p.SetTempo(120, 0);
  EXPECT_EQ(p.NextPulseAt(), 0);  // before the first pulse: now
  EXPECT_TRUE(p.TakePulse());
  EXPECT_EQ(p.NextPulseAt(), 20833);
  EXPECT_FALSE(p.TakePulse());
  p.SetTempo(60, 30000);  // half the tempo: the next pulse 41.7 ms after the last one
  EXPECT_EQ(p.NextPulseAt(), 20833 + 41667);
  p.SetTempo(600, 90000);  // ten times: due at once, never in the past
  EXPECT_EQ(p.NextPulseAt(), 90000);
  EXPECT_EQ(p.PulseInBeat(), 2);
}
