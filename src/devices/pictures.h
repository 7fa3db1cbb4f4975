// Small generated pictures: PAR cans, channel function icons and device pictures (BMP, JPEG).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/show.h"

namespace vdj {

using Bytes = std::vector<std::uint8_t>;

// An RGB picture, top row first.
struct Canvas {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes per pixel

  Canvas(int w, int h, std::uint32_t fill = 0);
  void Set(int x, int y, std::uint32_t colour);
  void Rect(int x0, int y0, int x1, int y1, std::uint32_t colour);  // inclusive, clipped
  void Disc(double cx, double cy, double r, std::uint32_t colour);
  void Ring(double cx, double cy, double r, double width, std::uint32_t colour);
  void Line(double x0, double y0, double x1, double y1, double width, std::uint32_t colour);
};

// Colours here are 0xRRGGBB.
constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// A bottom-up 24-bit .BMP file (file header, 40-byte info header, padded rows).
Bytes EncodeBmp(const Canvas& c);
// A baseline JPEG through libjpeg.
Bytes EncodeJpeg(const Canvas& c, int quality = 85);

// The full-level colour of PAR colour type k (0..255), as the fader window draws levels.
std::uint32_t ParTypeColour(int k);
// PAR picture n: 0 = "no PAR chosen", n >= 1 = a can lit in colour type n - 1.
Canvas ParPicture(int n, int width, int height);
// A seamless background tile for colour scheme 1..6 (brushed metal and fine grain in the scheme's colour).
Canvas TexturePicture(int scheme, int width, int height);

// The 32 x 32 picture of a channel function code (0..255; unknown codes get a plain fader).
Canvas ChannelPicture(int function);
// A 160 x 120 picture of a device: a lamp of the given kind with its colours.
enum class DeviceKind { MovingHead, Scanner, Par, Bar, Other };
Canvas DevicePicture(DeviceKind kind);
// The picture kind a device with these function codes most likely is.
DeviceKind GuessDeviceKind(const std::vector<int>& functions);

// Gives `d` one 32 x 32 channel picture per function it uses (channels and their ranges
// point at it) and a device picture of the kind its functions suggest.
void GenerateDevicePictures(vdj::DeviceDefinition& d);

// Writes bytes to a file through a temporary file; throws std::runtime_error on failure.
void WritePictureFile(const std::string& path, const Bytes& bytes);

}  // namespace vdj
