// The plug-in host with real test plug-ins (.so) through the real loader: slots, messages, the set check.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/engine.h"
#include "output/plugin_host.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

fs::path TestPlugin(const std::string& name) { return fs::path(VDJ_TEST_PLUGIN_DIR) / (name + ".so"); }

// A fresh folder per test; copies of a plug-in are new modules, so each test starts from zero counters.
class Folder {
 public:
  Folder() {
    char tmpl[] = "/tmp/vdj_plugin_host_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path Copy(const std::string& plugin, const std::string& as) {
    fs::copy_file(TestPlugin(plugin), dir_ / as);
    return dir_ / as;
  }
  fs::path Link(const std::string& target, const std::string& as) {
    fs::create_symlink(dir_ / target, dir_ / as);
    return dir_ / as;
  }
  fs::path Text(const std::string& as, const std::string& content) {
    std::ofstream(dir_ / as) << content;
    return dir_ / as;
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// Calls an accessor of a loaded test plug-in; -1000 when the file is not loaded.
int Probe(const fs::path& file, const char* accessor, int arg = 0) {
  void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (h == nullptr) return -1000;
  int result;
  if (std::string(accessor) == "TestPlugin_Value")
    result = reinterpret_cast<int (*)(int)>(dlsym(h, accessor))(arg);
  else
    result = reinterpret_cast<int (*)()>(dlsym(h, accessor))();
  dlclose(h);
  return result;
}

struct HostFixture : ::testing::Test {
  Arr1<u8, kStatusFlags> flags{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
  PluginHost host{flags};
  Folder folder;

  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& m : host.TakeMessages()) out.push_back(m.Text);
    return out;
  }
};

// A show with switch channel 1 on channel 10 (value 200) and switch channel 2 on 11 (off value 33).
std::unique_ptr<Show> SwitchShow() {
  auto show = std::make_unique<Show>();
  show->Console.StandbyOn = 0;
  show->Project().SwitchChannels[1].DmxChannel = 10;
  show->Project().SwitchChannels[1].OnValue = 200;
  show->Console.SwitchState[1] = 1;
  show->Project().SwitchChannels[2].DmxChannel = 11;
  show->Project().SwitchChannels[2].OffValue = 33;
  return show;
}

}  // namespace

TEST_F(HostFixture, EmptyOrMissingFolderGivesNoRowsNoOutputNoMessage) {
  fs::create_directory(folder.dir() / "Plugin");
  EXPECT_TRUE(host.LoadPlugins(folder.dir()).empty());
  PluginHost other(flags);
  EXPECT_TRUE(other.LoadPlugins(folder.dir() / "no such folder").empty());
  EXPECT_EQ(host.PluginCount(), 0);
  EXPECT_TRUE(host.Outputs().empty());
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(other.TakeMessages().empty());
  EXPECT_EQ(flags[10], 1);
}

TEST_F(HostFixture, ValidPluginIsReadActivatedAndReceivesEveryEmittedChannel) {
  fs::create_directory(folder.dir() / "Plugin");
  const fs::path file = folder.dir() / "Plugin" / "out.so";
  fs::copy_file(TestPlugin("tp_valid"), file);

  const auto rows = host.LoadPlugins(folder.dir());
  ASSERT_EQ(host.PluginCount(), 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Caption, "Test caption");
  EXPECT_EQ(rows[0].Version, "1.2.3");
  const PluginSlot& s = host.Slot(0);
  EXPECT_EQ(s.PluginName, "test plug-in");
  EXPECT_EQ(s.PluginGroup, "Output");
  EXPECT_EQ(s.PluginVersionId, "4.x.x");
  EXPECT_EQ(s.Path, file.string());
  EXPECT_NE(s.SendDataRec, nullptr);
  EXPECT_NE(s.IsSending, nullptr);
  EXPECT_EQ(Probe(file, "TestPlugin_Activations"), 1);
  EXPECT_EQ(Probe(file, "TestPlugin_Callback3Result"), 255);
  EXPECT_TRUE(Messages().empty());

  auto show = SwitchShow();
  Engine engine(*show);
  host.AttachTo(engine);
  engine.Tick();
  engine.Tick();
  EXPECT_EQ(Probe(file, "TestPlugin_Calls"), 4) << "two patched channels, two ticks";
  EXPECT_EQ(Probe(file, "TestPlugin_BadArgs"), 0) << "arguments are (channel, value, 0, 0, \"\")";
  EXPECT_EQ(Probe(file, "TestPlugin_Value", 10), 200);
  EXPECT_EQ(Probe(file, "TestPlugin_Value", 11), 33);
  EXPECT_EQ(show->Output.Universe[10], 200);

  host.Shutdown();
  host.Shutdown();
  EXPECT_EQ(Probe(file, "TestPlugin_Deactivations"), 1);
  EXPECT_EQ(Probe(file, "TestPlugin_Activations"), 1) << "the library stays loaded";
}

TEST_F(HostFixture, FilesLoadInNameOrderAndEachCopyReceivesEveryChannel) {
  const fs::path b = folder.Copy("tp_plain", "b_plugin.so");
  const fs::path a = folder.Copy("tp_valid", "a_plugin.so");
  const fs::path c = folder.Copy("tp_valid", "c_same_file_other_name.so");
  host.LoadPluginFolder(folder.dir());
  ASSERT_EQ(host.PluginCount(), 3);
  EXPECT_EQ(host.Slot(0).Path, a.string());
  EXPECT_EQ(host.Slot(1).Path, b.string());
  EXPECT_EQ(host.Slot(1).PluginName, "plain plug-in");
  EXPECT_EQ(host.Slot(2).Path, c.string());
  EXPECT_TRUE(Messages().empty());

  auto show = SwitchShow();
  Engine engine(*show);
  host.AttachTo(engine);
  engine.Tick();
  for (const fs::path& f : {a, b, c}) {
    EXPECT_EQ(Probe(f, "TestPlugin_Calls"), 2) << f;
    EXPECT_EQ(Probe(f, "TestPlugin_Value", 10), 200) << f;
  }
}

TEST_F(HostFixture, SameModuleUnderTwoNamesLoadsOnce) {
  const fs::path a = folder.Copy("tp_valid", "a.so");
  folder.Link("a.so", "b_link.so");
  host.LoadPluginFolder(folder.dir());
  EXPECT_EQ(host.PluginCount(), 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Plugin already install !!!"});
  EXPECT_EQ(Probe(a, "TestPlugin_Activations"), 1);
  EXPECT_EQ(host.FillPluginGrid().size(), 1u);
}

TEST_F(HostFixture, MissingExportIsNotCompatibleAndReleased) {
  const fs::path bad = folder.Copy("tp_no_senddata", "a_bad.so");
  const fs::path good = folder.Copy("tp_valid", "b_good.so");
  host.LoadPluginFolder(folder.dir());
  EXPECT_EQ(Messages(), std::vector<std::string>{"DLL " + bad.string() + " not compatible!"});
  ASSERT_EQ(host.PluginCount(), 1);
  EXPECT_EQ(host.Slot(0).Path, good.string()) << "the next file takes the cleared slot";
  EXPECT_EQ(Probe(bad, "TestPlugin_Activations"), -1000) << "released";
  EXPECT_EQ(flags[10], 1);
}

TEST_F(HostFixture, FilesThatAreNoLibraryAndSubfoldersAreSkippedSilently) {
  folder.Text("readme.txt", "not a library\n");
  folder.Text("empty.so", "");
  folder.Text("fake.so", std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(100, '\0'));
  fs::create_directory(folder.dir() / "sub");
  fs::copy_file(TestPlugin("tp_valid"), folder.dir() / "sub" / "inner.so");
  const fs::path good = folder.Copy("tp_valid", "z.so");
  host.LoadPluginFolder(folder.dir());
  EXPECT_TRUE(Messages().empty());
  ASSERT_EQ(host.PluginCount(), 1);
  EXPECT_EQ(host.Slot(0).Path, good.string());
  EXPECT_EQ(Probe(folder.dir() / "sub" / "inner.so", "TestPlugin_Activations"), -1000);
}

struct RejectCase {
  const char* plugin;
  HostLanguage language;
  const char* firstLine;
};

class RejectedSet : public HostFixture, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(RejectedSet, OneNonOutputPluginSwitchesAllOutputOff) {
  const RejectCase& c = GetParam();
  host.SetLanguage(c.language);
  const fs::path good = folder.Copy("tp_valid", "a_good.so");
  const fs::path bad = folder.Copy(c.plugin, "b_bad.so");
  const fs::path later = folder.Copy("tp_plain", "c_later.so");
  host.LoadPluginFolder(folder.dir());

  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], PluginHost::ErrorText(c.language));
  EXPECT_EQ(messages[0].substr(0, messages[0].find('\n')), c.firstLine);
  EXPECT_EQ(host.PluginCount(), -1);
  EXPECT_EQ(flags[10], 0);
  EXPECT_TRUE(host.Outputs().empty());
  EXPECT_TRUE(host.FillPluginGrid().empty());
  EXPECT_FALSE(host.ConfigurePlugin(0, 0));
  EXPECT_EQ(Probe(bad, "TestPlugin_Activations"), 0) << "a plug-in that fails the check is never activated";
  EXPECT_EQ(Probe(good, "TestPlugin_Deactivations"), 1) << "the accepted one is stopped";
  EXPECT_EQ(Probe(later, "TestPlugin_Activations"), -1000) << "nothing is loaded after a rejected set";

  auto show = SwitchShow();
  Engine engine(*show);
  host.AttachTo(engine);
  engine.Tick();
  EXPECT_EQ(Probe(good, "TestPlugin_Calls"), 0) << "the valid plug-in receives no data either";
}

INSTANTIATE_TEST_SUITE_P(
    Host, RejectedSet,
    ::testing::Values(RejectCase{"tp_wrong_group", HostLanguage::English, "! ! ! internal Program error ! ! !"},
                      RejectCase{"tp_wrong_version", HostLanguage::English, "! ! ! internal Program error ! ! !"},
                      RejectCase{"tp_wrong_group", HostLanguage::German, "! ! ! Interner Programmfehler ! ! !"}));

TEST(HostTexts, ErrorTextsInBothLanguages) {
  EXPECT_EQ(PluginHost::ErrorText(HostLanguage::English),
            "! ! ! internal Program error ! ! !\n"
            "USB to DMX drivers outdated version,fixes the problem and start the program again!");
  EXPECT_EQ(PluginHost::ErrorText(HostLanguage::German),
            "! ! ! Interner Programmfehler ! ! !\n"
            " USB zu DMX Treiber veraltete Version behebe das Problem und starte das Program neu!");
}

TEST_F(HostFixture, ElevenSlotsAtMost) {
  for (int i = 0; i < 12; ++i) folder.Copy("tp_valid", "p" + std::to_string(10 + i) + ".so");
  host.LoadPluginFolder(folder.dir());
  EXPECT_EQ(host.PluginCount(), kPluginSlots);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Probe(folder.dir() / "p21.so", "TestPlugin_Activations"), -1000);
  EXPECT_EQ(host.FillPluginGrid().size(), 11u);
}

TEST_F(HostFixture, NameIsCutTo255Characters) {
  folder.Copy("tp_long_name", "long.so");
  host.LoadPluginFolder(folder.dir());
  ASSERT_EQ(host.PluginCount(), 1);
  EXPECT_EQ(host.Slot(0).PluginName, std::string(255, 'n'));
}

TEST_F(HostFixture, DoubleClickConfiguresOnlyInColumnZeroAndOnlyWithTheEntry) {
  const fs::path withEntry = folder.Copy("tp_valid", "a.so");
  const fs::path without = folder.Copy("tp_plain", "b.so");
  host.LoadPluginFolder(folder.dir());
  EXPECT_FALSE(host.ConfigurePlugin(0, 1));
  EXPECT_FALSE(host.ConfigurePlugin(2, 0));
  EXPECT_FALSE(host.ConfigurePlugin(-1, 0));
  EXPECT_EQ(Probe(withEntry, "TestPlugin_Configures"), 0);
  EXPECT_TRUE(host.ConfigurePlugin(0, 0));
  EXPECT_EQ(Probe(withEntry, "TestPlugin_Configures"), 1);
  EXPECT_FALSE(host.ConfigurePlugin(1, 0)) << "no DLL_Configure: nothing happens";
  EXPECT_EQ(Probe(without, "TestPlugin_Configures"), 0);
}
