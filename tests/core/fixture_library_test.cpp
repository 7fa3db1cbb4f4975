// Fixture library index: the cache text survives odd names and old file times; a damaged cache is ignored.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>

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
                                 text.substr(0, text.find('\n') + 1) + "p\t1\t2\t\tm\tm\tt\t5\tonly one mode\t1\t0\n"};
  for (const std::string& d : damaged) EXPECT_TRUE(ParseFixtureIndex(d).empty()) << d;
}

namespace {

struct TempFolder {
  std::filesystem::path dir;
  TempFolder() {
    char tmpl[] = "/tmp/vdj_fixture_library_XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
};

}  // namespace

// Fixture files written on Windows declare their encoding: the browser lists the names as they
// are meant, and a cache that a reader of UTF-8 only filled is not trusted for them.
TEST(FixtureIndex, NamesAreReadInTheDeclaredEncodingAndOldCachesAreReadAgain) {
  TempFolder lib;
  lib.Write("latin1.qxf",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<FixtureDefinition><Manufacturer>Sp\xF6t</Manufacturer>"
            "<Model>M\xFCller</Model><Type>Dimmer</Type><Channel Name='D' Preset='IntensityDimmer'/>"
            "<Mode Name='Gr\xF6\xDF'><Channel Number='0'>D</Channel></Mode></FixtureDefinition>\n");
  lib.Write("cp1252.qxf",
            "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n<FixtureDefinition><Manufacturer>\x80uro"
            "</Manufacturer><Model>Bar</Model><Channel Name='D' Preset='IntensityDimmer'/>"
            "<Mode Name='m'><Channel Number='0'>D</Channel></Mode></FixtureDefinition>\n");
  const std::string cache = (lib.dir / "cache" / "index").string();

  auto load = [&](FixtureIndexStats& stats) {
    FixtureLibrary library;
    stats = library.Load({lib.dir.string()}, cache);
    std::map<std::string, FixtureEntry> byMaker;
    for (const FixtureEntry& e : library.entries()) {
      EXPECT_EQ(e.error, "") << e.path;
      byMaker[e.summary.maker] = e;
    }
    return byMaker;
  };
  FixtureIndexStats stats;
  auto entries = load(stats);
  ASSERT_EQ(entries.count("Spöt"), 1u);
  EXPECT_EQ(entries["Spöt"].summary.model, "Müller");
  ASSERT_EQ(entries["Spöt"].summary.modes.size(), 1u);
  EXPECT_EQ(entries["Spöt"].summary.modes[0].name, "Größ");
  EXPECT_EQ(entries.count("€uro"), 1u);
  EXPECT_EQ(stats.parsed, 2);

  // A cache as an older reader left it: same sizes and times, the names garbled.
  std::string text;
  {
    std::ifstream in(cache, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const auto firstLine = text.find('\n');
  ASSERT_NE(firstLine, std::string::npos);
  text = "VDJ fixture index 1" + text.substr(firstLine);
  for (std::size_t at; (at = text.find("Spöt")) != std::string::npos;) text.replace(at, 5, "Sp?t");
  std::ofstream(cache, std::ios::binary | std::ios::trunc) << text;

  entries = load(stats);
  EXPECT_EQ(stats.cached, 0);
  EXPECT_EQ(stats.parsed, 2);
  EXPECT_EQ(entries.count("Spöt"), 1u);
  EXPECT_EQ(entries.count("Sp?t"), 0u);
  // Written again by this reader, it serves the next start.
  load(stats);
  EXPECT_EQ(stats.cached, 2);
}
