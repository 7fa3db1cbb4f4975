// Drawing of the mouse pointers: white shapes with a black outline on a see-through square.
#include "pointers.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace vdjtool {
namespace {

constexpr int kSize = 32;
// The characters double as the XPM colour keys written by Xpm: space is transparent, '.' black,
// 'X' white.
enum Ink : char { kClear = ' ', kBlack = '.', kWhite = 'X' };

struct Pt {
  double x, y;
};
using Poly = std::vector<Pt>;

// Pixels are indexed px[y][x] and start transparent; each drawing call paints over what earlier
// calls left.
struct Picture {
  std::array<std::array<char, kSize>, kSize> px{};
  Picture() {
    for (auto& row : px) row.fill(kClear);
  }
  // Even-odd test: counts the edges that straddle height y and cross it to the right of x, and an
  // odd count means inside. j starts at the last vertex, so the closing edge is included. The
  // straddle test guarantees the two y values differ before the division.
  static bool Inside(const Poly& p, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
      if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) in = !in;
    return in;
  }
  // Projects the point onto segment ab and clamps t to 0..1. For a=(0,0), b=(10,0) and point
  // (15,3), t is 1.5, clamped to 1, giving hypot(5,3) ≈ 5.83. When a equals b, t is 0 and the
  // result is the distance to a.
  static double Dist(double px, double py, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
    double t = l > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / l : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(px - a.x - t * dx, py - a.y - t * dy);
  }
  // A filled shape with a one-pixel black rim.
  void Fill(const Poly& p) {
    // First pass, sampled at pixel centres: pixels inside the shape or within 1.0 of an edge are
    // painted. Edge pixels turn black unless they are already white from an earlier shape, so
    // overlapping shapes merge instead of being cut by this rim.
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const double cx = x + 0.5, cy = y + 0.5;
        bool near = false;
        for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) near |= Dist(cx, cy, p[j], p[i]) <= 1.0;
        if (Inside(p, cx, cy) || near) px[y][x] = near && px[y][x] != kWhite ? kBlack : kWhite;
      }
    // Second pass: pixels within 0.75 of an edge turn black whatever they held, so every shape
    // keeps a thin outline even over earlier white.
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const double cx = x + 0.5, cy = y + 0.5;
        bool edge = false;
        for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) edge |= Dist(cx, cy, p[j], p[i]) <= 0.75;
        if (edge) px[y][x] = kBlack;
      }
  }
  // A white stroke with a black border.
  void Stroke(Pt a, Pt b, double w = 2) {
    // Pass 0 paints black within w/2+1 and pass 1 paints white within w/2, leaving a one-pixel
    // black border: for w=2, black out to 2.0 and white out to 1.0.
    for (int pass = 0; pass < 2; ++pass)
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
          if (Dist(x + 0.5, y + 0.5, a, b) <= (pass == 0 ? w / 2 + 1 : w / 2)) px[y][x] = pass == 0 ? kBlack : kWhite;
  }
  // The same two passes as Stroke, measured from the circle of radius r around c.
  void Ring(Pt c, double r, double w) {
    for (int pass = 0; pass < 2; ++pass)
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
          if (std::abs(std::hypot(x + 0.5 - c.x, y + 0.5 - c.y) - r) <= (pass == 0 ? w / 2 + 1 : w / 2))
            px[y][x] = pass == 0 ? kBlack : kWhite;
  }
  // A double-headed arrow from a to b.
  void Arrow(Pt a, Pt b, bool both = true) {
    // (ux, uy) is the unit direction from a to b. The shaft is pulled 4 pixels in from each end,
    // so it ends inside the heads.
    const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy), ux = dx / l, uy = dy / l;
    Stroke({a.x + ux * 4, a.y + uy * 4}, {b.x - ux * 4, b.y - uy * 4}, 2);
    auto head = [&](Pt tip, double sx, double sy) {
      // A triangle with its point at tip and its base 7 pixels back, 5 pixels to each side. For
      // direction (1,0) and tip (29,16) the corners are (22,21) and (22,11).
      Fill({tip, {tip.x - sx * 7 - sy * 5, tip.y - sy * 7 + sx * 5}, {tip.x - sx * 7 + sy * 5, tip.y - sy * 7 - sx * 5}});
    };
    head(b, ux, uy);
    // With both false only b gets a head.
    if (both) head(a, -ux, -uy);
  }
  // The header "32 32 3 1" gives width, height, colour count and characters per pixel; each row is
  // quoted, with a comma after every row but the last.
  std::string Xpm() const {
    std::string s = "/* XPM */\nstatic const char* pointer[] = {\n\"32 32 3 1\",\n\"  c None\",\n\". c #000000\",\n\"X c #FFFFFF\",\n";
    for (int y = 0; y < kSize; ++y) {
      s += '"';
      s.append(px[y].begin(), px[y].end());
      s += y + 1 < kSize ? "\",\n" : "\"\n";
    }
    return s + "};\n";
  }
};

// The plain arrow in pixel coordinates, point at top left; cases 1, 9 and 13 reuse it.
const Poly kArrow = {{1, 1}, {1, 22}, {6, 17}, {10, 26}, {13, 25}, {9, 16}, {16, 16}};

}  // namespace

// Some numbers share a picture (2 and 17, 8 and 14); a number without a case returns an empty
// string.
std::string PointerXpm(int n) {
  Picture p;
  switch (n) {
    case 1:  // arrow
      p.Fill(kArrow);
      break;
    case 2:  // not allowed
    case 17:  // no drop
      p.Ring({16, 16}, 10, 3);
      p.Stroke({9, 9}, {23, 23}, 3);
      break;
    case 3:  // hand: the pointing finger, the fist below it
      p.Fill({{12, 1}, {16, 1}, {16, 12}, {25, 13}, {26, 26}, {22, 30}, {12, 30}, {7, 22}, {5, 15}, {8, 14}, {12, 18}});
      break;
    case 4:  // size north-east / south-west
      p.Arrow({5, 27}, {27, 5});
      break;
    case 5:  // size north-west / south-east
      p.Arrow({5, 5}, {27, 27});
      break;
    case 6:  // text beam
      p.Stroke({16, 4}, {16, 28}, 1);
      p.Stroke({11, 4}, {21, 4}, 1);
      p.Stroke({11, 28}, {21, 28}, 1);
      break;
    case 7:  // cross
      p.Stroke({16, 3}, {16, 29}, 1);
      p.Stroke({3, 16}, {29, 16}, 1);
      break;
    case 8:  // hourglass
    case 14:  // database wait
      p.Fill({{8, 3}, {24, 3}, {17, 16}, {24, 29}, {8, 29}, {15, 16}});
      break;
    case 9:  // application starting: arrow with a small hourglass
      p.Fill(kArrow);
      p.Fill({{19, 18}, {29, 18}, {25, 24}, {29, 30}, {19, 30}, {23, 24}});
      break;
    case 10:  // vertical split
      p.Stroke({4, 14}, {28, 14}, 1);
      p.Stroke({4, 18}, {28, 18}, 1);
      p.Arrow({16, 11}, {16, 2}, false);
      p.Arrow({16, 21}, {16, 30}, false);
      break;
    case 11:  // size north-south
      p.Arrow({16, 3}, {16, 29});
      break;
    case 12:  // up arrow
      p.Arrow({16, 30}, {16, 2}, false);
      break;
    case 13:  // drag: arrow with a box
      p.Fill(kArrow);
      p.Fill({{18, 20}, {30, 20}, {30, 30}, {18, 30}});
      break;
    case 15:  // size all
      p.Arrow({16, 3}, {16, 29});
      p.Arrow({3, 16}, {29, 16});
      break;
    case 16:  // horizontal split
      p.Stroke({14, 4}, {14, 28}, 1);
      p.Stroke({18, 4}, {18, 28}, 1);
      p.Arrow({11, 16}, {2, 16}, false);
      p.Arrow({21, 16}, {30, 16}, false);
      break;
    case 18:  // size west-east
      p.Arrow({3, 16}, {29, 16});
      break;
    default:
      return {};
  }
  return p.Xpm();
}

}  // namespace vdjtool
