// The tempo tracker on real drum arrangements, run offline through vdj-tool analyse and timed by sample
// counts: it follows a DJ's pitch nudge and crossfade without showing values between the two tempos, the
// first beat comes soon at any input level, and what it is unsure of does not replace a tempo it was sure of.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "demo_songs.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

constexpr double kBuffer = 1024.0 / 44100;  // seconds per analysed buffer

// The tempo shown at `t` seconds (0: none yet).
int ShownAt(const nlohmann::json& tempos, double t) {
  int v = 0;
  for (const auto& c : tempos)
    if ((c[0].get<int>() + 1) * kBuffer <= t) v = c[1].get<int>();
  return v;
}

// Seconds after `from` from which the tempo stays within 0.5 BPM of bpm10 (0 when it already did); -1 if
// never.
double SettledAfter(const nlohmann::json& tempos, int bpm10, double from) {
  double settled = std::abs(ShownAt(tempos, from) - bpm10) <= 5 ? 0 : -1;
  for (const auto& c : tempos) {
    const double t = (c[0].get<int>() + 1) * kBuffer;
    if (t <= from) continue;
    if (std::abs(c[1].get<int>() - bpm10) > 5) {
      settled = -1;
    } else if (settled < 0) {
      settled = t - from;
    }
  }
  return settled;
}

// Tempos shown after `from` that are neither of the two (within 1 BPM: a short window reads a few tenths
// off, and Hydrogen's humanised renders differ from run to run; a blend of both lies further away).
std::vector<int> Between(const nlohmann::json& tempos, int a, int b, double from) {
  std::vector<int> out;
  for (const auto& c : tempos) {
    const int v = c[1].get<int>();
    if ((c[0].get<int>() + 1) * kBuffer > from && std::abs(v - a) > 10 && std::abs(v - b) > 10)
      out.push_back(v);
  }
  return out;
}

class TempoFollow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vdj_tempo_follow_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const std::string& name) { return (dir / name).string(); }
  // The song, or a skip when it cannot be rendered here.
  std::string Song(const std::string& name) {
    const std::string s = demosongs::Rendered(name);
    if (s.empty()) ADD_FAILURE() << "cannot render " << name << " (hydrogen, sox: scripts/install-deps.sh)";
    return s;
  }
  nlohmann::json Analyse(const std::string& file) {
    const vdjtest::ToolRun r = vdjtest::RunTool("analyse '" + file + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    return nlohmann::json::parse(r.out, nullptr, false);
  }
  fs::path dir;
};

}  // namespace

// 20 s of a 120 BPM song, then the rest 3 % faster, as a DJ's pitch nudge makes it.
TEST_F(TempoFollow, APitchNudgeIsFollowedWithinThreeSeconds) {
  const std::string song = Song("GM_kit_Diddley");
  if (song.empty()) return;
  const std::string a = Path("a.wav"), b = Path("b.wav"), both = Path("nudge.wav");
  ASSERT_TRUE(demosongs::Sox("'" + song + "' '" + a + "' trim 0 20"));
  ASSERT_TRUE(demosongs::Sox("'" + song + "' '" + b + "' trim 20 15 speed 1.03"));
  ASSERT_TRUE(demosongs::Sox("'" + a + "' '" + b + "' '" + both + "'"));
  const auto j = Analyse(both);
  ASSERT_TRUE(j.is_object());
  EXPECT_NEAR(ShownAt(j["tempos"], 20.0), 1200, 5) << j["tempos"];
  const double after = SettledAfter(j["tempos"], 1236, 20.0);
  EXPECT_GE(after, 0) << j["tempos"];
  EXPECT_LE(after, 3.0) << j["tempos"];
  EXPECT_TRUE(Between(j["tempos"], 1200, 1236, 20.0).empty()) << j["tempos"];
}

// A 120 BPM song fades over 8 s into a 115 BPM one pitched up to 116 BPM, as a DJ mixes into a slower track.
TEST_F(TempoFollow, ACrossfadeIntoASlowerTrackIsFollowedWithinTwoSecondsOfItsEnd) {
  const std::string first = Song("GM_kit_Diddley"), next = Song("GM_kit_demo1");
  if (first.empty() || next.empty()) return;
  const std::string a = Path("a.wav"), b = Path("b.wav"), mix = Path("mix.wav");
  ASSERT_TRUE(demosongs::Sox("'" + first + "' '" + a + "' trim 0 28 fade t 0 28 8"));
  ASSERT_TRUE(demosongs::Sox("'" + next + "' '" + b + "' trim 0 16 speed " + std::to_string(116.0 / 115) +
                             " fade t 8 pad 20"));
  ASSERT_TRUE(demosongs::Sox("-m '" + a + "' '" + b + "' '" + mix + "' norm -1"));
  const auto j = Analyse(mix);
  ASSERT_TRUE(j.is_object());
  EXPECT_NEAR(ShownAt(j["tempos"], 20.0), 1200, 5) << j["tempos"];
  const double after = SettledAfter(j["tempos"], 1160, 28.0);
  EXPECT_GE(after, 0) << j["tempos"];
  EXPECT_LE(after, 2.0) << j["tempos"];
  EXPECT_TRUE(Between(j["tempos"], 1200, 1160, 20.0).empty()) << j["tempos"];
}

// The capture has 8 bits: at -30 dBFS the music spans a few steps, and the auto level must lift it quickly
// and far enough that the bass band beats as often as at full level.
TEST_F(TempoFollow, QuietInputBeatsSoonAndAsOftenAsAtFullLevel) {
  for (const auto& songAndTempo :
       {std::pair<const char*, int>{"GM_kit_Diddley", 1200}, {"GM_kit_demo2", 1100}}) {
    // Named copies: clang 14 cannot capture a structured binding in a lambda.
    const char* const name = songAndTempo.first;
    const int bpm10 = songAndTempo.second;
    const std::string song = Song(name);
    if (song.empty()) return;
    auto run = [&](const std::string& level) {
      const std::string f = Path(std::string(name) + level + ".wav");
      EXPECT_TRUE(demosongs::Sox("'" + song + "' '" + f + "' trim 0 12 norm " + level));
      return Analyse(f);
    };
    auto bassBeats = [](const nlohmann::json& j) {
      int n = 0;
      for (const auto& b : j["beats"]) n += b[1].get<int>() == 1;
      return n;
    };
    const auto loud = run("-0.1");
    ASSERT_TRUE(loud.is_object());
    const int full = bassBeats(loud);
    ASSERT_GT(full, 12) << name;
    for (const char* level : {"-30", "-20"}) {
      const auto j = run(level);
      ASSERT_TRUE(j.is_object());
      ASSERT_FALSE(j["beats"].empty()) << name << " " << level;
      EXPECT_LE((j["beats"][0][0].get<int>() + 1) * kBuffer, 5.0) << name << " " << level << " dBFS";
      EXPECT_NEAR(bassBeats(j), full, full * 0.2) << name << " " << level << " dBFS";
      for (const auto& c : j["tempos"])
        EXPECT_NEAR(c[1].get<int>(), bpm10, 5) << name << " " << level << " dBFS";
    }
  }
}

// A song whose beat stops: without a pulse the confidence falls, the tempo it was sure of stays, and what the
// tracker makes of the rest (here the same bars heard through a long reverb, which smears every onset) never
// shows; the song's return is followed.
TEST_F(TempoFollow, AnUnsurePassageKeepsTheLastSureTempo) {
  const std::string song = Song("GM_kit_Diddley");
  if (song.empty()) return;
  const std::string a = Path("a.wav"), smeared = Path("smeared.wav"), c = Path("c.wav"),
                    all = Path("all.wav");
  ASSERT_TRUE(demosongs::Sox("'" + song + "' '" + a + "' trim 0 15"));
  ASSERT_TRUE(
      demosongs::Sox("'" + song + "' '" + smeared + "' trim 15 15 lowpass 300 reverb 100 100 100 100 0 0"));
  ASSERT_TRUE(demosongs::Sox("'" + song + "' '" + c + "' trim 30 15"));
  ASSERT_TRUE(demosongs::Sox("'" + a + "' '" + smeared + "' '" + c + "' '" + all + "'"));
  const auto j = Analyse(all);
  ASSERT_TRUE(j.is_object());
  ASSERT_TRUE(j.contains("confidences") && j.contains("TempoConfidence"));
  for (const auto& c : j["tempos"]) EXPECT_NEAR(c[1].get<int>(), 1200, 5) << j["tempos"];
  int lowest = 100;
  for (const auto& c : j["confidences"]) {
    const double t = (c[0].get<int>() + 1) * kBuffer;
    if (t > 20 && t < 30) lowest = std::min(lowest, c[1].get<int>());
  }
  EXPECT_LT(lowest, 40) << j["confidences"];
  EXPECT_GE(j["TempoConfidence"].get<int>(), 40);
}

// A 140 BPM track whose intro has no steady pulse for half a minute: no tempo shows until the beat comes in,
// then the right one, never a guess.
TEST_F(TempoFollow, APulselessIntroShowsNoTempoUntilTheBeat) {
  const std::string track = demosongs::RenderedLmms("Saber-FinalStep");
  if (track.empty()) GTEST_SKIP() << "lmms missing (scripts/install-deps.sh)";
  const std::string f = Path("intro.wav");
  ASSERT_TRUE(demosongs::Sox("'" + track + "' '" + f + "' trim 0 50"));
  const auto j = Analyse(f);
  ASSERT_TRUE(j.is_object());
  ASSERT_FALSE(j["tempos"].empty()) << "no tempo once the beat is in";
  for (const auto& c : j["tempos"]) EXPECT_NEAR(c[1].get<int>(), 1400, 5) << j["tempos"];
  int low = 0;
  for (const auto& c : j["confidences"])
    if ((c[0].get<int>() + 1) * kBuffer < 30 && c[1].get<int>() > 0 && c[1].get<int>() < 40) ++low;
  EXPECT_GT(low, 0) << "the intro reads as unsure: " << j["confidences"];
}
