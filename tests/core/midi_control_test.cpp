// MIDI control: message keys, learn/test/control, press and release rules, dispatch, mapping file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/console_controls.h"
#include "console/group_clocks.h"
#include "console/startup.h"
#include "midi/console_midi_actions.h"
#include "midi/midi_control.h"
#include "midi/midi_map.h"
#include "sound/beat_manager.h"
#include "storage/settings.h"

using namespace vdj;

namespace {

// Writes each console call as text, so a test compares one list.
class RecordingConsole : public MidiConsole {
 public:
  // Every override records its name and arguments, so a test checks both which calls came and
  // their order.
  void MoveMidiCursor(int op) override { Add("cursor " + std::to_string(op)); }
  void RecallMappedFunction(int n, int f) override { Add("recall " + std::to_string(n) + " " + std::to_string(f)); }
  void ToggleGroupOn(int g) override { Add("group " + std::to_string(g)); }
  void SwitchPress(int k) override { Add("switch " + std::to_string(k)); }
  void FogFlashPress() override { Add("fog down"); }
  void FogFlashRelease() override { Add("fog up"); }
  void Tab() override { Add("tab"); }
  void TabSync() override { Add("tab sync"); }
  void ToggleBlackout() override { Add("blackout"); }
  void ToggleStandby() override { Add("standby"); }
  void ToggleMainFade() override { Add("fade"); }
  void Add(const std::string& s) { calls.push_back(s); }
  std::vector<std::string> calls;
};

// Narrows status and the two data bytes to the event's byte fields.
MidiEvent Ev(int status, int d1, int d2) {
  return {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(d1), static_cast<std::uint8_t>(d2)};
}

// Maps entry i to note-on of note `note` by learning it, as the page does.
void Learn(MidiControl& mc, int entry, int status, int note, int active = 0) {
  // A failing ASSERT here returns only from this helper, and the calling test carries on. The
  // learned velocity is 100, and active is passed as the active function.
  ASSERT_EQ(mc.LogMessage(Ev(status, note, 100), MidiMode::Learn, entry, active, nullptr).kind,
            MidiOutcome::Kind::Learned);
}

// Clears any leftover folder from this process and returns the path with a trailing slash, because
// callers append file names directly.
std::string TempDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("vdj_midi_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

}  // namespace

// Status and first data byte each become two upper-case hex digits, for example 0xBF and 0x0A give
// "BF0A".
TEST(MidiMap, KeyIsFourUpperCaseHexDigits) {
  EXPECT_EQ(MidiKey(0x90, 0x24), "9024");
  EXPECT_EQ(MidiKey(0xBF, 0x0A), "BF0A");
  EXPECT_EQ(MidiKey(0x80, 0x7F), "807F");
  EXPECT_EQ(MidiEntryValueText(MidiMapEntry{"9024", 0x90, 0x24, 0x7F, 0}), "9024");
}

// Indexes 0 to 4 move the cursor, 5 to 20 are Programs 1 to 16, 21 starts the groups, 28 is the
// fogger flash and 33 is visibility.
TEST(MidiMap, FunctionListTextsKeepTheirBlanks) {
  EXPECT_STREQ(kMidiFunctionNames[0], "Up");
  EXPECT_STREQ(kMidiFunctionNames[1], "Down ");
  EXPECT_STREQ(kMidiFunctionNames[2], "Left ");
  EXPECT_STREQ(kMidiFunctionNames[5], "Program 1");
  EXPECT_STREQ(kMidiFunctionNames[20], "Program 16");
  EXPECT_STREQ(kMidiFunctionNames[21], "Group 1 ON/OFF");
  EXPECT_STREQ(kMidiFunctionNames[28], "Fogger Flash");
  EXPECT_STREQ(kMidiFunctionNames[33], "Program visible/invisible");
}

// Lower-case input is stored upper case and split into status 0xB0 and data 0x1F. The velocity is
// reset to 0 and the function 7 is kept. Any rejected text leaves the entry as it was.
TEST(MidiMap, ValueEditTakesOnlyFourHexDigits) {
  MidiMapEntry e{"9024", 0x90, 0x24, 0x50, 7};
  EXPECT_TRUE(ApplyMidiValueText(e, "b01f"));
  EXPECT_EQ(e, (MidiMapEntry{"B01F", 0xB0, 0x1F, 0, 7}));
  for (const char* bad : {"B01", "B01G", "", "B01F0", " B01"}) {
    EXPECT_FALSE(ApplyMidiValueText(e, bad)) << bad;
    EXPECT_EQ(e.ValueHex, "B01F");
  }
}

// Velocity 0 or 1 counts as a release and 2 or more as a press. Entry 31 is blackout, so only
// presses reach the console.
TEST(MidiControl, VelocityZeroAndOneReleaseTwoAndUpPress) {
  MidiControl mc;
  Learn(mc, 31, 0x90, 0x24);
  const struct {
    int velocity;
    MidiOutcome::Kind kind;
    bool down;
  } cases[] = {{0, MidiOutcome::Kind::Released, false},
               {1, MidiOutcome::Kind::Released, false},
               {2, MidiOutcome::Kind::Pressed, true},
               {127, MidiOutcome::Kind::Pressed, true}};
  for (const auto& c : cases) {
    RecordingConsole con;
    const MidiOutcome o = mc.LogMessage(Ev(0x90, 0x24, c.velocity), MidiMode::Control, 0, 0, &con);
    EXPECT_EQ(o.kind, c.kind) << c.velocity;
    EXPECT_EQ(o.entry, 31);
    EXPECT_EQ(mc.MidiKeyDown, c.down);
    EXPECT_EQ(con.calls, c.down ? std::vector<std::string>{"blackout"} : std::vector<std::string>{});
  }
}

// The release is matched by the first data byte, so a note-off ends a key learned from a
// controller status.
TEST(MidiControl, NoteOffReleasesWhateverStatusWasLearned) {
  MidiControl mc;
  Learn(mc, kFogFlashEntry, 0xB0, 0x40);  // learned from a controller
  RecordingConsole con;
  mc.LogMessage(Ev(0xB0, 0x40, 127), MidiMode::Control, 0, 0, &con);
  EXPECT_TRUE(mc.MidiKeyDown);
  mc.LogMessage(Ev(0x80, 0x40, 64), MidiMode::Control, 0, 0, &con);  // note-off, even with a velocity
  EXPECT_FALSE(mc.MidiKeyDown);
  EXPECT_EQ(con.calls, (std::vector<std::string>{"fog down", "fog up"}));
}

// Empty entries also hold 0 in their data byte, so they must be skipped for a note-0 release to
// reach entry 28.
TEST(MidiControl, NoteOffOfNoteZeroReachesItsEntryPastEmptyOnes) {
  MidiControl mc;
  Learn(mc, kFogFlashEntry, 0x91, 0x00);  // note 0 on channel 2; entries 0..27 stay empty
  RecordingConsole con;
  mc.LogMessage(Ev(0x91, 0x00, 100), MidiMode::Control, 0, 0, &con);
  const MidiOutcome o = mc.LogMessage(Ev(0x81, 0x00, 0), MidiMode::Control, 0, 0, &con);
  EXPECT_EQ(o.entry, kFogFlashEntry);
  EXPECT_EQ(con.calls, (std::vector<std::string>{"fog down", "fog up"}));
}

// Each entry i is learned with active function 40 + i. Cursor entries pass i + 1. Program entries
// 5 to 20 recall n = i + 1 with their stored function, so entry 5 gives "recall 6 45". Entries 21
// to 33 then map to groups 1 to 3, switches 1 to 4, fog, tab, tab sync, blackout, standby and
// fade.
TEST(MidiControl, EveryFunctionDispatchesItsAction) {
  MidiControl mc;
  for (int i = 0; i < kMidiFunctions; ++i) Learn(mc, i, 0x90, 0x10 + i, 40 + i);
  const std::vector<std::string> expected = {
      "cursor 1", "cursor 2", "cursor 3", "cursor 4", "cursor 5", "recall 6 45", "recall 7 46", "recall 8 47",
      "recall 9 48", "recall 10 49", "recall 11 50", "recall 12 51", "recall 13 52", "recall 14 53",
      "recall 15 54", "recall 16 55", "recall 17 56", "recall 18 57", "recall 19 58", "recall 20 59",
      "recall 21 60", "group 1", "group 2", "group 3", "switch 1", "switch 2", "switch 3", "switch 4",
      "fog down", "tab", "tab sync", "blackout", "standby", "fade"};
  RecordingConsole con;
  for (int i = 0; i < kMidiFunctions; ++i) mc.LogMessage(Ev(0x90, 0x10 + i, 127), MidiMode::Control, 0, 0, &con);
  EXPECT_EQ(con.calls, expected);
  // Releases do nothing but end the fog flash.
  con.calls.clear();
  for (int i = 0; i < kMidiFunctions; ++i) mc.LogMessage(Ev(0x90, 0x10 + i, 0), MidiMode::Control, 0, 0, &con);
  EXPECT_EQ(con.calls, std::vector<std::string>{"fog up"});
}

TEST(MidiControl, UnusedEntriesAndOtherModesDoNothing) {
  MidiControl mc;
  Learn(mc, 40, 0x90, 0x50);
  Learn(mc, 63, 0x90, 0x51);  // the control scan stops at 62
  RecordingConsole con;
  EXPECT_EQ(mc.LogMessage(Ev(0x90, 0x50, 127), MidiMode::Control, 0, 0, &con).entry, 40);
  EXPECT_EQ(mc.LogMessage(Ev(0x90, 0x51, 127), MidiMode::Control, 0, 0, &con).kind, MidiOutcome::Kind::Ignored);
  EXPECT_EQ(mc.LogMessage(Ev(0x90, 0x50, 127), MidiMode::None, 0, 0, &con).kind, MidiOutcome::Kind::Ignored);
  EXPECT_TRUE(con.calls.empty());
}

// The refusal names the entry that already holds the key, by its function text and hex key, and
// the map stays unchanged. Relearning for the same entry is allowed.
TEST(MidiControl, DuplicateLearnIsRefusedSameFunctionMayRelearn) {
  MidiControl mc;
  Learn(mc, 3, 0x90, 0x24);
  const MidiMap before = mc.map;
  const MidiOutcome dup = mc.LogMessage(Ev(0x90, 0x24, 90), MidiMode::Learn, 7, 5, nullptr);
  EXPECT_EQ(dup.kind, MidiOutcome::Kind::Duplicate);
  EXPECT_EQ(dup.entry, 3);
  EXPECT_EQ(dup.warning, "MIDI value already used for\n\rRight-9024");
  EXPECT_EQ(mc.map, before);
  // The same key again for the same function is stored, with the new velocity.
  EXPECT_EQ(mc.LogMessage(Ev(0x90, 0x24, 33), MidiMode::Learn, 3, 0, nullptr).kind, MidiOutcome::Kind::Learned);
  EXPECT_EQ(mc.map[3], (MidiMapEntry{"9024", 0x90, 0x24, 33, 0}));
  // The same note on another channel is another key.
  EXPECT_EQ(mc.LogMessage(Ev(0x91, 0x24, 33), MidiMode::Learn, 7, 0, nullptr).kind, MidiOutcome::Kind::Learned);
}

// A Program entry stores the active function when it is learned. Only 17 recalls here; 0 and 121
// recall nothing.
TEST(MidiControl, ProgramKeyTakesActiveFunctionAndZeroDisablesIt) {
  MidiControl mc;
  Learn(mc, 5, 0x90, 0x30, 17);  // "Program 1" while function 17 is active
  Learn(mc, 4, 0x90, 0x31, 17);  // "Set Program" keeps no function
  EXPECT_EQ(mc.map[5].Value4, 17);
  EXPECT_EQ(mc.map[4].Value4, 0);
  RecordingConsole con;
  mc.LogMessage(Ev(0x90, 0x30, 100), MidiMode::Control, 0, 0, &con);
  for (int v : {0, 121}) {
    mc.map[5].Value4 = v;  // XMaskedit1 edited
    mc.LogMessage(Ev(0x90, 0x30, 100), MidiMode::Control, 0, 0, &con);
  }
  EXPECT_EQ(con.calls, std::vector<std::string>{"recall 6 17"});
}

// In Test mode a note-off on another channel still finds entry 9 by its note. The controller entry
// 2 holds the same data byte and is passed over.
TEST(MidiControl, TestFindsNoteEntriesByNoteOnly) {
  MidiControl mc;
  Learn(mc, 2, 0xB0, 0x24);  // a controller is never found by a test
  Learn(mc, 9, 0x90, 0x24);
  const MidiOutcome o = mc.LogMessage(Ev(0x85, 0x24, 0), MidiMode::Test, 0, 0, nullptr);
  EXPECT_EQ(o.kind, MidiOutcome::Kind::Tested);
  EXPECT_EQ(o.entry, 9);
  EXPECT_EQ(mc.LogMessage(Ev(0x90, 0x25, 9), MidiMode::Test, 0, 0, nullptr).kind, MidiOutcome::Kind::NotFound);
  mc.ClearEntry(9);
  EXPECT_EQ(mc.map[9], MidiMapEntry{});
}

// Leading dots and every slash, backslash, colon or line break become '_'. "../../etc" becomes
// "___.._etc": the two leading dots and the first slash are replaced, and the inner ".." stays.
// Empty or blank names become "Midi device", and long names are cut to at most 200 characters.
TEST(MidiMapFile, SafeFileNames) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"nanoKEY2 MIDI 1", "nanoKEY2 MIDI 1"},
               {"../../etc/passwd", "___.._etc_passwd"},
               {".hidden", "_hidden"},
               {"a\\b:c", "a_b_c"},
               {"", "Midi device"},
               {"  ", "Midi device"},
               {"Line\nbreak", "Line_break"}};
  for (const auto& c : cases) EXPECT_EQ(SafeMidiFileName(c.in), c.out) << c.in;
  EXPECT_LE(SafeMidiFileName(std::string(400, 'x')).size(), 200u);
  EXPECT_EQ(MidiMapFilePath("/p/", "../x"), "/p/___x.middata");
}

// The file uses CRLF lines, a [MidiDevice] header with Device=, and one [KeysetN] section per
// entry. Entry 64 was built from note 0x40, so it reads 9040, with Value1 = 144 (0x90 in decimal).
TEST(MidiMapFile, SaveAndLoadAllEntries) {
  const std::string dir = TempDir("roundtrip");
  MidiMap map{};
  for (int n = 0; n < kMidiMapEntries; ++n)
    map[static_cast<std::size_t>(n)] = {MidiKey(0x90, n), 0x90, n, 100 - n, n % 121};
  std::string err;
  ASSERT_TRUE(SaveMidiMap(dir, "Pad 1", map, &err)) << err;
  std::ifstream in(dir + "Pad 1.middata", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  EXPECT_EQ(text.rfind("[MidiDevice]\r\nDevice=Pad 1\r\n", 0), 0u);
  EXPECT_NE(text.find("[Keyset64]\r\nValueHex=9040\r\nValue1=144\r\n"), std::string::npos);
  MidiMap back{};
  std::string name = "Pad 1";
  ASSERT_TRUE(LoadMidiMap(dir, name, back, &err)) << err;
  EXPECT_EQ(back, map);
  EXPECT_EQ(name, "Pad 1");
  std::filesystem::remove_all(dir);
}

// Section and key names ignore case, and the device value is trimmed. The two spellings of Keyset0
// fill one entry. Entry 0's earlier values do not survive, and ValueHex is not split into Value1.
// "$B0" reads as hex, junk reads as 0, and a missing ValueHex becomes "0000". Empty text resets
// the name to "Midi device".
TEST(MidiMapFile, CaseBlindSectionsDefaultsAndDeviceValue) {
  MidiMap map{};
  map[0] = {"9024", 0x90, 0x24, 1, 2};
  std::string name = "ignored";
  ParseMidiMapText("[MIDIDEVICE]\nDEVICE = Other Pad \n[KEYSET0]\nvaluehex=9111\n[keyset0]\nvalue2=17\n"
                   "[KeySet1]\nValue1=$B0\nValue4=junk\n",
                   name, map);
  EXPECT_EQ(name, "Other Pad");
  EXPECT_EQ(map[0], (MidiMapEntry{"9111", 0, 17, 0, 0}));  // "Keyset0" and "KeySet0" are one section
  EXPECT_EQ(map[1], (MidiMapEntry{"0000", 0xB0, 0, 0, 0}));
  EXPECT_EQ(map[64], MidiMapEntry{});
  ParseMidiMapText("", name, map);
  EXPECT_EQ(name, "Midi device");
}

// Loading takes the device name stored in the file, so a renamed file renames the device. A
// missing file returns false with an empty error. The 2 MiB file (2 << 20 bytes) is refused and
// the name is kept.
TEST(MidiMapFile, FileWhoseDeviceDiffersRenamesTheDevice) {
  const std::string dir = TempDir("device");
  MidiMap map{};
  map[5].Value4 = 9;
  ASSERT_TRUE(SaveMidiMap(dir, "Renamed", map));
  std::filesystem::rename(dir + "Renamed.middata", dir + "Pad.middata");
  std::string name = "Pad";
  MidiMap back{};
  ASSERT_TRUE(LoadMidiMap(dir, name, back));
  EXPECT_EQ(name, "Renamed");
  EXPECT_EQ(back[5].Value4, 9);
  // A missing file changes nothing and is no error.
  name = "Nobody";
  back[5].Value4 = 3;
  std::string err = "x";
  EXPECT_FALSE(LoadMidiMap(dir, name, back, &err));
  EXPECT_EQ(name, "Nobody");
  EXPECT_EQ(back[5].Value4, 3);
  EXPECT_TRUE(err.empty());
  // An oversized file is refused with a reason and changes nothing.
  std::ofstream(dir + "Big.middata") << std::string(2 << 20, ';');
  name = "Big";
  EXPECT_FALSE(LoadMidiMap(dir, name, back, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(name, "Big");
  // A save into a missing folder fails and says so.
  EXPECT_FALSE(SaveMidiMap(dir + "missing/", "Pad", map, &err));
  EXPECT_FALSE(err.empty());
  std::filesystem::remove_all(dir);
}

namespace {

class BeatLog : public BeatOutputs {
 public:
  // Keeps each lamp flash length so the tab tests can read them back.
  void FlashBeatLamp(int ms) override { flashes.push_back(ms); }
  std::vector<int> flashes;
};

class ConsoleMidiActionsTest : public ::testing::Test {
 protected:
  // The order follows the references: controls and clocks take the show, and actions take all
  // three helpers. beatLog is declared before beats, so it outlives the BeatManager that points at
  // it. Every function is learned with active function 1.
  void SetUp() override {
    show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    controls = std::make_unique<ConsoleControls>(*show);
    clocks = std::make_unique<GroupClocks>(*show);
    beats = std::make_unique<BeatManager>(&beatLog);
    actions = std::make_unique<ConsoleMidiActions>(*controls, *clocks, *beats);
    for (int i = 0; i < kMidiFunctions; ++i) Learn(mc, i, 0x90, 0x10 + i, 1);
  }
  // Sends a note-on for the entry's learned note straight into the console actions.
  void Press(int entry, int velocity = 127) {
    mc.LogMessage(Ev(0x90, 0x10 + entry, velocity), MidiMode::Control, 0, 0, actions.get());
  }
  ConsoleState& Con() { return show->Console; }

  std::unique_ptr<Show> show;
  std::unique_ptr<ConsoleControls> controls;
  std::unique_ptr<GroupClocks> clocks;
  BeatLog beatLog;
  std::unique_ptr<BeatManager> beats;
  std::unique_ptr<ConsoleMidiActions> actions;
  MidiControl mc;
};

}  // namespace

// One blackout press calls the two scene hooks twice in all. A switch only turns on when it is
// patched to a DMX channel; switch 2 has none and stays 0.
TEST_F(ConsoleMidiActionsTest, BlackoutStandbyGroupsAndSwitchesActOnTheShow) {
  int scenes = 0;
  controls->hooks.saveScene = [&](int) { ++scenes; };
  controls->hooks.loadScene = [&](int) { ++scenes; };
  const u8 standby = Con().StandbyOn;
  Press(31);
  EXPECT_EQ(Con().BlackoutOn, 1);
  EXPECT_EQ(scenes, 2);
  Press(31);
  EXPECT_EQ(Con().BlackoutOn, 0);
  Press(32);
  EXPECT_NE(Con().StandbyOn, standby);
  const u8 group2 = Con().GroupOn[2];
  Press(22);
  EXPECT_NE(Con().GroupOn[2], group2);
  show->Project().SwitchChannels[3].DmxChannel = 40;
  Press(26);  // switch 3, patched
  EXPECT_EQ(Con().SwitchState[3], 1);
  Press(25);  // switch 2, not patched
  EXPECT_EQ(Con().SwitchState[2], 0);
}

// Fog is given a first channel and switched on, and standby is cleared, so the flash can start.
// The burst lasts until the note-off and survives other keys in between.
TEST_F(ConsoleMidiActionsTest, FoggerFlashHeldUntilReleased) {
  show->Project().Fog.FogFirstChannel = 300;
  controls->FogOnOff();
  Con().StandbyOn = 0;
  Press(kFogFlashEntry);
  EXPECT_EQ(Con().FogBurst, 1);
  Press(0);  // another key meanwhile
  EXPECT_EQ(Con().FogBurst, 1);
  mc.LogMessage(Ev(0x80, 0x10 + kFogFlashEntry, 0), MidiMode::Control, 0, 0, actions.get());
  EXPECT_EQ(Con().FogBurst, 0);
  Con().StandbyOn = 1;
  Press(kFogFlashEntry);  // standby: no flash
  EXPECT_EQ(Con().FogBurst, 0);
}

// With audio off, a tab flashes the lamp for a quarter of BeatMs(). With audio live, the flash is
// 100 ms. Three tab-sync taps 5000 Stamp10 units apart read back as 1200, which is 120 BPM in
// tenths. Bound hooks then receive the cursor, recall and fade calls in place of the console.
TEST_F(ConsoleMidiActionsTest, TabFollowsAudioAndBoundHooksReceiveTheRest) {
  Press(29);  // audio off: one manual beat flashes a quarter beat
  ASSERT_EQ(beatLog.flashes.size(), 1u);
  EXPECT_EQ(beatLog.flashes[0], beats->BeatMs() / 4);
  beats->ImgButtonAudioLiveClick();
  ASSERT_TRUE(beats->AudioLive());
  beatLog.flashes.clear();
  Press(29);  // audio on: an audio beat
  EXPECT_EQ(beatLog.flashes, std::vector<int>{100});
  Stamp10 t = 0;
  actions->now = [&] { return t; };
  for (int i = 0; i < 3; ++i, t += 5000) Press(30);  // taps at 120 BPM
  EXPECT_EQ(beats->BeatBpm10(), 1200);
  std::vector<std::string> hooks;
  actions->moveMidiCursor = [&](int op) { hooks.push_back("cursor " + std::to_string(op)); };
  actions->recallMappedFunction = [&](int n, int f) {
    hooks.push_back("recall " + std::to_string(n) + " " + std::to_string(f));
  };
  actions->toggleMainFade = [&] { hooks.push_back("fade"); };
  Press(3);
  Press(5);
  Press(33);
  EXPECT_EQ(hooks, (std::vector<std::string>{"cursor 4", "recall 6 1", "fade"}));
}

// Storing the MIDI flag rewrites the settings file while keeping the device name and language. A
// path in a missing folder fails with a message.
TEST(MidiMapFile, SaveKeepsMidiActiveAndTheOtherSettings) {
  const std::string dir = TempDir("settings");
  const std::string file = SettingsFilePath(dir);
  StartSettings s;
  s.MidiDev = "Pad 9";
  s.Language = 2;
  ASSERT_TRUE(WriteStartSettings(file, s));
  std::string err;
  ASSERT_TRUE(StoreMidiActive(file, true, &err)) << err;
  StartSettings back;
  ASSERT_TRUE(ReadStartSettings(file, back));
  EXPECT_TRUE(back.MidiActive);
  EXPECT_EQ(back.MidiDev, "Pad 9");
  EXPECT_EQ(back.Language, 2);
  EXPECT_FALSE(StoreMidiActive(dir + "missing/x.dat", true, &err));
  EXPECT_FALSE(err.empty());
  std::filesystem::remove_all(dir);
}
