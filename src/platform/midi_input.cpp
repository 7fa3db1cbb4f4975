// MIDI input devices over the ALSA sequencer and JACK: list, open by name, messages on the UI thread.
#include "platform/midi_input.h"

#include "platform/midi_apis.h"

#include <QTimer>

#include <RtMidi.h>
#include <chrono>

namespace vdj {

namespace {

constexpr char kPortName[] = "MIDI in";
constexpr int kWatchMs = 1000;

std::unique_ptr<RtMidiIn> MakeIn(RtMidi::Api api) {
  auto in = std::make_unique<RtMidiIn>(api, kMidiClientName);
  in->setErrorCallback(&ThrowMidiErrors, nullptr);
  return in;
}

}  // namespace

MidiInput::MidiInput(QObject* parent) : QObject(parent), watch_(new QTimer(this)) {
  watch_->setInterval(kWatchMs);
  connect(watch_, &QTimer::timeout, this, &MidiInput::CheckDevice);
}

MidiInput::~MidiInput() { Close(); }

void MidiInput::setWatchInterval(int ms) { watch_->setInterval(ms); }

std::vector<std::string> MidiInput::ListInputs() {
  std::vector<std::string> all;
  for (RtMidi::Api api : MidiApis()) {
    try {
      auto in = MakeIn(api);
      for (std::string& name : MidiPortNames(*in))
        if (!name.empty()) all.push_back(std::move(name));
    } catch (const RtMidiError&) {
      // No sequencer device, or no JACK server: that API has no inputs.
    }
  }
  return all;
}

bool MidiInput::Open(const std::string& deviceName) {
  Close();
  LastError.clear();
  for (RtMidi::Api api : MidiApis()) {
    try {
      auto in = MakeIn(api);
      const std::vector<std::string> names = MidiPortNames(*in);
      for (unsigned i = 0; i < names.size(); ++i) {
        if (names[i].empty() || names[i] != deviceName) continue;
        in->ignoreTypes(true, false, true);  // clock pulses go to onClock
        in->setCallback(&MidiInput::Callback, this);
        in->openPort(i, kPortName);
        in_ = std::move(in);
        device_ = deviceName;
        watch_->start();
        return true;
      }
    } catch (const RtMidiError& e) {
      LastError = e.getMessage();
    }
  }
  if (LastError.empty()) LastError = "MIDI input \"" + deviceName + "\" not found";
  return false;
}

void MidiInput::Close() {
  watch_->stop();
  if (!in_) return;
  try {
    in_->closePort();
  } catch (const RtMidiError&) {
  }
  in_.reset();  // RtMidi's thread has ended once the client is gone
  ++generation_;  // messages still queued from this device are dropped
  device_.clear();
}

void MidiInput::Callback(double, std::vector<unsigned char>* message, void* self) {
  if (!message || message->empty()) return;
  const std::vector<unsigned char>& m = *message;
  if (m[0] < 0x80 || m[0] == 0xF0 || m[0] == 0xF7) return;  // no running status, no SysEx
  auto* input = static_cast<MidiInput*>(self);
  const unsigned generation = input->generation_;
  if (m[0] == 0xF8 || m[0] == 0xFA || m[0] == 0xFB || m[0] == 0xFC) {
    // Stamped here: the UI thread may take a while to get to it.
    const std::int64_t micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const std::uint8_t status = m[0];
    QMetaObject::invokeMethod(
        input, [input, generation, status, micros] { input->DeliverClock(generation, status, micros); },
        Qt::QueuedConnection);
    return;
  }
  if (m[0] == 0xF1 || m[0] == 0xF2 || m[0] == 0xF9) return;  // time code, song position, tick
  MidiEvent e;
  e.status = m[0];
  e.data1 = m.size() > 1 ? m[1] : 0;
  e.data2 = m.size() > 2 ? m[2] : 0;
  QMetaObject::invokeMethod(input, [input, generation, e] { input->Deliver(generation, e); }, Qt::QueuedConnection);
}

void MidiInput::Deliver(unsigned generation, MidiEvent e) {
  if (generation != generation_ || !in_) return;
  if (onMessage) onMessage(e);
}

void MidiInput::DeliverClock(unsigned generation, std::uint8_t status, std::int64_t micros) {
  if (generation != generation_ || !in_) return;
  if (onClock) onClock(status, micros);
}

void MidiInput::CheckDevice() {
  if (!in_) return;
  bool present = false;
  std::string why;
  try {
    for (const std::string& n : MidiPortNames(*in_))
      if (n == device_) present = true;
  } catch (const RtMidiError& e) {
    why = e.getMessage();
  }
  if (present) return;
  const std::string text = "MIDI input \"" + device_ + "\" is gone" + (why.empty() ? "" : ": " + why);
  Close();
  LastError = text;
  if (onDeviceLost) onDeviceLost(text);
}

}  // namespace vdj
