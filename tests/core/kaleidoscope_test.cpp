// Kaleidoscope: mirror table, bounce, trail colours, colour glide and the analyser hand-over.
#include <gtest/gtest.h>

#include <deque>

#include "console/kaleidoscope.h"

using namespace vdj;

namespace {

// Random numbers from a list, then counting up.
struct Script {
  std::deque<int> values;
  int counter = 0;
  // The lambda captures this, so the Script must outlive the Kaleidoscope that holds it. values
  // may be refilled between steps to steer the next draws.
  Kaleidoscope::Random fn() {
    return [this](int n) {
      if (values.empty()) return counter++ % n;
      const int v = values.front();
      values.pop_front();
      return v % n;
    };
  }
};

// Adds the three low bytes, so a pure colour, or a glide between two pure colours, sums to 255.
int Channels(std::uint32_t c) { return static_cast<int>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)); }

}  // namespace

// The x coordinates of mirrored copies add up to 276 (10 + 266) and the y coordinates to 124 (20 +
// 104). Copies 4 to 7 also swap x and y, so {20, 10} mirrors to 256 and 114. Velocities flip and
// swap the same way.
TEST(Kaleidoscope, MirrorTable) {
  const KPoint p{10, 20}, d{2, -1};
  const KPoint expected[8] = {{10, 20}, {266, 20}, {10, 104}, {266, 104}, {20, 10}, {256, 10}, {20, 114}, {256, 114}};
  const KPoint velocity[8] = {{2, -1}, {-2, -1}, {2, 1}, {-2, 1}, {-1, 2}, {1, 2}, {-1, -2}, {1, -2}};
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(Kaleidoscope::Mirror(c, p).x, expected[c].x) << c;
    EXPECT_EQ(Kaleidoscope::Mirror(c, p).y, expected[c].y) << c;
    EXPECT_EQ(Kaleidoscope::MirrorVelocity(c, d).x, velocity[c].x) << c;
    EXPECT_EQ(Kaleidoscope::MirrorVelocity(c, d).y, velocity[c].y) << c;
  }
}

// Vertex 0 sits at x 276 moving right, so it turns back within the step. A drawn value of newSpeed
// - 1 gives a speed of newSpeed, and its y moves on to 61 untouched. Vertex 1 turns on both axes,
// taking speeds 1 and 2, and vertex 2 turns at y 124. Every copy of vertex 0 must equal Mirror
// applied to copy 0.
TEST(Kaleidoscope, BouncesBeforeLeavingAndCopiesFollow) {
  for (int newSpeed : {1, 2}) {
    Script s;
    Kaleidoscope k(s.fn());
    k.SetVertex(0, {276, 60}, {2, 1}, {1, 1});
    k.SetVertex(1, {0, 0}, {1, 2}, {-1, -1});
    k.SetVertex(2, {100, 124}, {1, 1}, {1, 1});
    s.values = {newSpeed - 1, 0, 1, 0};  // new speeds: vertex 0 x; vertex 1 x, y; vertex 2 y
    k.Step();
    EXPECT_EQ(k.Position(0, 0, 0).x, 276 - newSpeed);
    EXPECT_EQ(k.Position(0, 0, 0).y, 61);
    EXPECT_EQ(k.Velocity(0, 0).x, -newSpeed);
    EXPECT_EQ(k.Position(1, 0, 0).x, 1);
    EXPECT_EQ(k.Position(1, 0, 0).y, 2);
    EXPECT_EQ(k.Position(2, 0, 0).y, 123);
    for (int c = 0; c < 8; ++c) {
      const KPoint m = Kaleidoscope::Mirror(c, k.Position(0, 0, 0));
      EXPECT_EQ(k.Position(0, c, 0).x, m.x);
      EXPECT_EQ(k.Position(0, c, 0).y, m.y);
    }
  }
}

TEST(Kaleidoscope, TrailColourOfAge) {
  EXPECT_EQ(Kaleidoscope::AgedColour(kPureRed, 19), 13u);
  EXPECT_EQ(Kaleidoscope::AgedColour(0x00FF80, 0), 0x00FF80u);
  EXPECT_EQ(Kaleidoscope::AgedColour(10, 1), 10u);  // 0.5 rounds to 0
  EXPECT_EQ(Kaleidoscope::AgedColour(30, 1), 28u);  // 1.5 rounds to 2
  // At age 10 each channel is halved: 0x64 (100) becomes 0x32 (50) and 0x32 (50) becomes 0x19
  // (25).
  EXPECT_EQ(Kaleidoscope::AgedColour(0x643200, 10), 0x321900u);
}

// Every step of the glide keeps red plus green at 255, and green is only reached at step 255. A
// new target is then drawn, and step 256 starts moving towards blue, whose channel is the high
// byte.
TEST(Kaleidoscope, RedToGreenIn255TicksThenANewTarget) {
  Script s;
  Kaleidoscope k(s.fn());
  k.SetColours(kPureRed, kPureGreen);
  for (int v = 0; v < 3; ++v) k.SetVertex(v, {100, 60}, {0, 0}, {1, 1});  // no bounce draws a number
  for (int t = 1; t < 255; ++t) {
    k.Step();
    ASSERT_EQ(Channels(k.TrailColour()), 255);
    ASSERT_NE(k.TrailColour(), kPureGreen);
  }
  s.values = {1, 2};  // green again is refused, blue taken
  k.Step();
  EXPECT_EQ(k.TrailColour(), kPureGreen);
  EXPECT_EQ(k.TargetColour(), kPureBlue);
  k.Step();
  EXPECT_EQ(k.TrailColour(), 0x01FE00u);  // blue 1, green 254
}

// Each step returns 8 erase entries in colour 0, then 8 entries per trail point that existed
// before the step. Once the trail is full at 20, that is 8 + 160 = 168.
TEST(Kaleidoscope, TrailGrowsToTwentyOldestErasedFirst) {
  Kaleidoscope k;
  for (int t = 1; t <= 25; ++t) {
    const int before = k.TrailLength();
    const auto& d = k.Step();
    ASSERT_EQ(d.size(), static_cast<std::size_t>(8 + 8 * before));
    for (int c = 0; c < 8; ++c) ASSERT_EQ(d[static_cast<std::size_t>(c)].colour, 0u);
    EXPECT_EQ(d.back().colour, k.TrailColour()) << "the newest is drawn last, unfaded";
  }
  EXPECT_EQ(k.TrailLength(), 20);
}

// While the first argument is true, nothing is drawn. The first tick after it turns false returns
// ClearAnalyser instead of drawing, and leaves the trail and the positions unchanged. A false
// second argument draws nothing. Only the next plain tick grows the trail again.
TEST(Kaleidoscope, WaitsForTheAnalyserAndClearsItOnce) {
  Kaleidoscope k;
  EXPECT_EQ(k.Tick(false, true), Kaleidoscope::TickAction::Drew);
  EXPECT_EQ(k.Tick(false, true), Kaleidoscope::TickAction::Drew);
  const int length = k.TrailLength();
  const KPoint kept = k.Position(0, 0, 0);
  EXPECT_EQ(k.Tick(true, true), Kaleidoscope::TickAction::None);
  EXPECT_EQ(k.Tick(true, true), Kaleidoscope::TickAction::None);
  EXPECT_EQ(k.Tick(false, true), Kaleidoscope::TickAction::ClearAnalyser);
  EXPECT_EQ(k.TrailLength(), length);
  EXPECT_EQ(k.Position(0, 0, 0).x, kept.x);
  EXPECT_EQ(k.Tick(false, false), Kaleidoscope::TickAction::None);
  EXPECT_EQ(k.Tick(false, true), Kaleidoscope::TickAction::Drew);
  EXPECT_EQ(k.TrailLength(), length + 1);
}
