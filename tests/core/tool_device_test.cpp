// vdj-tool device and engine --device end to end, through the built tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "devices/device_builder.h"
#include "devices/fixture_import.h"
#include "model/show.h"
#include "storage/device_file.h"
#include "storage/stream_items.h"
#include "tool_run.h"

using namespace vdj;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

using ToolRun = vdjtest::ToolResult;

// Each test gets a scratch directory under the system temp folder, named by process id so that
// test processes running side by side do not write into each other's files. SetUp creates it and
// TearDown deletes it with everything in it, so files from one test never reach the next.
class ToolDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vdj_tool_device_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) { return (dir / name).string(); }

  // Runs the built tool with the given arguments. The tests check the result's out and err
  // separately, and the stderr file sits in the scratch directory, so TearDown removes it too.
  ToolRun Tool(const std::string& args) { return vdjtest::RunToolSplit(args, Path("stderr.txt")); }

  // The temporary stream is flushed and closed at the end of the statement, so the whole file is
  // on disk before the tool is started.
  void WriteBytes(const std::string& name, const Bytes& b) {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  void WriteText(const std::string& name, const std::string& text) { std::ofstream(Path(name)) << text; }

  fs::path dir;
};

// Builds the smallest picture the tool measures: the height and then the width, each written high
// byte first at fixed offsets among constant bytes. The result is 17 bytes long, which is the
// "bytes" count the dump reports for Picture.
Bytes Jpeg(int w, int h) {
  return {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h),
          static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w), 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
}

// Builds a 54-byte header that is zero apart from the two-letter tag and the total size at offset
// 2, followed by 32 x 32 three-byte pixels all set to `shade`. For this size that is 54 + 3072 =
// 3126 bytes, copied in host byte order. Different shades give pictures that differ byte for byte,
// which the first test uses to tell the two pictures apart.
Bytes Bmp(std::uint8_t shade) {
  Bytes b(54 + 32 * 32 * 3, shade);
  std::memset(b.data(), 0, 54);
  const std::uint32_t size = static_cast<std::uint32_t>(b.size());
  b[0] = 'B', b[1] = 'M';
  std::memcpy(b.data() + 2, &size, 4);
  return b;
}

// Description used by the first test. The picture files it names are written into the scratch
// directory next to desc.json. Fields it leaves out, such as the first range's Picture and Value,
// are expected to come back as 0.
const char* kSpec = R"({
  "DeviceName": "Gr\u00f6\u00dfe", "DeviceType": "Mover 575", "InfoValue": 7,
  "InfoText1": "one", "InfoText2": "two", "InfoInts": [1, 2, 3, 4],
  "Picture": "pic.jpg", "ChannelPictures": ["a.bmp", "b.bmp"],
  "Channels": [
    {"Name": "Tilt", "Function": 1, "Picture": 1},
    {"Name": "Dimmer", "Function": 5, "Active": 1,
     "Ranges": [{"Name": "closed", "From": 0, "To": 9, "Default": true},
                {"Name": "open \u00e4", "From": 10, "To": 255, "Value": 255, "Picture": 1}]},
    {"Name": "Gobo", "Function": 8}],
  "Programs": [{"Program": 0, "Steps": [[1]]},
               {"Program": 5, "Steps": [[10, 20, 30], [40, 50, 60, 70]]}]
})";

}  // namespace

TEST_F(ToolDevice, NewThenDumpGivesTheDescribedJson) {
  WriteBytes("pic.jpg", Jpeg(200, 150));
  WriteBytes("a.bmp", Bmp(1));
  WriteBytes("b.bmp", Bmp(2));
  WriteText("desc.json", kSpec);
  ToolRun r = Tool("device new " + Path("desc.json") + " -o " + Path("mover.VTDJ"));
  ASSERT_EQ(r.status, 0) << r.err;

  r = Tool("device dump " + Path("mover.VTDJ"));
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  std::vector<std::string> keys;
  // nlohmann::json keeps object keys in sorted order, so the expected list is alphabetical.
  // ChannelCount appears in the dump although the description never gives it.
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"ChannelCount", "ChannelPictures", "Channels", "DeviceName", "DeviceType",
                                            "InfoInts", "InfoText1", "InfoText2", "InfoValue", "Picture", "Programs"}));
  EXPECT_EQ(j["DeviceName"], "Gr\u00f6\u00dfe");
  EXPECT_EQ(j["DeviceType"], "Mover 575");
  EXPECT_EQ(j["ChannelCount"], 3);
  EXPECT_EQ(j["InfoValue"], 7);
  EXPECT_EQ(j["InfoText1"], "one");
  EXPECT_EQ(j["InfoInts"], json({1, 2, 3, 4}));
  // The picture is summarised by its byte count and the size read from its header, here 17 bytes
  // and 200 x 150, rather than by its content.
  EXPECT_EQ(j["Picture"], json({{"bytes", 17}, {"width", 200}, {"height", 150}}));
  // Channel pictures are dumped only as a count.
  EXPECT_EQ(j["ChannelPictures"], 2);
  ASSERT_EQ(j["Channels"].size(), 3u);
  const json& dim = j["Channels"][1];
  // The dump numbers channels from 1, so the second entry of Channels is channel 2.
  EXPECT_EQ(dim["Channel"], 2);
  EXPECT_EQ(dim["Name"], "Dimmer");
  EXPECT_EQ(dim["Function"], 5);
  EXPECT_EQ(dim["Active"], 1);
  EXPECT_EQ(dim["RangeCount"], 2);
  // "Default": true in the description becomes IsDefault 1. The range's missing Picture and Value
  // are filled with 0.
  EXPECT_EQ(dim["Ranges"][0],
            json({{"Name", "closed"}, {"Picture", 0}, {"From", 0}, {"To", 9}, {"Value", 0}, {"IsDefault", 1}}));
  EXPECT_EQ(dim["Ranges"][1], json({{"Name", "open \u00e4"},
                                    {"Picture", 1},
                                    {"From", 10},
                                    {"To", 255},
                                    {"Value", 255},
                                    {"IsDefault", 0}}));
  EXPECT_EQ(j["Channels"][0]["Picture"], 1);
  ASSERT_EQ(j["Programs"].size(), 2u);
  EXPECT_EQ(j["Programs"][0]["Program"], 0);
  const json& p5 = j["Programs"][1];
  EXPECT_EQ(p5["Program"], 5);
  EXPECT_EQ(p5["StepCount"], 2);
  ASSERT_EQ(p5["Steps"].size(), 2u);
  // Every step holds 32 values. The four given values [40, 50, 60, 70] fill indices 0 to 3 and the
  // rest stay 0, so index 3 is 70 and index 4 is 0.
  ASSERT_EQ(p5["Steps"][1].size(), 32u);
  EXPECT_EQ(p5["Steps"][1][3], 70);
  EXPECT_EQ(p5["Steps"][1][4], 0);

  // Stored texts are Windows-1252.
  auto def = std::make_unique<DeviceDefinition>();
  ASSERT_TRUE(ReadDeviceFile(Path("mover.VTDJ"), *def).loaded());
  // The literal is split because "\xDF" followed directly by "e" would be read as a single hex
  // escape, \xDFe. Each of the two letters outside ASCII is stored as one byte.
  EXPECT_EQ(def->DeviceName.str(), "Gr\xF6\xDF" "e");
  EXPECT_EQ(def->ChannelPictures[1], Bmp(2));
}

// Fills the definition directly instead of through a description. Bytes are scattered across the
// channel block, and programs at both ends of the range get header, step and Res33072 bytes. The
// copy is then compared with the source through BuildDeviceContent, so any byte the tool drops or
// changes shows up as a difference. The same second argument is passed on both sides, so that
// argument cannot cause a mismatch.
TEST_F(ToolDevice, CopyKeepsTheWholeDefinition) {
  auto a = std::make_unique<DeviceDefinition>();
  a->DeviceName.set("Carrier");
  a->ChannelCount = 2;
  a->Picture = Jpeg(4, 4);
  a->ChannelPictures = {Bmp(3)};
  // Every 997th byte gets its own index cut to 8 bits, giving a pattern that shifts or truncation
  // would break.
  for (std::size_t i = 0; i < kChannelBlockSize; i += 997) a->channelBlock()[i] = static_cast<std::uint8_t>(i);
  // Programs 0 and 999 are the lowest and highest accepted, since a description with program 1000
  // is refused.
  for (int p : {0, 3, 999}) {
    Program& pr = a->mutableProgram(p);
    pr.Header[10] = 1;
    pr.StepCount = 1;
    // The value is the program number cut to a byte, so program 999 stores 231 and each program
    // differs from the others.
    pr.StepValue(1, 32) = static_cast<std::uint8_t>(p);
    pr.Res33072[0] = 9;
  }
  ASSERT_TRUE(WriteDeviceFile(Path("in.VTDJ"), *a).ok);
  const ToolRun r = Tool("device copy " + Path("in.VTDJ") + " " + Path("out.VTDJ"));
  ASSERT_EQ(r.status, 0) << r.err;
  auto b = std::make_unique<DeviceDefinition>();
  ASSERT_TRUE(ReadDeviceFile(Path("out.VTDJ"), *b).loaded());
  EXPECT_EQ(BuildDeviceContent(*a, "same"), BuildDeviceContent(*b, "same"));
}

TEST_F(ToolDevice, RefusedAndDamagedFilesFailWithTheReason) {
  // Writes only the opening short texts and stops. The expected messages show what fails: an
  // unknown maker is refused as the wrong file, an old version is refused on its version, and the
  // right maker and version run out of data at item 7.
  auto content = [](std::string_view maker, std::string_view version) {
    MemoryStream s;
    WriteShortText(s, kDeviceFileTitle);
    WriteShortText(s, maker);
    WriteShortText(s, version);
    WriteShortText(s, "date");
    WriteShortText(s, "title");
    WriteShortText(s, "name");
    return s.data;  // ends before item 7
  };
  WriteBytes("foreign.VTDJ", CompressStream(content("Other", "2.0")));
  WriteBytes("old.VTDJ", CompressStream(content("Veltrano DJ ", "1.5")));
  WriteBytes("cut.VTDJ", CompressStream(content("Veltrano DJ ", "2.0")));
  // These bytes are not a compressed stream. The only thing checked is that the error names the
  // file.
  WriteBytes("plain.VTDJ", Bytes{'n', 'o', 't', ' ', 'z'});
  struct Case {
    const char* file;
    const char* says;
  };
  for (const Case& c : {Case{"foreign.VTDJ", "Error!!! (not right file)"}, Case{"old.VTDJ", "Error!!! (Version)"},
                        Case{"cut.VTDJ", "item 7"}, Case{"plain.VTDJ", "plain.VTDJ"},
                        Case{"missing.VTDJ", "missing.VTDJ"}}) {
    SCOPED_TRACE(c.file);
    const ToolRun dump = Tool("device dump " + Path(c.file));
    // A failed dump must print nothing on stdout and give its reason on stderr.
    EXPECT_NE(dump.status, 0);
    EXPECT_TRUE(dump.out.empty()) << dump.out;
    EXPECT_NE(dump.err.find(c.says), std::string::npos) << dump.err;
    const ToolRun copy = Tool("device copy " + Path(c.file) + " " + Path("copy.VTDJ"));
    EXPECT_NE(copy.status, 0);
    // A failed copy must not leave behind a partly written output file.
    EXPECT_FALSE(fs::exists(Path("copy.VTDJ")));
    // Loading the same file into device slot 2 of the engine must fail with the same reason.
    const ToolRun engine = Tool("engine --device 2=" + Path(c.file));
    EXPECT_NE(engine.status, 0);
    EXPECT_NE(engine.err.find(c.says), std::string::npos) << engine.err;
  }
}

TEST_F(ToolDevice, EngineRunsALoadedDevice) {
  // Three channels: the first has one default range resting at 33, and the other two have no
  // ranges. Program 1 has a single step, [10, 20, 30].
  WriteText("par.json", R"({"DeviceName": "Par", "DeviceType": "Par RGB", "Channels": [
      {"Function": 11, "Ranges": [{"From": 0, "To": 255, "Value": 33, "Default": true}]},
      {"Function": 12}, {"Function": 13}],
    "Programs": [{"Program": 1, "Steps": [[10, 20, 30]]}]})");
  ASSERT_EQ(Tool("device new " + Path("par.json") + " -o " + Path("par.VTDJ")).status, 0);

  // The unpatched slot starts at channel 1: stopped it sends its defaults, running its program.
  json running = json::array();
  // One Running entry for each of the 32 device slots. Only slot 1, where par.VTDJ is loaded, is
  // set to run.
  for (int d = 1; d <= 32; ++d) running.push_back(d == 1 ? 1 : 0);
  WriteText("stopped.json", json({{"StandbyOn", 0}}).dump());
  WriteText("running.json", json({{"StandbyOn", 0}, {"Running", running}}).dump());
  ToolRun r = Tool("engine --device 1=" + Path("par.VTDJ") + " --state " + Path("stopped.json") + " --ticks 5");
  ASSERT_EQ(r.status, 0) << r.err;
  json u = json::parse(r.out)["universe"];
  // Stopped, channel 1 sends its default value of 33, and channel 2, which has no range, sends 0.
  EXPECT_EQ(u[0], 33);
  EXPECT_EQ(u[1], 0);
  r = Tool("engine --device 1=" + Path("par.VTDJ") + " --state " + Path("running.json") + " --ticks 5");
  ASSERT_EQ(r.status, 0) << r.err;
  u = json::parse(r.out)["universe"];
  // Running, channels 1 to 3 carry program 1's step. Channel 4 lies past the device's three
  // channels and stays 0.
  EXPECT_EQ(u[0], 10);
  EXPECT_EQ(u[1], 20);
  EXPECT_EQ(u[2], 30);
  EXPECT_EQ(u[3], 0);
}

TEST_F(ToolDevice, NewRefusesBadDescriptions) {
  std::string many = R"({"Channels": [)";
  // Builds 33 empty channel objects, one more than the 32 a device can hold.
  for (int c = 0; c < 33; ++c) many += std::string(c ? "," : "") + "{}";
  many += "]}";
  struct Case {
    const char* name;
    std::string desc;
    const char* says;
  };
  const Case cases[] = {
      {"33 channels", many, "at most 32"},
      {"value 256", R"({"Programs": [{"Program": 1, "Steps": [[256]]}]})", "0..255"},
      {"33 values", R"({"Programs": [{"Program": 1, "Steps": [[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]]}]})",
       "at most 32 values"},
      {"program 1000", R"({"Programs": [{"Program": 1000}]})", "Program"},
      {"long range name", R"({"Channels": [{"Ranges": [{"Name": "123456789012345678901234567890123456"}]}]})",
       "longer than 35"},
      {"To below From", R"({"Channels": [{"Ranges": [{"From": 9, "To": 3}]}]})", "To is below From"},
      {"missing picture", R"({"Picture": "nope.jpg"})", "nope.jpg"},
      {"not JSON", "{", "not valid JSON"},
  };
  // The same bad.json is overwritten for every case, and each refusal must leave no bad.VTDJ
  // behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText("bad.json", c.desc);
    const ToolRun r = Tool("device new " + Path("bad.json") + " -o " + Path("bad.VTDJ"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("bad.VTDJ")));
  }
}

TEST_F(ToolDevice, DemoDeviceDescriptionsBuild) {
  struct Case {
    const char* desc;
    int channels;
    std::vector<int> functions;
  };
  const Case cases[] = {
      {"moving_head", 8, {1, 3, 2, 4, 5, 7, 10, 8}},
      {"scanner", 5, {1, 2, 10, 8, 7}},
      {"rgbw_par", 6, {5, 11, 12, 13, 14, 6}},
      {"led_bar", 13, {11, 12, 13, 15, 16, 17, 19, 20, 21, 23, 24, 25, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    // The demo descriptions are read from the source tree, so this test checks the shipped data
    // files themselves.
    const std::string desc = std::string(VDJ_SOURCE_DIR) + "/data/devices/" + c.desc + ".json";
    const std::string out = Path(std::string(c.desc) + ".VTDJ");
    ToolRun r = Tool("device new " + desc + " -o " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    r = Tool("device dump " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    EXPECT_EQ(j["ChannelCount"], c.channels);
    std::vector<int> functions;
    for (const json& ch : j["Channels"]) {
      functions.push_back(ch["Function"]);
      EXPECT_FALSE(ch["Name"].get<std::string>().empty());
      // Movement, dimmer and colour mixing glide under "Blend Time"; the rest jumps.
      EXPECT_EQ(ch["Active"].get<int>(), vdj::GlidesByDefault(ch["Function"].get<int>()) ? 1 : 0) << ch["Name"];
      int defaults = 0;
      for (const json& range : ch["Ranges"]) defaults += range["IsDefault"].get<int>();
      // Every channel must have exactly one default range, neither none nor two.
      EXPECT_EQ(defaults, 1) << ch["Name"];
    }
    EXPECT_EQ(functions, c.functions);
    // Stopped with "set device default or to zero" on, the device sends no light.
    auto def = std::make_unique<vdj::DeviceDefinition>();
    ASSERT_TRUE(vdj::ReadDeviceFile(out, *def).loaded());
    // DefaultsAreDark is checked on the definition read back from the file, not on the dump.
    EXPECT_TRUE(vdj::DefaultsAreDark(*def));
    // Three programs to play at once, each with several steps.
    ASSERT_EQ(j["Programs"].size(), 3u);
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(j["Programs"][p]["Program"], p + 1);
      EXPECT_GE(j["Programs"][p]["StepCount"].get<int>(), 4);
      // The first two steps must differ, so a running program visibly changes the output.
      EXPECT_NE(j["Programs"][p]["Steps"][0], j["Programs"][p]["Steps"][1]);
    }
  }
}
