// A 24-pulse MIDI clock through a real JACK server drives the beat manager's group steps.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <RtMidi.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/jack_server.h"
#include "platform/midi_input.h"
#include "run_until.h"
#include "sound/beat_manager.h"

using namespace vdj;

namespace {

std::int64_t Micros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Steps : BeatOutputs {
  std::vector<std::int64_t> at;
  int GroupClockMode(int g) const override { return g == 1 ? 3 : 1; }
  void BeatTrigger(int) override { at.push_back(Micros()); }
};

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
  JackServer jack;
  if (!jack.Start()) GTEST_SKIP() << "no JACK server can run here: " << jack.why().toStdString();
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
  in.onClock = [&](std::uint8_t status, std::int64_t micros) { beats.MidiClockMessage(status, micros); };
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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
