// OutputRefresh.
#include "engine/output_refresh.h"

#include <algorithm>

#include "engine/curves.h"

namespace vdj {

void OutputRefresh(const Show& show, RefreshView& view) {
  const bool controller = view.ControllerVisible();
  const bool fader = view.FaderVisible();
  const int d = std::clamp(show.Devices.CurrentDevice, 1, kDeviceSlots);
  const ConsoleState& con = show.Console;
  for (int i = 1; i <= kSliders; ++i) {
    if (controller && i <= kDeviceChannels) {
      // ChannelCurrent rounds half to even and is shown upside down: 127.5 becomes 128, which is
      // position 127.
      const auto live = std::clamp<std::int64_t>(RoundHalfEven(show.Devices.ChannelCurrent[d][i]), 0, 255);
      view.ShowLiveValue(i, 255 - static_cast<int>(live));
    }
    const SliderRecord& rec = show.Project().Sliders[i];
    if (rec.DmxChannel <= 0) continue;
    const int g = rec.Group;
    const int master = (g >= 1 && g <= kFreeGroup) ? con.GroupMaster[g] : 0;
    // Automatic sliders show master-scaled raw and shaped values only while the fader window is
    // visible. Manual sliders update their meter unscaled even when it is hidden, which matches
    // what Engine emits for them.
    if (!show.Sliders.SliderManualOn[i]) {
      if (fader) {
        view.SetFaderSlider(i, show.Sliders.SliderOutRaw[i] * master / 255);
        view.SetFaderMeter(i, show.Sliders.SliderOutShaped[i] * master / 255, rec.ParType);
      }
    } else {
      view.SetFaderMeter(i, show.Sliders.SliderOutShaped[i], rec.ParType);
    }
  }
}

}  // namespace vdj
