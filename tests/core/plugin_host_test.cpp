// The plug-in host with real test plug-ins (.so) through the real loader: slots, messages, the set check.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "engine/engine.h"
#include "output/plugin_host.h"
#include "output/plugin_image.h"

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
  const fs::path b = folder.Link("a.so", "b_link.so");
  host.LoadPluginFolder(folder.dir());
  EXPECT_EQ(host.PluginCount(), 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Plugin already install !!!\n" + b.string() + " = " + a.string()});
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

// Every file named as a plug-in that cannot be one is named, with the reason, and the rest still
// load; other files and sub-folders beside the plug-ins are passed over quietly.
TEST_F(HostFixture, FilesNamedAsPluginsThatCannotLoadAreNamedWithTheReason) {
  folder.Text("readme.txt", "not a library\n");
  fs::create_directory(folder.dir() / "sub");
  fs::copy_file(TestPlugin("tp_valid"), folder.dir() / "sub" / "inner.so");
  struct Case {
    std::string file;
    std::function<void(const fs::path&)> make;
    const char* reason;  // a part of what the message says after the file name
  };
  const Case cases[] = {
      {"a_empty.so", [&](const fs::path& f) { folder.Text(f.filename().string(), ""); }, "the file is empty"},
      {"b_text.so", [&](const fs::path& f) { folder.Text(f.filename().string(), "[Plugin]\nName=x\n"); }, "no library"},
      {"c_picture.so",
       [&](const fs::path& f) { folder.Text(f.filename().string(), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); },
       "no library"},
      {"d_object.so",
       [&](const fs::path& f) {
         folder.Text(f.filename().string(), std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(100, '\0'));
       },
       "not a library"},
      // A program built as position-independent has the headers of a library, but the loader refuses it.
      {"e_program.so", [&](const fs::path& f) { fs::copy_file("/bin/true", f); }, "position-independent executable"},
      // A real plug-in whose own library is missing where it was copied to.
      {"f_needs.so", [&](const fs::path& f) { fs::copy_file(TestPlugin("tp_needs_helper"), f); },
       "libvdj_test_helper.so: cannot open shared object file"},
  };
  for (const Case& c : cases) c.make(folder.dir() / c.file);
  const fs::path good = folder.Copy("tp_valid", "z.so");
  host.LoadPluginFolder(folder.dir());

  const auto messages = Messages();
  ASSERT_EQ(messages.size(), std::size(cases)) << ::testing::PrintToString(messages);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].file);
    const std::string start = "Plug-in " + (folder.dir() / cases[i].file).string() + " was not loaded: ";
    EXPECT_EQ(messages[i].substr(0, start.size()), start) << messages[i];
    EXPECT_NE(messages[i].find(cases[i].reason), std::string::npos) << messages[i];
  }
  ASSERT_EQ(host.PluginCount(), 1);
  EXPECT_EQ(host.Slot(0).Path, good.string());
  EXPECT_EQ(flags[10], 1);
  EXPECT_EQ(Probe(folder.dir() / "sub" / "inner.so", "TestPlugin_Activations"), -1000);

  // The same in German, with the reason as the loader gives it.
  Arr1<u8, kStatusFlags> statusFlags{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
  PluginHost german(statusFlags, HostLanguage::German);
  german.LoadPlugin(folder.dir() / "a_empty.so");
  const auto texts = german.TakeMessages();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, PluginHost::NotLoadedText((folder.dir() / "a_empty.so").string(), "the file is empty",
                                                     HostLanguage::German));
  EXPECT_NE(texts[0].Text.find("wurde nicht geladen"), std::string::npos);
}

struct RejectCase {
  const char* plugin;
  HostLanguage language;
  const char* firstLine;
  const char* which;  // what the message says of the plug-in that does not fit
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
  const std::string error = PluginHost::ErrorText(c.language);
  EXPECT_EQ(messages[0].substr(0, error.size()), error);
  EXPECT_EQ(messages[0].substr(0, messages[0].find('\n')), c.firstLine);
  // The one file that does not fit is named, so the user knows which to remove.
  EXPECT_NE(messages[0].find("Plug-in " + bad.string() + ": " + c.which), std::string::npos) << messages[0];
  EXPECT_EQ(messages[0].find(good.string()), std::string::npos) << messages[0];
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
    ::testing::Values(RejectCase{"tp_wrong_group", HostLanguage::English, "! ! ! internal Program error ! ! !",
                                 "group \"Input\", version identifier \"4.x.x\""},
                      RejectCase{"tp_wrong_version", HostLanguage::English, "! ! ! internal Program error ! ! !",
                                 "group \"Output\", version identifier \"3.x.x\""},
                      RejectCase{"tp_wrong_group", HostLanguage::German, "! ! ! Interner Programmfehler ! ! !",
                                 "Gruppe \"Input\", Versionskennung \"4.x.x\""}));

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

// A shipped plug-in damaged as a full disk, a broken copy or a flipped bit leaves it: each copy is
// refused before the loader maps it (a truncated one used to fault inside dlopen), and the good
// plug-in beside it still loads.
TEST_F(HostFixture, DamagedCopiesOfARealPluginAreRefusedBeforeTheLoader) {
  const fs::path real = fs::path(VDJ_PLUGIN_BUILD_DIR) / "artnet.so";
  std::string image;
  {
    std::ifstream in(real, std::ios::binary);
    image.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(image.size(), 100000u) << real;
  auto u64 = [&](std::size_t at) {
    std::uint64_t v;
    std::memcpy(&v, image.data() + at, 8);
    return v;
  };
  const std::uint64_t phoff = u64(0x20);
  // The first loaded segment's file size field (program headers are 56 bytes; PT_LOAD is 1).
  std::size_t loadFilesz = 0;
  for (std::size_t i = 0; i < 16 && loadFilesz == 0; ++i) {
    const std::size_t ph = phoff + 56 * i;
    std::uint32_t type;
    std::memcpy(&type, image.data() + ph, 4);
    if (type == 1) loadFilesz = ph + 32;
  }
  ASSERT_NE(loadFilesz, 0u);
  struct Damage {
    const char* what;
    std::size_t keep;  // bytes kept (truncation); 0 = all
    std::size_t byte;  // byte whose bit is flipped; 0 = none
    int bit;
  };
  const Damage damages[] = {
      {"cut to 100,000 bytes", 100000, 0, 0},
      {"cut inside the program headers", phoff + 60, 0, 0},
      {"cut to its header", 64, 0, 0},
      {"program header offset flipped", 0, 0x20 + 6, 3},
      {"machine flipped", 0, 18, 1},
      {"word size flipped", 0, 4, 0},
      {"loaded segment size flipped", 0, loadFilesz + 4, 2},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Folder f;
    std::string bytes = image.substr(0, d.keep ? d.keep : image.size());
    if (d.byte) bytes[d.byte] = static_cast<char>(bytes[d.byte] ^ (1 << d.bit));
    const fs::path damaged = f.Text("artnet.so", bytes);
    const fs::path good = f.Copy("tp_valid", "z.so");
    Arr1<u8, kStatusFlags> statusFlags{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    PluginHost h(statusFlags);
    h.LoadPluginFolder(f.dir());
    const auto messages = h.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Text, PluginHost::NotCompatibleText(damaged.string()));
    ASSERT_EQ(h.PluginCount(), 1);
    EXPECT_EQ(h.Slot(0).Path, good.string());
    EXPECT_EQ(Probe(damaged, "DLL_Senddata"), -1000) << "the damaged copy reached the loader";
  }
  // The undamaged plug-in passes the same check.
  EXPECT_EQ(CheckPluginImage(real), PluginImage::SharedObject);
}

// A plug-in that still takes the program down while loading does so once: the next start skips it
// with a message, until the file is replaced.
TEST_F(HostFixture, PluginThatCrashedWhileLoadingIsSkippedAtTheNextStart) {
  const fs::path crash = folder.Copy("tp_crash", "crash.so");
  const fs::path good = folder.Copy("tp_valid", "z.so");
  const fs::path guard = folder.dir() / "state" / "plugin-load-guard";
  auto start = [&](HostLanguage language) {
    Arr1<u8, kStatusFlags> statusFlags{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    auto h = std::make_unique<PluginHost>(statusFlags, language);
    h->SetLoadGuardFile(guard);
    h->LoadPluginFolder(folder.dir());
    std::vector<std::string> texts;
    for (const auto& m : h->TakeMessages()) texts.push_back(m.Text);
    return std::make_pair(h->PluginCount(), texts);
  };

  // The first start dies inside the loader (in a child process, as the program would).
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    start(HostLanguage::English);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the crashing plug-in did not crash";

  for (const auto language : {HostLanguage::English, HostLanguage::German}) {
    const auto [count, texts] = start(language);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], PluginHost::CrashedText(crash.string(), language));
  }
  EXPECT_NE(PluginHost::CrashedText("x", HostLanguage::German), PluginHost::CrashedText("x", HostLanguage::English));

  // Replaced by a working file, it loads again.
  fs::remove(crash);
  folder.Copy("tp_plain", "crash.so");
  const auto [count, texts] = start(HostLanguage::English);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(texts.empty());
}

namespace {

// One start of the console's plug-in set-up with the note file, in a child process as the program
// would run; `run` drives the loaded host. Returns the child's wait status.
int StartInChild(const fs::path& folder, const fs::path& guard, std::chrono::milliseconds trial,
                 const std::function<void(PluginHost&, Engine&, Show&)>& run) {
  const pid_t child = fork();
  if (child == 0) {
    Arr1<u8, kStatusFlags> statusFlags{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    auto show = SwitchShow();
    Engine engine(*show);
    {
      PluginHost h(statusFlags);
      h.SetLoadGuardFile(guard);
      h.SetSendTrial(trial);
      h.LoadPluginFolder(folder);
      h.AttachTo(engine);
      run(h, engine, *show);
      h.DetachFrom(engine);
    }
    _exit(0);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return status;
}

// The engine's ticks at its own pace for up to `limit`, or until `done`.
void Ticks(Engine& engine, std::chrono::milliseconds limit, const std::function<bool()>& done = [] { return false; }) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end && !done()) {
    engine.Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

struct Start {
  int count;
  std::vector<std::string> texts;
};

Start StartAgain(const fs::path& folder, const fs::path& guard, HostLanguage language = HostLanguage::English) {
  Arr1<u8, kStatusFlags> statusFlags{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
  PluginHost h(statusFlags, language);
  h.SetLoadGuardFile(guard);
  h.LoadPluginFolder(folder);
  Start s{h.PluginCount(), {}};
  for (const auto& m : h.TakeMessages()) s.texts.push_back(m.Text);
  return s;
}

bool Crashed(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

// Ended by `sig`; in the sanitizer build a crash is reported and ends with exit status 1 instead.
bool EndedBy(int status, int sig) {
  if (WIFSIGNALED(status) && WTERMSIG(status) == sig) return true;
  return sig != SIGKILL && sig != SIGTERM && WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// The show of SwitchShow with nothing patched: the plug-ins get ticks but no data.
void Unpatch(Show& show) {
  show.Project().SwitchChannels[1].DmxChannel = 0;
  show.Project().SwitchChannels[2].DmxChannel = 0;
}

}  // namespace

// A plug-in that takes the program down inside DLL_Senddata is skipped at the next start with its
// name, while the plug-ins that were sending beside it load as before.
TEST_F(HostFixture, PluginThatCrashedWhileSendingIsSkippedAtTheNextStart) {
  const fs::path before = folder.Copy("tp_valid", "a_before.so");
  const fs::path crash = folder.Copy("tp_crash_send", "b_crash.so");
  const fs::path after = folder.Copy("tp_plain", "c_after.so");
  const fs::path guard = folder.dir() / "state" / "plugin-load-guard";

  const int status = StartInChild(folder.dir(), guard, PluginHost::kSendTrial,
                                  [](PluginHost&, Engine& engine, Show&) { Ticks(engine, std::chrono::seconds(3)); });
  ASSERT_TRUE(Crashed(status)) << "the crashing plug-in did not crash";

  for (const auto language : {HostLanguage::English, HostLanguage::German}) {
    const Start s = StartAgain(folder.dir(), guard, language);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.texts, std::vector<std::string>{PluginHost::CrashedText(crash.string(), language,
                                                                        PluginHost::CrashKind::Sending)});
  }
  EXPECT_EQ(Probe(before, "TestPlugin_Activations"), 2) << "loaded by both starts of this process";
  EXPECT_EQ(Probe(after, "TestPlugin_Activations"), 2);

  // Replaced by a working file, it loads again.
  fs::remove(crash);
  folder.Copy("tp_plain", "b_crash.so");
  const Start s = StartAgain(folder.dir(), guard);
  EXPECT_EQ(s.count, 3);
  EXPECT_TRUE(s.texts.empty()) << s.texts[0];
}

// A show may send its first data long after the start: a plug-in that dies on it is still named,
// and the plug-in that ran beside it is not blamed.
TEST_F(HostFixture, PluginThatCrashesOnDataThatComesLateIsSkippedAtTheNextStart) {
  const fs::path good = folder.Copy("tp_valid", "a_good.so");
  const fs::path crash = folder.Copy("tp_crash_send", "b_crash.so");
  const fs::path guard = folder.dir() / "plugin-load-guard";
  auto waiting = [&] {
    std::ifstream in(guard);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.starts_with("waiting\t");
    return n == 2;
  };
  const int status = StartInChild(folder.dir(), guard, std::chrono::milliseconds(300),
                                  [&](PluginHost&, Engine& engine, Show& show) {
                                    Unpatch(show);
                                    Ticks(engine, std::chrono::seconds(60), waiting);
                                    if (!waiting()) _exit(3);
                                    show.Project().SwitchChannels[1].DmxChannel = 10;
                                    Ticks(engine, std::chrono::seconds(3));
                                  });
  ASSERT_TRUE(EndedBy(status, SIGSEGV)) << status;
  const Start s = StartAgain(folder.dir(), guard);
  EXPECT_EQ(s.count, 1);
  EXPECT_EQ(s.texts, std::vector<std::string>{PluginHost::CrashedText(crash.string(), HostLanguage::English,
                                                                      PluginHost::CrashKind::Sending)});
}

// A plug-in whose own thread faults in its first moments, outside any call from the console, is
// skipped too, and the plug-in that started beside it is not blamed.
TEST_F(HostFixture, PluginThatCrashedOnItsOwnThreadIsSkippedAtTheNextStart) {
  const fs::path good = folder.Copy("tp_valid", "a_good.so");
  const fs::path crash = folder.Copy("tp_crash_thread", "b_crash.so");
  const fs::path guard = folder.dir() / "plugin-load-guard";
  const int status = StartInChild(folder.dir(), guard, PluginHost::kSendTrial,
                                  [](PluginHost&, Engine& engine, Show&) { Ticks(engine, std::chrono::seconds(4)); });
  ASSERT_TRUE(EndedBy(status, SIGSEGV)) << status;
  for (int start = 0; start < 2; ++start) {
    const Start s = StartAgain(folder.dir(), guard);
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.texts, std::vector<std::string>{PluginHost::CrashedText(crash.string(), HostLanguage::English,
                                                                        PluginHost::CrashKind::Sending)});
  }
}

// The note does not outlive its reason, nor blame a plug-in for what it did not do: a plug-in
// that has run through its first seconds, or was stopped in the ordinary way, is not blamed when
// the program crashes later, and a kill in its first seconds is no crash of the plug-in.
TEST_F(HostFixture, PluginsAreNotBlamedForCrashesAfterTheirFirstSecondsNorForKills) {
  const fs::path plugin = folder.Copy("tp_valid", "out.so");
  struct Case {
    const char* what;
    int signal;  // how the program ends
    std::function<void(PluginHost&, Engine&, Show&)> run;
  };
  const fs::path guard = folder.dir() / "state" / "guard";
  auto noteHolds = [&](const char* kind) {
    std::ifstream in(guard);
    for (std::string line; std::getline(in, line);)
      if (line.starts_with(kind)) return true;
    return false;
  };
  const Case cases[] = {
      {"sent past its first seconds, then the program crashed", SIGSEGV,
       [&](PluginHost&, Engine& engine, Show&) {
         if (!noteHolds("trial")) _exit(3);
         Ticks(engine, std::chrono::seconds(60), [&] { return !noteHolds("trial"); });
         if (noteHolds("waiting")) _exit(4);
         raise(SIGSEGV);
       }},
      {"ran past its first seconds without data, then the program crashed", SIGSEGV,
       [&](PluginHost&, Engine& engine, Show& show) {
         Unpatch(show);
         Ticks(engine, std::chrono::seconds(60), [&] { return noteHolds("waiting"); });
         raise(SIGSEGV);
       }},
      {"stopped at the end of the program, which then crashed", SIGSEGV,
       [&](PluginHost& h, Engine& engine, Show&) {
         if (!noteHolds("trial")) _exit(3);
         Ticks(engine, std::chrono::milliseconds(100));
         h.Shutdown();
         raise(SIGSEGV);
       }},
      {"killed in its first seconds", SIGKILL,
       [&](PluginHost&, Engine& engine, Show&) {
         Ticks(engine, std::chrono::milliseconds(100));
         if (!noteHolds("trial")) _exit(3);
         raise(SIGKILL);
       }},
      {"terminated in its first seconds", SIGTERM,
       [&](PluginHost&, Engine& engine, Show&) {
         Ticks(engine, std::chrono::milliseconds(100));
         if (!noteHolds("trial")) _exit(3);
         raise(SIGTERM);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(guard.parent_path());
    const int status = StartInChild(folder.dir(), guard, std::chrono::milliseconds(300), c.run);
    ASSERT_TRUE(EndedBy(status, c.signal)) << status;
    const Start s = StartAgain(folder.dir(), guard);
    EXPECT_EQ(s.count, 1);
    EXPECT_TRUE(s.texts.empty()) << s.texts[0];
  }
}
