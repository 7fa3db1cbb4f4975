// vdj-tool analyse end to end: recorded drum loops in any format in, the beats and tempo out; bad files refused.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <sndfile.h>

#include "drum_loop.h"
#include "sound/sound_to_light.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

using vdjtest::ToolRun;

// The WAV file as MP3 through libsndfile's own encoder; false where libsndfile has none.
bool WriteMp3(const std::string& wav, const std::string& mp3) {
  // The copy keeps the WAV's sample rate but declares one output channel, and the loop below
  // writes frames exactly as read.
  SF_INFO in{};
  SNDFILE* src = sf_open(wav.c_str(), SFM_READ, &in);
  // Any failure to open returns false, so the caller just leaves the MP3 row out instead of
  // failing the test.
  if (!src) return false;
  SF_INFO out{};
  out.samplerate = in.samplerate;
  out.channels = 1;
  out.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* dst = sf_open(mp3.c_str(), SFM_WRITE, &out);
  // Opening fails here when libsndfile has no MPEG Layer III encoder; the source is closed first
  // so its handle is not left open.
  if (!dst) {
    sf_close(src);
    return false;
  }
  std::vector<short> buf(4096);
  // Copies in blocks of up to 4096 frames until sf_readf_short returns 0 at end of file; each
  // block is written with the count actually read, so a short last block adds no padding.
  sf_count_t n;
  while ((n = sf_readf_short(src, buf.data(), 4096)) > 0) sf_writef_short(dst, buf.data(), n);
  // Closing the destination first finishes the encoded stream before the tool reads the file.
  sf_close(dst);
  sf_close(src);
  return true;
}
ToolRun Tool(const std::string& args) { return vdjtest::RunTool(args); }

class ToolAnalyse : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders;
    // TearDown removes the folder again.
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
  // Pads with value 128, the level the silence tests use. n below is size / 1024, which drops the
  // remainder, so the tool must also count only whole 1024-sample buffers.
  loop.resize(loop.size() + 500, 128);  // a partial last buffer is not analysed
  const std::string wav = Path("loop.wav");
  drumloop::WriteWav(wav, loop);

  // The same two settings are applied to the in-process SoundToLight below, so both sides start
  // from the same analyser state.
  const ToolRun r = Tool("analyse " + wav + " --set SCB5=1500 --set BandSel=2");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);

  vdj::AudioSettings st;
  st.SCB[5] = 1500;
  st.BandSel = 2;
  vdj::SoundToLight stl;
  stl.ApplySettings(st);
  nlohmann::json beats = nlohmann::json::array();
  // Records each band beat as a [buffer, band] pair, the same shape the tool prints under "beats",
  // so the two arrays compare with ==.
  stl.onBandBeat = [&](std::int64_t b, int band) { beats.push_back({b, band}); };
  // Switches the beat manager to live audio before any buffer arrives, as the tool must also do
  // for the tempos to match.
  stl.Beats().ImgButtonAudioLiveClick();
  const std::int64_t n = static_cast<std::int64_t>(loop.size()) / 1024;
  // Buffer b is samples b*1024 up to (b+1)*1024, and the third argument is the running sample
  // count after that buffer.
  for (std::int64_t b = 0; b < n; ++b) stl.Bufferfull(loop.data() + b * 1024, b, (b + 1) * 1024);

  EXPECT_EQ(j["buffers"], n);
  EXPECT_EQ(j["beats"], beats);
  EXPECT_GT(j["beats"].size(), 20u);
  EXPECT_EQ(j["DetectedBpm10"], stl.Beats().DetectedBpm10());
  EXPECT_EQ(j["AudioBpm10"], stl.Beats().AudioBpm10());
  EXPECT_EQ(j["gain"], stl.Analyser().GainPosition());
  EXPECT_NE(j["gain"], 1500);  // the auto level moved it
  EXPECT_EQ(j["AverageBpm10"], stl.Beats().AverageBpm10());
  EXPECT_NEAR(j["TempoBpm10"].get<int>(), 1280, 5);
  EXPECT_EQ(j["TempoBpm10"], j["DetectedBpm10"]);  // the tracker drives the audio tempo by default
  // Checked before indexing, so [0][0] never reads a missing entry.
  ASSERT_FALSE(j["tempos"].empty());
  EXPECT_LT(j["tempos"][0][0].get<int>(), 10 * 43) << "a first estimate within 10 s";
}

TEST_F(ToolAnalyse, SilenceKeepsTheStartTempoAndGateHoldsTheGain) {
  const std::string wav = Path("silence.wav");
  // 100 whole buffers of the silent level 128, so exactly 100 buffers and no beats are expected.
  drumloop::WriteWav(wav, std::vector<std::uint8_t>(1024 * 100, 128));
  const ToolRun r = Tool("analyse " + wav);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["buffers"], 100);
  EXPECT_TRUE(j["beats"].empty());
  EXPECT_EQ(j["DetectedBpm10"], 1200);
  EXPECT_EQ(j["AudioBpm10"], 1200);
  EXPECT_EQ(j["gain"], 500);  // nothing to find: the auto level stays where it starts
  // A tempo of 0 is the tracker's "no estimate" result, while the detected and audio tempos keep
  // their starting 1200.
  EXPECT_EQ(j["TempoBpm10"], 0);
  EXPECT_TRUE(j["tempos"].empty());
}

// Other formats, rates and channel counts are mixed down and converted to the capture's stream: the same
// loop as 16-bit stereo FLAC at 48 kHz, as OGG and as MP3 gives about the same beats and the same tempo.
TEST_F(ToolAnalyse, ReadsOtherFormatsRatesAndChannelCounts) {
  drumloop::Kit kit;
  if (!kit.Load()) GTEST_SKIP() << "sox or hydrogen-drumkits missing (scripts/install-deps.sh)";
  const std::string wav = Path("loop.wav");
  drumloop::WriteWav(wav, drumloop::MakePattern(kit, 1280, 12.0, drumloop::kRock));
  const ToolRun base = Tool("analyse " + wav);
  ASSERT_EQ(base.status, 0) << base.out;
  const auto b = nlohmann::json::parse(base.out);
  const std::size_t beats = b["beats"].size();
  // The plain WAV is the reference: every converted file must give its buffer count within 2 and
  // its beat count within 15%, so 40 reference beats allow 34 to 46.
  ASSERT_GT(beats, 10u);

  const struct {
    const char* file;
    const char* sox;
  } rows[] = {{"loop.flac", "-r 48000 -c 2 -b 16"}, {"loop.ogg", "-r 22050 -c 2"}, {"loop_s16.wav", "-c 2 -b 16"}};
  std::vector<std::string> files;
  for (const auto& r : rows) {
    const std::string out = Path(r.file);
    // Each conversion goes through the shell, with the paths single-quoted; sox -D turns off
    // dithering and -q keeps it quiet.
    ASSERT_EQ(std::system(("sox -D -q '" + wav + "' " + r.sox + " '" + out + "'").c_str()), 0) << r.file;
    files.push_back(out);
  }
  const std::string mp3 = Path("loop.mp3");
  // The MP3 row is added only where libsndfile could encode it.
  if (WriteMp3(wav, mp3)) files.push_back(mp3);
  for (const std::string& f : files) {
    const ToolRun r = Tool("analyse " + f);
    ASSERT_EQ(r.status, 0) << f << r.out;
    const auto j = nlohmann::json::parse(r.out);
    // Resampling can change the length slightly, so the buffer count may differ from the reference
    // by up to 2.
    EXPECT_NEAR(static_cast<double>(j["buffers"].get<int>()), b["buffers"].get<int>(), 2) << f;
    EXPECT_NEAR(static_cast<double>(j["beats"].size()), static_cast<double>(beats), beats * 0.15) << f;
    EXPECT_NEAR(j["TempoBpm10"].get<int>(), 1280, 5) << f;
  }
}

TEST_F(ToolAnalyse, RefusesFilesThatHoldNoAudio) {
  const std::string text = Path("text.wav");
  // A text file with a .wav name; the next file holds only the first 22 bytes of a header.
  std::ofstream(text) << "not a wav";
  const std::string truncated = Path("truncated.wav");
  {
    std::ofstream f(truncated, std::ios::binary);
    f.write("RIFF\xff\xff\xff\xffWAVEfmt \xff\xff\xff\x7f\x01\0", 22);
  }
  // The third path is never created, so it covers a missing file.
  for (const std::string& file : {text, truncated, Path("none.wav")}) {
    const ToolRun r = Tool("analyse " + file);
    // All three must exit with status 2 and print the same "cannot read ... as audio" message
    // naming the file.
    EXPECT_EQ(WEXITSTATUS(r.status), 2) << file << r.out;
    EXPECT_NE(r.out.find("cannot read " + file + " as audio"), std::string::npos) << file << r.out;
  }
}

TEST_F(ToolAnalyse, RefusesUnknownSettingKeys) {
  const std::string wav = Path("s.wav");
  drumloop::WriteWav(wav, std::vector<std::uint8_t>(2048, 128));
  // An unknown index, an unknown key, a non-numeric value and a key without "=value" must each
  // exit with status 2.
  for (const char* bad : {"--set SCB9=1", "--set Nope=1", "--set SCB1=abc", "--set SCB1"}) {
    const ToolRun r = Tool("analyse " + wav + " " + bad);
    EXPECT_EQ(WEXITSTATUS(r.status), 2) << bad << r.out;
  }
  // Valid keys are accepted, so the refusals above come from the key or value and not from --set
  // itself.
  EXPECT_EQ(Tool("analyse " + wav + " --set CheckBoost=0 --set FQ11=60").status, 0);
}
