// Figure generator: the figure formulas and the pad's point editing on the current program.
#include "editor/figure_generator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "storage/device_file.h"
#include "storage/program_paths.h"

namespace vdj {

namespace {

// The highest step index the editor writes: Steps(), FigureMaxU, the step caps and ClearProgram
// all stop here.
constexpr int kLastStep = 999;
constexpr int kFuncTilt = 1, kFuncPan = 2;

// Function codes that ScanDevice puts on the strips: 5, 6, 8 and 10..34. Tilt (1) and Pan (2) are
// taken separately; codes 3, 4, 7, 9 and anything above 34 get no strip.
bool IsSliderCode(int f) { return f == 5 || f == 6 || f == 8 || (f >= 10 && f <= 34); }

constexpr FigureBar kNo{};
// A used bar with range lo..hi and initial position `start`; kNo is an unused bar with all zeros.
constexpr FigureBar Bar(int lo, int hi, int start) { return {true, lo, hi, start}; }

// Indexed by type 0..10. Each row gives the name, the smallest U, the starting U, the four bars
// and the label set; e.g. "loop" uses only bar 3 (1..8, starting at 1).
const FigureTypeInfo kTypes[kFigureTypes] = {
    {"sinus", 4, 16, {Bar(0, 252, 252), Bar(0, 125, 125), Bar(0, 360, 0), kNo}, 1},
    {"cosinus", 3, 16, {Bar(0, 252, 252), Bar(0, 125, 125), kNo, kNo}, 1},
    {"circle/ellypse", 3, 16, {Bar(0, 124, 124), Bar(0, 124, 124), Bar(0, 360, 0), kNo}, 1},
    {"swing cos", 1, 16, {kNo, kNo, Bar(1, 8, 1), Bar(0, 122, 122)}, 2},
    {"swing xin", 1, 8, {Bar(0, 240, 30), Bar(0, 240, 160), kNo, kNo}, 3},
    {"loop", 2, 16, {kNo, kNo, Bar(1, 8, 1), kNo}, 1},
    {"lissajous I", 4, 32, {kNo, kNo, Bar(1, 10, 1), Bar(0, 360, 0)}, 4},
    {"lissajous II", 4, 48, {Bar(0, 10, 0), Bar(25, 150, 120), Bar(1, 10, 10), Bar(0, 360, 0)}, 5},
    {"spirograph I", 4, 48, {Bar(3, 10, 4), Bar(1, 64, 6), Bar(0, 360, 180), Bar(5, 200, 140)}, 6},
    {"Spirograph II", 4, 64, {Bar(3, 10, 6), Bar(1, 64, 7), Bar(0, 360, 180), Bar(5, 200, 100)}, 6},
    {"random", 2, 32, {kNo, kNo, kNo, kNo}, 1},
};

// Six label sets of four prefixes; FigureLabelPrefix reads row labelSet - 1, column k - 1.
const char* const kPrefixes[6][4] = {{"X=", "Y=", "G=", "W="},   {"X=", "Y=", "F=", "W="},
                                     {"v1=", "v2=", "G=", "W="}, {"X=", "Y=", "F=", "G="},
                                     {"Z=", "M=", "F=", "W="},   {"f1=", "f2=", "W=", "Z="}};

// Nearest integer, halves to even.
long Round(double x) { return std::lrint(x); }

// Sine and cosine of degrees; multiples of 30 degrees are exact so that halves round as written.
double SinDeg(double deg) {
  // fmod keeps the sign of `deg`, so negative angles are shifted into 0..360: -30 becomes 330,
  // table index 11, giving -0.5.
  double a = std::fmod(deg, 360.0);
  if (a < 0) a += 360.0;
  // Only integral multiples of 30 use the table; SinDeg(30) returns exactly 0.5, where std::sin
  // can land just below it and change how a half rounds.
  if (a == std::floor(a) && static_cast<long>(a) % 30 == 0) {
    static const double kExact[12] = {0, 0.5, std::numbers::sqrt3 / 2, 1, std::numbers::sqrt3 / 2, 0.5,
                                      0, -0.5, -std::numbers::sqrt3 / 2, -1, -std::numbers::sqrt3 / 2, -0.5};
    return kExact[static_cast<long>(a) / 30];
  }
  return std::sin(a * std::numbers::pi / 180.0);
}
// The 90 degree shift lets cosine share the exact table: CosDeg(60) is SinDeg(150), exactly 0.5.
double CosDeg(double deg) { return SinDeg(deg + 90.0); }

// Wraps any value into 0..255 with a non-negative modulo: -1 gives 255, 256 gives 0, 261 gives 5.
// Several formulas below rely on this wrap.
int Byte(long v) { return static_cast<int>(((v % 256) + 256) % 256); }
// Used by types 7..9 so their points stay 1..254 and never reach the wrap.
long Clamp254(long v) { return std::clamp(v, 1L, 254L); }

// Point i of a type (i may be N for the closing point).
FigurePoint Point(int type, int u, const std::array<int, 4>& p, int i) {
  // Held as double so the divisions below are done in floating point.
  const double P1 = p[0], P2 = p[1], P3 = p[2], P4 = p[3];
  long x = 0, y = 0;
  switch (type) {
    case 0:
    case 1: {
      // ComputeFigure clamps u to at least 3 for these types, so m is never zero. With P1 = 252, x
      // runs from Round(-1) + 2 = 1 at i = 0 to 251 + 2 = 253 at i = m.
      const int m = u - 1;
      x = Round(i * P1 / m - (P1 / 2 - 125)) + 2;
      const double wave = type == 0 ? SinDeg(360.0 * i / m - P3) : CosDeg(360.0 * i / m);
      y = Round((1 - wave) * P2 + (125 - P2)) + 2;
      break;
    }
    // u points around a full turn, radius P1 across and P2 up, centred on 127; P3 shifts only the
    // phase of y.
    case 2: {
      const double a = 360.0 * i / u;
      x = Round(CosDeg(a) * P1) + 127;
      y = Round(SinDeg(a - P3) * P2) + 127;
      break;
    }
    case 3: {
      const int q = u;
      // c runs 0..2 x P4 and makes P3 waves over each side.
      const long c = Round((1 - CosDeg(360.0 * P3 * i / q)) * P4);
      // Four sides of q steps each. The running i / q makes the raw coordinate pass 255, and Byte
      // brings it back: side 2 starts at y = 244 + 17 = 261, giving 5; side 3 starts at x = 227 -
      // 490 = -263, giving 249; side 4 ends at y = 213 - 976 = -763, giving 5.
      if (i < q) {
        x = Round(244.0 * i / q) + 5, y = c + 5;
      } else if (i < 2 * q) {
        y = Round(244.0 * i / q) + 17, x = 250 - c;
      } else if (i < 3 * q) {
        x = 227 - Round(245.0 * i / q), y = 250 - c;
      } else {
        y = 213 - Round(244.0 * i / q), x = c + 5;
      }
      break;
    }
    case 4: {
      const int q = u;
      // Both offsets follow one half sine per side, which changes sign from side to side.
      const long s1 = Round(SinDeg(180.0 * i / q) * P1), s2 = Round(SinDeg(180.0 * i / q) * P2);
      if (i < q) {
        x = Round(244.0 * i / q) + 5, y = s1 + 5;
      } else if (i < 2 * q) {
        // As with type 3, side 2 starts at y = 244 + 19 = 263, which wraps to 7.
        y = Round(244.0 * i / q) + 19, x = s2 + 248;
      } else if (i < 3 * q) {
        x = 227 - Round(245.0 * i / q), y = 249 - s1;
      } else {
        y = 223 - Round(247.0 * i / q), x = 6 - s2;
      }
      break;
    }
    case 5: {
      const int h = u;
      // The inner Round makes the angle integral, so multiples of 30 reach SinDeg's exact table; w
      // is 0..248.
      const long w = Round((1 - SinDeg(static_cast<double>(Round(360.0 * P3 * i / h)))) * 124);
      y = 252 - w;
      // First half: x from 252 down toward 2. Second half: starts at 250 + 9 = 259, which wraps to
      // 3, and climbs toward 253.
      x = i < h ? 252 - Round(250.0 * i / h) : Round(250.0 * i / h) + 9;
      break;
    }
    case 6: {
      // 360 f P3 with f = 1 + i / U, as one quotient.
      const double turn = 360.0 * (u + i) / u;
      // x makes P3 turns and y makes P3 + 1 turns shifted by P4; the amplitude of 120 around 127
      // keeps both within 7..247.
      x = Round(SinDeg(turn * P3) * 120) + 127;
      y = Round(SinDeg(turn * (P3 + 1) + P4) * 120) + 127;
      break;
    }
    case 7: {
      const double turn = 360.0 * (u + i) / u;
      // Both factors are at least 1: P3 = 10 gives a = max(1, -3) = 1 and b = 6.
      const double a = std::max(1.0, 7 - P3), b = std::max(1.0, P3 - 4);
      // The same offset is added to x and to y.
      const long base = Round(P2 * SinDeg(turn * P1));
      x = Clamp254(Round(P2 * SinDeg(turn * a + P4) + static_cast<double>(base)) + 127);
      y = Clamp254(Round(P2 * SinDeg(turn * b) + static_cast<double>(base)) + 127);
      break;
    }
    case 8:
    case 9: {
      // P1 is at least 3, so R is at least 2; k scales the curve by 2 / (P1 + P2) before P4 widens
      // it.
      const double t = 360.0 * i / u, uu = t + P3, R = P1 - 1, r = 0.4 * P2, k = 2 / (P1 + P2);
      const double X = (R * SinDeg(uu) - r * SinDeg(R * t)) * k;
      // Types 8 and 9 differ only in the sign of the second term of Y.
      const double Y = type == 8 ? (R * CosDeg(uu) + r * CosDeg(R * t)) * k : (R * CosDeg(uu) - r * CosDeg(R * t)) * k;
      x = Clamp254(Round(P4 * X) + 126);
      y = Clamp254(Round(P4 * Y) + 126);
      break;
    }
    // Type 10 never arrives here, because ComputeFigure fills random points itself; any other type
    // yields point (0, 0).
    default: break;
  }
  return {Byte(x), Byte(y)};
}

}  // namespace

const FigureTypeInfo* FigureType(int type) {
  return type >= 0 && type < kFigureTypes ? &kTypes[type] : nullptr;
}

// Out-of-range inputs are clamped rather than refused: label set 0 reads set 1, k = 7 reads prefix
// 4.
const char* FigureLabelPrefix(int labelSet, int k) {
  labelSet = std::clamp(labelSet, 1, 6);
  return kPrefixes[labelSet - 1][std::clamp(k, 1, 4) - 1];
}

// E.g. type 3: 999 / 4 = 249, so 996 steps plus the closing point at 997; type 5: 499 gives 998
// steps and the closing point at 999; type 10: 998 gives 999 steps.
int FigureMaxU(int type) {
  switch (type) {
    case 3:
    case 4: return kLastStep / 4;  // 4 U steps
    case 5: return kLastStep / 2;  // 2 U steps
    case 10: return kLastStep - 1;  // U + 1 steps
    default: return kLastStep;
  }
}

int FigureStepCount(int type, int u) {
  switch (type) {
    case 3:
    case 4: return 4 * u;
    case 5: return 2 * u;
    case 10: return u + 1;
    default: return u;
  }
}

// `p` is taken by value, so the caller's positions are left unclamped. An unknown type returns N =
// 0 and no points.
FigurePoints ComputeFigure(int type, int u, std::array<int, kFigureBars> p, std::mt19937& rng) {
  FigurePoints out;
  const FigureTypeInfo* info = FigureType(type);
  if (!info) return out;
  u = std::clamp(u, info->minU, FigureMaxU(type));
  for (int k = 0; k < kFigureBars; ++k)
    if (info->bars[k].used) p[k] = std::clamp(p[k], info->bars[k].min, info->bars[k].max);
  out.N = FigureStepCount(type, u);
  out.points.reserve(static_cast<std::size_t>(out.N));
  if (type == 10) {
    std::uniform_int_distribution<int> dist(0, 255);
    for (int i = 0; i < out.N; ++i) {
      // x is drawn on its own line so it always comes before y; within one braced initialiser the
      // order is also fixed, but this keeps a given seed producing the same figure.
      const int x = dist(rng);
      out.points.push_back({x, dist(rng)});
    }
    return out;
  }
  for (int i = 0; i < out.N; ++i) out.points.push_back(Point(type, u, p, i));
  // The closing point is computed at i = N, one step past the last point.
  if (type >= 3) out.closing = Point(type, u, p, out.N);
  return out;
}

// ---- the window's operations ----

FigureEditor::FigureEditor(ProgramEditor& editor, std::uint32_t seed)
    : ed_(editor),
      show_(editor.show()),
      rng_(seed ? seed : static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

// Writes go through ed_.Def() into the program selected for ed_.Cur(), with the number clamped to
// 0..999. ProgRead reads from the show's CurrentDevice instead.
Program& FigureEditor::Prog() {
  return ed_.Def().mutableProgram(std::clamp<int>(show_.Devices.CurrentProgram[ed_.Cur()], 0, 999));
}
const Program& FigureEditor::ProgRead() const {
  return show_.Device(show_.Devices.CurrentDevice).program(std::clamp<int>(show_.Devices.CurrentProgram[show_.Devices.CurrentDevice], 0, 999));
}

std::string FigureEditor::Label(int k) const {
  // After Close the labels show fixed "---" texts until a type is chosen again; k must be 1..4.
  if (Type < 0 && MemoryEnabled) {
    static const char* const kClosed[4] = {"X=---", "Y=---", "Z=---", "W=---"};
    return kClosed[k - 1];
  }
  std::string s = FigureLabelPrefix(LabelSet, k);
  return s + (BarEnabled[k] ? std::to_string(Bar[k].start) : std::string("---"));
}

// Clears the previous scan, then walks the channels in order. When several channels share Tilt or
// Pan, the last one wins, while Tag counts every one of them. The walk stops once twelve strips
// are filled, so later channels are not looked at.
bool FigureEditor::ScanDevice() {
  Tag = 0;
  TiltChannel = PanChannel = 0;
  for (int k = 1; k <= kFigureStrips; ++k) {
    SliderSlot[k] = {};
    StripValue[k] = 0;
  }
  int filled = 0;
  for (int c = 1; c <= ed_.ChannelCount() && filled < kFigureStrips; ++c) {
    const int f = ed_.FunctionCode(c);
    if (f == kFuncTilt) {
      TiltChannel = c;
      ++Tag;
    } else if (f == kFuncPan) {
      PanChannel = c;
      ++Tag;
    } else if (IsSliderCode(f)) {
      SliderSlot[++filled] = {c, f};
    }
  }
  // Two Tilt channels and no Pan would leave the pad writing into a channel of another device.
  return Tag >= 2 && TiltChannel > 0 && PanChannel > 0;
}

// EndStep of the show's current device, capped at 999.
int FigureEditor::Steps() const { return std::min<int>(show_.Devices.EndStep[show_.Devices.CurrentDevice], kLastStep); }
int FigureEditor::Tilt(int s) const { return ProgRead().StepValue(s, TiltChannel); }
int FigureEditor::Pan(int s) const { return ProgRead().StepValue(s, PanChannel); }

std::vector<std::string> FigureEditor::StepList() const {
  std::vector<std::string> lines;
  for (int s = 1; s <= Steps(); ++s)
    lines.push_back(std::to_string(s) + " x: " + std::to_string(Tilt(s)) + " y: " + std::to_string(Pan(s)));
  return lines;
}

void FigureEditor::SyncForRedraw() {
  const int d = ed_.Cur();
  ed_.Slot().ProgramNumber = show_.Devices.CurrentProgram[d];
  // The strips show the values of the current step, capped at 999.
  const int s = std::min<int>(show_.Devices.CurrentStep[d], kLastStep);
  for (int k = 1; k <= kFigureStrips; ++k)
    if (SliderSlot[k].channel > 0) StripValue[k] = ProgRead().StepValue(s, SliderSlot[k].channel);
}

std::string FigureEditor::LabelPrg() const {
  char buf[8];
  // Three digits with leading zeros, after % 1000: program 7 gives "007".
  std::snprintf(buf, sizeof buf, "%03d", static_cast<int>(show_.Devices.CurrentProgram[show_.Devices.CurrentDevice]) % 1000);
  return buf;
}

bool FigureEditor::Hit(int s, int X, int Y, int dist) const {
  // Pad Y grows downward while Pan grows upward, hence 255 - Y. The comparison is strict, so dist
  // 3 accepts differences up to 2 on each axis.
  return std::abs(Tilt(s) - X) < dist && std::abs(Pan(s) - (255 - Y)) < dist;
}

// Adds one step after the last: every channel is copied from step n, then Tilt and Pan take the
// pad point. At 999 steps it tells IDS_7 and changes nothing.
void FigureEditor::Paint(int X, int Y, EditorPrompt& prompt) {
  const int n = Steps();
  if (n >= kLastStep) {
    prompt.Tell(EditorTextId::IDS_7);
    return;
  }
  const int d = ed_.Cur();
  Program& prog = Prog();
  for (int c = 1; c <= kDeviceChannels; ++c) prog.StepValue(n + 1, c) = prog.StepValue(n, c);
  prog.StepValue(n + 1, TiltChannel) = static_cast<u8>(Byte(X));
  prog.StepValue(n + 1, PanChannel) = static_cast<u8>(Byte(255 - Y));
  prog.StepCount = n + 1;
  show_.Devices.EndStep[d] = static_cast<u16>(n + 1);
  show_.Devices.CurrentStep[d] = static_cast<u16>(n + 1);
  ed_.Refresh();
}

// The loop does not stop at a hit, so when points overlap the highest-numbered one is selected.
bool FigureEditor::Select(int X, int Y) {
  bool hit = false;
  for (int s = 1; s <= Steps(); ++s) {
    if (!Hit(s, X, Y, 3)) continue;
    SelectedPoint = s;
    hit = true;
  }
  if (hit) {
    show_.Devices.CurrentStep[ed_.Cur()] = static_cast<u16>(SelectedPoint);
    ed_.Refresh();
  }
  return hit;
}

// Each hit step is removed: later steps move down one place, the old last step is zeroed, and
// EndStep shrinks by one. CurrentStep is pulled back only when the new end lies below it; e.g.
// current step 5 of 5 becomes 4.
int FigureEditor::Delete(int X, int Y) {
  const int d = ed_.Cur();
  const int before = show_.Devices.CurrentStep[d];
  int deleted = 0;
  for (int s = 1; s <= Steps(); ++s) {
    if (!Hit(s, X, Y, 3)) continue;
    SelectedPoint = s;
    const int n = Steps();
    Program& prog = Prog();
    for (int t = s; t < n; ++t)
      for (int c = 1; c <= kDeviceChannels; ++c) prog.StepValue(t, c) = prog.StepValue(t + 1, c);
    for (int c = 1; c <= kDeviceChannels; ++c) prog.StepValue(n, c) = 0;
    prog.StepCount = n - 1;
    show_.Devices.EndStep[d] = static_cast<u16>(n - 1);
    if (show_.Devices.EndStep[d] < before) show_.Devices.CurrentStep[d] = show_.Devices.EndStep[d];
    ed_.Refresh();
    ++deleted;
  }
  return deleted;
}

// With no selection, a press picks the first step within 6, a looser catch than Select or Delete;
// later calls drag that step. ButtonUp sets -1 again except in mode 4.
void FigureEditor::Move(int X, int Y) {
  if (SelectedPoint < 1) {
    for (int s = 1; s <= Steps(); ++s) {
      if (Hit(s, X, Y, 6)) {
        SelectedPoint = s;
        break;
      }
    }
  } else if (SelectedPoint <= kLastStep) {
    Program& prog = Prog();
    prog.StepValue(SelectedPoint, TiltChannel) = static_cast<u8>(std::clamp(X, 0, 255));
    // Y is clamped before the flip, so any pad position stores a Pan value of 0..255.
    prog.StepValue(SelectedPoint, PanChannel) = static_cast<u8>(255 - std::clamp(Y, 0, 255));
  }
  if (SelectedPoint > 0) {
    show_.Devices.CurrentStep[ed_.Cur()] = static_cast<u16>(std::min(SelectedPoint, kLastStep));
    ed_.Refresh();
  }
}

void FigureEditor::ButtonUp() {
  if (EditMode != 4) SelectedPoint = -1;
}

void FigureEditor::ListSelect(int item) {
  // `item` is 0-based, so list item 0 is step 1. Refresh runs even when the item is ignored.
  if (item >= 0 && item < kLastStep) {
    SelectedPoint = item + 1;
    show_.Devices.CurrentStep[ed_.Cur()] = static_cast<u16>(item + 1);
  }
  ed_.Refresh();
}

// Only Tilt and Pan are exchanged; every other channel keeps its place.
void FigureEditor::SwapPoints(int a, int b) {
  Program& prog = Prog();
  std::swap(prog.StepValue(a, TiltChannel), prog.StepValue(b, TiltChannel));
  std::swap(prog.StepValue(a, PanChannel), prog.StepValue(b, PanChannel));
}

// `item` is the 0-based list index: item 2 swaps steps 2 and 3, which are list items 1 and 2, and
// returns 1 so the selection follows the point. Item 0 is already first and is refused.
int FigureEditor::MoveEarlier(int item) {
  if (item <= 0 || item >= Steps()) return -1;
  SwapPoints(item, item + 1);
  return item - 1;
}

int FigureEditor::MoveLater(int item) {
  // Swaps the steps of list items `item` and `item + 1`; the last item is refused.
  if (item < 0 || item >= Steps() - 1) return -1;
  SwapPoints(item + 1, item + 2);
  return item + 1;
}

void FigureEditor::Mirror(int tag) {
  Program& prog = Prog();
  // Any tag other than 1 mirrors Pan.
  const int c = tag == 1 ? TiltChannel : PanChannel;
  for (int s = 1; s <= Steps(); ++s) prog.StepValue(s, c) = static_cast<u8>(255 - prog.StepValue(s, c));
  ed_.Refresh();
}

void FigureEditor::Rotate() {
  Program& prog = Prog();
  for (int s = 1; s <= Steps(); ++s) {
    const int x = prog.StepValue(s, TiltChannel), y = prog.StepValue(s, PanChannel);
    // A quarter turn: the new Tilt is 254 minus the old Pan, wrapped by Byte (Pan 255 gives 255);
    // the new Pan is the old Tilt.
    prog.StepValue(s, TiltChannel) = static_cast<u8>(Byte(254 - y));
    prog.StepValue(s, PanChannel) = static_cast<u8>(x);
  }
  ed_.Refresh();
}

int FigureEditor::RangePicture(int k, int v) const {
  if (k < 1 || k > kFigureStrips || SliderSlot[k].channel < 1) return -1;
  const ChannelDefinition& ch = ed_.Def().Channel(SliderSlot[k].channel);
  // Ranges are numbered from 1, with the count clamped to 0..255; the first range containing v
  // decides the picture.
  const int ranges = std::clamp<int>(ch.RangeCount, 0, 255);
  for (int r = 1; r <= ranges; ++r)
    if (ch.Ranges[r].From <= v && v <= ch.Ranges[r].To) return ch.Ranges[r].Picture;
  return -1;
}

int FigureEditor::SetStrip(int k, int value) {
  if (k < 1 || k > kFigureStrips || SliderSlot[k].channel < 1) return -1;
  value = std::clamp(value, 0, 255);
  StripValue[k] = value;
  // Writes to the current step, capped at 999, and returns the picture of the new value.
  const int s = std::min<int>(show_.Devices.CurrentStep[ed_.Cur()], kLastStep);
  Prog().StepValue(s, SliderSlot[k].channel) = static_cast<u8>(value);
  ed_.Refresh();
  return RangePicture(k, value);
}

void FigureEditor::ApplyStripsToFollowing() {
  const int n = Steps();
  // Copies the strip values into every step from the selected point to the end; nothing happens
  // without a valid selection.
  if (n < 1 || SelectedPoint < 1 || SelectedPoint > n) return;
  Program& prog = Prog();
  for (int s = SelectedPoint; s <= n; ++s)
    for (int k = 1; k <= kFigureStrips; ++k)
      if (SliderSlot[k].channel > 0) prog.StepValue(s, SliderSlot[k].channel) = static_cast<u8>(StripValue[k]);
}

void FigureEditor::ProgramNumber(int tag, bool byTen) {
  // Tag 1 steps the program down and any other tag steps it up, by 10 or by 1; the selection goes
  // back to the first point.
  ed_.ProgramStep((tag == 1 ? -1 : 1) * (byTen ? 10 : 1));
  SelectedPoint = 1;
}

bool FigureEditor::ClearProgram(EditorPrompt& prompt) {
  if (!prompt.Ask(EditorTextId::IDS_4)) return false;
  Program& prog = Prog();
  // Every channel of all 999 steps is zeroed, not only the steps in use, and only after the user
  // agreed.
  for (int s = 1; s <= kLastStep; ++s)
    for (int c = 1; c <= kDeviceChannels; ++c) prog.StepValue(s, c) = 0;
  show_.Devices.CurrentStep[ed_.Cur()] = 1;
  prog.StepCount = 0;
  ed_.Refresh();
  return true;
}

void FigureEditor::Reload(const std::string& programDir) {
  const int d = ed_.Cur();
  const u16 p = show_.Devices.CurrentProgram[d];
  const std::string stored = ed_.Slot().DeviceFileName.str();
  // The slot's stored file name is reloaded only when it resolves inside the program folder and is
  // a regular file; otherwise nothing is read.
  if (const auto path = stored.empty() ? std::nullopt : ResolveInside(programDir, stored)) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(*path, ec)) LoadDeviceFile(*path, show_, d);
  }
  // Whatever the load did, the user stays on the same program and is placed at step 1.
  show_.Devices.CurrentProgram[d] = p;
  SelectedPoint = 1;
  show_.Devices.CurrentStep[d] = 1;
  ed_.Refresh();
}

void FigureEditor::SetupFigureControls() {
  // FigureReady stays false while the controls are set, so setters that check it do not generate a
  // figure meanwhile. Without a valid type the bars are disabled and the U settings keep their old
  // values.
  FigureReady = false;
  for (int k = 1; k <= kFigureBars; ++k) BarEnabled[k] = false;
  const FigureTypeInfo* info = FigureType(Type);
  if (info) {
    for (int k = 1; k <= kFigureBars; ++k) {
      if (!info->bars[k - 1].used) continue;
      Bar[k] = info->bars[k - 1];
      BarEnabled[k] = true;
    }
    LabelSet = info->labelSet;
    UMin = info->minU;
    UMax = FigureMaxU(Type);
    U = info->startU;
    UEnabled = true;
  }
  MemoryEnabled = false;
  FigureReady = true;
}

void FigureEditor::ChooseType(int type) {
  if (!FigureType(type)) return;
  Type = type;
  SetupFigureControls();
  if (FigureReady) GenerateFigure();
}

void FigureEditor::SetBar(int k, int position) {
  if (k < 1 || k > kFigureBars) return;
  // An enabled bar is clamped to its range; a disabled bar stores the position as given.
  Bar[k].start = BarEnabled[k] ? std::clamp(position, Bar[k].min, Bar[k].max) : position;
  if (FigureReady) GenerateFigure();
}

void FigureEditor::SetU(int u) {
  U = std::clamp(u, UMin, UMax);
  if (FigureReady) GenerateFigure();
}

void FigureEditor::Memory() {
  // Nothing remembered: "M" stays without effect.
  if (!FigureType(FigureMemory)) return;
  // FigureMemory is the type saved by Close.
  Type = FigureMemory;
  SetupFigureControls();
  GenerateFigure();
}

void FigureEditor::Close() {
  // The current type is remembered for Memory, and the labels switch to "---".
  FigureMemory = Type;
  MemoryEnabled = true;
  Type = -1;
  UEnabled = false;
  for (int k = 1; k <= kFigureBars; ++k) BarEnabled[k] = false;
}

void FigureEditor::GenerateFigure() {
  if (!FigureType(Type)) return;
  std::array<int, kFigureBars> p{};
  // The bar positions are kept in FigureParam as well as passed to ComputeFigure.
  for (int k = 1; k <= kFigureBars; ++k) p[k - 1] = FigureParam[k] = Bar[k].start;
  U = std::clamp(U, UMin, UMax);
  const FigurePoints f = ComputeFigure(Type, U, p, rng_);
  // For random figures the box shows U, although U + 1 points are written.
  StepsValue = std::to_string(Type == 10 ? U : f.N);
  Program& prog = Prog();
  for (int i = 0; i < f.N; ++i) {
    prog.StepValue(i + 1, TiltChannel) = static_cast<u8>(f.points[i].x);
    prog.StepValue(i + 1, PanChannel) = static_cast<u8>(f.points[i].y);
  }
  // The closing point goes into step N + 1 only while N is below 999, and EndStep is then set to
  // N, so it sits just past the last counted step.
  if (f.closing && f.N < kLastStep) {
    prog.StepValue(f.N + 1, TiltChannel) = static_cast<u8>(f.closing->x);
    prog.StepValue(f.N + 1, PanChannel) = static_cast<u8>(f.closing->y);
  }
  const int d = ed_.Cur();
  show_.Devices.EndStep[d] = static_cast<u16>(f.N);
  show_.Devices.CurrentStep[d] = 1;
  prog.StepCount = f.N;
}

}  // namespace vdj
