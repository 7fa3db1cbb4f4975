// Visualiser link through real test libraries: connect, per-tick writes, disconnect order, refused libraries.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/startup.h"
#include "engine/engine.h"
#include "output/visualiser_link.h"
#include "storage/user_registry.h"

using namespace vdj;

namespace {

const std::string kDir = VDJ_TEST_VISUALISER_DIR;

// The test library's own log, read through a second handle that also keeps it loaded.
class Probe {
 public:
  // Opening the same path the link loads yields the same loaded library, so these functions see
  // the link's calls. TvReset clears that shared state before each test.
  explicit Probe(const std::string& folder) {
    handle_ = dlopen((folder + "/MEVP.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) return;
    log_ = reinterpret_cast<const char* (*)()>(dlsym(handle_, "TvLog"));
    writes_ = reinterpret_cast<int (*)()>(dlsym(handle_, "TvWrites"));
    channel_ = reinterpret_cast<int (*)(int)>(dlsym(handle_, "TvChannel"));
    reinterpret_cast<void (*)()>(dlsym(handle_, "TvReset"))();
  }
  // Closing drops only this handle's reference, so the library stays loaded while the link still
  // holds its own.
  ~Probe() {
    if (handle_) dlclose(handle_);
  }
  bool ok() const { return handle_ && log_ && writes_ && channel_; }
  std::string Log() const { return log_(); }
  int Writes() const { return writes_(); }
  int Channel(int ch) const { return channel_(ch); }

 private:
  void* handle_ = nullptr;
  const char* (*log_)() = nullptr;
  int (*writes_)() = nullptr;
  int (*channel_)(int) = nullptr;
};

// Members are destroyed in reverse order, so the link goes before the engine and the show it
// refers to.
class VisualiserLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    engine = std::make_unique<Engine>(*show);
    link = std::make_unique<VisualiserLink>(*show, *engine);
  }
  std::unique_ptr<Show> show;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<VisualiserLink> link;
};

}  // namespace

TEST_F(VisualiserLinkTest, ConnectWritesEveryTickAndDisconnectsInOrder) {
  Probe probe(kDir + "/full");
  ASSERT_TRUE(probe.ok());
  // With every slider unpatched, the fog at channel 50 is the only fixture sent, matching the
  // single fixture entry in the log.
  for (auto& s : show->Project().Sliders) s.DmxChannel = 0;
  show->Project().Fog.FogFirstChannel = 50;
  show->Project().Fog.FogChannelCount = 1;
  // The stored byte 0xE9 reaches the library as the UTF-8 pair C3 A9.
  show->Project().Fog.FogName.set("Fog \xE9");
  show->Project().Fog.FogValues[1][1] = 99;
  show->Console.StandbyOn = 0;

  EXPECT_EQ(VisualiserLink::ButtonFor(kDir + "/full"), VisualiserButton::Available);
  EXPECT_EQ(link->ToggleVisualiser(kDir + "/full", "ABCDEF"), VisualiserButton::Connected);
  EXPECT_TRUE(link->Connected());
  EXPECT_EQ(show->Output.VisualiserOn, 1);
  EXPECT_EQ(probe.Log(), "start VeltranoDJ ABCDEF;fixture 4 1 50 1 Fog \xC3\xA9;");

  // Each engine tick gives exactly one write while connected, and channel 50 then carries the fog
  // value 99.
  for (int i = 0; i < 5; ++i) engine->Tick();
  EXPECT_EQ(probe.Writes(), 5);
  EXPECT_EQ(probe.Channel(50), 99);
  EXPECT_EQ(probe.Channel(1), 0);

  // A second toggle on the same folder disconnects, appending command 0 0 and then close after the
  // earlier entries.
  EXPECT_EQ(link->ToggleVisualiser(kDir + "/full", "ABCDEF"), VisualiserButton::Available);
  EXPECT_FALSE(link->Connected());
  EXPECT_EQ(show->Output.VisualiserOn, 0);
  EXPECT_EQ(probe.Log(), "start VeltranoDJ ABCDEF;fixture 4 1 50 1 Fog \xC3\xA9;write;command 0 0;close;");
  engine->Tick();
  EXPECT_EQ(probe.Writes(), 5) << "no write after disconnecting";
  EXPECT_TRUE(link->TakeMessages().empty());
}

// A library without a start entry still connects. Destroying the link alone sends the remaining
// write, command and close, and clears VisualiserOn.
TEST_F(VisualiserLinkTest, MissingStartIsSkippedAndCloseOfTheLinkDisconnects) {
  Probe probe(kDir + "/no_start");
  ASSERT_TRUE(probe.ok());
  ASSERT_TRUE(link->Connect(kDir + "/no_start", kDefaultVisualiserCode));
  engine->Tick();
  link.reset();  // the main window's closing sequence
  EXPECT_EQ(probe.Log(), "write;command 0 0;close;");
  EXPECT_EQ(show->Output.VisualiserOn, 0);
}

// Each refused case leaves exactly one message, and since the size is 1 on every pass,
// TakeMessages empties the list. A library lacking DasMevWriteDmx still shows the button as
// Available, while a missing or empty folder shows Missing.
TEST_F(VisualiserLinkTest, RefusedLibrariesLeaveItDisconnectedWithAMessage) {
  struct Case {
    std::string folder;
    VisualiserButton button;
    std::string message;
  } cases[] = {
      {kDir + "/no_write", VisualiserButton::Available, "not compatible: DasMevWriteDmx missing"},
      {kDir + "/absent", VisualiserButton::Missing, "3D Visualizer not found..."},
      {"", VisualiserButton::Missing, "3D Visualizer not found..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(link->ToggleVisualiser(c.folder, "ABCDEF"), c.button);
    EXPECT_FALSE(link->Connected());
    EXPECT_EQ(show->Output.VisualiserOn, 0);
    const auto messages = link->TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
    engine->Tick();  // must not call into anything
  }
}

// Device slot 3 starts at 510 with 6 channels, and 510+6-1=515 passes 512, so only 510..512 remain
// and Count is 3. The colour and dimmer fields hold the Channel index whose Function matches, and
// 0 where no channel does.
TEST_F(VisualiserLinkTest, FixturesCarryColourChannelsAndStayInsideTheUniverse) {
  ProjectRecord& p = show->Project();
  for (auto& s : p.Sliders) s.DmxChannel = 0;
  p.Sliders[2].DmxChannel = 7;
  p.Sliders[2].Name.set("Par 2");
  p.DeviceSlots[3].DmxStart = 510;
  p.DeviceSlots[3].DeviceName.set("Wash");
  show->Device(3).ChannelCount = 6;
  show->Device(3).Channel(2).Function = 5;   // dimmer
  show->Device(3).Channel(3).Function = 11;  // red
  show->Device(3).Channel(1).Function = 13;  // blue
  const auto f = VisualiserFixtures(*show);
  ASSERT_GE(f.size(), 2u);
  // The patched slider is listed first, as a PAR fixture at its own DMX channel.
  EXPECT_EQ(f[0].Kind, VDJ_FIXTURE_PAR);
  EXPECT_EQ(f[0].First, 7);
  EXPECT_STREQ(f[0].Name, "Par 2");
  const VdjMevFixture& wash = f[1];
  EXPECT_EQ(wash.Kind, VDJ_FIXTURE_DEVICE);
  EXPECT_EQ(wash.Index, 3);
  EXPECT_EQ(wash.Count, 3) << "cut at channel 512";
  EXPECT_EQ(wash.Dimmer, 2);
  EXPECT_EQ(wash.Red, 3);
  EXPECT_EQ(wash.Blue, 1);
  EXPECT_EQ(wash.Green, 0);
}

// Only exactly six letters are kept: five letters, a digit or seven letters all fall back to
// VTDJMV, and an unset value reads as kDefaultVisualiserCode.
TEST(VisualiserCode, SixLettersOrTheDefault) {
  const std::string dir = ::testing::TempDir() + "/vis_code_reg";
  std::filesystem::create_directories(dir);
  UserRegistry reg(dir + "/registry.ini");
  EXPECT_EQ(ReadVisualiserCode(reg), kDefaultVisualiserCode);
  for (auto [stored, expected] : {std::pair<const char*, const char*>{"QWERTZ", "QWERTZ"}, {"QWERT", "VTDJMV"},
                                  {"QWER7Z", "VTDJMV"}, {"QWERTZU", "VTDJMV"}}) {
    reg.WriteValue(kRegVeltranoKey, kRegVisualiserCode, stored);
    EXPECT_EQ(ReadVisualiserCode(reg), expected) << stored;
  }
}
