// Fixture library index: the cache text survives odd names and old file times; a damaged cache is ignored.
#include <gtest/gtest.h>

#include "devices/fixture_library.h"

using namespace vdj;

TEST(FixtureIndex, CacheRoundTripAndDamage) {
  FixtureEntry a;
  a.path = "/lib/Maker\tX/a\\b.qxf";
  a.size = 1234;
  a.mtime = -5'000'000'000'000'000'000;  // file times before the clock's epoch are negative
  a.summary = {"Maker\nwith line", "Model \"Q\"", "Moving Head", {{"Standard", 16, true}, {"", 3, false}}};
  FixtureEntry b;
  b.path = "/lib/broken.qxf";
  b.error = "line 1: cut";
  const std::string text = SerialiseFixtureIndex({a, b});
  const std::vector<FixtureEntry> back = ParseFixtureIndex(text);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].path, a.path);
  EXPECT_EQ(back[0].mtime, a.mtime);
  EXPECT_EQ(back[0].size, a.size);
  EXPECT_EQ(back[0].summary.maker, a.summary.maker);
  ASSERT_EQ(back[0].summary.modes.size(), 2u);
  EXPECT_EQ(back[0].summary.modes[0].channels, 16);
  EXPECT_TRUE(back[0].summary.modes[0].hasPanTilt);
  EXPECT_EQ(back[1].error, b.error);

  const std::string damaged[] = {"", "other header\n", text.substr(0, text.find('\n') + 12), text + "x\t1\n",
                                 "VDJ fixture index 1\np\t1\t2\t\tm\tm\tt\t5\tonly one mode\t1\t0\n"};
  for (const std::string& d : damaged) EXPECT_TRUE(ParseFixtureIndex(d).empty()) << d;
}
