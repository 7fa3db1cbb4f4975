// vdj-tool device import-qxf on small fixture definitions written for these tests, and on hostile ones.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tool_run.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using vdjtest::ToolResult;

// Each test gets a scratch directory named by process id. SetUp deletes leftovers from an earlier
// run before creating it, and TearDown deletes it afterwards.
class ImportQxf : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vdj_import_qxf_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }

  // The import summary arrives on stdout as JSON, while warnings, notes and errors go to the
  // stderr file.
  ToolResult Tool(const std::string& args) { return vdjtest::RunToolSplit(args, Path("stderr.txt")); }

  // Imports `qxf` and returns the import summary and the dump of the device file.
  void Import(const std::string& qxf, const std::string& extra, json& summary, json& dump) {
    Write("in.qxf", qxf);
    // The old output is removed first, so the dump below can only read the file this import wrote.
    fs::remove(dir / "out.VTDJ");
    ToolResult r = Tool("device import-qxf " + Path("in.qxf") + " " + extra + " -o " + Path("out.VTDJ"));
    // An ASSERT here leaves only Import, not the calling test. A caller that must stop after a
    // failed import has to check HasFatalFailure itself, as the encoding test does.
    ASSERT_EQ(r.status, 0) << r.err;
    summary = json::parse(r.out);
    r = Tool("device dump " + Path("out.VTDJ"));
    ASSERT_EQ(r.status, 0) << r.err;
    dump = json::parse(r.out);
  }

  fs::path dir;
};

// Collects each channel's function code in channel order. Channels without a code give 0.
std::vector<int> Functions(const json& dump) {
  std::vector<int> f;
  for (const json& c : dump["Channels"]) f.push_back(c["Function"].get<int>());
  return f;
}

// A moving head in the newer style: groups with byte numbers, presets, two modes.
const char* kSpot = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE FixtureDefinition>
<FixtureDefinition xmlns="http://www.qlcplus.org/FixtureDefinition">
 <Creator><Name>test</Name><Version>1</Version><Author>tests</Author></Creator>
 <Manufacturer>Test Maker</Manufacturer>
 <Model>Spot 250</Model>
 <Type>Moving Head</Type>
 <Channel Name="Pan"><Group Byte="0">Pan</Group><Capability Min="0" Max="255">Pan 0-540</Capability></Channel>
 <Channel Name="Pan fine"><Group Byte="1">Pan</Group></Channel>
 <Channel Name="Tilt" Preset="PositionTilt"/>
 <Channel Name="Tilt fine" Preset="PositionTiltFine"/>
 <Channel Name="Speed"><Group Byte="0">Speed</Group><Capability Min="0" Max="255">Fast to slow</Capability></Channel>
 <Channel Name="Dimmer" Preset="IntensityMasterDimmer"/>
 <Channel Name="Shutter">
  <Group Byte="0">Shutter</Group>
  <Capability Min="0" Max="7">Closed</Capability>
  <Capability Min="8" Max="15">Open</Capability>
  <Capability Min="16" Max="255" Preset="StrobeSlowToFast">Strobe slow to fast</Capability>
 </Channel>
 <Channel Name="Colour">
  <Group Byte="0">Colour</Group>
  <Capability Min="0" Max="9" Preset="ColorMacro" Res1="#ffffff">White</Capability>
  <Capability Min="10" Max="19" Preset="ColorMacro" Res1="#ff0000">Red</Capability>
  <Capability Min="128" Max="255">Rainbow effect with a very long description text</Capability>
 </Channel>
 <Channel Name="Gobo">
  <Group Byte="0">Gobo</Group>
  <Capability Min="0" Max="7">Open</Capability>
  <Capability Min="8" Max="15" Res1="gobo1.svg">Gobo 1</Capability>
 </Channel>
 <Channel Name="Reset"><Group Byte="0">Maintenance</Group><Capability Min="0" Max="255">Reset &amp; lamp</Capability></Channel>
 <Mode Name="Standard">
  <Channel Number="0">Pan</Channel>
  <Channel Number="1">Pan fine</Channel>
  <Channel Number="2">Tilt</Channel>
  <Channel Number="3">Tilt fine</Channel>
  <Channel Number="4">Speed</Channel>
  <Channel Number="5">Dimmer</Channel>
  <Channel Number="6">Shutter</Channel>
  <Channel Number="7">Colour</Channel>
  <Channel Number="8">Gobo</Channel>
  <Channel Number="9">Reset</Channel>
 </Mode>
 <Mode Name="Basic">
  <Channel Number="0">Pan</Channel>
  <Channel Number="1">Tilt</Channel>
  <Channel Number="2">Dimmer</Channel>
 </Mode>
 <Physical><Bulb Type="LED" Lumens="0" ColourTemperature="0"/><Dimensions Weight="5" Width="300" Height="400" Depth="200"/></Physical>
</FixtureDefinition>
)";

// An LED bar in the older style: intensity groups with a colour element, and presets.
const char* kBar = R"(<?xml version="1.0" encoding="UTF-8"?>
<FixtureDefinition>
 <Manufacturer>Test Maker</Manufacturer>
 <Model>Bar 3 x RGBW</Model>
 <Channel Name="Master"><Group Byte="0">Intensity</Group></Channel>
 <Channel Name="Red 1"><Group Byte="0">Intensity</Group><Colour>Red</Colour></Channel>
 <Channel Name="Green 1"><Group Byte="0">Intensity</Group><Colour>Green</Colour></Channel>
 <Channel Name="Blue 1"><Group Byte="0">Intensity</Group><Colour>Blue</Colour></Channel>
 <Channel Name="White 1"><Group Byte="0">Intensity</Group><Colour>White</Colour></Channel>
 <Channel Name="Red 2" Preset="IntensityRed"/>
 <Channel Name="Green 2" Preset="IntensityGreen"/>
 <Channel Name="Blue 2" Preset="IntensityBlue"/>
 <Channel Name="White 2" Preset="IntensityWhite"/>
 <Channel Name="Red 3" Preset="IntensityRed"/>
 <Channel Name="Green 3" Preset="IntensityGreen"/>
 <Channel Name="Blue 3" Preset="IntensityBlue"/>
 <Channel Name="Amber 3" Preset="IntensityAmber"/>
 <Channel Name="Strobe" Preset="ShutterStrobeSlowFast"/>
 <Mode Name="14 channel">
  <Channel Number="0">Master</Channel><Channel Number="1">Red 1</Channel><Channel Number="2">Green 1</Channel>
  <Channel Number="3">Blue 1</Channel><Channel Number="4">White 1</Channel><Channel Number="5">Red 2</Channel>
  <Channel Number="6">Green 2</Channel><Channel Number="7">Blue 2</Channel><Channel Number="8">White 2</Channel>
  <Channel Number="9">Red 3</Channel><Channel Number="10">Green 3</Channel><Channel Number="11">Blue 3</Channel>
  <Channel Number="12">Amber 3</Channel><Channel Number="13">Strobe</Channel>
 </Mode>
</FixtureDefinition>
)";

// A PAR with a gap in its mode, a name outside ASCII, references and a comment.
const char* kPar = "<?xml version='1.0'?>\n"
                   "<!-- written for the tests -->\n"
                   "<q:FixtureDefinition xmlns:q='urn:x'>\n"
                   " <q:Manufacturer>Caf\xC3\xA9 &#x26; Co</q:Manufacturer>\n"
                   " <q:Model><![CDATA[Par <56>]]></q:Model>\n"
                   " <q:Channel Name='Dim'><q:Group Byte='0'>Intensity</q:Group>"
                   "<q:Capability Min='0' Max='255'>Dimmer &lt;0-100%&gt;</q:Capability></q:Channel>\n"
                   " <q:Channel Name='R' Preset='IntensityRed'/>\n"
                   " <q:Mode Name='m'><q:Channel Number='0'>Dim</q:Channel><q:Channel Number='2'>R</q:Channel>"
                   "<q:Channel Number='3'>Ghost</q:Channel></q:Mode>\n"
                   "</q:FixtureDefinition>\n";

}  // namespace

// Imports kSpot, first with its first mode and then with --mode Basic.
TEST_F(ImportQxf, MovingHeadMapsMovementDimmerShutterWheels) {
  json s, d;
  Import(kSpot, "", s, d);
  EXPECT_EQ(d["DeviceName"], "Test Maker");
  // A fixture with several modes gets the mode name in parentheses after the model. Compare the
  // single-mode bar below, whose name has no mode.
  EXPECT_EQ(d["DeviceType"], "Spot 250 (Standard)");
  EXPECT_EQ(s["Mode"], "Standard");
  ASSERT_EQ(d["ChannelCount"], 10);
  // Horizontal (the fixture's Pan) is code 1 here, vertical (its Tilt) code 2.
  EXPECT_EQ(Functions(d), (std::vector<int>{1, 3, 2, 4, 0, 5, 7, 10, 8, 0}));
  const json& ch = d["Channels"];
  EXPECT_EQ(ch[0]["Name"], "Pan");
  // Movement and the dimmer glide under "Blend Time"; fine bytes, speed, wheels and the shutter jump.
  std::vector<int> active;
  for (const json& c : ch) active.push_back(c["Active"].get<int>());
  EXPECT_EQ(active, (std::vector<int>{1, 0, 1, 0, 0, 1, 0, 0, 0, 0}));
  // Movement rests in the centre, the dimmer at 0 (dark), so the shutter may stay open.
  EXPECT_EQ(ch[0]["Ranges"][0]["Value"], 128);
  EXPECT_EQ(ch[0]["Ranges"][0]["IsDefault"], 1);
  // A dimmer with a single 0..255 capability becomes one range named after the channel, resting at
  // 0. Its Picture is the channel's own, whatever number that is.
  EXPECT_EQ(ch[5]["Ranges"][0], json({{"Name", "Dimmer"}, {"Picture", ch[5]["Picture"]}, {"From", 0}, {"To", 255},
                                      {"Value", 0}, {"IsDefault", 1}}));
  // Each of the three shutter capabilities becomes a range. "Open" (8..15) is the default rather
  // than "Closed", because the dark dimmer already keeps the device from sending light.
  ASSERT_EQ(ch[6]["RangeCount"], 3);
  EXPECT_EQ(ch[6]["Ranges"][0]["IsDefault"], 0);
  EXPECT_EQ(ch[6]["Ranges"][1]["Name"], "Open");
  EXPECT_EQ(ch[6]["Ranges"][1]["IsDefault"], 1);
  EXPECT_EQ(ch[6]["Ranges"][2]["From"], 16);
  EXPECT_EQ(ch[6]["Ranges"][2]["To"], 255);
  // Names are cut to 35 characters.
  EXPECT_EQ(ch[7]["Ranges"][2]["Name"], std::string("Rainbow effect with a very long description text").substr(0, 35));
  // The character entity &amp; is decoded to "&".
  EXPECT_EQ(ch[9]["Ranges"][0]["Name"], "Reset & lamp");
  // Unmapped channels are reported and kept as plain channels.
  ASSERT_EQ(s["Unmapped"].size(), 2u);
  // Unmapped channels are reported with 1-based numbers, so Speed, the fifth channel, is 5.
  EXPECT_EQ(s["Unmapped"][0]["Channel"], 5);
  EXPECT_EQ(s["Unmapped"][0]["Name"], "Speed");
  EXPECT_EQ(s["Unmapped"][1]["Name"], "Reset");
  // A picture per function, shared by channels of the same function; a device picture.
  EXPECT_EQ(d["ChannelPictures"], 9);
  EXPECT_EQ(ch[4]["Picture"], ch[9]["Picture"]);
  EXPECT_GT(d["Picture"]["bytes"].get<int>(), 0);
  EXPECT_EQ(d["Picture"]["width"], 160);
  // Importing a fixture never creates programs.
  EXPECT_TRUE(d["Programs"].empty());

  // The Basic mode maps its three channels to codes 1, 2 and 5 and leaves nothing unmapped.
  Import(kSpot, "--mode Basic", s, d);
  EXPECT_EQ(d["DeviceType"], "Spot 250 (Basic)");
  EXPECT_EQ(Functions(d), (std::vector<int>{1, 2, 5}));
  EXPECT_TRUE(s["Unmapped"].empty());
}

TEST_F(ImportQxf, ColourIntensitiesFillColourGroups) {
  json s, d;
  Import(kBar, "", s, d);
  EXPECT_EQ(d["DeviceType"], "Bar 3 x RGBW");  // one mode: no mode in the name
  // The older Group-plus-Colour form and the Intensity presets both map to colour codes: the first
  // three colour sets give 11 to 14, 15 to 18 and 19 to 21. The master is 5, amber has no code
  // (0), and the strobe is 6.
  EXPECT_EQ(Functions(d), (std::vector<int>{5, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 0, 6}));
  // Every intensity glides, the amber kept without a code too; the strobe jumps.
  for (int c = 0; c < 13; ++c) EXPECT_EQ(d["Channels"][c]["Active"], 1) << c;
  EXPECT_EQ(d["Channels"][13]["Active"], 0);
  // Colour intensities rest at 0, like the dimmer.
  EXPECT_EQ(d["Channels"][1]["Ranges"][0]["Value"], 0);
  ASSERT_EQ(s["Unmapped"].size(), 1u);
  EXPECT_EQ(s["Unmapped"][0]["Name"], "Amber 3");
}

TEST_F(ImportQxf, GapsUnknownNamesAndTextForms) {
  json s, d;
  Import(kPar, "", s, d);
  // The UTF-8 letter and the numeric reference &#x26; both come through as text.
  EXPECT_EQ(d["DeviceName"], "Caf\u00e9 & Co");
  // CDATA content is taken literally, angle brackets included.
  EXPECT_EQ(d["DeviceType"], "Par <56>");
  ASSERT_EQ(d["ChannelCount"], 4);
  // The mode uses numbers 0, 2 and 3, so the device gets four channels. The skipped number 1
  // becomes a channel named "unused" with code 0, and "Ghost", which no channel defines, keeps its
  // name with code 0.
  EXPECT_EQ(Functions(d), (std::vector<int>{5, 0, 11, 0}));
  EXPECT_EQ(d["Channels"][0]["Ranges"][0]["Name"], "Dimmer <0-100%>");
  EXPECT_EQ(d["Channels"][1]["Name"], "unused");
  EXPECT_EQ(d["Channels"][3]["Name"], "Ghost");
  ASSERT_EQ(s["Unmapped"].size(), 2u);
  // Both the gap (channel 2) and Ghost (channel 4) count as unmapped. R, at channel 3, maps to
  // code 11.
  EXPECT_EQ(s["Unmapped"][0]["Channel"], 2);
  EXPECT_EQ(s["Unmapped"][1]["Channel"], 4);
  // Running the import again checks that the unmapped channels are also reported on stderr.
  EXPECT_NE(Tool("device import-qxf " + Path("in.qxf") + " -o " + Path("x.VTDJ")).err.find("not mapped"), std::string::npos);
}

// A fixture with one channel per name in `channels` and modes listing the first n of them.
std::string Generated(const std::string& type, int channels, const std::vector<std::pair<std::string, int>>& modes,
                      const std::string& extra = {}) {
  std::string q = "<FixtureDefinition><Manufacturer>Gen</Manufacturer><Model>M</Model><Type>" + type + "</Type>";
  // Every generated channel is in the Effect group.
  for (int i = 0; i < channels; ++i)
    q += "<Channel Name='c" + std::to_string(i) + "'><Group Byte='0'>Effect</Group></Channel>";
  q += extra;
  for (const auto& [name, n] : modes) {
    q += "<Mode Name='" + name + "'>";
    // Mode entries are numbered from 0 and name c0, c1 and so on.
    for (int i = 0; i < n; ++i) q += "<Channel Number='" + std::to_string(i) + "'>c" + std::to_string(i) + "</Channel>";
    q += "</Mode>";
  }
  return q + "</FixtureDefinition>";
}

TEST_F(ImportQxf, ModesOverThirtyTwoChannelsAreRefusedNamingOneThatFits) {
  struct Case {
    const char* name;
    std::string qxf, args, says;
  };
  // Each case gives the expected refusal. When the first mode is too large, the message names the
  // largest mode that fits (24ch, not 12ch). The same happens when the mode asked for is too
  // large. When every mode is over 32 the message says that none fits, and a fixture without modes
  // is judged by its own channel count.
  const Case cases[] = {
      {"first mode of 37", Generated("LED Bar (Pixels)", 37, {{"37ch", 37}, {"12ch", 12}, {"24ch", 24}}), "",
       "mode \"37ch\" has 37 channels, a device holds at most 32: the largest mode that fits is \"24ch\" (24 channels)"},
      {"asked for 37", Generated("Other", 37, {{"4ch", 4}, {"37ch", 37}}), "--mode 37ch",
       "the largest mode that fits is \"4ch\" (4 channels)"},
      {"no mode fits", Generated("Other", 40, {{"40ch", 40}, {"33ch", 33}}), "", "no mode of this fixture fits"},
      {"no modes, 40 channels", Generated("Other", 40, {}), "", "the fixture has 40 channels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("big.qxf", c.qxf);
    const ToolResult r = Tool("device import-qxf " + Path("big.qxf") + " " + c.args + " -o " + Path("big.VTDJ"));
    // `status` is a wait status, so WEXITSTATUS extracts the exit code. A size refusal exits with
    // 1.
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "big.VTDJ"));
  }
  // The mode it names imports whole.
  json s, d;
  // A mode of exactly 32 channels imports in full, with nothing dropped.
  Import(Generated("Other", 37, {{"37ch", 37}, {"32ch", 32}}), "--mode 32ch", s, d);
  EXPECT_EQ(d["ChannelCount"], 32);
  EXPECT_TRUE(s["Dropped"].empty());
}

TEST_F(ImportQxf, MovingHeadTakesTheFirstModeWithPanAndTilt) {
  const std::string move = "<Channel Name='Pan' Preset='PositionPan'/><Channel Name='Tilt' Preset='PositionTilt'/>"
                           "<Channel Name='Dim' Preset='IntensityMasterDimmer'/>";
  auto head = [&](const std::string& type) {
    // These mode entries have no Number attribute, so a channel's position comes from its order.
    // "Dimmer only" comes first but has no Pan and Tilt, "Big" has 40 channels and cannot fit, and
    // "Move" is the first mode that fits and has both.
    return "<FixtureDefinition><Manufacturer>Gen</Manufacturer><Model>Head</Model><Type>" + type + "</Type>" + move +
           "<Mode Name='Dimmer only'><Channel>Dim</Channel></Mode>"
           "<Mode Name='Big'>" + [] { std::string m; for (int i = 0; i < 40; ++i) m += "<Channel>Dim</Channel>"; return m; }() + "</Mode>"
           "<Mode Name='Move'><Channel>Pan</Channel><Channel>Tilt</Channel><Channel>Dim</Channel></Mode>"
           "</FixtureDefinition>";
  };
  json s, d;
  Import(head("Moving Head"), "", s, d);
  EXPECT_EQ(s["Mode"], "Move");
  EXPECT_EQ(Functions(d), (std::vector<int>{1, 2, 5}));
  // Skipping the first mode is reported as exactly one note in the summary.
  ASSERT_EQ(s["Notes"].size(), 1u);
  EXPECT_NE(s["Notes"][0].get<std::string>().find("has no Pan and Tilt"), std::string::npos);
  // The same note also appears on stderr.
  EXPECT_NE(Tool("device import-qxf " + Path("in.qxf") + " -o " + Path("x.VTDJ")).err.find("note: mode \"Dimmer only\""),
            std::string::npos);
  // Asked for by name, or not a moving head: the mode stays as given.
  Import(head("Moving Head"), "--mode 'Dimmer only'", s, d);
  EXPECT_EQ(s["Mode"], "Dimmer only");
  EXPECT_TRUE(s["Notes"].empty());
  // For a fixture that is not a moving head, the first mode is taken even though it has no
  // movement.
  Import(head("Dimmer"), "", s, d);
  EXPECT_EQ(s["Mode"], "Dimmer only");
}

TEST_F(ImportQxf, StoppedDevicesAreDark) {
  // Shutter capabilities as the open library writes them.
  const std::string shutter = "<Channel Name='Shutter'><Group Byte='0'>Shutter</Group>"
                              "<Capability Min='0' Max='7' Preset='ShutterClose'>Closed</Capability>"
                              "<Capability Min='8' Max='15' Preset='ShutterOpen'>Open</Capability>"
                              "<Capability Min='16' Max='255' Preset='StrobeSlowToFast'>Strobe</Capability></Channel>";
  struct Case {
    const char* name;
    std::string channels, mode;
    std::vector<int> defaults;
  };
  // The defaults are collected in channel order. Pan always rests at 128. With a dimmer, the
  // shutter rests open at 8; without a dimmer, it rests closed at 0; an RGB PAR with no dimmer
  // keeps every colour and UV at 0 and the shutter open at 8.
  const Case cases[] = {
      {"spot: dimmer at 0, shutter open", shutter + "<Channel Name='Dim' Preset='IntensityMasterDimmer'/>"
                                                    "<Channel Name='Pan' Preset='PositionPan'/>",
       "<Channel>Pan</Channel><Channel>Dim</Channel><Channel>Shutter</Channel>", {128, 0, 8}},
      {"scanner without a dimmer: shutter closed", shutter + "<Channel Name='Pan' Preset='PositionPan'/>",
       "<Channel>Pan</Channel><Channel>Shutter</Channel>", {128, 0}},
      {"RGB PAR: every colour at 0", "<Channel Name='R' Preset='IntensityRed'/><Channel Name='G' Preset='IntensityGreen'/>"
                                     "<Channel Name='B' Preset='IntensityBlue'/><Channel Name='UV' Preset='IntensityUV'/>" + shutter,
       "<Channel>R</Channel><Channel>G</Channel><Channel>B</Channel><Channel>UV</Channel><Channel>Shutter</Channel>",
       {0, 0, 0, 0, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json s, d;
    // The fixture has no Manufacturer and only a Model, yet it still imports.
    Import("<FixtureDefinition><Model>X</Model>" + c.channels + "<Mode Name='m'>" + c.mode + "</Mode></FixtureDefinition>", "",
           s, d);
    std::vector<int> defaults;
    // Collects the Value of every default range over all channels, in order.
    for (const json& ch : d["Channels"])
      for (const json& r : ch["Ranges"])
        if (r["IsDefault"] == 1) defaults.push_back(r["Value"].get<int>());
    EXPECT_EQ(defaults, c.defaults);
  }
}

TEST_F(ImportQxf, ChannelsWithoutACodeKeepTheirNameAndGlideWhereTheyMixOrSize) {
  const char* qxf = "<FixtureDefinition><Model>Wash</Model>"
                    "<Channel Name='Prism' Preset='PrismEffectOn'/>"
                    "<Channel Name='Focus' Preset='BeamFocusNearFar'/>"
                    "<Channel Name='Zoom'><Group Byte='0'>Beam</Group></Channel>"
                    "<Channel Name='UV' Preset='IntensityUV'/>"
                    "<Channel Name='Amber'><Group Byte='0'>Intensity</Group><Colour>Amber</Colour></Channel>"
                    "<Channel Name='Cyan' Preset='IntensityCyan'/>"
                    "<Channel Name='Magenta' Preset='IntensityMagenta'/>"
                    "<Channel Name='Yellow' Preset='IntensityYellow'/>"
                    "<Channel Name='Pan/Tilt speed' Preset='SpeedPanTiltFastSlow'/>"
                    "<Channel Name='Iris' Preset='ShutterIrisMaxToMin'/>"
                    "<Mode Name='m'><Channel>Prism</Channel><Channel>Focus</Channel><Channel>Zoom</Channel><Channel>UV</Channel>"
                    "<Channel>Amber</Channel><Channel>Cyan</Channel><Channel>Magenta</Channel><Channel>Yellow</Channel>"
                    "<Channel>Pan/Tilt speed</Channel><Channel>Iris</Channel></Mode></FixtureDefinition>";
  json s, d;
  Import(qxf, "", s, d);
  const std::vector<std::string> names = {"Prism", "Focus", "Zoom", "UV", "Amber", "Cyan", "Magenta", "Yellow", "Pan/Tilt speed", "Iris"};
  // None of these channels has a code. Focus, zoom, the colours, UV and the iris still glide,
  // while the prism and the pan/tilt speed jump.
  const std::vector<int> glide = {0, 1, 1, 1, 1, 1, 1, 1, 0, 1};
  ASSERT_EQ(d["ChannelCount"], 10);
  for (int c = 0; c < 10; ++c) {
    SCOPED_TRACE(names[c]);
    EXPECT_EQ(d["Channels"][c]["Function"], 0);
    EXPECT_EQ(d["Channels"][c]["Name"], names[c]);
    EXPECT_EQ(d["Channels"][c]["Ranges"][0]["Name"], names[c]);
    EXPECT_EQ(d["Channels"][c]["Active"], glide[c]);
  }
  // All ten channels are reported as unmapped, because none got a code.
  EXPECT_EQ(s["Unmapped"].size(), 10u);
}

TEST_F(ImportQxf, UnknownModeListsTheModes) {
  Write("in.qxf", kSpot);
  const ToolResult r = Tool("device import-qxf " + Path("in.qxf") + " --mode Extended -o " + Path("out.VTDJ"));
  // An unknown mode name exits with 2, not the 1 used for refused files. The error lists the
  // fixture's modes in file order.
  EXPECT_EQ(WEXITSTATUS(r.status), 2);
  EXPECT_NE(r.err.find("\"Standard\", \"Basic\""), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "out.VTDJ"));
}

TEST_F(ImportQxf, HostileFilesAreRefusedCleanly) {
  std::string deep;
  // 20000 nested opening tags that are never closed.
  for (int i = 0; i < 20000; ++i) deep += "<a>";
  // Nested entities, each expanding to several copies of the one before.
  std::string laughs = "<?xml version='1.0'?><!DOCTYPE x [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;'>]>"
                       "<FixtureDefinition><Model>&b;</Model></FixtureDefinition>";
  std::string manyAttrs = "<FixtureDefinition";
  for (int i = 0; i < 100; ++i) manyAttrs += " a" + std::to_string(i) + "='1'";
  manyAttrs += "/>";
  std::string manyElements = "<FixtureDefinition>";
  for (int i = 0; i < 60000; ++i) manyElements += "<x/>";
  manyElements += "</FixtureDefinition>";
  // 5 MiB of spaces, enough to exceed the 4 MB limit in the last case.
  const std::string big(5u << 20, ' ');
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not xml", "\x89PNG\r\n\x1a\n\0\0\0"},
      {"cut in a tag", std::string(kSpot).substr(0, 700)},
      {"cut in an attribute", "<FixtureDefinition><Channel Name=\"Pan"},
      {"unclosed root", "<FixtureDefinition><Model>x</Model>"},
      {"mismatched end", "<FixtureDefinition><Model>x</Mode></FixtureDefinition>"},
      {"deep nesting", deep},
      {"entity expansion", laughs},
      {"unknown entity", "<FixtureDefinition><Model>&nbsp;</Model></FixtureDefinition>"},
      {"external entity", "<!DOCTYPE x [<!ENTITY e SYSTEM '/etc/hostname'>]><FixtureDefinition><Model>&e;</Model></FixtureDefinition>"},
      {"entity of an external DTD", "<!DOCTYPE x SYSTEM '/etc/hostname'><FixtureDefinition><Model>&e;</Model></FixtureDefinition>"},
      {"parameter entity", "<!DOCTYPE x [<!ENTITY % p SYSTEM '/etc/hostname'> %p;]><FixtureDefinition><Model>m</Model>"
                           "<Channel Name='D' Preset='IntensityDimmer'/><Mode Name='m'><Channel Number='0'>D</Channel>"
                           "</Mode></FixtureDefinition>"},
      {"huge character reference", "<FixtureDefinition><Model>&#99999999999999999999;</Model></FixtureDefinition>"},
      {"other root", "<svg><g/></svg>"},
      {"two roots", "<FixtureDefinition/><FixtureDefinition/>"},
      {"many attributes", manyAttrs},
      {"many elements", manyElements},
      {"channel number too big", "<FixtureDefinition><Mode Name='m'><Channel Number='9999'>x</Channel></Mode></FixtureDefinition>"},
      {"negative channel number", "<FixtureDefinition><Mode Name='m'><Channel Number='-1'>x</Channel></Mode></FixtureDefinition>"},
      {"channel number twice", "<FixtureDefinition><Mode Name='m'><Channel Number='1'>x</Channel><Channel Number='1'>y</Channel></Mode></FixtureDefinition>"},
      {"larger than 4 MB", "<FixtureDefinition>" + big + "</FixtureDefinition>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "bad.VTDJ");
    Write("bad.qxf", c.text);
    const ToolResult r = Tool("device import-qxf " + Path("bad.qxf") + " -o " + Path("bad.VTDJ"));
    // A crash that ends the tool by a signal fails here instead of being read as an exit code.
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by a signal";
    // Every hostile file is refused with exit code 1 and a message, and leaves no device file.
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.err;
    EXPECT_FALSE(r.err.empty());
    EXPECT_FALSE(fs::exists(dir / "bad.VTDJ"));
  }
}

// A fixture written in another encoding: the texts are read as it declares, stored in the show
// files' own encoding, and a NUL byte that slipped into a name is left out.
TEST_F(ImportQxf, DeclaredEncodingsAreHonouredAndNulBytesDropped) {
  // Builds a one-channel fixture whose Manufacturer text and mode name are given as raw bytes,
  // after the given XML declaration.
  auto fixture = [](const std::string& declaration, const std::string& maker, const std::string& mode) {
    return declaration + "<FixtureDefinition><Manufacturer>" + maker + "</Manufacturer><Model>Par</Model>" +
           "<Channel Name='Dimmer' Preset='IntensityDimmer'/><Mode Name='" + mode +
           "'><Channel Number='0'>Dimmer</Channel></Mode></FixtureDefinition>\n";
  };
  // UTF-16 little-endian with its byte order mark, from UTF-8 text of ASCII and Latin-1 letters.
  auto utf16 = [](const std::string& utf8) {
    // The byte order mark for little-endian UTF-16 comes first.
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      unsigned c = static_cast<unsigned char>(utf8[i]);
      // A lead byte of 0xC0 or above starts a two-byte UTF-8 sequence, which is combined into one
      // code point. For example, C3 B6 gives (0x03 << 6) | 0x36 = 0xF6. Each code point is then
      // written low byte first, which covers only code points up to U+07FF.
      if (c >= 0xC0) c = (c & 0x1F) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
      out += static_cast<char>(c & 0xFF);
      out += static_cast<char>(c >> 8);
    }
    return out;
  };
  struct Case {
    const char* what;
    std::string qxf;
    const char* maker;  // as the summary gives it (UTF-8)
    const char* mode;
  };
  // The expected maker and mode are the UTF-8 forms the summary should give. The Windows-1252 mode
  // literal is split because "A" is a hex digit and would otherwise join the "\x93" escape.
  const Case cases[] = {
      {"ISO-8859-1", fixture("<?xml version='1.0' encoding='ISO-8859-1'?>", "Sp\xF6t", "F\xFCnf"), "Spöt", "Fünf"},
      {"Windows-1252", fixture("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "Sp\xF6t \x80", "\x93" "A\x94"),
       "Spöt €", "“A”"},
      {"UTF-16", utf16(fixture("<?xml version='1.0' encoding='UTF-16'?>", "Spöt", "Fünf")), "Spöt", "Fünf"},
      {"NUL byte in a name", fixture("<?xml version='1.0'?>", std::string("Sp\0\xC3\xB6t", 6), "F\xC3\xBCnf"), "Spöt",
       "Fünf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json summary, dump;
    Import(c.qxf, "", summary, dump);
    // A failed ASSERT inside Import returns only from Import, so the test has to stop here itself.
    if (HasFatalFailure()) return;
    EXPECT_EQ(summary["DeviceName"], c.maker);
    EXPECT_EQ(summary["Mode"], c.mode);
    EXPECT_EQ(summary["DeviceType"], "Par");
    // The name read back from the device file must match the summary, so the text survives both
    // storing and dumping.
    EXPECT_EQ(dump["DeviceName"], c.maker) << "as read back from the device file";
  }
}

// An encoding the reader does not know is refused before anything is written; a refused import
// never leaves a device file, and a written one is always reported as done.
TEST_F(ImportQxf, UnknownEncodingIsRefusedWithoutWriting) {
  Write("in.qxf", "<?xml version='1.0' encoding='x-no-such-code'?><FixtureDefinition><Manufacturer>M</Manufacturer>"
                  "<Channel Name='D' Preset='IntensityDimmer'/><Mode Name='m'><Channel Number='0'>D</Channel></Mode>"
                  "</FixtureDefinition>");
  const ToolResult r = Tool("device import-qxf " + Path("in.qxf") + " -o " + Path("out.VTDJ"));
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.err;
  EXPECT_NE(r.err.find("encoding"), std::string::npos) << r.err;
  // A refused encoding prints no summary on stdout.
  EXPECT_TRUE(r.out.empty());
  EXPECT_FALSE(fs::exists(dir / "out.VTDJ"));
}

TEST_F(ImportQxf, OddButReadableValuesStillImport) {
  // Capabilities with bad bounds are dropped and reported; reversed bounds are swapped.
  const char* qxf = "<FixtureDefinition><Model>Odd</Model>"
                    "<Channel Name='G'><Group>Gobo</Group>"
                    "<Capability Min='x' Max='10'>bad</Capability>"
                    "<Capability Min='300' Max='10'>too big</Capability>"
                    "<Capability Min='200' Max='100'>reversed</Capability></Channel>"
                    "<Mode Name='m'><Channel>G</Channel></Mode></FixtureDefinition>";
  json s, d;
  Import(qxf, "", s, d);
  // A Group without a Byte attribute still maps, here to the gobo code 8.
  EXPECT_EQ(Functions(d), std::vector<int>{8});
  // The gobo rests at 0, which no capability lists: an "unlisted" range holds it.
  ASSERT_EQ(d["Channels"][0]["RangeCount"], 2);
  // None of the kept capabilities covers the resting value 0, so the import adds a default range
  // named "unlisted" holding just 0..0.
  EXPECT_EQ(d["Channels"][0]["Ranges"][0], json({{"Name", "unlisted"}, {"Picture", d["Channels"][0]["Picture"]}, {"From", 0},
                                                 {"To", 0}, {"Value", 0}, {"IsDefault", 1}}));
  // The reversed bounds 200..100 are stored swapped, as 100..200.
  EXPECT_EQ(d["Channels"][0]["Ranges"][1]["From"], 100);
  EXPECT_EQ(d["Channels"][0]["Ranges"][1]["To"], 200);
  EXPECT_EQ(d["Channels"][0]["Ranges"][1]["IsDefault"], 0);
  // The two dropped capabilities are the one whose Min is not a number and the one whose Min of
  // 300 is above 255.
  EXPECT_EQ(s["Dropped"].size(), 2u);
}
