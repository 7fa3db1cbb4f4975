// The console's audio input: capture on ALSA, each buffer through the analysis, the capture status text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/wave_in.h"
#include "sound/sound_to_light.h"

class QObject;

namespace vdj {

class SoundInput {
 public:
  // `window` is the UI-thread object that receives the buffers.
  SoundInput(QObject* window, SoundToLight& stl);

  // Items of the input list, "%3d: %s".
  std::vector<std::string> InputListItems() const;
  int DeviceCount() const { return wave_.DeviceCount; }
  // ALSA names of the list entries, same order; what the settings keep.
  const std::vector<std::string>& InputIds() const { return wave_.DeviceIds; }

  // Opens input `selected` (-1: the default input) without starting it.
  bool PrepareCapture(int selected);
  void StartAudio(int selected);
  void StopAudio();
  // The user chose another input.
  void ChangeInput(int selected);

  // "Running", "Stopped" or "Error - Try again".
  const std::string& StatusLabel() const { return status_; }
  std::function<void()> onStatusChanged;
  TWaveIn& Wave() { return wave_; }

 private:
  void Bufferfull(const WaveHeader& h);
  void SetStatus(const char* text);

  SoundToLight& stl_;
  TWaveIn wave_;
  std::string status_ = "Stopped";
};

}  // namespace vdj
