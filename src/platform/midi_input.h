// MIDI input devices over the ALSA sequencer and JACK: list, open by name, messages on the UI thread.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "midi/midi_control.h"

class QTimer;
class RtMidiIn;

namespace vdj {

class MidiInput : public QObject {
  Q_OBJECT

 public:
  explicit MidiInput(QObject* parent = nullptr);
  ~MidiInput() override;  // closes the device first
  MidiInput(const MidiInput&) = delete;
  MidiInput& operator=(const MidiInput&) = delete;

  // Every input device's name: the ALSA sequencer's first, then JACK's. A system without an
  // ALSA sequencer or without a JACK server lists what the other has; none at all is empty.
  static std::vector<std::string> ListInputs();

  // Opens the device of that name (the first API that lists it). False, with LastError, when
  // no such device exists or the system refuses it.
  bool Open(const std::string& deviceName);
  void Close();
  bool IsOpen() const { return in_ != nullptr; }
  const std::string& DeviceName() const { return device_; }

  std::string LastError;

  // Each channel or short system message, in arrival order, on the UI thread. SysEx, clock,
  // time code, song position and active sensing never arrive.
  std::function<void(const MidiEvent&)> onMessage;
  // Clock (0xF8), Start (0xFA), Continue (0xFB) and Stop (0xFC), on the UI thread, with the
  // steady clock's microseconds at arrival; they never reach onMessage.
  std::function<void(std::uint8_t status, std::int64_t micros)> onClock;
  // The open device vanished; it has been closed. The text says which and why.
  std::function<void(const std::string& statusText)> onDeviceLost;

  // How often an open device is checked for having gone; tests shorten it.
  void setWatchInterval(int ms);

 private:
  void Deliver(unsigned generation, MidiEvent e);
  void DeliverClock(unsigned generation, std::uint8_t status, std::int64_t micros);
  void CheckDevice();
  static void Callback(double stamp, std::vector<unsigned char>* message, void* self);

  // UI thread only.
  std::unique_ptr<RtMidiIn> in_;
  std::string device_;
  QTimer* watch_ = nullptr;
  // Written on the UI thread while no device is open, read by RtMidi's thread while one is.
  unsigned generation_ = 0;
};

}  // namespace vdj
