// Switch channel set-up: working copies of the four switch channel records.
#pragma once

#include <string>

#include "model/show.h"

namespace vdj {

class SwitchSetup {
 public:
  explicit SwitchSetup(Show& show) : show_(show) {}

  // SwitchSetupIndex, set by the console before it opens the window.
  int SwitchSetupIndex = 1;

  // Activation: reloads the working copy and shows the selected channel.
  void Activate();
  void Select(int k);
  void SetName(const std::string& text);  // Windows-1252, cut to 64
  void SetOffValue(int position);
  void SetOnValue(int position);
  void Dip(int k);
  void Arrow(int delta);
  // "OK": the four records reach the project; the caller updates the console hints and the channel overview.
  void Ok();

  const SwitchChannel& Current() const { return work_[static_cast<std::size_t>(SwitchSetupIndex)]; }
  const SwitchChannel& Working(int k) const { return work_[static_cast<std::size_t>(k)]; }

 private:
  void ShowChannel(int k);
  SwitchChannel& Cur() { return work_[static_cast<std::size_t>(SwitchSetupIndex)]; }

  Show& show_;
  Arr1<SwitchChannel, kSwitches> work_{};
};

}  // namespace vdj
