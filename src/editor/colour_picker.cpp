// Colour picker operations on the channel targets of the current device's colour groups.
#include "editor/colour_picker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vdj {

namespace {

// Hue 0..360 (0 red), full saturation and value, as 0..255 components.
void HueRgb(double hue, double& r, double& g, double& b) {
  // std::fmod keeps the sign of its argument, so negative hues from atan2 need the added 360; for
  // example -90 becomes 270 and 420 becomes 60.
  hue = std::fmod(hue, 360.0);
  if (hue < 0) hue += 360.0;
  // h runs from 0 up to below 6, and x is the component that rises or falls inside each 60-degree
  // sector; for hue 90, h is 1.5, x is 0.5 and sector 1 gives r 127.5, g 255, b 0.
  const double h = hue / 60.0, x = 1 - std::fabs(std::fmod(h, 2.0) - 1);
  const int sector = static_cast<int>(h) % 6;
  const double t[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
  r = t[sector][0] * 255, g = t[sector][1] * 255, b = t[sector][2] * 255;
}

WinColour Mix(double r, double g, double b) {
  // Each component is clamped to 0..255 and rounded before packing, so Shade and Ring may pass
  // values slightly out of range.
  auto c = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
  return MakeWinColour(c(r), c(g), c(b));
}

// Towards white (f < 0.5: white at 0) or black (f > 0.5: black at 1), full colour at 0.5.
WinColour Shade(double r, double g, double b, double f) {
  // For example, f 0.25 gives w 0.5, so red 255,0,0 becomes 255,127.5,127.5, which Mix rounds to
  // 255,128,128.
  if (f <= 0.5) {
    const double w = 1 - f * 2;
    return Mix(r + (255 - r) * w, g + (255 - g) * w, b + (255 - b) * w);
  }
  const double k = (1 - f) * 2;
  return Mix(r * k, g * k, b * k);
}

// 0..255 onto 0..1 with 128 exactly in the middle, so the full colours appear in the picture.
double Ramp(int v) { return v <= 128 ? v / 256.0 : 0.5 + (v - 128) / 254.0; }

WinColour Ring(int x, int y, bool pastel) {
  // dy is flipped so the angle grows upward around the centre of the 256-pixel square: hue 0 lies
  // to the right and hue 90 at the top.
  const double dx = x - 127.5, dy = 127.5 - y, dist = std::hypot(dx, dy);
  const double hue = std::atan2(dy, dx) * 180 / std::numbers::pi;
  double r, g, b;
  HueRgb(hue, r, g, b);
  constexpr double kInner = 48, kOuter = 126;
  // Pixels beyond the outer radius are white for the pastel ring and black (0) for the wheel.
  if (dist > kOuter) return pastel ? MakeWinColour(255, 255, 255) : 0;
  if (dist >= kInner + 24) return Mix(r, g, b);
  // Blend into the centre: black for the wheel, white for the second ring.
  const double f = std::clamp((dist - kInner) / 24, 0.0, 1.0);
  return pastel ? Mix(255 + (r - 255) * f, 255 + (g - 255) * f, 255 + (b - 255) * f) : Mix(r * f, g * f, b * f);
}

}  // namespace

// Fills all 256 x 256 pixels; any n other than 1 to 5 falls to the pastel ring.
std::vector<WinColour> ColourPalette(int n) {
  std::vector<WinColour> px(static_cast<std::size_t>(kPaletteSize * kPaletteSize));
  static const int kBands[8][3] = {{255, 0, 0},   {255, 128, 0}, {255, 255, 0}, {0, 255, 0},
                                   {0, 255, 255}, {0, 0, 255},   {255, 0, 255}, {255, 255, 255}};
  for (int y = 0; y < kPaletteSize; ++y) {
    for (int x = 0; x < kPaletteSize; ++x) {
      double r, g, b;
      WinColour c = 0;
      switch (n) {
        case 1:  // hue from magenta around to magenta, white at the top, black at the bottom
          HueRgb(300 + 360.0 * x / 255, r, g, b);
          c = Shade(r, g, b, Ramp(y));
          break;
        case 2: {  // eight bands, each from black through its colour to white
          // y / 32 picks one of the eight bands, 32 rows each.
          const int* k = kBands[y / 32];
          // With 1 - Ramp(x), x 0 gives f 1 (black), x 128 gives f 0.5 (the full colour) and x 255
          // gives f 0 (white).
          c = Shade(k[0], k[1], k[2], 1 - Ramp(x));
          break;
        }
        case 3:  // 16 x 16 small fields: hue by column, lightness by row
          // The last field column is a grey scale running from 255 in row 0 down to 0 in row 15.
          if (x / 16 == 15) {
            const double v = 255 - (y / 16) * 17;
            c = Mix(v, v, v);
          } else {
            HueRgb(360.0 * (x / 16) / 15, r, g, b);
            // f runs from 1/17 to 16/17, so no field is pure white or pure black.
            c = Shade(r, g, b, (y / 16 + 1) / 17.0);
          }
          break;
        case 4: {  // four columns of eight larger fields
          const int col = x / 64, row = y / 32;
          HueRgb(360.0 * (row * 4 + col) / 32, r, g, b);
          // Even columns use 0.25 (lighter) and odd columns 0.5 (full colour); odd rows add 0.125
          // towards black.
          c = Shade(r, g, b, 0.25 + 0.25 * (col % 2) + (row % 2) * 0.125);
          break;
        }
        case 5: c = Ring(x, y, false); break;
        default: c = Ring(x, y, true); break;
      }
      px[static_cast<std::size_t>(y * kPaletteSize + x)] = c;
    }
  }
  return px;
}

// A channel counts only when its function code matches the component: group g, component k expects
// 10 + (g - 1) * 4 + k, so group 2 blue needs 17. Otherwise the result is 0, which the callers
// treat as no channel.
int ColourPicker::GroupChannel(int g, int k) const {
  if (g < 1 || g > kColourGroups || k < 1 || k > 3 || !ed_.ColourGroupPresent[g]) return 0;
  const int c = ed_.ColourGroupChannel[g][k];
  return c >= 1 && c <= ed_.ChannelCount() && ed_.FunctionCode(c) == 10 + (g - 1) * 4 + k ? c : 0;
}

int ColourPicker::GroupTarget(int g, int k) const {
  const int c = GroupChannel(g, k);
  // Only the low byte of the stored target is returned.
  return c ? ed_.show().Devices.ChannelTarget[ed_.Cur()][c] & 0xFF : 0;
}

void ColourPicker::SetGroupTarget(int g, int k, int v) {
  const int c = GroupChannel(g, k);
  if (!c) return;
  // A group without that channel returns before both the write and ed_.StoreInStep.
  ed_.show().Devices.ChannelTarget[ed_.Cur()][c] = static_cast<u16>(std::clamp(v, 0, 255));
  ed_.StoreInStep(c);
}

bool ColourPicker::Prepare(int g) {
  if (g < 1 || g > kColourGroups || !ed_.ColourGroupPresent[g]) return false;
  PickerGroup = g;
  for (int k = 1; k <= 3; ++k) PickerRGB[k] = GroupTarget(g, k);
  return true;
}

void ColourPicker::FromPicker() {
  R = PickerRGB[1], G = PickerRGB[2], B = PickerRGB[3];
  CurrentColour = MakeWinColour(R, G, B);
}

void ColourPicker::Show() {
  FromPicker();
  Apply();
}

void ColourPicker::Apply() {
  CurrentColour = MakeWinColour(R, G, B);
  SetGroupTarget(PickerGroup, 1, R);
  SetGroupTarget(PickerGroup, 2, G);
  SetGroupTarget(PickerGroup, 3, B);
}

void ColourPicker::Pick(WinColour pixel) {
  // Red is the low byte, matching MakeWinColour's r + g * 256 + b * 65536.
  R = static_cast<int>(pixel & 0xFF), G = static_cast<int>((pixel >> 8) & 0xFF), B = static_cast<int>((pixel >> 16) & 0xFF);
  Apply();
}

bool ColourPicker::ChooseGroup(int g) {
  // Unlike Show, this does not call Apply, so the group's targets are not rewritten.
  if (!Prepare(g)) return false;
  FromPicker();
  return true;
}

void ColourPicker::RecallMemory(int k) { Pick(Memories[k]); }

void ColourPicker::ColourOrder(int t) {
  // n is the highest present group, not a count; absent groups below it read 0 and writes to them
  // are dropped.
  int n = 0;
  for (int g = 1; g <= kColourGroups; ++g)
    if (ed_.ColourGroupPresent[g]) n = g;
  if (n < 1) return;
  // Every target is copied first, so a move never reads a value that is already overwritten.
  int C[kColourGroups + 1][4] = {};
  for (int g = 1; g <= kColourGroups; ++g)
    for (int k = 1; k <= 3; ++k) C[g][k] = GroupTarget(g, k);
  auto put = [this](int g, const int* c) {
    for (int k = 1; k <= 3; ++k) SetGroupTarget(g, k, c[k]);
  };
  // With colours A, B, C: t 1 gives B, C, A; t 2 gives C, B, A; t 3 gives C, A, B.
  if (t == 1) {
    for (int k = 1; k <= n - 1; ++k) put(k, C[k + 1]);
    put(n, C[1]);
  } else if (t == 2) {
    for (int j = 1; j <= n; ++j) put(n - j + 1, C[j]);
  } else if (t == 3) {
    for (int k = 1; k <= n - 1; ++k) put(k + 1, C[k]);
    put(1, C[n]);
  }
  // The picker is reloaded from PickerGroup, whose colour may have changed.
  for (int k = 1; k <= 3; ++k) PickerRGB[k] = GroupTarget(PickerGroup, k);
  FromPicker();
}

}  // namespace vdj
