// STATE.json keys are the run-state names; arrays run from index 1 in order.
#include "state_json.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "subcommand.h"

namespace vdjtool {
namespace {

using nlohmann::json;
using namespace vdj;

// Puts the key into every error, so a bad STATE.json entry can be found by name.
[[noreturn]] void Fail(const std::string& key, const std::string& what) {
  throw UsageError{"state key \"" + key + "\": " + what};
}

// Floating types accept any JSON number that is finite and within float's largest magnitude, even
// when T is double. Integer types accept booleans as 0 or 1, reject non-integer numbers such as
// 1.5, and check the value against T's limits: for u8, 256 and -1 both fail with "value … out of
// range".
template <class T>
T Value(const std::string& key, const json& v) {
  if constexpr (std::is_floating_point_v<T>) {
    if (!v.is_number()) Fail(key, "expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) Fail(key, "number out of range");
    return static_cast<T>(d);
  } else {
    if (v.is_boolean()) return static_cast<T>(v.get<bool>() ? 1 : 0);
    if (!v.is_number_integer()) Fail(key, "expected an integer");
    const auto n = v.get<long long>();
    if (n < static_cast<long long>(std::numeric_limits<T>::min()) ||
        n > static_cast<long long>(std::numeric_limits<T>::max()))
      Fail(key, "value " + std::to_string(n) + " out of range");
    return static_cast<T>(n);
  }
}

template <class T>
void Scalar(const std::string& key, const json& v, T& out) {
  out = Value<T>(key, v);
}

// A 1-based array of n values; `at(i)` is where value i goes.
template <class T>
void Array(const std::string& key, const json& v, int n, const std::function<T&(int)>& at) {
  // The length must equal n exactly; longer and shorter arrays are both rejected, so GroupOn needs
  // exactly 3 values.
  if (!v.is_array() || static_cast<int>(v.size()) != n)
    Fail(key, "expected an array of " + std::to_string(n) + " values");
  // JSON element i-1 goes to at(i), so the first element fills index 1.
  for (int i = 1; i <= n; ++i) at(i) = Value<T>(key, v[static_cast<std::size_t>(i - 1)]);
}

template <class T>
void Matrix(const std::string& key, const json& v, PerChannel<T>& m) {
  if (!v.is_array() || static_cast<int>(v.size()) != kDeviceSlots)
    Fail(key, "expected an array of 32 arrays of 32 values (slot, then channel)");
  for (int d = 1; d <= kDeviceSlots; ++d) {
    const json& row = v[static_cast<std::size_t>(d - 1)];
    if (!row.is_array() || static_cast<int>(row.size()) != kDeviceChannels)
      Fail(key, "slot " + std::to_string(d) + ": expected an array of 32 values");
    for (int c = 1; c <= kDeviceChannels; ++c) m[d][c] = Value<T>(key, row[static_cast<std::size_t>(c - 1)]);
  }
}

using Setter = std::function<void(Show&, const std::string&, const json&)>;

template <class T, std::size_t N>
Setter Arr(Arr1<T, N> ConsoleState::*member, int n) {
  return [member, n](Show& s, const std::string& k, const json& v) {
    Array<T>(k, v, n, [&](int i) -> T& { return (s.Console.*member)[i]; });
  };
}
template <class T>
Setter Sl(PerSlider<T> SliderRunState::*member) {
  return [member](Show& s, const std::string& k, const json& v) {
    Array<T>(k, v, kSliders, [&](int i) -> T& { return (s.Sliders.*member)[i]; });
  };
}
template <class T>
Setter Dev(PerDevice<T> DeviceRunState::*member) {
  return [member](Show& s, const std::string& k, const json& v) {
    Array<T>(k, v, kDeviceSlots, [&](int i) -> T& { return (s.Devices.*member)[i]; });
  };
}
template <class T>
Setter Slot(T DeviceSlot::*member) {
  return [member](Show& s, const std::string& k, const json& v) {
    Array<T>(k, v, kDeviceSlots, [&](int i) -> T& { return s.Project().DeviceSlots[i].*member; });
  };
}
template <class T>
Setter Ch(PerChannel<T> DeviceRunState::*member) {
  return [member](Show& s, const std::string& k, const json& v) { Matrix<T>(k, v, s.Devices.*member); };
}

// The map is built once, on the first call. Lookups use the exact, case-sensitive key, and the key
// list in StateKeysHelp is written separately from this map.
const std::map<std::string, Setter>& Setters() {
  static const std::map<std::string, Setter> m = {
      {"StandbyOn", [](Show& s, const std::string& k, const json& v) { Scalar(k, v, s.Console.StandbyOn); }},
      {"BlackoutOn", [](Show& s, const std::string& k, const json& v) { Scalar(k, v, s.Console.BlackoutOn); }},
      {"SwitchState", Arr(&ConsoleState::SwitchState, kSwitches)},
      {"GroupOn", Arr(&ConsoleState::GroupOn, kGroups)},
      {"GroupFade", Arr(&ConsoleState::GroupFade, kGroups)},
      {"GroupSpeed", Arr(&ConsoleState::GroupSpeed, kGroups)},
      {"GroupMaster", Arr(&ConsoleState::GroupMaster, kGroups)},
      {"GroupEffect", Arr(&ConsoleState::GroupEffect, kGroups)},
      {"FogProgram", [](Show& s, const std::string& k, const json& v) { Scalar(k, v, s.Console.FogProgram); }},
      {"FogActive", [](Show& s, const std::string& k, const json& v) { Scalar(k, v, s.Console.FogActive); }},
      {"FogPhaseOn", [](Show& s, const std::string& k, const json& v) { s.Console.FogPhaseOn = Value<u8>(k, v); }},
      {"FogBurst", [](Show& s, const std::string& k, const json& v) { Scalar(k, v, s.Console.FogBurst); }},
      {"DeviceDefaultsOn",
       [](Show& s, const std::string& k, const json& v) { Scalar(k, v, s.Options.DeviceDefaultsOn); }},
      {"SwitchStandby", [](Show& s, const std::string& k, const json& v) { Scalar(k, v, s.Options.SwitchStandby); }},
      {"VisualiserOn", [](Show& s, const std::string& k, const json& v) { Scalar(k, v, s.Output.VisualiserOn); }},
      {"SliderLevel100", Sl(&SliderRunState::SliderLevel100)},
      {"SliderCurrent100", Sl(&SliderRunState::SliderCurrent100)},
      {"SliderFadeRate", Sl(&SliderRunState::SliderFadeRate)},
      {"SliderManualLevel", Sl(&SliderRunState::SliderManualLevel)},
      {"SliderManualOn", Sl(&SliderRunState::SliderManualOn)},
      {"SliderFlash", Sl(&SliderRunState::SliderFlash)},
      {"SliderAudioBand", Sl(&SliderRunState::SliderAudioBand)},
      {"SliderNoBlackout",
       [](Show& s, const std::string& k, const json& v) {
         // Goes through Project().SliderNoBlackout(i), which must return a reference for the value
         // to be stored.
         Array<u8>(k, v, kSliders, [&](int i) -> u8& { return s.Project().SliderNoBlackout(i); });
       }},
      {"AudioAnalogLevel", Arr(&ConsoleState::AudioAnalogLevel, kAudioBands)},
      {"Running", Slot(&DeviceSlot::Running)},
      {"Smooth", Slot(&DeviceSlot::Smooth)},
      {"Speed", Slot(&DeviceSlot::Speed)},
      {"TiltRange", Slot(&DeviceSlot::TiltRange)},
      {"PanRange", Slot(&DeviceSlot::PanRange)},
      {"DmxStart", Slot(&DeviceSlot::DmxStart)},
      {"DimmerCurve", Dev(&DeviceRunState::DimmerCurve)},
      {"XAxisFlag", Dev(&DeviceRunState::XAxisFlag)},
      {"YAxisFlag", Dev(&DeviceRunState::YAxisFlag)},
      {"ChannelTarget", Ch(&DeviceRunState::ChannelTarget)},
      {"ChannelTarget16", Ch(&DeviceRunState::ChannelTarget16)},
      {"ChannelPosition16", Ch(&DeviceRunState::ChannelPosition16)},
      {"ChannelCurrent", Ch(&DeviceRunState::ChannelCurrent)},
      {"ChannelSpeed", Ch(&DeviceRunState::ChannelSpeed)},
      {"ChannelDefault", Ch(&DeviceRunState::ChannelDefault)},
      {"ChannelMode", Ch(&DeviceRunState::ChannelMode)},
  };
  return m;
}

}  // namespace

void ApplyState(Show& show, const json& state) {
  // Keys are applied in the order nlohmann::json iterates the object. Processing stops at the
  // first unknown or invalid key, and keys applied before it stay in the show.
  if (!state.is_object()) throw UsageError{"the state must be a JSON object"};
  const auto& setters = Setters();
  for (const auto& [key, value] : state.items()) {
    auto it = setters.find(key);
    if (it == setters.end()) throw UsageError{"unknown state key \"" + key + "\""};
    it->second(show, key, value);
  }
}

const char* StateKeysHelp() {
  // Must name the same keys and lengths as Setters.
  return R"(STATE.json is one object; keys are run-state names, arrays start at index 1:
  scalars:  StandbyOn BlackoutOn FogProgram FogActive FogPhaseOn FogBurst
            DeviceDefaultsOn SwitchStandby VisualiserOn
  [4]:      SwitchState AudioAnalogLevel
  [3]:      GroupOn GroupFade GroupSpeed GroupMaster GroupEffect   (console groups 1..3)
  [24]:     SliderLevel100 SliderCurrent100 SliderFadeRate SliderManualLevel SliderManualOn
            SliderFlash SliderAudioBand SliderNoBlackout
  [32]:     per device slot: Running Smooth Speed TiltRange PanRange DmxStart
            DimmerCurve XAxisFlag YAxisFlag
  [32][32]: per slot, then channel: ChannelTarget ChannelTarget16 ChannelPosition16
            ChannelCurrent ChannelSpeed ChannelDefault ChannelMode
Booleans count as 0/1. Unknown keys, wrong lengths and values outside a field's range are errors.
)";
}

}  // namespace vdjtool
