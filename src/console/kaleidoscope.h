// The kaleidoscope: a triangle mirrored eight times, with fading trails and a colour glide between pure colours.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace vdj {

inline constexpr int kKaleidoscopeW = 277;  // the analyser display's size
inline constexpr int kKaleidoscopeH = 125;
inline constexpr int kTrailMax = 20;
inline constexpr int kMirrorCopies = 8;
inline constexpr std::uint32_t kPureRed = 0x0000FF, kPureGreen = 0x00FF00, kPureBlue = 0xFF0000;

struct KPoint {
  int x = 0, y = 0;
};
// A closed triangle in colour 0x00BBGGRR (0 = black, the erase colour).
struct KTriangle {
  std::array<KPoint, 3> v;
  std::uint32_t colour = 0;
};

class Kaleidoscope {
 public:
  // random(n): a uniform integer 0..n-1. The default is seeded from the clock.
  using Random = std::function<int(int n)>;
  explicit Kaleidoscope(Random random = {});

  // Copy c (0..7) of a point of copy 0, and of a velocity.
  static KPoint Mirror(int c, KPoint p);
  static KPoint MirrorVelocity(int c, KPoint d);
  // The trail colour of age a: each channel less round(channel x a / 20), halves to even.
  static std::uint32_t AgedColour(std::uint32_t colour, int age);

  enum class TickAction { None, ClearAnalyser, Drew };
  // Timer1Timer: waits while the analyser runs, clears its display once when it stops, draws when active.
  TickAction Tick(bool analyserRunning, bool active);
  // Steps 4..10 of a tick; the triangles to draw in order (the erase first, then the trail oldest first).
  const std::vector<KTriangle>& Step();
  const std::vector<KTriangle>& LastDrawing() const { return drawing_; }

  // State, for the window and tests.
  int TrailLength() const { return trailLength_; }
  std::uint32_t TrailColour() const { return trailColour_; }
  std::uint32_t TargetColour() const { return targetColour_; }
  bool AnalyserWasRunning() const { return analyserWasRunning_; }
  // Copy c of vertex v at history entry k (0 = newest), and copy c's velocity.
  KPoint Position(int v, int c, int k) const { return Mirror(c, history_[v][k]); }
  KPoint Velocity(int v, int c) const { return MirrorVelocity(c, Velocity0(v)); }
  // Puts copy 0 of vertex v at (x, y) with speeds and signs; the copies follow.
  void SetVertex(int v, KPoint p, KPoint speed, KPoint sign);
  void SetColours(std::uint32_t trail, std::uint32_t target);

 private:
  KPoint Velocity0(int v) const { return {speed_[v].x * sign_[v].x, speed_[v].y * sign_[v].y}; }
  void ChooseTarget();
  void AddTriangles(int k, std::uint32_t colour);
  int Speed() { return random_(2) + 1; }
  int Sign() { return random_(100) + 1 <= 50 ? -1 : 1; }

  Random random_;
  std::array<std::array<KPoint, kTrailMax>, 3> history_{};  // copy 0 only; the copies follow the mirror table
  std::array<KPoint, 3> speed_{};
  std::array<KPoint, 3> sign_{};
  int trailLength_ = 1;
  std::uint32_t trailColour_ = kPureRed;
  std::uint32_t targetColour_ = kPureGreen;
  std::uint32_t colourInc_ = 0x100, colourDec_ = 1;
  bool analyserWasRunning_ = false;
  std::vector<KTriangle> drawing_;
};

}  // namespace vdj
