// Band analysis of captured sound: band filters, levels, auto gain, beat detection, analogue band levels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/settings.h"

namespace vdj {

inline constexpr int kSampleRate = 44100;
inline constexpr int kAudioBufferSamples = 1024;
inline constexpr int kBandCount = 7;
inline constexpr int kBeatBands = 3;
inline constexpr int kAnalogBands = 4;
inline constexpr int kRingLength = 43;
inline constexpr int kHistoryRows = 10;
inline constexpr int kHistoryCapacity = 4096;
inline constexpr int kGainMin = 500;
inline constexpr int kGainMax = 3000;
inline constexpr int kBandEdgeMinHz = 10;
inline constexpr int kBandEdgeMaxHz = 6800;
// The auto level holds the selected band's average at this level.
inline constexpr int kAutoLevelTarget = 80;
// Gain step per buffer while the auto level searches the input's level (one step once found).
inline constexpr int kLevelSearchStep = 10;
// A quiet input whose level stays far below the target with the gain bar at its top is boosted further,
// doubling once a ring of buffers has shown the last step, up to kBoostMax; it halves again as slowly while
// the bar is at its bottom and the level above the target.
inline constexpr int kBoostMax = 16;
inline constexpr int kBoostWait = kRingLength;
// Capture steps a buffer must span for the search to run when its band shows nothing (one step is noise).
inline constexpr int kLevelSearchSpan = 2;
// Below a quarter of the level the search climbs by a twentieth of the gain per buffer.
inline constexpr int kLevelFarBelow = 4;
inline constexpr int kLevelClimbShare = 20;
// Buffers in one direction before a turn counts as having crossed the level.
inline constexpr int kLevelSearchRun = 8;

// Items of the analogue band edge lists, in Hz.
inline constexpr std::array<int, 38> BandFrequencyChoices{
    10,  20,  30,  40,  50,  60,  70,  80,   90,   100,  120,  140,  160,  180,  200,  250,  300,  350,  400,
    450, 500, 550, 600, 700, 800, 900, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000, 7000};
// List item text of BandFrequencyChoices[i]; item 22 carries a trailing space.
std::string BandFrequencyItemText(int i);
// Indices that "R" restores into CB_F1..CB_F8.
inline constexpr std::array<int, 8> kAnalogEdgeDefaults{0, 6, 10, 15, 24, 26, 35, 35};

// Beat hold in buffers and the tempo label shown for each peak delay position 1..10.
inline constexpr std::array<int, 10> PeakDelayBuffers{60, 48, 32, 25, 21, 18, 16, 14, 12, 10};
inline constexpr std::array<int, 10> PeakDelayBpmLabel{30, 50, 80, 100, 120, 140, 160, 180, 220, 260};

// Nearest integer, halves to even.
std::int64_t RoundEven(double v);
// 2 x pi x f / 44,100, computed in extended precision.
double BandCoefficient(int hz);
// The sine curve of the peak booster and the LED curve: 0 -> 0, 128 -> 75, 255 -> 255.
int SineCurve(int v);
// Beat band chosen by a press at x on a display of width w: thirds, limited to 1..3.
int BandAtDisplayX(int x, int width);

// Two-stage state-variable filter of one band; damping 1.
struct BandFilterState {
  double low1 = 0, band1 = 0, high1 = 0;
  double low2 = 0, band2 = 0, high2 = 0;
};

// Page controls that the analysis reads on every buffer or tick.
struct AnalysisControls {
  int TimeWindow = 150;  // ScrollBar1, 100..200
  int MinLevel = 4;      // ScrollBar2, 1..101
  int Multiplier = 50;   // ScrollBar3, 0..100
  int PeakDelay = 6;     // ScrollBar4, 1..10
  bool Slow = true;      // CheckBoxSlow
  bool Boost = false;    // CheckBoost
  bool AutoGain = true;  // CBAutoGain
  bool Gate = true;      // CheckBox1, not stored
  bool LedAnalog = false;
  int AnalogDelay = 2;  // TrackBar1, 0..7
};

// Everything the analysis keeps between buffers. Bands 1..3 are beat bands, 4..7 analogue bands.
class AudioAnalyser {
 public:
  AudioAnalyser();

  // Reads the section "AudioSetup" into controls, gain, band edges and the selected band,
  // limiting each value to its control's range.
  void ApplySettings(const AudioSettings& s);
  // Writes the current controls back into `s` (inputs and presets are left alone).
  void StoreSettings(AudioSettings& s) const;

  AnalysisControls& Controls() { return controls_; }
  const AnalysisControls& Controls() const { return controls_; }

  int GainPosition() const { return gain_; }
  // Moves the gain bar (limited to 500..3000); returns whether it changed.
  bool SetGainPosition(int pos);

  int SelectedBand() const { return selectedBand_; }
  void SetSelectedBand(int k);  // limited to 1..3

  int BandLowHz(int j) const { return lowHz_[j - 1]; }
  int BandHighHz(int j) const { return highHz_[j - 1]; }
  // Beat band edges from the band editor; both coefficients of bands 1..3 are recomputed.
  void SetBeatBandEdges(int band, int lowHz, int highHz);
  // Analogue band edges as indices into BandFrequencyChoices (CB_F1..CB_F8).
  void SetAnalogEdgeIndex(int list, int index);  // list 1..8, index limited to 0..37
  int AnalogEdgeIndex(int list) const { return edgeIndex_[list - 1]; }
  void ResetAnalogEdges();  // "R"
  double LowPassCoefficient(int j) const { return cL_[j - 1]; }
  double HighPassCoefficient(int j) const { return cH_[j - 1]; }

  // Analyses one full buffer of 1,024 unsigned 8-bit samples; returns a bit mask of the
  // beat bands that fired (bit k - 1 for band k).
  unsigned AnalyseBuffer(const std::uint8_t* samples);

  // One tick of the analogue level timer; writes levels[0..3] and returns the next interval in ms.
  int AnalogTick(std::int32_t* levels);

  int BandAmp(int j) const { return amp_[j - 1]; }
  int BandAverage(int k) const { return average_[k - 1]; }
  int BandBarLevel(int k) const { return barLevel_[k - 1]; }
  int BeatThresholdLow(int k) const { return thresholdLow_[k - 1]; }
  int BeatThresholdHigh(int k) const { return thresholdHigh_[k - 1]; }
  int BeatHold(int k) const { return hold_[k - 1]; }
  int RingPosition() const { return ringPos_; }
  int AnalogSmooth(int a) const { return smooth_[a - 1]; }
  int CurrentLevel() const { return currentLevel_; }
  int HoldBuffers() const;  // H of the peak delay position
  // Capture (re)starts: the filters take the first sample as their resting level, so a constant input or
  // the jump from the last capture's signal rings no band; the auto level searches the input's level again.
  void CaptureStarted();
  // Whether the auto level has found the input's level and moves in single steps behind its gate.
  bool LevelFound() const { return levelFound_; }
  // The auto level's boost of the input beyond the top of the gain bar (1, 2, 4 .. kBoostMax).
  int Boost() const { return boost_; }
  // History row 0..9 at index 1..N of the current time window N; index N is the newest.
  int History(int row, int index) const;

 private:
  void ComputeCoefficient(int j);
  void ApplyAnalogEdges();

  AnalysisControls controls_;
  int gain_ = kGainMin;
  int selectedBand_ = 1;
  std::array<int, kBandCount> lowHz_{};
  std::array<int, kBandCount> highHz_{};
  std::array<int, 8> edgeIndex_{};
  std::array<double, kBandCount> cL_{};
  std::array<double, kBandCount> cH_{};
  std::array<BandFilterState, kBandCount> filter_{};
  std::array<int, kBandCount> min_{};
  std::array<int, kBandCount> max_{};
  std::array<int, kBandCount> amp_{};
  std::array<std::array<int, kRingLength>, kBeatBands> ring_{};
  std::array<int, kBeatBands> ringSum_{};
  std::array<int, kBeatBands> average_{};
  int ringPos_ = 0;
  std::array<int, kBeatBands> thresholdLow_{};
  std::array<int, kBeatBands> thresholdHigh_{};
  std::array<int, kBeatBands> hold_{};
  std::array<int, kBeatBands> barLevel_{};
  std::array<int, kAnalogBands> smooth_{};
  int currentLevel_ = 0;
  void BoostUp();
  bool levelFound_ = false;
  int searchDirection_ = 0;  // +1 up, -1 down, 0 not yet moved
  int searchRun_ = 0;        // buffers moved in searchDirection_
  bool settle_ = true;       // the next buffer's first sample sets the filters' resting level
  int boost_ = 1;            // input boost beyond the gain bar, for inputs too quiet for its top
  int boostWait_ = 0;        // buffers since the boost last moved
  int buffersSeen_ = 0;      // up to the ring length
  // A ring of the last 4,096 values per row, so a changed time window still ends at the newest value.
  std::array<std::array<std::int32_t, kHistoryCapacity>, kHistoryRows> history_{};
  int historyHead_ = 0;  // slot of the newest value
};

// Typed input rules of the band editor for bands 1..3 (FQEdit1 lower, FQEdit2 upper; four digits).
struct BandEditTexts {
  std::string lower;
  std::string upper;
};
BandEditTexts BandEditorLowerTyped(const std::string& typed, const std::string& upper);
BandEditTexts BandEditorUpperTyped(const std::string& lower, const std::string& typed);
std::string FourDigits(int v);
// "40 - 150 Hz"
std::string BandLabelText(int lowHz, int highHz);
// Item of the input list: "%3d: %s".
std::string InputListItem(int index, const std::string& name);
// Index selected in the input list from the stored "AudioSource": inside the list as is, negative -> 0,
// otherwise -1 (no selection).
int InputListSelection(int stored, int deviceCount);
// The same with the stored input name first: the entry of that name wherever it now is; a name no longer
// in the list leaves no selection (the device may be unplugged for now). An empty name uses the index rule.
int InputListSelection(const std::string& storedName, int storedIndex, const std::vector<std::string>& ids);

// Sets one key of the section "AudioSetup" from text; false when the key is unknown or the value no number.
bool SetAudioSettingByKey(AudioSettings& s, const std::string& key, const std::string& value);

}  // namespace vdj
