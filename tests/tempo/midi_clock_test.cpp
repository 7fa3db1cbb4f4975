// A 24-pulse MIDI clock through a real JACK server: in, it drives the beat manager's group steps;
// out, the console leads gear on its beats.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <RtMidi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/jack_server.h"
#include "platform/midi_clock_out.h"
#include "platform/midi_input.h"
#include "run_until.h"
#include "sound/beat_manager.h"

using namespace vdj;

namespace {

std::int64_t Micros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Steps are timed by the arrival of the pulse that made them, not by when the test's event loop
// got to them: a busy machine delays the latter.
struct Steps : BeatOutputs {
  std::vector<std::int64_t> at;
  std::int64_t pulseAt = 0;
  int GroupClockMode(int g) const override { return g == 1 ? 3 : 1; }
  void BeatTrigger(int) override { at.push_back(pulseAt); }
};

// One JACK server for all tests of this program.
JackServer& Jack() {
  static JackServer jack;
  static const bool started = jack.Start();
  (void)started;
  return jack;
}

// Sends `pulses` clock pulses at `bpm` on exact deadlines from its own thread.
void SendClock(RtMidiOut& out, double bpm, int pulses) {
  const std::vector<unsigned char> clock{0xF8};
  const auto start = std::chrono::steady_clock::now();
  const double us = 60e6 / (bpm * 24);
  for (int i = 0; i < pulses; ++i) {
    std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<std::int64_t>(i * us)));
    out.sendMessage(&clock);
  }
}

TEST(MidiClock, DrivesGroupStepsThroughJack) {
  if (!Jack().why().isEmpty()) GTEST_SKIP() << "no JACK server can run here: " << Jack().why().toStdString();
  RtMidiOut out(RtMidi::UNIX_JACK, "vdjclock");
  out.openVirtualPort("out");
  MidiInput in;
  int learned = 0, probes = 0;
  in.onMessage = [&](const MidiEvent& e) {
    if (e.status == 0x90) ++probes;
    else ++learned;
  };
  Steps steps;
  BeatManager beats(&steps);
  in.onClock = [&](std::uint8_t status, std::int64_t micros) {
    steps.pulseAt = micros;
    beats.MidiClockMessage(status, micros);
  };
  ASSERT_TRUE(in.Open("vdjclock:out")) << in.LastError;
  const std::vector<unsigned char> probe{0x90, 0x01, 0x01};
  ASSERT_TRUE(RunUntil(10000, [&] {
    out.sendMessage(&probe);
    return RunUntil(50, [&] { return probes > 0; });
  }));
  beats.ButtonStart1Click();  // a running manual clock gives way to the MIDI clock
  beats.FollowMidiClock(true);
  EXPECT_EQ(beats.Source(), TempoSource::MidiClock);
  EXPECT_FALSE(beats.ManualBeatOn());
  steps.at.clear();

  const std::vector<unsigned char> start{0xFA}, stop{0xFC}, cont{0xFB}, songPos{0xF2, 0x10, 0x00};
  out.sendMessage(&songPos);  // ignored
  out.sendMessage(&start);
  std::atomic<bool> sent{false};
  std::thread sender([&] {
    SendClock(out, 128, 24 * 16);  // 16 beats
    sent = true;
  });
  RunUntil(15000, [&] { return sent.load(); });
  sender.join();
  RunUntil(300, [] { return false; });
  std::string gaps;
  for (std::size_t i = 1; i < steps.at.size(); ++i) gaps += std::to_string((steps.at[i] - steps.at[i - 1]) / 1000) + " ";
  ASSERT_EQ(steps.at.size(), 16u) << "ms between steps: " << gaps;
  const double mean = (steps.at.back() - steps.at.front()) / 1000.0 / 15;
  EXPECT_NEAR(mean, 468.75, 1.0);
  EXPECT_NEAR(beats.BeatBpm10(), 1280, 2);  // within 0.2 BPM
  EXPECT_EQ(learned, 0) << "clock, Start, Stop and Song Position stay out of MIDI learn";

  // Stop halts the steps; Continue goes on counting; Start is beat one again.
  out.sendMessage(&stop);
  SendClock(out, 128, 24);
  RunUntil(300, [] { return false; });
  EXPECT_EQ(steps.at.size(), 16u);
  out.sendMessage(&cont);
  SendClock(out, 128, 12);  // the count goes on at 384: its first pulse is beat 17
  EXPECT_TRUE(RunUntil(1000, [&] { return steps.at.size() == 17u; }));
  out.sendMessage(&stop);
  out.sendMessage(&cont);
  SendClock(out, 128, 6);  // pulses 13..18 of beat 17
  RunUntil(300, [] { return false; });
  EXPECT_EQ(steps.at.size(), 17u);
  out.sendMessage(&start);
  SendClock(out, 128, 1);
  EXPECT_TRUE(RunUntil(1000, [&] { return steps.at.size() == 18u; }));

  // Switched off, the clock is ignored and the tempo stays.
  beats.FollowMidiClock(false);
  EXPECT_EQ(beats.Source(), TempoSource::Manual);
  out.sendMessage(&start);
  SendClock(out, 100, 30);
  RunUntil(300, [] { return false; });
  EXPECT_EQ(steps.at.size(), 18u);
  EXPECT_NEAR(beats.BeatBpm10(), 1280, 2);  // within 0.2 BPM
}

TEST(MidiClock, ClockOutLeadsGearOnTheConsolesBeats) {
  if (!Jack().why().isEmpty()) GTEST_SKIP() << "no JACK server can run here: " << Jack().why().toStdString();
  struct Heard {
    std::mutex m;
    std::vector<std::pair<unsigned char, std::int64_t>> got;
  } gear;
  RtMidiIn in(RtMidi::UNIX_JACK, "vdjgear");
  in.ignoreTypes(true, false, true);
  in.setCallback(
      [](double, std::vector<unsigned char>* msg, void* self) {
        auto* g = static_cast<Heard*>(self);
        std::lock_guard lock(g->m);
        if (msg && !msg->empty()) g->got.emplace_back(msg->front(), Micros());
      },
      &gear);
  in.openVirtualPort("in");
  auto listed = [] {
    for (const std::string& n : MidiClockOut::ListOutputs())
      if (n == "vdjgear:in") return true;
    return false;
  };
  ASSERT_TRUE(RunUntil(5000, listed)) << "the gear's input is not among the outputs";

  MidiClockOut out;
  EXPECT_FALSE(out.Enable("nobody:in"));
  EXPECT_NE(out.LastError().find("nobody:in"), std::string::npos);
  out.SetTempo(128);
  ASSERT_TRUE(out.Enable("vdjgear:in")) << out.LastError();
  EXPECT_EQ(out.Enabled(), std::vector<std::string>{"vdjgear:in"});
  // The console beats at 128 BPM, in a phase of its own: the clock's quarter notes move onto it.
  const double beatUs = 60e6 / 128;
  const auto first = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  std::vector<std::int64_t> beatAt;
  for (int b = 0; b < 12; ++b) {
    std::this_thread::sleep_until(first + std::chrono::microseconds(static_cast<std::int64_t>(b * beatUs)));
    beatAt.push_back(Micros());
    out.Beat();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  out.Disable("vdjgear:in");
  EXPECT_TRUE(out.Enabled().empty());
  ASSERT_TRUE(RunUntil(5000, [&] {
    std::lock_guard lock(gear.m);
    return !gear.got.empty() && gear.got.back().first == 0xFC;
  })) << "Stop never came";

  std::lock_guard lock(gear.m);
  ASSERT_GT(gear.got.size(), 3u);
  EXPECT_EQ(gear.got.front().first, 0xFA) << "Start comes first";
  std::vector<std::int64_t> pulses;
  for (std::size_t i = 1; i + 1 < gear.got.size(); ++i) {
    EXPECT_EQ(gear.got[i].first, 0xF8);
    pulses.push_back(gear.got[i].second);
  }
  // The gear's follower hears 128 BPM.
  // The gear hears 128 BPM: quarter notes (24 pulses each) from the third on, once the clock is on
  // the console's beats, timed over the whole run (one late JACK period at an end moves it little).
  const std::size_t quarters = (pulses.size() - 1) / 24;
  ASSERT_GE(quarters, 8u);
  const double heardBpm = 60e6 * static_cast<double>(quarters - 3) / static_cast<double>(pulses[quarters * 24] - pulses[3 * 24]);
  EXPECT_NEAR(heardBpm, 128, 1.0);
  // From the third console beat on, every quarter note of the gear starts at a console beat, or
  // as late after it as JACK hands MIDI on (one or two 5.8 ms periods; more when this server, which
  // runs without real-time priority, falls behind). A clock that ignored the beats would start
  // its quarters about 200 ms before them.
  int matched = 0;
  std::int64_t worst = 0;
  for (std::size_t q = 0; q * 24 < pulses.size(); ++q) {
    const std::int64_t at = pulses[q * 24];
    for (std::size_t b = 2; b < beatAt.size(); ++b)
      if (const std::int64_t late = at - beatAt[b]; late > -5000 && late < 40000) {
        ++matched;
        worst = std::max(worst, late);
      }
  }
  std::string offsets;  // each quarter's start against the nearest console beat, for a failure's message
  for (std::size_t q = 0; q * 24 < pulses.size(); ++q) {
    std::int64_t nearest = pulses[q * 24] - beatAt[0];
    for (std::int64_t b : beatAt)
      if (std::abs(pulses[q * 24] - b) < std::abs(nearest)) nearest = pulses[q * 24] - b;
    offsets += std::to_string(nearest / 1000) + " ";
  }
  EXPECT_GE(matched, 8) << "quarter notes on console beats; ms from the nearest beat: " << offsets;
  std::printf("clock out: gear hears %.2f BPM; %d quarter notes start at a console beat, the latest %.1f ms after it\n",
              heardBpm, matched, worst / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  Jack();
  const int rc = RUN_ALL_TESTS();
  Jack().Stop();  // while the application object still exists
  return rc;
}
