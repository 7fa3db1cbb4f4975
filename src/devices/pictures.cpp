// Drawing and encoding of the generated pictures; shapes stay simple so they read at 32 x 32.
#include "devices/pictures.h"

#include "console/fader_strips.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

#include "storage/safe_file.h"

namespace vdj {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Little-endian store: v = 54 writes the bytes 54, 0, 0, 0.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Projects the point onto the segment and clamps t to [0, 1], so lines get round ends. A
// zero-length segment measures to (x0, y0). Point (5, 3) against (0, 0)-(10, 0) gives t = 0.5 and
// distance 3.
double SegmentDistance(double px, double py, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

// Scales each 8-bit channel and clamps it: Rgb(200, 100, 0) with f = 0.55 gives 110, 55, 0.
std::uint32_t Scale(std::uint32_t c, double f) {
  auto ch = [&](int shift) { return std::clamp(static_cast<int>(((c >> shift) & 0xFF) * f), 0, 255); };
  return Rgb(ch(16), ch(8), ch(0));
}

// Each head is two 7-pixel strokes set ±0.6 rad from the shaft, drawn back from the tip; `both`
// adds a head at the start as well.
void Arrow(Canvas& c, double x0, double y0, double x1, double y1, double w, std::uint32_t col, bool both) {
  c.Line(x0, y0, x1, y1, w, col);
  auto head = [&](double tx, double ty, double fx, double fy) {
    const double a = std::atan2(ty - fy, tx - fx);
    for (double s : {-1.0, 1.0}) c.Line(tx, ty, tx - 7 * std::cos(a + s * 0.6), ty - 7 * std::sin(a + s * 0.6), w, col);
  };
  head(x1, y1, x0, y0);
  if (both) head(x0, y0, x1, y1);
}

// A few dots along the bottom: the colour group number of a colour component.
void GroupDots(Canvas& c, int count, std::uint32_t col) {
  // Spaced 4.8 pixels from x = 4, so the largest group, 6, ends at x = 28 and stays within a
  // 32-pixel icon.
  for (int i = 0; i < count; ++i) c.Disc(4 + 4.8 * i, 28.5, 1.6, col);
}

void Fader(Canvas& c, std::uint32_t col) {
  c.Rect(14, 3, 17, 28, Rgb(90, 90, 90));
  c.Rect(8, 13, 23, 18, col);
}

}  // namespace

// The pixel buffer holds 3 bytes per pixel, row by row from the top; the fill is painted through
// Rect.
Canvas::Canvas(int w, int h, std::uint32_t fill) : width(w), height(h), rgb(static_cast<std::size_t>(w * h) * 3) {
  Rect(0, 0, w - 1, h - 1, fill);
}

// All drawing goes through Set, which drops points outside the canvas, so shapes may extend past
// the edges.
void Canvas::Set(int x, int y, std::uint32_t colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  p[0] = static_cast<std::uint8_t>(colour >> 16);
  p[1] = static_cast<std::uint8_t>(colour >> 8);
  p[2] = static_cast<std::uint8_t>(colour);
}

// Both corners are inclusive and clipped to the canvas; x1 < x0 draws nothing.
void Canvas::Rect(int x0, int y0, int x1, int y1, std::uint32_t colour) {
  for (int y = std::max(0, y0); y <= std::min(height - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(width - 1, x1); ++x) Set(x, y, colour);
}

// Tests pixel centres (x + 0.5) against the radius. Disc, Ring and Line scan the whole canvas, so
// each shape costs width × height tests.
void Canvas::Disc(double cx, double cy, double r, std::uint32_t colour) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) Set(x, y, colour);
}

// Marks pixels whose centre lies within w/2 of the circle of radius r.
void Canvas::Ring(double cx, double cy, double r, double w, std::uint32_t colour) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (std::abs(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - r) <= w / 2) Set(x, y, colour);
}

void Canvas::Line(double x0, double y0, double x1, double y1, double w, std::uint32_t colour) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (SegmentDistance(x + 0.5, y + 0.5, x0, y0, x1, y1) <= w / 2) Set(x, y, colour);
}

// A 14-byte file header plus a 40-byte info header make the 54-byte pixel offset. Rows are padded
// to a multiple of 4 bytes: width 32 gives 96 bytes, and width 10 gives 30 rounded up to 32.
Bytes EncodeBmp(const Canvas& c) {
  const std::size_t row = (static_cast<std::size_t>(c.width) * 3 + 3) & ~std::size_t{3};
  const std::size_t bits = row * static_cast<std::size_t>(c.height);
  Bytes b(54 + bits, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<std::uint32_t>(c.width));
  Put32(b, 22, static_cast<std::uint32_t>(c.height));  // positive: bottom row first
  // One plane at 24 bits per pixel; the compression field stays 0 (uncompressed).
  b[26] = 1;
  b[28] = 24;
  Put32(b, 34, static_cast<std::uint32_t>(bits));
  Put32(b, 38, 2835);  // 72 dpi
  Put32(b, 42, 2835);
  for (int y = 0; y < c.height; ++y) {
    // File row y takes canvas row height-1-y, because the file stores the bottom row first.
    const std::uint8_t* src = c.rgb.data() + static_cast<std::size_t>(c.height - 1 - y) * static_cast<std::size_t>(c.width) * 3;
    std::uint8_t* dst = b.data() + 54 + static_cast<std::size_t>(y) * row;
    for (int x = 0; x < c.width; ++x) {  // BMP pixels are blue, green, red
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  return b;
}

namespace {
// mgr must be the first member so that the cinfo->err pointer can be cast back to JpegError in
// JpegFail.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};
// Replaces libjpeg's default exit: it formats the message into the struct and jumps back to the
// setjmp in EncodeJpeg instead of ending the process.
void JpegFail(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}
}  // namespace

// libjpeg allocates the memory destination buffer and grows it as it compresses; it is copied into
// Bytes and then freed. A libjpeg error returns through setjmp, which destroys the compressor,
// frees the buffer and throws.
Bytes EncodeJpeg(const Canvas& c, int quality) {
  jpeg_compress_struct cinfo{};
  JpegError err{};
  unsigned char* out = nullptr;
  unsigned long size = 0;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    throw std::runtime_error(std::string("JPEG: ") + err.message);
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(c.width);
  cinfo.image_height = static_cast<JDIMENSION>(c.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // Canvas rows are stored top first as RGB triples, which match JCS_RGB with 3 components. One
  // scanline is written per call.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(c.rgb.data() + static_cast<std::size_t>(cinfo.next_scanline) * static_cast<std::size_t>(c.width) * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

// Codes 0 to 38 are valid; any other value gives black. A returned 0x0000FF unpacks to Rgb(255, 0,
// 0).
std::uint32_t ParTypeColour(int k) {
  if (k < 0 || k > 38) return Rgb(0, 0, 0);
  // The console's level colour at full level is a Windows colour: red + 256 green + 65536 blue.
  const unsigned w = vdj::ParLevelColour(k, 255);
  return Rgb(static_cast<int>(w & 0xFF), static_cast<int>((w >> 8) & 0xFF), static_cast<int>((w >> 16) & 0xFF));
}

// The scheme is clamped to 1..6 to pick the base colour. Each pixel adds one offset d, the sum of
// streak, grain and sheen, to all three channels, so the tint of the base is kept.
Canvas TexturePicture(int scheme, int w, int h) {
  static const std::uint32_t base[6] = {Rgb(18, 18, 20), Rgb(40, 42, 47), Rgb(170, 174, 180),
                                        Rgb(70, 48, 32), Rgb(22, 36, 64),  Rgb(56, 20, 20)};
  const std::uint32_t b = base[std::clamp(scheme, 1, 6) - 1];
  const int br = static_cast<int>(b >> 16 & 0xFF), bg = static_cast<int>(b >> 8 & 0xFF), bb = static_cast<int>(b & 0xFF);
  Canvas c(w, h, b);
  const double pi = 3.14159265358979323846;
  for (int y = 0; y < h; ++y) {
    // Brushed lines: whole periods across the tile so it repeats without a seam.
    const double streak = 3.0 * std::sin(2 * pi * 3 * y / h) + 2.0 * std::sin(2 * pi * 7 * y / h + 1.3);
    for (int x = 0; x < w; ++x) {
      // An integer hash of x and y, so the grain is the same on every run; n % 9 - 4 yields -4 to
      // 4.
      std::uint32_t n = static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u ^ 0x9e3779b9u);
      n ^= n >> 13;
      n *= 0x5bd1e995u;
      n ^= n >> 15;
      const double grain = static_cast<double>(n % 9) - 4.0;
      // One full sine period across the width, so the left and right edges meet without a seam.
      const double sheen = 2.0 * std::sin(2 * pi * x / w);
      const int d = static_cast<int>(std::lround(streak + grain + sheen));
      c.Set(x, y, Rgb(std::clamp(br + d, 0, 255), std::clamp(bg + d, 0, 255), std::clamp(bb + d, 0, 255)));
    }
  }
  return c;
}

// With n ≤ 0 the lens is drawn dark with a slash. Otherwise colour n-1 comes from ParTypeColour,
// so n from 1 to 39 selects a colour and larger values give black.
Canvas ParPicture(int n, int w, int h) {
  Canvas c(w, h, 0);
  const std::uint32_t body = Rgb(70, 70, 78), rim = Rgb(150, 150, 160);
  // For 32 × 32 this gives cx = 16, r ≈ 11.5 and cy ≈ 13.4. The lens sits above the centre to
  // leave room for the bracket below.
  const double cx = w / 2.0, r = std::min(w, h) * 0.36;
  const double cy = h * 0.42;
  // Bracket, can body seen from the front, lens.
  c.Line(cx - r - 2, cy, cx - r - 2, h - 3.0, 2, rim);
  c.Line(cx + r + 2, cy, cx + r + 2, h - 3.0, 2, rim);
  c.Rect(static_cast<int>(cx - r - 3), h - 4, static_cast<int>(cx + r + 3), h - 2, rim);
  c.Disc(cx, cy, r + 2, body);
  c.Ring(cx, cy, r + 1.5, 1.5, rim);
  if (n <= 0) {
    c.Disc(cx, cy, r - 1, Rgb(25, 25, 25));
    c.Line(cx - r * 0.6, cy + r * 0.6, cx + r * 0.6, cy - r * 0.6, 1.5, rim);  // "none chosen"
  } else {
    const std::uint32_t col = ParTypeColour(n - 1);
    c.Disc(cx, cy, r - 1, Scale(col, 0.55));
    c.Disc(cx, cy, r * 0.6, col);
    c.Disc(cx - r * 0.25, cy - r * 0.25, r * 0.18, Rgb(255, 255, 255));  // highlight
  }
  return c;
}

// A 32 × 32 icon for function code f. Code 0 draws a grey fader, 1 to 10 draw their own symbols,
// 11 to 34 draw a colour disc with group dots, and any other code draws a white fader.
Canvas ChannelPicture(int f) {
  Canvas c(32, 32, Rgb(16, 16, 24));
  const std::uint32_t fg = Rgb(230, 230, 230), accent = Rgb(255, 200, 40);
  switch (f) {
    case 1: Arrow(c, 4, 16, 28, 16, 2.5, accent, true); break;               // horizontal
    case 2: Arrow(c, 16, 28, 16, 4, 2.5, accent, true); break;               // vertical
    case 3: Arrow(c, 6, 16, 26, 16, 1.2, fg, true); GroupDots(c, 1, accent); break;
    case 4: Arrow(c, 16, 26, 16, 6, 1.2, fg, true); GroupDots(c, 1, accent); break;
    case 5:  // dimmer: a bulb, half lit
      c.Disc(16, 14, 9, Rgb(70, 70, 40));
      // Only the left half of the disc (x up to 16) is painted in the accent colour, giving the
      // half-lit bulb.
      for (int y = 5; y <= 23; ++y)
        for (int x = 7; x <= 16; ++x)
          if (std::hypot(x + 0.5 - 16, y + 0.5 - 14) <= 9) c.Set(x, y, accent);
      c.Rect(12, 24, 20, 28, Rgb(150, 150, 150));
      break;
    case 6:  // strobe: a flash
      c.Line(19, 3, 11, 17, 3, accent);
      c.Line(11, 17, 21, 15, 3, accent);
      c.Line(21, 15, 13, 29, 3, accent);
      break;
    case 7:  // shutter: two blades, a gap of light
      c.Rect(3, 4, 13, 27, Rgb(120, 120, 130));
      c.Rect(19, 4, 29, 27, Rgb(120, 120, 130));
      c.Rect(14, 4, 18, 27, accent);
      break;
    case 8:  // gobo: a plate with holes
      c.Disc(16, 16, 13, Rgb(150, 150, 160));
      for (int i = 0; i < 6; ++i) c.Disc(16 + 7 * std::cos(i * kPi / 3), 16 + 7 * std::sin(i * kPi / 3), 2.2, Rgb(16, 16, 24));
      c.Disc(16, 16, 2.5, Rgb(16, 16, 24));
      break;
    case 9:  // fade: dark to light
      for (int x = 3; x <= 28; ++x) {
        // Runs from 0 at x = 3 to 255 at x = 28.
        const int v = (x - 3) * 255 / 25;
        c.Rect(x, 8, x, 23, Rgb(v, v, v));
      }
      break;
    case 10: {  // colour wheel
      const std::uint32_t cols[6] = {Rgb(255, 0, 0), Rgb(255, 255, 0), Rgb(0, 255, 0), Rgb(0, 255, 255), Rgb(0, 0, 255), Rgb(255, 0, 255)};
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
          if (std::hypot(dx, dy) > 13) continue;
          // Adding π maps the angle onto 0..2π, and scaling gives sector 0..5; std::min guards a =
          // 2π, which would give 6.
          const double a = std::atan2(dy, dx) + kPi;
          c.Set(x, y, cols[std::min(5, static_cast<int>(a / (2 * kPi) * 6))]);
        }
      c.Disc(16, 16, 3, Rgb(16, 16, 24));
      break;
    }
    default:
      if (f >= 11 && f <= 34) {
        // Codes come in fours per group: f = 11 is red in group 1, f = 18 is white in group 2, f =
        // 34 is white in group 6.
        const int comp = (f - 11) % 4, group = (f - 11) / 4 + 1;
        const std::uint32_t cols[4] = {Rgb(255, 0, 0), Rgb(0, 220, 0), Rgb(40, 80, 255), Rgb(255, 255, 255)};
        c.Disc(16, 13, 10, cols[comp]);
        GroupDots(c, group, fg);
      } else {
        Fader(c, f == 0 ? Rgb(120, 120, 120) : fg);
      }
  }
  return c;
}

// A 160 × 120 picture over a blue gradient from 20 to 59. Each beam is drawn at half brightness
// before the body, so the body covers its start.
Canvas DevicePicture(DeviceKind kind) {
  Canvas c(160, 120, 0);
  for (int y = 0; y < 120; ++y) c.Rect(0, y, 159, y, Rgb(10, 10, 20 + y / 3));
  const std::uint32_t metal = Rgb(60, 62, 70), edge = Rgb(140, 140, 150);
  auto beam = [&](double x0, double y0, double x1, double y1, double w, std::uint32_t col) { c.Line(x0, y0, x1, y1, w, Scale(col, 0.5)); };
  switch (kind) {
    case DeviceKind::MovingHead:
      c.Rect(55, 98, 105, 112, metal);                   // base
      c.Rect(52, 50, 58, 100, edge);                     // yoke
      c.Rect(102, 50, 108, 100, edge);
      c.Rect(56, 94, 104, 99, edge);
      beam(80, 60, 150, 5, 18, Rgb(255, 230, 120));
      c.Disc(80, 62, 22, metal);                         // head
      c.Ring(80, 62, 22, 2, edge);
      c.Disc(80, 62, 12, Rgb(255, 240, 160));
      break;
    case DeviceKind::Scanner:
      beam(120, 50, 20, 8, 14, Rgb(120, 200, 255));
      c.Rect(20, 45, 110, 75, metal);                    // body
      c.Rect(20, 45, 110, 47, edge);
      c.Line(112, 42, 128, 70, 4, Rgb(200, 220, 240));   // mirror
      c.Rect(40, 75, 50, 100, edge);                     // stand
      c.Rect(25, 100, 70, 106, edge);
      break;
    case DeviceKind::Par:
      beam(80, 50, 80, 5, 40, Rgb(255, 80, 200));
      c.Disc(80, 55, 35, metal);
      c.Ring(80, 55, 35, 3, edge);
      for (int i = 0; i < 12; ++i) {
        const std::uint32_t cols[4] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(60, 90, 255), Rgb(255, 255, 255)};
        c.Disc(80 + 20 * std::cos(i * kPi / 6), 55 + 20 * std::sin(i * kPi / 6), 4, cols[i % 4]);
      }
      c.Disc(80, 55, 6, Rgb(255, 255, 255));
      c.Rect(40, 100, 120, 106, edge);
      break;
    case DeviceKind::Bar: {
      c.Rect(8, 50, 151, 74, metal);
      c.Rect(8, 50, 151, 51, edge);
      const std::uint32_t cols[4] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(60, 90, 255), Rgb(255, 0, 255)};
      for (int s = 0; s < 4; ++s) {
        beam(26 + 36.0 * s, 56, 26 + 36.0 * s, 10, 14, cols[s]);
        for (int k = 0; k < 3; ++k) c.Disc(16 + 36.0 * s + 10 * k, 62, 4, cols[s]);
      }
      break;
    }
    case DeviceKind::Other:
      c.Rect(40, 35, 120, 90, metal);
      c.Rect(40, 35, 120, 37, edge);
      c.Disc(80, 62, 15, Rgb(255, 240, 160));
      break;
  }
  return c;
}

// Codes 1 and 2 together make a MovingHead when a 3 or 4 is present, otherwise a Scanner. Without
// both, more than four colour codes make a Bar (two RGB cells give 6), and one to four make a Par.
DeviceKind GuessDeviceKind(const std::vector<int>& functions) {
  int colours = 0;
  bool tilt = false, pan = false, fine = false;
  for (int f : functions) {
    tilt |= f == 1;
    pan |= f == 2;
    fine |= f == 3 || f == 4;
    colours += f >= 11 && f <= 34;
  }
  if (tilt && pan) return fine ? DeviceKind::MovingHead : DeviceKind::Scanner;
  if (colours > 4) return DeviceKind::Bar;
  if (colours > 0) return DeviceKind::Par;
  return DeviceKind::Other;
}

// Rebuilds ChannelPictures with one BMP per distinct key, in order of first use. Each channel and
// its ranges store an index into that list. Codes 5, 11, 12, 13, 5 give pictures 0, 1, 2, 3, 0.
// Codes outside 0..34 share key 35, which draws the white fader.
void GenerateDevicePictures(vdj::DeviceDefinition& d) {
  d.ChannelPictures.clear();
  std::vector<int> functions, keys;
  // ChannelCount is clamped to 0..kDeviceChannels, so an out-of-range count visits no channel
  // outside that span.
  for (int ch = 1; ch <= std::clamp(d.ChannelCount, 0, vdj::kDeviceChannels); ++ch) {
    vdj::ChannelDefinition& def = d.Channel(ch);
    functions.push_back(def.Function);
    const int key = def.Function >= 0 && def.Function <= 34 ? def.Function : 35;
    auto at = std::find(keys.begin(), keys.end(), key);
    if (at == keys.end()) {
      keys.push_back(key);
      d.ChannelPictures.push_back(EncodeBmp(ChannelPicture(key)));
      at = keys.end() - 1;
    }
    const auto index = static_cast<vdj::i32>(at - keys.begin());
    def.Picture = index;
    // Ranges are set from index 1 up to RangeCount, clamped to 255; index 0 is left as it was.
    for (int m = 1; m <= std::clamp(def.RangeCount, 0, 255); ++m) def.Ranges[static_cast<std::size_t>(m)].Picture = index;
  }
  d.Picture = EncodeJpeg(DevicePicture(GuessDeviceKind(functions)));
}

// Any write failure becomes an exception that names the path and the error.
void WritePictureFile(const std::string& path, const Bytes& bytes) {
  std::string error;
  if (!vdj::WriteFileSafely(path, bytes, &error)) throw std::runtime_error("cannot write " + path + ": " + error);
}

}  // namespace vdj
