// The beat manager in a Link session with a second peer on loopback, and vdj-tool tempo --link.
#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "link_rig.h"

namespace {

TEST(LinkSync, FollowsPeerTempoAndBeatsThenPublishesAndLeaves) {
  LinkPeer peer;
  ASSERT_TRUE(peer.Start(126.3));
  ConsoleRig rig;
  rig.beats.SetBeatTempo(1000);
  rig.link.Join();
  EXPECT_TRUE(rig.link.Joined());  // at once, while the session starts on its own thread
  ASSERT_TRUE(RunUntil(1000, [&] {
    double beat = 0, bpm = 0;
    return rig.link.Session().BeatAt(rig.link.Session().NowMicros(), beat, bpm) && std::abs(bpm - 126.3) < 0.01 &&
           rig.beats.BeatBpm10() == 1263;
  })) << "console tempo " << rig.beats.BeatBpm10();
  EXPECT_EQ(rig.beats.Source(), vdj::TempoSource::Link);
  EXPECT_TRUE(rig.beats.ManualBeatOn());
  EXPECT_GE(rig.link.Peers(), 1);

  RunUntil(1000, [] { return false; });  // the first steering step
  rig.out.steps.clear();
  RunUntil(30000, [] { return false; });
  const std::vector<std::int64_t> steps = rig.out.steps;
  ASSERT_GE(steps.size(), 60u);  // 126.3 BPM for 30 s is 63 beats
  EXPECT_LE(steps.size(), 64u);
  const PhaseErrors e = MeasurePhase(peer, rig, steps, 126.3);
  // Steps are timed when the event loop runs them: one late wake-up of this machine (a 16 ms one
  // was seen on an otherwise idle run) must not fail the test, a step off its beat must.
  std::vector<double> sorted = e.ms;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_LT(sorted[sorted.size() * 95 / 100], 5.0) << "95 % of the steps within 5 ms of the peer's beats";
  EXPECT_LT(sorted.back(), 40.0) << "no step far from its beat";
  EXPECT_EQ(e.barMismatches, 0);

  // A tempo typed in the console goes to the session.
  rig.beats.MaskEditChange("1300");
  EXPECT_EQ(rig.beats.Source(), vdj::TempoSource::Link);
  EXPECT_TRUE(RunUntil(1000, [&] { return std::abs(peer.Number("tempo") - 130.0) < 0.01; }));
  RunUntil(300, [] { return false; });
  EXPECT_EQ(rig.beats.BeatBpm10(), 1300);

  // Leaving keeps the last tempo and lets the peer go.
  rig.link.Leave();
  EXPECT_FALSE(rig.link.Joined());
  EXPECT_EQ(rig.beats.Source(), vdj::TempoSource::Manual);
  EXPECT_TRUE(RunUntil(3000, [&] { return peer.Ask("peers") == "0"; }));
  EXPECT_EQ(rig.beats.BeatBpm10(), 1300);
  EXPECT_TRUE(rig.beats.ManualBeatOn());
}

std::vector<nlohmann::json> ToolLines(const QStringList& args) {
  QProcess tool;
  tool.start(QStringLiteral(VDJ_TOOL_PATH), args);
  EXPECT_TRUE(tool.waitForFinished(20000));
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  std::vector<nlohmann::json> lines;
  std::istringstream in(tool.readAllStandardOutput().toStdString());
  for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
  return lines;
}

TEST(LinkSync, ToolPrintsTheSessionsBeatsAndPublishes) {
  LinkPeer peer;
  ASSERT_TRUE(peer.Start(126.3));
  const auto lines = ToolLines({"tempo", "--link", "--seconds", "4"});
  ASSERT_GE(lines.size(), 6u);
  int withPeer = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    ASSERT_TRUE(l.contains("t") && l.contains("bpm") && l.contains("beat") && l.contains("peers")) << l.dump();
    if (l["peers"].get<int>() < 1) continue;
    ++withPeer;
    EXPECT_NEAR(l["bpm"].get<double>(), 126.3, 0.01);
    // Meeting the peer moves our timeline onto the session's; from the third beat together on it is steady.
    if (withPeer >= 3) {
      EXPECT_EQ(l["beat"].get<long long>(), lines[i - 1]["beat"].get<long long>() + 1);
      EXPECT_NEAR(l["t"].get<double>() - lines[i - 1]["t"].get<double>(), 60.0 / 126.3, 0.002);
    }
  }
  EXPECT_GE(withPeer, 5);

  const auto published = ToolLines({"tempo", "--link", "--seconds", "2", "--bpm", "90"});
  ASSERT_FALSE(published.empty());
  EXPECT_NEAR(published.back()["bpm"].get<double>(), 90.0, 0.01);
  EXPECT_NEAR(peer.Number("tempo"), 90.0, 0.01);

  QProcess bad;
  bad.start(QStringLiteral(VDJ_TOOL_PATH), {"tempo", "--link", "--bpm", "fast"});
  ASSERT_TRUE(bad.waitForFinished(5000));
  EXPECT_EQ(bad.exitCode(), 2);
  EXPECT_NE(bad.readAllStandardError().indexOf("--bpm must be a number"), -1);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
