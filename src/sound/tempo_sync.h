// Following an outside tempo: the source shown, steering the manual clock onto a session's
// beats, and turning a 24-pulse MIDI clock into beats and a steady tempo.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vdj {

// Stored as its number; unknown numbers read as Manual.
enum class TempoSource { Manual = 0, Tap = 1, Audio = 2, Link = 3, MidiClock = 4 };
TempoSource TempoSourceFromInt(int v);
// The text the beat manager shows.
const char* TempoSourceText(TempoSource s);

// The beats a steered clock aims for are quarter notes; a bar is this many of them.
constexpr double kLinkQuantum = 4.0;

// Milliseconds from a tick whose deadline lay at `beatAtDeadline` on a session running at
// `bpm` to the session's next beat: a tick just before or after a beat counts as that beat,
// so the next one is aimed for, never the same one twice. At least 1.
int SteeredIntervalMs(double beatAtDeadline, double bpm);

// Milliseconds from a tick whose deadline was `tickNs` to the next tick, aimed at a grid of beats at
// `beatNs` + k x `periodNs` (steady clock, ns): one period, corrected toward the grid's beat nearest
// to it. A small error is taken at once; a larger one is slewed, half of it per beat and at most 6 % of
// a beat, so the steps glide onto the beat instead of jumping. `acquire` (the first grid of the music)
// takes the whole correction at once. At least 1.
int AimedIntervalMs(std::int64_t tickNs, std::int64_t beatNs, double periodNs, bool acquire = false);

// A MIDI clock (24 pulses per quarter note) as beats and a tempo. Times in microseconds.
class MidiClockFollower {
 public:
  struct Result {
    bool beat = false;          // this pulse starts a quarter note
    bool tempoKnown = false;    // bpm holds a measured tempo
    double bpm = 0;
  };
  // 0xF8; ignored while stopped.
  Result Pulse(std::int64_t micros);
  // 0xFA: the next pulse is the first beat.
  void Start();
  // 0xFC.
  void Stop();
  // 0xFB: pulses count on from where Stop left them.
  void Continue();
  bool Running() const { return running_; }
  double Bpm() const { return bpm_; }

 private:
  static constexpr int kPpqn = 24;
  static constexpr int kWindow = 4 * kPpqn;  // up to four beats of pulse times are fitted
  void ForgetTimes() { count_ = 0; }

  bool running_ = true;  // gear already playing sends pulses without a Start
  std::int64_t pulse_ = 0;
  std::array<std::int64_t, kWindow + 1> times_{};
  int count_ = 0, head_ = 0;
  double bpm_ = 0;
};

// When to send the pulses of a MIDI clock (24 per quarter note) that leads gear at the console's
// tempo. It runs on its own at the tempo; a console beat pulls the next quarter note onto it, so
// gear counting pulses stays on the console's beats. Times in microseconds.
class MidiClockPlanner {
 public:
  static constexpr int kPpqn = 24;
  // From the last pulse on; before the first pulse, from `now`.
  void SetTempo(double bpm, std::int64_t now);
  // A beat of the console at `now`. Early in a quarter note (its first pulse went out a little
  // before the beat) the quarter's remaining pulses move later; late in one, its remaining pulses
  // go out at once so that the next quarter note starts now. Every quarter keeps 24 pulses.
  void Beat(std::int64_t now);
  // Due time of the next pulse.
  std::int64_t NextPulseAt() const { return nextAt_; }
  // Takes the next pulse (it is being sent); true when it is the first of a quarter note.
  bool TakePulse();
  // Index in its quarter note of the next pulse, 0..23.
  int PulseInBeat() const { return pulseInBeat_; }
  double UsPerPulse() const { return usPerPulse_; }

 private:
  double usPerPulse_ = 60e6 / (120.0 * kPpqn);
  std::int64_t nextAt_ = 0;
  std::int64_t lastAt_ = 0;
  bool started_ = false;
  int pulseInBeat_ = 0;
  int burst_ = 0;  // pulses still to go out at once before the quarter note that starts now
  std::int64_t burstBeatAt_ = 0;
};

}  // namespace vdj
