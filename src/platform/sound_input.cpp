// The console's audio input: capture on ALSA, each buffer through the analysis, the capture status text.
#include "platform/sound_input.h"

#include <QCoreApplication>

namespace vdj {

// The TWaveIn ring holds 4 buffers of kAudioBufferSamples bytes each. Each filled buffer reaches
// Bufferfull on the thread of `window`.
SoundInput::SoundInput(QObject* window, SoundToLight& stl)
    : stl_(stl), wave_(window, kAudioBufferSamples, 4, [this](const WaveHeader& h) { Bufferfull(h); }) {
  // By the time this runs, TWaveIn has already stopped capture, so only the status text changes.
  wave_.OnDeviceLost = [this](const std::string&) { SetStatus("Error - Try again"); };
}

std::vector<std::string> SoundInput::InputListItems() const {
  std::vector<std::string> items;
  for (int i = 0; i < wave_.DeviceCount; ++i) items.push_back(InputListItem(i, wave_.DeviceNames[i]));
  return items;
}

void SoundInput::SetStatus(const char* text) {
  status_ = text;
  if (onStatusChanged) onStatusChanged();
}

bool SoundInput::PrepareCapture(int selected) {
  const bool ok = wave_.Open(selected);
  SetStatus(ok ? "Stopped" : "Error - Try again");
  return ok;
}

void SoundInput::StartAudio(int selected) {
  if (!PrepareCapture(selected)) return;
  stl_.Analyser().CaptureStarted();
  stl_.Tracker().Restart();
  if (wave_.Start()) {
    SetStatus("Running");
  } else {
    SetStatus("Error - Try again");
  }
}

void SoundInput::StopAudio() {
  wave_.Stop();
  SetStatus("Stopped");
}

void SoundInput::ChangeInput(int selected) {
  if (wave_.Recording) {
    wave_.Stop();
    // Stop already closed the device, so the input can be reopened. Pending events get a turn
    // before StartAudio opens and starts the new input.
    QCoreApplication::processEvents();
    StartAudio(selected);
    return;
  }
  PrepareCapture(selected);
  // A new input that is only opened and not started cannot feed the beat engine, so a beat engine
  // still marked live is sent back to idle.
  if (!wave_.Recording && stl_.Beats().AudioLive()) stl_.Beats().ResetToIdle();
}

void SoundInput::Bufferfull(const WaveHeader& h) {
  if (!wave_.Recording) return;
  // sampleEnd counts samples since Open, so it gives the buffer number. Example with 1024-sample
  // buffers: the first full buffer ends at 1024, giving buffer 0; the third ends at 3072, giving
  // buffer 2.
  const std::int64_t buffer = h.sampleEnd / kAudioBufferSamples - 1;
  stl_.Bufferfull(h.data, buffer, h.sampleEnd, h.filledNs);
  ++wave_.BuffersDone;
  // Re-queues the next ring buffer so the capture thread keeps work. If the queue is full,
  // AddNextBuffer stops recording.
  wave_.AddNextBuffer();
}

}  // namespace vdj
