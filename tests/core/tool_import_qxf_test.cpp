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

  ToolResult Tool(const std::string& args) { return vdjtest::RunToolSplit(args, Path("stderr.txt")); }

  // Imports `qxf` and returns the import summary and the dump of the device file.
  void Import(const std::string& qxf, const std::string& extra, json& summary, json& dump) {
    Write("in.qxf", qxf);
    fs::remove(dir / "out.VTDJ");
    ToolResult r = Tool("device import-qxf " + Path("in.qxf") + " " + extra + " -o " + Path("out.VTDJ"));
    ASSERT_EQ(r.status, 0) << r.err;
    summary = json::parse(r.out);
    r = Tool("device dump " + Path("out.VTDJ"));
    ASSERT_EQ(r.status, 0) << r.err;
    dump = json::parse(r.out);
  }

  fs::path dir;
};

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

TEST_F(ImportQxf, MovingHeadMapsMovementDimmerShutterWheels) {
  json s, d;
  Import(kSpot, "", s, d);
  EXPECT_EQ(d["DeviceName"], "Test Maker");
  EXPECT_EQ(d["DeviceType"], "Spot 250 (Standard)");
  EXPECT_EQ(s["Mode"], "Standard");
  ASSERT_EQ(d["ChannelCount"], 10);
  // Horizontal (the fixture's Pan) is code 1 here, vertical (its Tilt) code 2.
  EXPECT_EQ(Functions(d), (std::vector<int>{1, 3, 2, 4, 0, 5, 7, 10, 8, 0}));
  const json& ch = d["Channels"];
  EXPECT_EQ(ch[0]["Name"], "Pan");
  EXPECT_EQ(ch[5]["Active"], 1);
  EXPECT_EQ(ch[0]["Active"], 0);
  // Movement rests in the centre, the dimmer at full, the shutter open.
  EXPECT_EQ(ch[0]["Ranges"][0]["Value"], 128);
  EXPECT_EQ(ch[0]["Ranges"][0]["IsDefault"], 1);
  EXPECT_EQ(ch[5]["Ranges"][0], json({{"Name", "Dimmer"}, {"Picture", ch[5]["Picture"]}, {"From", 0}, {"To", 255},
                                      {"Value", 255}, {"IsDefault", 1}}));
  ASSERT_EQ(ch[6]["RangeCount"], 3);
  EXPECT_EQ(ch[6]["Ranges"][0]["IsDefault"], 0);
  EXPECT_EQ(ch[6]["Ranges"][1]["Name"], "Open");
  EXPECT_EQ(ch[6]["Ranges"][1]["IsDefault"], 1);
  EXPECT_EQ(ch[6]["Ranges"][2]["From"], 16);
  EXPECT_EQ(ch[6]["Ranges"][2]["To"], 255);
  // Names are cut to 35 characters.
  EXPECT_EQ(ch[7]["Ranges"][2]["Name"], std::string("Rainbow effect with a very long description text").substr(0, 35));
  EXPECT_EQ(ch[9]["Ranges"][0]["Name"], "Reset & lamp");
  // Unmapped channels are reported and kept as plain channels.
  ASSERT_EQ(s["Unmapped"].size(), 2u);
  EXPECT_EQ(s["Unmapped"][0]["Channel"], 5);
  EXPECT_EQ(s["Unmapped"][0]["Name"], "Speed");
  EXPECT_EQ(s["Unmapped"][1]["Name"], "Reset");
  // A picture per function, shared by channels of the same function; a device picture.
  EXPECT_EQ(d["ChannelPictures"], 9);
  EXPECT_EQ(ch[4]["Picture"], ch[9]["Picture"]);
  EXPECT_GT(d["Picture"]["bytes"].get<int>(), 0);
  EXPECT_EQ(d["Picture"]["width"], 160);
  EXPECT_TRUE(d["Programs"].empty());

  Import(kSpot, "--mode Basic", s, d);
  EXPECT_EQ(d["DeviceType"], "Spot 250 (Basic)");
  EXPECT_EQ(Functions(d), (std::vector<int>{1, 2, 5}));
  EXPECT_TRUE(s["Unmapped"].empty());
}

TEST_F(ImportQxf, ColourIntensitiesFillColourGroups) {
  json s, d;
  Import(kBar, "", s, d);
  EXPECT_EQ(d["DeviceType"], "Bar 3 x RGBW");  // one mode: no mode in the name
  EXPECT_EQ(Functions(d), (std::vector<int>{5, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 0, 6}));
  EXPECT_EQ(d["Channels"][0]["Active"], 1);
  EXPECT_EQ(d["Channels"][1]["Ranges"][0]["Value"], 0);
  ASSERT_EQ(s["Unmapped"].size(), 1u);
  EXPECT_EQ(s["Unmapped"][0]["Name"], "Amber 3");
}

TEST_F(ImportQxf, GapsUnknownNamesAndTextForms) {
  json s, d;
  Import(kPar, "", s, d);
  EXPECT_EQ(d["DeviceName"], "Caf\u00e9 & Co");
  EXPECT_EQ(d["DeviceType"], "Par <56>");
  ASSERT_EQ(d["ChannelCount"], 4);
  EXPECT_EQ(Functions(d), (std::vector<int>{5, 0, 11, 0}));
  EXPECT_EQ(d["Channels"][0]["Ranges"][0]["Name"], "Dimmer <0-100%>");
  EXPECT_EQ(d["Channels"][1]["Name"], "unused");
  EXPECT_EQ(d["Channels"][3]["Name"], "Ghost");
  ASSERT_EQ(s["Unmapped"].size(), 2u);
  EXPECT_EQ(s["Unmapped"][0]["Channel"], 2);
  EXPECT_EQ(s["Unmapped"][1]["Channel"], 4);
  EXPECT_NE(Tool("device import-qxf " + Path("in.qxf") + " -o " + Path("x.VTDJ")).err.find("not mapped"), std::string::npos);
}

TEST_F(ImportQxf, MoreThanThirtyTwoChannelsAreCut) {
  std::string qxf = "<FixtureDefinition><Model>Big</Model>";
  for (int i = 0; i < 40; ++i) qxf += "<Channel Name='c" + std::to_string(i) + "' Preset='IntensityRed'/>";
  qxf += "</FixtureDefinition>";  // no modes: channels in file order
  json s, d;
  Import(qxf, "", s, d);
  EXPECT_EQ(d["ChannelCount"], 32);
  EXPECT_EQ(s["Dropped"].size(), 2u);
  // Six colour groups of red, then plain channels.
  std::vector<int> want = {11, 15, 19, 23, 27, 31};
  want.resize(32, 0);
  EXPECT_EQ(Functions(d), want);
}

TEST_F(ImportQxf, UnknownModeListsTheModes) {
  Write("in.qxf", kSpot);
  const ToolResult r = Tool("device import-qxf " + Path("in.qxf") + " --mode Extended -o " + Path("out.VTDJ"));
  EXPECT_EQ(WEXITSTATUS(r.status), 2);
  EXPECT_NE(r.err.find("\"Standard\", \"Basic\""), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "out.VTDJ"));
}

TEST_F(ImportQxf, HostileFilesAreRefusedCleanly) {
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<a>";
  std::string laughs = "<?xml version='1.0'?><!DOCTYPE x [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;'>]>"
                       "<FixtureDefinition><Model>&b;</Model></FixtureDefinition>";
  std::string manyAttrs = "<FixtureDefinition";
  for (int i = 0; i < 100; ++i) manyAttrs += " a" + std::to_string(i) + "='1'";
  manyAttrs += "/>";
  std::string manyElements = "<FixtureDefinition>";
  for (int i = 0; i < 60000; ++i) manyElements += "<x/>";
  manyElements += "</FixtureDefinition>";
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
    Write("bad.qxf", c.text);
    const ToolResult r = Tool("device import-qxf " + Path("bad.qxf") + " -o " + Path("bad.VTDJ"));
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.err;
    EXPECT_FALSE(r.err.empty());
    EXPECT_FALSE(fs::exists(dir / "bad.VTDJ"));
  }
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
  EXPECT_EQ(Functions(d), std::vector<int>{8});
  ASSERT_EQ(d["Channels"][0]["RangeCount"], 1);
  EXPECT_EQ(d["Channels"][0]["Ranges"][0]["From"], 100);
  EXPECT_EQ(d["Channels"][0]["Ranges"][0]["To"], 200);
  EXPECT_EQ(d["Channels"][0]["Ranges"][0]["IsDefault"], 1);
  EXPECT_EQ(s["Dropped"].size(), 2u);
}
