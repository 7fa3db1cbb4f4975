// vdj-tool analyse end to end: a recorded drum loop in, the beats and tempo out; bad files refused.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "drum_loop.h"
#include "sound/sound_to_light.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

using vdjtest::ToolRun;
ToolRun Tool(const std::string& args) { return vdjtest::RunTool(args); }

class ToolAnalyse : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vdj_tool_analyse_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const std::string& name) { return (dir / name).string(); }
  fs::path dir;
};

}  // namespace

TEST_F(ToolAnalyse, DrumLoopGivesTheSameBeatsAsTheConsoleCode) {
  drumloop::Kit kit;
  if (!kit.Load()) GTEST_SKIP() << "sox or hydrogen-drumkits missing (scripts/install-deps.sh)";
  auto loop = drumloop::MakeLoop(kit, 1280, 12.0);
  loop.resize(loop.size() + 500, 128);  // a partial last buffer is not analysed
  const std::string wav = Path("loop.wav");
  drumloop::WriteWav(wav, loop);

  const ToolRun r = Tool("analyse " + wav + " --set SCB5=1500 --set BandSel=2");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);

  vdj::AudioSettings st;
  st.SCB[5] = 1500;
  st.BandSel = 2;
  vdj::SoundToLight stl;
  stl.ApplySettings(st);
  nlohmann::json beats = nlohmann::json::array();
  stl.onBandBeat = [&](std::int64_t b, int band) { beats.push_back({b, band}); };
  stl.Beats().ImgButtonAudioLiveClick();
  const std::int64_t n = static_cast<std::int64_t>(loop.size()) / 1024;
  for (std::int64_t b = 0; b < n; ++b) stl.Bufferfull(loop.data() + b * 1024, b, (b + 1) * 1024);

  EXPECT_EQ(j["buffers"], n);
  EXPECT_EQ(j["beats"], beats);
  EXPECT_GT(j["beats"].size(), 20u);
  EXPECT_EQ(j["DetectedBpm10"], stl.Beats().DetectedBpm10());
  EXPECT_EQ(j["AudioBpm10"], stl.Beats().AudioBpm10());
  EXPECT_EQ(j["gain"], stl.Analyser().GainPosition());
  EXPECT_NE(j["gain"], 1500);  // the auto level moved it
}

TEST_F(ToolAnalyse, SilenceKeepsTheStartTempoAndGateHoldsTheGain) {
  const std::string wav = Path("silence.wav");
  drumloop::WriteWav(wav, std::vector<std::uint8_t>(1024 * 100, 128));
  const ToolRun r = Tool("analyse " + wav);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["buffers"], 100);
  EXPECT_TRUE(j["beats"].empty());
  EXPECT_EQ(j["DetectedBpm10"], 1200);
  EXPECT_EQ(j["AudioBpm10"], 1200);
  EXPECT_LE(j["gain"].get<int>(), 501);  // only the first buffer's settling passes the gate
}

TEST_F(ToolAnalyse, RefusesOtherFormatsAndDamagedFilesWithTheSoxHint) {
  // 16-bit stereo 44.1 kHz header.
  const std::string stereo = Path("stereo.wav");
  {
    std::ofstream f(stereo, std::ios::binary);
    f.write("RIFF\x24\x10\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x10\0data\0\x10\0\0", 44);
    f << std::string(4096, '\0');
  }
  const std::string text = Path("text.wav");
  std::ofstream(text) << "not a wav";
  const std::string truncated = Path("truncated.wav");
  {
    std::ofstream f(truncated, std::ios::binary);
    f.write("RIFF\xff\xff\xff\xffWAVEfmt \xff\xff\xff\x7f\x01\0", 22);
  }
  for (const std::string& file : {stereo, text, truncated}) {
    const ToolRun r = Tool("analyse " + file);
    EXPECT_EQ(WEXITSTATUS(r.status), 2) << file << r.out;
    EXPECT_NE(r.out.find("sox"), std::string::npos) << file << r.out;
    EXPECT_NE(r.out.find("-e unsigned-integer"), std::string::npos) << file << r.out;
  }
  EXPECT_NE(Tool("analyse " + stereo).out.find("2 channel(s)"), std::string::npos);
  const ToolRun missing = Tool("analyse " + Path("none.wav"));
  EXPECT_EQ(WEXITSTATUS(missing.status), 2);
}

TEST_F(ToolAnalyse, RefusesUnknownSettingKeys) {
  const std::string wav = Path("s.wav");
  drumloop::WriteWav(wav, std::vector<std::uint8_t>(2048, 128));
  for (const char* bad : {"--set SCB9=1", "--set Nope=1", "--set SCB1=abc", "--set SCB1"}) {
    const ToolRun r = Tool("analyse " + wav + " " + bad);
    EXPECT_EQ(WEXITSTATUS(r.status), 2) << bad << r.out;
  }
  EXPECT_EQ(Tool("analyse " + wav + " --set CheckBoost=0 --set FQ11=60").status, 0);
}
