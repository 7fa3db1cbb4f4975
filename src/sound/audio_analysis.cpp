// Band analysis of captured sound: band filters, levels, auto gain, beat detection, analogue band levels.
#include "sound/audio_analysis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace vdj {

namespace {

int Clamp(int v, int lo, int hi) { return std::min(hi, std::max(lo, v)); }

// Whole number of up to four digits after dropping the mask's blanks; false otherwise.
bool ParseTyped(const std::string& text, int& v) {
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == '_') continue;
    if (c < '0' || c > '9') return false;
    digits.push_back(c);
  }
  // At most nine digits keeps stoi inside the int range (999999999 at most). Text made only of
  // blanks is refused.
  if (digits.empty() || digits.size() > 9) return false;
  v = std::stoi(digits);
  return true;
}

bool ParseInt(const std::string& text, int& v) {
  const char* end = text.data() + text.size();
  // The whole text must be consumed: "12a" and "" fail, and a leading '+' is refused by
  // from_chars, while '-' is accepted.
  auto [p, ec] = std::from_chars(text.data(), end, v);
  return ec == std::errc{} && p == end;
}

}  // namespace

std::int64_t RoundEven(double v) {
  // Out-of-range values (never reached by bounded input) are held at the int32 limits, not left undefined.
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  return static_cast<std::int64_t>(std::nearbyint(v));  // the default rounding mode is to-even
}

std::string BandFrequencyItemText(int i) {
  std::string t = std::to_string(BandFrequencyChoices[static_cast<std::size_t>(Clamp(i, 0, 37))]) + "Hz";
  if (i == 22) t += ' ';
  return t;
}

// The result simplifies to 2 * pi * hz / 44100; for example, 1000 Hz gives about 0.1425.
double BandCoefficient(int hz) {
  const long double pi = std::numbers::pi_v<long double>;
  return static_cast<double>(1.0L / (44100.0L * (1.0L / (2.0L * pi * static_cast<long double>(hz)))));
}

// The result is 255 - 255 * sin((255 - v) / 255 * pi / 2): 255 stays 255, 128 becomes 75, and 10
// becomes 0, so low levels are pressed down.
int SineCurve(int v) {
  const long double pi = std::numbers::pi_v<long double>;
  return static_cast<int>(
      RoundEven(static_cast<double>(255.0L - std::sin((255.0L - v) / 255.0L * pi / 2.0L) * 255.0L)));
}

int BandAtDisplayX(int x, int width) {
  const int third = width / 3;
  if (third <= 0) return 1;
  // The band is round((width / 6 + x) / third). With width 300, x = 0..99 gives band 1, x =
  // 100..200 gives band 2 (2.5 rounds to even), and higher x gives band 3. A width below 3 always
  // gives band 1.
  const int k = static_cast<int>(RoundEven(static_cast<double>(width / 6 + x) / third));
  return Clamp(k, 1, 3);
}

AudioAnalyser::AudioAnalyser() { ApplySettings(AudioSettings{}); }

// Every stored value is held to its range. The beat bands take their edges in Hz from
// FQ1/FQ2[1..3], while analog band a takes indices into BandFrequencyChoices from slot a + 3. The
// indices must be set before ApplyAnalogEdges turns them into Hz.
void AudioAnalyser::ApplySettings(const AudioSettings& s) {
  controls_.TimeWindow = Clamp(s.SCB[1], 100, 200);
  controls_.MinLevel = Clamp(s.SCB[2], 1, 101);
  controls_.Multiplier = Clamp(s.SCB[3], 0, 100);
  controls_.PeakDelay = Clamp(s.SCB[4], 1, 10);
  gain_ = Clamp(s.SCB[5], kGainMin, kGainMax);
  controls_.Slow = s.ShowMode;
  controls_.Boost = s.CheckBoost;
  controls_.AutoGain = s.autoGain;
  controls_.LedAnalog = s.CheckLedAnalog;
  controls_.AnalogDelay = Clamp(s.AnalogLevel, 0, 7);
  selectedBand_ = Clamp(s.BandSel, 1, 3);
  // Stored beat band edges are held to the band editor's limits, so no coefficient is zero or negative.
  for (int j = 1; j <= kBeatBands; ++j) {
    lowHz_[j - 1] = Clamp(s.FQ1[j], kBandEdgeMinHz, kBandEdgeMaxHz);
    highHz_[j - 1] = Clamp(s.FQ2[j], kBandEdgeMinHz, kBandEdgeMaxHz);
    ComputeCoefficient(j);
  }
  for (int a = 1; a <= kAnalogBands; ++a) {
    edgeIndex_[2 * a - 2] = Clamp(s.FQ1[a + 3], 0, 37);
    edgeIndex_[2 * a - 1] = Clamp(s.FQ2[a + 3], 0, 37);
  }
  ApplyAnalogEdges();
}

// These are the held values, so loading settings and storing them again replaces out-of-range
// entries with their limits.
void AudioAnalyser::StoreSettings(AudioSettings& s) const {
  s.SCB[1] = controls_.TimeWindow;
  s.SCB[2] = controls_.MinLevel;
  s.SCB[3] = controls_.Multiplier;
  s.SCB[4] = controls_.PeakDelay;
  s.SCB[5] = gain_;
  s.ShowMode = controls_.Slow;
  s.CheckBoost = controls_.Boost;
  s.autoGain = controls_.AutoGain;
  s.CheckLedAnalog = controls_.LedAnalog;
  s.AnalogLevel = controls_.AnalogDelay;
  s.BandSel = selectedBand_;
  for (int j = 1; j <= kBeatBands; ++j) {
    s.FQ1[j] = lowHz_[j - 1];
    s.FQ2[j] = highHz_[j - 1];
  }
  for (int a = 1; a <= kAnalogBands; ++a) {
    s.FQ1[a + 3] = edgeIndex_[2 * a - 2];
    s.FQ2[a + 3] = edgeIndex_[2 * a - 1];
  }
}

// Returns false when the held position equals the current gain, that is, when the gain is pinned
// at a limit. Auto gain uses this to turn to the booster.
bool AudioAnalyser::SetGainPosition(int pos) {
  const int v = Clamp(pos, kGainMin, kGainMax);
  if (v == gain_) return false;
  gain_ = v;
  return true;
}

void AudioAnalyser::SetSelectedBand(int k) { selectedBand_ = Clamp(k, 1, 3); }

// The first filter stage uses the high edge, so low1 passes what lies below it. The second stage
// uses the low edge on low1, and high2 keeps what lies above it, leaving the band between the two
// edges.
void AudioAnalyser::ComputeCoefficient(int j) {
  cL_[j - 1] = BandCoefficient(highHz_[j - 1]);
  cH_[j - 1] = BandCoefficient(lowHz_[j - 1]);
}

void AudioAnalyser::SetBeatBandEdges(int band, int lowHz, int highHz) {
  if (band < 1 || band > kBeatBands) return;
  lowHz_[band - 1] = Clamp(lowHz, kBandEdgeMinHz, kBandEdgeMaxHz);
  highHz_[band - 1] = Clamp(highHz, kBandEdgeMinHz, kBandEdgeMaxHz);
  for (int j = 1; j <= kBeatBands; ++j) ComputeCoefficient(j);
}

// Lists 1..8 map to edgeIndex_[list - 1]: odd lists are the lower edge and even lists the upper
// edge of analog band (list + 1) / 2.
void AudioAnalyser::SetAnalogEdgeIndex(int list, int index) {
  if (list < 1 || list > 8) return;
  edgeIndex_[list - 1] = Clamp(index, 0, 37);
  ApplyAnalogEdges();
}

void AudioAnalyser::ResetAnalogEdges() {
  for (int i = 0; i < 8; ++i) edgeIndex_[i] = kAnalogEdgeDefaults[i];
  ApplyAnalogEdges();
}

// Analog band a uses filter slot a + 2, after the three beat bands. ComputeCoefficient counts from
// 1, hence a + 3.
void AudioAnalyser::ApplyAnalogEdges() {
  for (int a = 1; a <= kAnalogBands; ++a) {
    lowHz_[a + 2] = BandFrequencyChoices[edgeIndex_[2 * a - 2]];
    highHz_[a + 2] = BandFrequencyChoices[edgeIndex_[2 * a - 1]];
    ComputeCoefficient(a + 3);
  }
}

// Restarts the auto-gain level search, returns the booster to 1, and makes the next buffer prime
// the filters.
void AudioAnalyser::CaptureStarted() {
  levelFound_ = false;
  searchDirection_ = 0;
  searchRun_ = 0;
  settle_ = true;
  boost_ = 1;
  boostWait_ = 0;
}

// boost_ doubles once every kBoostWait calls and stops doubling once it reaches kBoostMax.
void AudioAnalyser::BoostUp() {
  if (boost_ >= kBoostMax || ++boostWait_ < kBoostWait) return;
  boost_ *= 2;
  boostWait_ = 0;
}

int AudioAnalyser::HoldBuffers() const { return PeakDelayBuffers[controls_.PeakDelay - 1]; }

// Index 1 is the oldest and index TimeWindow the newest entry. With a window of 100 and head 5,
// index 100 reads slot 5, and index 1 reads slot -94 wrapped into the buffer. The double modulo
// keeps negative slots in range.
int AudioAnalyser::History(int row, int index) const {
  const int n = controls_.TimeWindow;
  if (row < 0 || row >= kHistoryRows || index < 1 || index > n) return 0;
  const int slot = ((historyHead_ - (n - index)) % kHistoryCapacity + kHistoryCapacity) % kHistoryCapacity;
  return history_[row][slot];
}

unsigned AudioAnalyser::AnalyseBuffer(const std::uint8_t* samples) {
  // The gain and the multiplier are single-precision values, as the page holds them.
  const float g = static_cast<float>(static_cast<long double>(gain_) / 1000.0L);
  const double gd = g;
  // The first buffer after a capture start sets each filter's low states to the first sample's
  // scaled level, so the first samples do not enter as a step from 0.
  if (settle_) {
    settle_ = false;
    const double rest = static_cast<double>(std::lrint(samples[0] * gd));
    for (BandFilterState& f : filter_) f = BandFilterState{rest, 0, 0, rest, 0, 0};
  }
  int lowest = 255, highest = 0;
  for (int i = 0; i < kAudioBufferSamples; ++i) {
    lowest = std::min<int>(lowest, samples[i]);
    highest = std::max<int>(highest, samples[i]);
    // The booster stretches the distance from 128 before the gain applies: sample 140 with boost 2
    // and gain 1.5 gives (128 + 24) * 1.5 = 228.
    const double x = static_cast<double>(std::lrint((128 + (samples[i] - 128) * boost_) * gd));
    for (int j = 0; j < kBandCount; ++j) {
      BandFilterState& f = filter_[j];
      const double cl = cL_[j], ch = cH_[j];
      f.low1 += cl * f.band1;
      f.high1 = x - f.low1 - f.band1;
      f.band1 += cl * f.high1;
      f.low2 += ch * f.band2;
      f.high2 = f.low1 - f.low2 - f.band2;
      f.band2 += ch * f.high2;
      const int y = static_cast<int>(RoundEven(f.high2));
      // Each band's peak-to-peak amplitude over the buffer is collected here; min_ and max_ are
      // reset after the buffer for the next one.
      if (y < min_[j]) min_[j] = y;
      if (y > max_[j]) max_[j] = y;
    }
  }

  for (int j = 0; j < kBandCount; ++j) {
    amp_[j] = max_[j] - min_[j];
    min_[j] = 255;
    max_[j] = 0;
  }
  for (int k = 0; k < kBeatBands; ++k) {
    // In slow mode the bars jump up at once but fall by 4 per buffer, and never below 0.
    if (!controls_.Slow || amp_[k] > barLevel_[k]) {
      barLevel_[k] = amp_[k];
    } else {
      barLevel_[k] = barLevel_[k] <= 4 ? 0 : barLevel_[k] - 4;
    }
  }

  // ringPos_ runs 1..kRingLength. The value being replaced is subtracted from the running sum, so
  // average_ is the integer mean of the last kRingLength buffers, with zeros counted until the
  // ring has filled.
  ringPos_ = ringPos_ >= kRingLength ? 1 : ringPos_ + 1;
  const int rawSelected = amp_[selectedBand_ - 1];  // before the booster, which turns low levels into 0
  for (int k = 0; k < kBeatBands; ++k) {
    if (controls_.Boost) amp_[k] = SineCurve(amp_[k]);
    ringSum_[k] = ringSum_[k] - ring_[k][ringPos_ - 1] + amp_[k];
    ring_[k][ringPos_ - 1] = amp_[k];
    average_[k] = ringSum_[k] / kRingLength;
  }

  historyHead_ = (historyHead_ + 1) % kHistoryCapacity;
  for (int k = 0; k < kBeatBands; ++k) {
    history_[k][historyHead_] = amp_[k];
    history_[3 + k][historyHead_] = average_[k];
  }

  // The beat factor is 1 + Multiplier / 100; Multiplier 30 gives 1.3.
  const float f = static_cast<float>(static_cast<long double>(controls_.Multiplier) / 100.0L + 1.0L);
  const int sel = selectedBand_ - 1;
  // Counts only up to the ring length, so the search's early mean divides by the buffers filled so
  // far.
  buffersSeen_ = std::min(buffersSeen_ + 1, kRingLength);
  if (controls_.AutoGain && !levelFound_) {
    // Large steps without the gate until the level is crossed, judged on the part of the ring filled so far;
    // silence and a constant input (no level at all) leave the gain alone. A quiet input spans a few steps of
    // the capture, which a gain below 1 may round away before the band filters: it counts as a level too.
    if (rawSelected > 0 || highest - lowest >= kLevelSearchSpan) {
      const int mean = ringSum_[sel] / buffersSeen_;
      const int direction = mean > kAutoLevelTarget ? -1 : 1;
      // Found when the level is crossed after a run of steps and lies near it (not music arriving far too
      // loud after a quiet search); a short run is a single loud or quiet moment.
      if (direction != searchDirection_) {
        if (searchRun_ >= kLevelSearchRun && mean < 2 * kAutoLevelTarget) levelFound_ = true;
        searchRun_ = 0;
      }
      ++searchRun_;
      searchDirection_ = direction;
      // Far below the level (a quiet input) the gain climbs by a share of itself, so that it reaches the top
      // within a second; the ring's lag cannot carry it past the level from that far below.
      const bool farBelow = direction > 0 && mean * kLevelFarBelow < kAutoLevelTarget;
      const int step = farBelow ? std::max(kLevelSearchStep, gain_ / kLevelClimbShare) : kLevelSearchStep;
      // A gain pinned at its top while the input is far below the level hands the climb to the
      // booster.
      if (!SetGainPosition(gain_ + direction * step) && farBelow) BoostUp();
    }
  } else if (controls_.AutoGain && (!controls_.Gate || amp_[sel] > thresholdLow_[sel])) {
    const bool down = average_[sel] > kAutoLevelTarget;
    if (!SetGainPosition(down ? gain_ - 1 : gain_ + 1)) {
      if (!down && amp_[sel] > 0 && average_[sel] * kLevelFarBelow < kAutoLevelTarget) BoostUp();
      // At the gain's lower limit the boost halves once every kBoostWait buffers, until it is back
      // to 1.
      if (down && boost_ > 1 && ++boostWait_ >= kBoostWait) {
        boost_ /= 2;
        boostWait_ = 0;
      }
    }
  }

  for (int k = 0; k < kBeatBands; ++k) {
    // The base is the larger of MinLevel and the band average. With average 50, MinLevel 20 and
    // Multiplier 30, the thresholds are 30 (low) and 65 (high).
    const int base = controls_.MinLevel < average_[k] ? average_[k] : controls_.MinLevel;
    thresholdLow_[k] = static_cast<int>(RoundEven(base * 0.6));
    thresholdHigh_[k] = static_cast<int>(RoundEven(static_cast<double>(base * static_cast<long double>(f))));
  }

  for (int k = 0; k < kBeatBands; ++k)
    if (hold_[k] > 0) --hold_[k];

  const int h = HoldBuffers();
  // The hold row is written before this buffer's beats are checked, so a beat fired now first
  // shows in the next buffer's row, as 255.
  for (int k = 0; k < kBeatBands; ++k)
    history_[6 + k][historyHead_] = static_cast<int>(RoundEven(static_cast<double>(255.0L / h * hold_[k])));

  unsigned fired = 0;
  for (int k = 0; k < kBeatBands; ++k) {
    if (amp_[k] > thresholdHigh_[k] && hold_[k] == 0) {
      hold_[k] = h;
      // Bit k marks beat band k + 1; the band then cannot fire again for h buffers.
      fired |= 1u << k;
    }
  }

  // Row 9 marks each buffer where the ring wraps to its first slot.
  history_[9][historyHead_] = ringPos_ == 1 ? 255 : 0;
  currentLevel_ = amp_[sel];
  return fired;
}

// Analog bands read amp_ slots 3 and up. With a delay set, the shown level rises by 2 per tick up
// to 255 and falls by 1 down to 0; without one, it follows the band at once. The return value is
// AnalogDelay, or 2 when it is 0.
int AudioAnalyser::AnalogTick(std::int32_t* levels) {
  for (int a = 0; a < kAnalogBands; ++a) {
    const int v = amp_[3 + a];
    int& s = smooth_[a];
    if (controls_.AnalogDelay > 0) {
      if (s < v) {
        s = std::min(255, s + 2);
      } else {
        s = s > 0 ? s - 1 : 0;
      }
    } else {
      s = v;
    }
    // The curve applies only to the output, so the smoothing state stays linear.
    levels[a] = controls_.LedAnalog ? SineCurve(s) : s;
  }
  return controls_.AnalogDelay > 0 ? controls_.AnalogDelay : 2;
}

std::string FourDigits(int v) {
  char buf[16];
  // Values are padded to four digits, so 50 gives "0050"; values above 9999 come out longer.
  std::snprintf(buf, sizeof buf, "%04d", v);
  return buf;
}

BandEditTexts BandEditorLowerTyped(const std::string& typed, const std::string& upper) {
  int v = 0;
  // Text that does not parse falls back to the lowest edge. If the upper field reads lower than
  // the new value, it is set equal to it: with 500 inside the limits, typing "5_00" against "0300"
  // gives "0500" for both.
  if (!ParseTyped(typed, v)) v = kBandEdgeMinHz;
  v = Clamp(v, kBandEdgeMinHz, kBandEdgeMaxHz);
  BandEditTexts t{FourDigits(v), upper};
  int u = 0;
  if (ParseTyped(upper, u) && v > u) t.upper = t.lower;
  return t;
}

BandEditTexts BandEditorUpperTyped(const std::string& lower, const std::string& typed) {
  int v = 0;
  if (!ParseTyped(typed, v)) v = kBandEdgeMaxHz;
  v = Clamp(v, kBandEdgeMinHz, kBandEdgeMaxHz);
  BandEditTexts t{lower, FourDigits(v)};
  int l = 0;
  // This mirrors the lower edge: text that does not parse becomes the top edge, and a lower field
  // above the new value is pulled down to it.
  if (ParseTyped(lower, l) && l > v) t.lower = t.upper;
  return t;
}

std::string BandLabelText(int lowHz, int highHz) {
  return std::to_string(lowHz) + " - " + std::to_string(highHz) + " Hz";
}

std::string InputListItem(int index, const std::string& name) {
  char buf[16];
  // Indices are right-aligned to three places, so 7 gives "  7: " before the name.
  std::snprintf(buf, sizeof buf, "%3d: ", index);
  return buf + name;
}

int InputListSelection(int stored, int deviceCount) {
  // A stored index inside the list is kept. A negative one picks the first device when there is
  // one. Anything else, including an empty list, gives -1.
  if (stored >= 0 && stored < deviceCount) return stored;
  if (stored < 0 && deviceCount > 0) return 0;
  return -1;
}

int InputListSelection(const std::string& storedName, int storedIndex, const std::vector<std::string>& ids) {
  // When a name is stored, only an exact id match counts and the index is ignored; a name no
  // longer present gives -1.
  if (storedName.empty()) return InputListSelection(storedIndex, static_cast<int>(ids.size()));
  const auto it = std::find(ids.begin(), ids.end(), storedName);
  return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

bool SetAudioSettingByKey(AudioSettings& s, const std::string& key, const std::string& value) {
  int v = 0;
  // "true" and "false" are taken as 1 and 0 for any key; other values must be whole numbers.
  // Nothing is clamped here: ApplySettings holds the values to their ranges later.
  if (value == "true") {
    v = 1;
  } else if (value == "false") {
    v = 0;
  } else if (!ParseInt(value, v)) {
    return false;
  }
  auto indexed = [&](const char* prefix, int lo, int hi, int& i) {
    const std::string p = prefix;
    if (key.size() != p.size() + 1 || key.compare(0, p.size(), p) != 0) return false;
    // A non-digit last character gives a number outside lo..hi and is refused. "FQ18" fails
    // because 8 is above 7, and "SCB10" fails on its length.
    i = key.back() - '0';
    return i >= lo && i <= hi;
  };
  int i = 0;
  if (indexed("SCB", 1, 5, i)) {
    s.SCB[static_cast<std::size_t>(i)] = v;
  } else if (indexed("FQ1", 1, 7, i)) {
    s.FQ1[static_cast<std::size_t>(i)] = v;
  } else if (indexed("FQ2", 1, 7, i)) {
    s.FQ2[static_cast<std::size_t>(i)] = v;
  } else if (indexed("ManBeat", 1, 4, i)) {
    s.ManBeat[static_cast<std::size_t>(i)] = v;
  } else if (key == "CheckLedAnalog") {
    s.CheckLedAnalog = v != 0;
  } else if (key == "AnalogLevel") {
    s.AnalogLevel = v;
  } else if (key == "ShowMode") {
    s.ShowMode = v != 0;
  } else if (key == "CheckBoost") {
    s.CheckBoost = v != 0;
  } else if (key == "autoGain") {
    s.autoGain = v != 0;
  } else if (key == "BandSel") {
    s.BandSel = v;
  } else if (key == "AudioSource") {
    s.AudioSource = v;
  } else if (key == "TempoSource") {
    s.TempoSource = v;
  } else {
    // An unknown key returns false with the settings left unchanged.
    return false;
  }
  return true;
}

}  // namespace vdj
