// MIDI clock out: 24 pulses per quarter note at the console's tempo, on the console's beats,
// to each MIDI output the user switched on, from a thread of its own so that neither the UI
// nor the engine delays a pulse.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/tempo_sync.h"

class RtMidiOut;

namespace vdj {

class MidiClockOut {
 public:
  MidiClockOut();
  ~MidiClockOut();  // sends Stop to every output first
  MidiClockOut(const MidiClockOut&) = delete;
  MidiClockOut& operator=(const MidiClockOut&) = delete;

  // Every MIDI output of the system (ALSA sequencer first, then JACK), without our own ports.
  static std::vector<std::string> ListOutputs();

  // Opens the output of that name and sends it Start and the clock from the next quarter note
  // on. False, with LastError, when there is no such output or it cannot be opened.
  bool Enable(const std::string& name);
  // Sends Stop and closes it.
  void Disable(const std::string& name);
  void DisableAll();
  std::vector<std::string> Enabled() const;
  bool IsEnabled(const std::string& name) const;

  void SetTempo(double bpm);
  // A beat of the console now.
  void Beat();

  // Why the last Enable failed, or why an output was dropped (a send failed).
  std::string LastError() const;
  // Pulses sent since the first output was switched on (all outputs get the same ones).
  std::int64_t PulsesSent() const;

 private:
  struct Port {
    std::string name;
    std::unique_ptr<RtMidiOut> out;
    bool startPending = true;  // Start goes out with the next quarter note's first pulse
  };
  void Run();
  // Sends to one port; a failure drops it (under the lock).
  bool Send(Port& p, unsigned char status);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Port> ports_;
  MidiClockPlanner planner_;
  double bpm_ = 120.0;
  std::int64_t pulses_ = 0;
  std::string lastError_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace vdj
