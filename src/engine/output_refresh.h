// The 20 ms display refresh: engine results mirrored into the controller and fader windows.
#pragma once

#include "model/show.h"

namespace vdj {

class RefreshView {
 public:
  virtual ~RefreshView() = default;
  virtual bool ControllerVisible() const = 0;
  // position is the upside-down slider position (255 - value)
  virtual void ShowLiveValue(int channel, int position) = 0;
  virtual bool FaderVisible() const = 0;
  virtual void SetFaderSlider(int slider, int value) = 0;
  virtual void SetFaderMeter(int slider, int value, int parType) = 0;
};

void OutputRefresh(const Show& show, RefreshView& view);

}  // namespace vdj
