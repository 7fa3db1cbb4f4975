/*
 * A worker thread, started in the constructor, sends clock bytes to every enabled output at the
 * times a shared MidiClockPlanner gives. Enable, Disable, SetTempo and Beat change ports_ and the
 * planner under mutex_, then notify wake_ so the thread looks at its next due time again. A port
 * gets Start on the first pulse TakePulse reports as first after it was added, clocks after that,
 * and Stop when disabled. A failed send drops that port and records why in lastError_. The
 * destructor disables every port before it stops and joins the thread.
 */
#include "platform/midi_clock_out.h"

#include <RtMidi.h>

#include <algorithm>
#include <chrono>

#include "platform/midi_apis.h"

namespace vdj {

namespace {

constexpr char kPortName[] = "MIDI clock out";
constexpr unsigned char kClock = 0xF8, kStart = 0xFA, kStop = 0xFC;

// Same base as the time_point that Run builds for wait_until, so planner times and waits agree.
std::int64_t Micros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::unique_ptr<RtMidiOut> MakeOut(RtMidi::Api api) {
  auto out = std::make_unique<RtMidiOut>(api, kMidiClientName);
  out->setErrorCallback(&ThrowMidiErrors, nullptr);
  return out;
}

// Our own ports (the MIDI input, this output) are no destination: the clock would come back.
bool Ours(const std::string& name) {
  const std::string prefix = std::string(kMidiClientName) + ":";
  // A port name that begins with our client name and a colon counts as ours.
  return name.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// thread_ is declared last, so the mutex, condition variable and ports exist before Run starts.
MidiClockOut::MidiClockOut() : thread_([this] { Run(); }) {}

MidiClockOut::~MidiClockOut() {
  // Ports get Stop and are closed while the thread still runs; only then is it told to end.
  DisableAll();
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

std::vector<std::string> MidiClockOut::ListOutputs() {
  std::vector<std::string> all;
  for (RtMidi::Api api : MidiApis()) {
    try {
      auto out = MakeOut(api);
      for (std::string& name : MidiPortNames(*out))
        if (!name.empty() && !Ours(name)) all.push_back(std::move(name));
    } catch (const RtMidiError&) {
      // No sequencer device, or no JACK server: that API has no outputs.
    }
  }
  return all;
}

bool MidiClockOut::Enable(const std::string& name) {
  if (IsEnabled(name)) return true;
  std::string error;
  for (RtMidi::Api api : MidiApis()) {
    try {
      auto out = MakeOut(api);
      const std::vector<std::string> names = MidiPortNames(*out);
      for (unsigned i = 0; i < names.size(); ++i) {
        // Skipping our own ports means the clock can never be routed back into our input.
        if (names[i].empty() || names[i] != name || Ours(name)) continue;
        out->openPort(i, kPortName);
        {
          std::lock_guard lock(mutex_);
          // The planner restarts only for the first port; later ports join the running clock and
          // wait for its next first pulse.
          if (ports_.empty()) {
            planner_ = MidiClockPlanner{};
            planner_.SetTempo(bpm_, Micros());
          }
          ports_.push_back(Port{name, std::move(out), true});
          lastError_.clear();
        }
        // Needed because Run waits without a deadline while no port is open.
        wake_.notify_all();
        return true;
      }
    } catch (const RtMidiError& e) {
      error = e.getMessage();
    }
  }
  std::lock_guard lock(mutex_);
  // The message is from the last API that threw; if none threw, the name simply wasn't listed.
  lastError_ = error.empty() ? "MIDI output \"" + name + "\" not found" : error;
  return false;
}

void MidiClockOut::Disable(const std::string& name) {
  std::unique_ptr<RtMidiOut> closing;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(ports_.begin(), ports_.end(), [&](const Port& p) { return p.name == name; });
    if (it == ports_.end()) return;
    // A port still waiting for Start never began, so it gets no Stop.
    if (!it->startPending) Send(*it, kStop);
    // Send may have erased the port, which invalidates the iterator, so it is searched for again.
    it = std::find_if(ports_.begin(), ports_.end(), [&](const Port& p) { return p.name == name; });
    if (it == ports_.end()) return;  // the Stop failed and dropped it
    closing = std::move(it->out);
    ports_.erase(it);
  }
  // Closing happens outside the lock so the sending thread is not held up.
  try {
    closing->closePort();
  } catch (const RtMidiError&) {
  }
}

void MidiClockOut::DisableAll() {
  for (const std::string& name : Enabled()) Disable(name);
}

std::vector<std::string> MidiClockOut::Enabled() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const Port& p : ports_) names.push_back(p.name);
  return names;
}

bool MidiClockOut::IsEnabled(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return std::any_of(ports_.begin(), ports_.end(), [&](const Port& p) { return p.name == name; });
}

void MidiClockOut::SetTempo(double bpm) {
  // This also rejects zero, negative values and NaN.
  if (!(bpm > 0)) return;
  {
    std::lock_guard lock(mutex_);
    bpm_ = bpm;
    planner_.SetTempo(bpm, Micros());
  }
  wake_.notify_all();
}

void MidiClockOut::Beat() {
  {
    std::lock_guard lock(mutex_);
    // Beats are ignored with no port open; the first Enable resets the planner anyway.
    if (ports_.empty()) return;
    planner_.Beat(Micros());
  }
  wake_.notify_all();
}

std::string MidiClockOut::LastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

std::int64_t MidiClockOut::PulsesSent() const {
  std::lock_guard lock(mutex_);
  return pulses_;
}

// Callers hold mutex_, since this may erase from ports_.
bool MidiClockOut::Send(Port& p, unsigned char status) {
  try {
    p.out->sendMessage(&status, 1);
    return true;
  } catch (const RtMidiError& e) {
    lastError_ = "MIDI output \"" + p.name + "\" dropped: " + e.getMessage();
    const std::string name = p.name;
    ports_.erase(std::remove_if(ports_.begin(), ports_.end(), [&](const Port& q) { return q.name == name; }),
                 ports_.end());
    return false;
  }
}

void MidiClockOut::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (ports_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const std::int64_t due = planner_.NextPulseAt();
    if (due > Micros()) {
      // Woken early by a new tempo or beat, the due time is looked at again.
      wake_.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::microseconds(due)));
      continue;
    }
    // pulses_ counts each pulse taken, even when every port still waits for Start.
    const bool first = planner_.TakePulse();
    ++pulses_;
    for (std::size_t i = 0; i < ports_.size();) {
      Port& p = ports_[i];
      if (p.startPending && first) {
        // A failed send erased ports_[i], so i already names the next port and is not advanced.
        if (!Send(p, kStart)) continue;
        p.startPending = false;
      }
      // Ports still waiting for Start get no clock bytes.
      if (!p.startPending && !Send(p, kClock)) continue;
      ++i;
    }
  }
}

}  // namespace vdj
