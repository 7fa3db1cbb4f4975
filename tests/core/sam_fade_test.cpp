// SAM window arithmetic: opacity from the scroll bar and the 17 steps of a fade.
#include <gtest/gtest.h>

#include "console/sam_fade.h"

using namespace vdj;

TEST(SamFade, OpacityFromTransparency) {
  // Each pair is a transparency and the opacity expected from it. 300 gives the same 63 as 192,
  // and -5 gives the same 255 as 0, so input past either end lands on those values.
  for (auto [transparency, opacity] : {std::pair{192, 63}, {0, 255}, {64, 191}, {300, 63}, {-5, 255}})
    EXPECT_EQ(SamOpacity(transparency), opacity) << transparency;
}

TEST(SamFade, OutFrom255AndBackIn) {
  const auto out = BlendSteps(255, false);
  ASSERT_EQ(out.size(), 17u);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Fading out from 255 moves 15 per step. Step 0 is 240 and step 16 is 240 - 15 × 16 = 0.
    EXPECT_EQ(out[i].Value, 240 - 15 * static_cast<int>(i));
    EXPECT_EQ(out[i].Direction, 0);
  }
  const auto in = BlendSteps(0, true);
  ASSERT_EQ(in.size(), 17u);
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(in[i].Value, 15 + 15 * static_cast<int>(i));
  EXPECT_EQ(in.front().Direction, 0) << "the first step still sees the direction of the thread's start";
  EXPECT_EQ(in.back().Direction, 1);
  EXPECT_TRUE(FadeInFrom(0));
  EXPECT_FALSE(FadeInFrom(255));
  EXPECT_FALSE(FadeInFrom(128));
}

TEST(SamFade, FinishedFadesAndOddStartsStayInRange) {
  // A fade already at its end yields no steps, and a start of 1 fading out yields none either.
  EXPECT_TRUE(BlendSteps(255, true).empty());
  EXPECT_TRUE(BlendSteps(0, false).empty());
  EXPECT_TRUE(BlendSteps(1, false).empty());
  // A fade in from 250 takes a single step straight to 255.
  const auto odd = BlendSteps(250, true);
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(odd[0].Value, 255);
  // An out fade from 7 still ends exactly at 0.
  EXPECT_EQ(BlendSteps(7, false).back().Value, 0);
}
