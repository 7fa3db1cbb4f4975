// Settings sections, the user registry file, the device-file association and stored paths.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/show_files.h"
#include "storage/data_file.h"
#include "storage/device_association.h"
#include "storage/program_paths.h"
#include "storage/settings.h"
#include "storage/user_registry.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

// Fixture that gives every test an empty private folder with a ProjectData subfolder and the
// settings file path inside it.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id plus the test name keeps separate tests and concurrent test binaries from
    // sharing a folder. remove_all clears anything left by an earlier run.
    dir_ = fs::temp_directory_path() / ("vdj_settings_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "ProjectData");
    // file_ is the path SettingsFilePath derives for the folder. The file itself does not exist
    // until a test writes it.
    file_ = SettingsFilePath((dir_ / "ProjectData/").string());
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Reads a whole file into a string. A file that cannot be opened gives an empty string.
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
  std::string file_;
};

TEST_F(SettingsTest, FreshFolderStartsWithAllDefaults) {
  StartSettings start;
  // Language is set to a non-default value first, so the test proves the read overwrites it with
  // the default.
  start.Language = 2;
  ASSERT_TRUE(ReadStartSettings(file_, start));
  EXPECT_EQ(start.Language, 1) << "English";
  EXPECT_TRUE(start.SplashScreen) << "frameless main window";
  // The default is this packed sum: 255 + 32768 + 4194304 = 4227327. The damaged-file test expects
  // the same number.
  EXPECT_EQ(start.MidiCol, 255 + 256 * 128 + 65536 * 64);
  EXPECT_EQ(start.ShowFrame, "Device.dat");
  EXPECT_EQ(start.MidiDev, "MidiFile");
  SetupSettings setup;
  ASSERT_TRUE(ReadSetupSettings(file_, setup));
  EXPECT_TRUE(setup.ShowHint);
  EXPECT_EQ(setup.ShowHintDelay, 2) << "0.2 s";
  EXPECT_EQ(setup.ShowHintHold, 20) << "2 s";
  EXPECT_EQ(setup.FaderButton[3], 8);
  EXPECT_EQ(setup.DigiColors[6], 4);
  EXPECT_EQ(setup.BackgroundImage[6], "Bin\\Image\\IMG_Texture\\6.bmp");
  EXPECT_EQ(setup.SamParent, 64);
  AudioSettings audio;
  ASSERT_TRUE(ReadAudioSettings(file_, audio));
  EXPECT_EQ(audio.SCB[2], 4);
  EXPECT_EQ(audio.SCB[5], 500);
  EXPECT_EQ(audio.TempoSource, 1);
  EXPECT_EQ(audio.AudioSourceName, "");
  EXPECT_EQ(audio.FQ1[1], 40);
  EXPECT_EQ(audio.FQ2[3], 180);
  EXPECT_EQ(audio.ManBeat[4], 2500);
  EXPECT_TRUE(audio.autoGain);
  // Reading a missing file fills in defaults, still returns true and creates nothing.
  EXPECT_FALSE(fs::exists(file_)) << "reading creates no file";
}

TEST_F(SettingsTest, ShowFrameDefaultsToTheCurrentProjectFile) {
  StartSettings s;
  // The third argument is the default for ShowFrame. With no stored value the read returns it;
  // without the argument the default is "Device.dat".
  ASSERT_TRUE(ReadStartSettings(file_, s, "Other.dat"));
  EXPECT_EQ(s.ShowFrame, "Other.dat");
}

TEST_F(SettingsTest, EverySectionRoundTrips) {
  StartSettings a;
  // Comma expressions set several fields per line. Non-default values make any key that is not
  // written or read back show up as a default.
  a.Language = 2, a.FramePosx = -5, a.FramePosY = 77, a.SamPosx = 3, a.SamPosy = 4, a.SamImage = "x.bmp";
  a.ShowFrame = "Show.dat", a.SplashScreen = false, a.Kaleidoscope = false, a.MidiActive = true;
  a.MidiDev = "Port 1", a.MidiCol = 123, a.LastData = 4, a.LabelDataTyp = true, a.LabelDataCol = true;
  SetupSettings b;
  b.BackgroundImage[2] = "two.bmp", b.FaderButton[4] = 1, b.DigiColors[5] = 0, b.DigiColor = 3;
  b.ColorButton = 5, b.WindowsSize = true, b.SamVisible = true, b.SamParent = 10, b.ShowHint = false;
  b.SyncDevice = false, b.CheckDefault = false, b.ShowHintDelay = 9, b.ShowHintHold = 30, b.BlackStart = true;
  b.BlackOutRestore = false, b.SwitchStandby = false, b.SyncButtonDefault = false, b.TiltPan[16] = 99;
  b.RemoteOn = true, b.RemotePort = 8123, b.RemotePin = "042917", b.RemoteAnyNet = true, b.OscOn = true;
  b.OscPort = 9123, b.OscListen = "192.168.1.20", b.OscAllowed = "192.168.1.30, 10.0.0.0/24";
  AudioSettings c;
  c.SCB[1] = 1, c.FQ1[7] = 2, c.FQ2[1] = 3, c.CheckLedAnalog = true, c.AnalogLevel = 4, c.ShowMode = false;
  c.CheckBoost = false, c.autoGain = false, c.BandSel = 3, c.ManBeat[2] = 5, c.AudioSource = 1;
  c.AudioSourceName = "plughw:CARD=Device,DEV=0", c.TempoSource = 0;
  // The newline inside MidiClockOut checks that a multi-line string survives the data file.
  c.TempoDriver = 3, c.MidiClockDev = "Clock box", c.MidiClockOut = "Drum box\nFX unit";
  std::string error;
  ASSERT_TRUE(WriteStartSettings(file_, a, &error)) << error;
  ASSERT_TRUE(WriteSetupSettings(file_, b, &error)) << error;
  ASSERT_TRUE(WriteAudioSettings(file_, c, &error)) << error;
  StartSettings a2;
  SetupSettings b2;
  AudioSettings c2;
  ASSERT_TRUE(ReadStartSettings(file_, a2));
  ASSERT_TRUE(ReadSetupSettings(file_, b2));
  ASSERT_TRUE(ReadAudioSettings(file_, c2));
  EXPECT_EQ(a2.Language, 2);
  EXPECT_EQ(a2.FramePosx, -5);
  EXPECT_EQ(a2.FramePosY, 77);
  EXPECT_EQ(a2.SamImage, "x.bmp");
  EXPECT_EQ(a2.MidiDev, "Port 1");
  EXPECT_FALSE(a2.SplashScreen);
  EXPECT_TRUE(a2.LabelDataCol);
  EXPECT_EQ(a2.LastData, 4);
  EXPECT_EQ(b2.BackgroundImage[2], "two.bmp");
  EXPECT_EQ(b2.FaderButton[4], 1);
  // Only FaderButton[4] was changed, so index 3 must still read its default of 8.
  EXPECT_EQ(b2.FaderButton[3], 8) << "other schemes keep theirs";
  EXPECT_EQ(b2.ColorButton, 5);
  EXPECT_FALSE(b2.SyncButtonDefault);
  EXPECT_EQ(b2.TiltPan[16], 99);
  EXPECT_TRUE(b2.RemoteOn);
  EXPECT_EQ(b2.RemotePort, 8123);
  EXPECT_EQ(b2.RemotePin, "042917") << "leading zeros kept";
  EXPECT_TRUE(b2.RemoteAnyNet);
  EXPECT_TRUE(b2.OscOn);
  EXPECT_EQ(b2.OscPort, 9123);
  EXPECT_EQ(b2.OscListen, "192.168.1.20");
  EXPECT_EQ(b2.OscAllowed, "192.168.1.30, 10.0.0.0/24");
  EXPECT_EQ(c2.FQ1[7], 2);
  EXPECT_EQ(c2.AudioSource, 1);
  EXPECT_EQ(c2.AudioSourceName, "plughw:CARD=Device,DEV=0");
  EXPECT_EQ(c2.TempoSource, 0);
  EXPECT_EQ(c2.TempoDriver, 3);
  EXPECT_EQ(c2.MidiClockDev, "Clock box");
  EXPECT_EQ(c2.MidiClockOut, "Drum box\nFX unit");
  EXPECT_FALSE(c2.autoGain);
  // Writing again leaves one entry per key.
  ASSERT_TRUE(WriteStartSettings(file_, a2));
  // The 16 start keys plus the other tables' 40 + 17 + 35 give 108 entries. A second
  // WriteStartSettings must replace its 16 entries rather than append them.
  EXPECT_EQ(TDataFile(file_).Entries().size(), 16u + 40u + 17u + 35u);
}

TEST_F(SettingsTest, KeysAreWrittenInTableOrderWithTheirSpellings) {
  // A default StartSettings written to an empty file leaves exactly its 16 entries, in table
  // order.
  ASSERT_TRUE(WriteStartSettings(file_, StartSettings{}));
  const auto e = TDataFile(file_).Entries();
  // Key spellings differ from the field names: "FramePosy" for FramePosY and "Sam Image", with a
  // space, for SamImage.
  const char* expected[] = {"Language", "FramePosx",   "FramePosy",    "SamPosx",      "SamPosy",
                            "Sam Image", "ShowFrame",  "SplashScreen", "Kaleidoscope", "MidiActive",
                            "MidiDev",  "MidiCol",     "UpdateServer", "LastData",     "LabelDataTyp",
                            "LabelDataCol"};
  ASSERT_EQ(e.size(), std::size(expected));
  for (std::size_t i = 0; i < e.size(); ++i) {
    EXPECT_EQ(e[i].key, expected[i]);
    // The first 13 keys go to StartSection; the last three, LastData to LabelDataCol, go to
    // StartSetup.
    EXPECT_EQ(e[i].section, i < 13 ? "StartSection" : "StartSetup");
  }
  // declared is the size recorded per entry: 4 for Language and 1 for SplashScreen. For Sam Image
  // it is the default path's length plus one, 16 + 1 = 17.
  EXPECT_EQ(e[0].declared, 4u);
  EXPECT_EQ(e[7].declared, 1u);
  EXPECT_EQ(e[5].declared, std::string("Bin\\Sam\\Logo.bmp").size() + 1);
}

TEST_F(SettingsTest, ChoosingAnotherFolderTakesItsSettings) {
  // Each folder has its own settings file, so values written for one are never read from the
  // other.
  const std::string other = SettingsFilePath((dir_ / "Demo").string());
  fs::create_directories(dir_ / "Demo");
  StartSettings german;
  german.Language = 2;
  ASSERT_TRUE(WriteStartSettings(other, german));
  ASSERT_TRUE(WriteStartSettings(file_, StartSettings{}));
  StartSettings s;
  ASSERT_TRUE(ReadStartSettings(other, s));
  EXPECT_EQ(s.Language, 2);
  ASSERT_TRUE(ReadStartSettings(file_, s));
  EXPECT_EQ(s.Language, 1);
}

TEST_F(SettingsTest, DamagedFileStopsReadingAndKeepsWhatWasRead) {
  {
    TDataFile f(file_);
    // Two keys are committed first, so the read finds them before it reaches the damage.
    f.WriteInteger("StartSection", "Language", 2);
    f.WriteInteger("StartSection", "FramePosx", 300);
    f.Commit();
  }
  {
    // Appending bytes leaves the committed entries intact and puts an unrecognised block after
    // them.
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    out << std::string(100, 'z');  // a header that is not ours
  }
  StartSettings s;
  std::string error;
  // The read returns false with this message but keeps what it already filled. Keys found before
  // the damage are read; the rest keep their defaults (FramePosY 10, MidiCol 4227327).
  EXPECT_FALSE(ReadStartSettings(file_, s, "Device.dat", &error));
  EXPECT_EQ(error, "Invalid file format.");
  EXPECT_EQ(s.Language, 2) << "read before the damage";
  EXPECT_EQ(s.FramePosx, 300);
  EXPECT_EQ(s.FramePosY, 10) << "the search for it hit the damage: default";
  EXPECT_EQ(s.MidiCol, 4227327);
  const auto before = fs::file_size(file_);
  // Writing a whole section into the damaged file also fails and leaves the file size unchanged.
  EXPECT_FALSE(WriteSetupSettings(file_, SetupSettings{}, &error));
  EXPECT_EQ(error, "Invalid file format.");
  EXPECT_EQ(fs::file_size(file_), before) << "a failed batch writes nothing";
}

TEST_F(SettingsTest, FailedWriteIsReported) {
  std::string error;
  // The folder "missing" is never created, so the write cannot open its file and the error text
  // contains "cannot".
  EXPECT_FALSE(WriteAudioSettings((dir_ / "missing" / "VeltranoDJ.dat").string(), AudioSettings{}, &error));
  EXPECT_NE(error.find("cannot"), std::string::npos) << error;
}

TEST_F(SettingsTest, RegistryKeysValuesAndFirstRun) {
  const std::string ini = (dir_ / "cfg" / "VeltranoDJ" / "registry.ini").string();
  {
    UserRegistry reg(ini);
    // A new registry counts as a first run. Reading the visualiser folder creates a key below
    // Orvantic V4, which ends that state.
    EXPECT_TRUE(IsFirstRun(reg));
    std::string error;
    // With nothing stored, the default folder is returned and no error is set.
    EXPECT_EQ(ReadVisualiserFolder(reg, &error), kDefaultVisualiserFolder);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_FALSE(IsFirstRun(reg)) << "a key below Orvantic V4 makes it exist";
    // The visualiser value holds " = ", a backslash and a newline. The file must carry all three
    // through a save and reload unchanged.
    ASSERT_TRUE(WriteWelcomeRegistryValues(reg, "4.0.0", "/opt/vdj/", "/srv/mev = x\\y\nz", &error)) << error;
  }
  // A new object on the same path sees everything written in the block above, so those values are
  // on disk once the block ends.
  UserRegistry reg(ini);
  EXPECT_FALSE(IsFirstRun(reg));
  // A backslash path with leading and trailing separators names the same key as kRegVeltranoKey.
  // On disk it appears as a slash-separated section header.
  EXPECT_EQ(reg.ReadValue("\\Software\\Orvantic V4\\Veltrano DJ\\", "version"), "4.0.0");
  EXPECT_EQ(reg.ReadValue(kRegVeltranoKey, kRegPath), "/opt/vdj/");
  EXPECT_EQ(reg.ReadValue(kRegVeltranoKey, kRegVisualiser), "/srv/mev = x\\y\nz");
  EXPECT_EQ(ReadVisualiserFolder(reg), "/srv/mev = x\\y\nz");
  // "Orvantic" is not a whole path component of "Orvantic V4", so this prefix is not a key.
  EXPECT_FALSE(reg.KeyExists("Software/Orvantic"));
  EXPECT_NE(Slurp(ini).find("[Software/Orvantic V4/Veltrano DJ]"), std::string::npos);
}

TEST_F(SettingsTest, RegistryLookUpsMatchWithoutCaseInLargeFiles) {
  std::string text;
  // The 20000 leading sections put the lookup target at the end of a large text.
  for (int i = 0; i < 20000; ++i) text += "[Software/Many/Key" + std::to_string(i) + "]\nValue=" + std::to_string(i) + "\n";
  // The Veltrano section appears twice, once in lower case, and holds both Path and path.
  text += "[Software/Orvantic V4/Veltrano DJ]\nPath=/first\npath=/second\n[software/orvantic v4/veltrano dj]\nVersion=1\n";
  UserRegistry reg("");
  reg.Parse(text);
  // Key paths and value names match regardless of case, and backslashes match slashes.
  EXPECT_EQ(reg.ReadValue("SOFTWARE\\many\\key19999", "VALUE"), "19999");
  EXPECT_EQ(reg.ReadValue(kRegVeltranoKey, "PATH"), "/first") << "the first of two equal names wins";
  EXPECT_EQ(reg.ReadValue(kRegVeltranoKey, kRegVersion), "1") << "a section repeated in other case is the same key";
  // Writing under a name in different case replaces the existing value instead of adding a second
  // one.
  reg.WriteValue(kRegVeltranoKey, "pAtH", "/third");
  EXPECT_EQ(reg.ReadValue(kRegVeltranoKey, kRegPath), "/third");
  EXPECT_TRUE(reg.KeyExists("software/many"));
  UserRegistry again("");
  // Serialise followed by Parse reproduces the values, including the rewritten one.
  again.Parse(reg.Serialise());
  EXPECT_EQ(again.ReadValue(kRegVeltranoKey, kRegPath), "/third");
  EXPECT_EQ(again.ReadValue("Software/Many/Key7", "Value"), "7");

  // An update server is asked only once the user agreed to exactly that one.
  EXPECT_FALSE(UpdateServerApproved(again, "http://updates.example.org"));
  // An empty server is never approved.
  EXPECT_FALSE(UpdateServerApproved(again, ""));
  // Approval is tied to the exact string stored; any other server stays unapproved.
  ApproveUpdateServer(again, "http://updates.example.org");
  EXPECT_TRUE(UpdateServerApproved(again, "http://updates.example.org"));
  EXPECT_FALSE(UpdateServerApproved(again, "http://elsewhere.example.org"));
}

TEST_F(SettingsTest, DeviceFileTypeIsRegisteredOnlyWhenTheKeyCannotBeMade) {
  const fs::path data = dir_ / "data";
  {
    UserRegistry reg((dir_ / "cfg" / "registry.ini").string());
    // With a registry that can be created, the call returns false, creates kRegMainWindowKey and
    // writes no desktop entry.
    EXPECT_FALSE(RegisterDeviceFileType(reg, data.string(), "/opt/vdj/"));
    EXPECT_TRUE(reg.KeyExists(kRegMainWindowKey));
    EXPECT_FALSE(fs::exists(data / kDeviceEditorDesktop));
  }
  // A registry file that cannot be saved (its folder is a file): the association is written.
  fs::create_directories(dir_ / "blocked");
  std::ofstream(dir_ / "blocked" / "cfg") << "x";
  UserRegistry reg((dir_ / "blocked" / "cfg" / "registry.ini").string());
  // The program folder contains a space, to check how the Exec line quotes it.
  EXPECT_TRUE(RegisterDeviceFileType(reg, data.string(), "/opt/Veltrano DJ/"));
  const std::string desktop = Slurp(data / kDeviceEditorDesktop);
  EXPECT_NE(desktop.find("MimeType=application/x-veltrano-device;"), std::string::npos);
  // The Editor path is quoted and the opened file is passed as %f.
  EXPECT_NE(desktop.find("Exec=\"/opt/Veltrano DJ/Editor\" %f"), std::string::npos) << desktop;
  const std::string mime = Slurp(data / kDeviceMimePackage);
  // The MIME package maps *.vtdj files to the type named in the desktop entry.
  EXPECT_NE(mime.find("<glob pattern=\"*.vtdj\"/>"), std::string::npos);
  EXPECT_NE(mime.find("<comment>Veltrano Device</comment>"), std::string::npos);
}

// A registry shared with many other keys runs to megabytes: one start and exit of the program
// keeps every key and adds its own values.
TEST_F(SettingsTest, LargeRegistrySurvivesAStartAndExit) {
  const fs::path ini = dir_ / "config" / "VeltranoDJ" / "registry.ini";
  fs::create_directories(ini.parent_path());
  // Each section is about 100 bytes, so 110000 of them make roughly 11 MB, above the 7 MiB floor
  // asserted below.
  constexpr int kKeys = 110000;
  {
    std::ofstream out(ini, std::ios::binary);
    for (int i = 0; i < kKeys; ++i)
      out << "[Software/Other Maker/Program " << i << "]\nSetting=a value that makes the file as large as real ones "
          << i << "\n\n";
  }
  ASSERT_GT(fs::file_size(ini), 7u << 20);
  // setenv redirects UserRegistryPath into the test folder for the rest of the process. The next
  // assert checks it resolves to the file just written.
  setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  ASSERT_EQ(UserRegistryPath(), ini.string());

  // Start: the values the welcome window reads and writes; exit: the start settings and the registry.
  {
    UserRegistry reg(UserRegistryPath());
    // An empty loadError means the whole large file was parsed.
    EXPECT_EQ(reg.loadError(), "");
    std::string error;
    EXPECT_EQ(ReadVisualiserFolder(reg, &error), kDefaultVisualiserFolder);
    EXPECT_EQ(error, "");
  }
  ShowFiles files;
  files.programDir = (dir_ / "program").string() + "/";
  files.projectDataFolder = (dir_ / "ProjectData").string() + "/";
  // An empty return means success. The checks below show that it also saved the registry with the
  // program folder.
  EXPECT_TRUE(SaveStartSettings(files, 1, 2).empty());

  UserRegistry after(ini.string());
  EXPECT_EQ(after.loadError(), "");
  // The first, middle and last sections show that nothing was dropped when the file was rewritten.
  for (int i : {0, kKeys / 2, kKeys - 1})
    EXPECT_EQ(after.ReadValue("Software/Other Maker/Program " + std::to_string(i), "Setting"),
              "a value that makes the file as large as real ones " + std::to_string(i));
  EXPECT_EQ(after.ReadValue(kRegVeltranoKey, kRegPath), files.programDir);
  EXPECT_EQ(after.ReadValue(kRegVeltranoKey, kRegVisualiser), kDefaultVisualiserFolder);
}

// A registry file that cannot be read is never written over: the saves of the run refuse, and the
// user is told once, naming the file.
TEST_F(SettingsTest, UnreadableRegistryIsKeptAndToldOnce) {
  // Each case makes the file at ini unreadable in its own way.
  struct Case {
    const char* what;
    void (*make)(const fs::path& ini);
  };
  const Case cases[] = {
      {"larger than any registry",
       [](const fs::path& ini) {
         std::ofstream(ini) << "[Software/Orvantic V4/Veltrano DJ]\nPath=/kept\n";
         // The file is one byte over the limit, with a real header at the front so its first bytes
         // can be compared afterwards.
         fs::resize_file(ini, kMaxRegistryFileSize + 1);  // sparse: costs no disk
       }},
      {"a folder in its place", [](const fs::path& ini) { fs::create_directories(ini / "inside"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case text serves as the folder name, so the two cases do not share a registry.
    const fs::path config = dir_ / c.what;
    const fs::path ini = config / "VeltranoDJ" / "registry.ini";
    fs::create_directories(ini.parent_path());
    c.make(ini);
    // before is 0 for the directory case, which selects the branch checked at the end.
    const auto before = fs::is_regular_file(ini) ? fs::file_size(ini) : 0;
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    UserRegistry reg(UserRegistryPath());
    EXPECT_NE(reg.loadError(), "");
    std::string error;
    reg.WriteValue(kRegVeltranoKey, kRegVersion, "9.9.9");
    // The first refused Save names the file and says it was kept.
    EXPECT_FALSE(reg.Save(&error));
    EXPECT_NE(error.find(ini.string()), std::string::npos) << error;
    EXPECT_NE(error.find("kept"), std::string::npos) << error;
    // Said once: later saves of the run, through any registry object, stay quiet.
    error.clear();
    // A second object for the same path also refuses but adds no message. The "told once" state is
    // therefore shared across objects, not held per object.
    EXPECT_FALSE(UserRegistry(UserRegistryPath()).Save(&error));
    EXPECT_EQ(error, "");
    // No notice is pending once the first Save has given it.
    EXPECT_FALSE(reg.TakeLoadNotice());
    ShowFiles files;
    files.programDir = (dir_ / "program").string() + "/";
    files.projectDataFolder = (dir_ / "ProjectData").string() + "/";
    // SaveStartSettings still reports success while leaving the registry untouched, as checked
    // below.
    EXPECT_TRUE(SaveStartSettings(files, 1, 2).empty());
    // The welcome values are refused with an empty error.
    EXPECT_FALSE(WriteWelcomeRegistryValues(reg, "9.9.9", files.programDir, "/opt/x", &error));
    EXPECT_EQ(error, "");

    if (before) {
      // The oversize file keeps its length and its first 35 bytes, which are the header line the
      // case wrote.
      EXPECT_EQ(fs::file_size(ini), before);
      std::string head(35, '\0');
      std::ifstream(ini, std::ios::binary).read(head.data(), 35);
      EXPECT_EQ(head, "[Software/Orvantic V4/Veltrano DJ]\n");
    } else {
      EXPECT_TRUE(fs::is_directory(ini / "inside"));
    }
    // Nothing else may appear in the folder, such as a temporary file from a refused save.
    for (const auto& entry : fs::directory_iterator(ini.parent_path()))
      EXPECT_EQ(entry.path().filename(), "registry.ini") << "a left-over beside it";
  }
}

TEST(DeviceAssociation, ExecLineQuotesAwkwardPaths) {
  // The folder holds $, a double quote, % and a backslash. In the Exec line, $ and " are each
  // preceded by two backslashes, a backslash becomes four, % becomes %%, and /Editor is appended
  // inside the quotes.
  const std::string e = DeviceEditorDesktopEntry("/x/a$b\"c%d\\e/");
  EXPECT_NE(e.find("Exec=\"/x/a\\\\$b\\\\\"c%%d\\\\\\\\e/Editor\" %f"), std::string::npos) << e;
}

TEST(StoredPaths, ConvertAndRefuseEscapes) {
  // Backslashes become slashes, and a slash is added after a base that lacks one. An absolute
  // stored path is returned as given.
  EXPECT_EQ(StoredPathToFs("/p/", "Device\\Moving Head.VTDJ"), "/p/Device/Moving Head.VTDJ");
  EXPECT_EQ(StoredPathToFs("/p", "Bin\\Sam\\Logo.bmp"), "/p/Bin/Sam/Logo.bmp");
  EXPECT_EQ(StoredPathToFs("/p/", "/home/u/x.bmp"), "/home/u/x.bmp");
  struct {
    const char* path;
    bool safe;
  } cases[] = {{"Device\\a.VTDJ", true}, {"..\\a", false},       {"Device\\..\\..\\a", false},
               {"\\etc\\passwd", false}, {"C:\\x", false},       {"/etc/x", false},
               {"a..b\\c", true},        {"Device/../x", false}, {"", true}};
  // Refused: a .. component under either separator, a leading backslash or slash, and a drive
  // prefix. "a..b" passes because only a whole .. component counts, and the empty path passes too.
  for (const auto& c : cases) EXPECT_EQ(IsSafeStoredPath(c.path), c.safe) << c.path;
  // The base is stripped with or without a trailing slash and backslashes are used. A path outside
  // the base, or one that climbs out with .., gives nullopt.
  EXPECT_EQ(FsPathToStored("/p/", "/p/Device/a.VTDJ"), "Device\\a.VTDJ");
  EXPECT_EQ(FsPathToStored("/p", "/p/Device/a.VTDJ"), "Device\\a.VTDJ");
  EXPECT_EQ(FsPathToStored("/p/", "/q/a.VTDJ"), std::nullopt);
  EXPECT_EQ(FsPathToStored("/p/", "/p/../a.VTDJ"), std::nullopt);
}

TEST_F(SettingsTest, ProgramDirIsTheExecutablesFolderWhenItHoldsBin) {
  fs::create_directories(dir_ / "prog" / "Bin");
  // When the executable's folder holds Bin, that folder plus a trailing slash is the program dir.
  EXPECT_EQ(FindProgramDir((dir_ / "prog" / "VeltranoDJ").string()), (dir_ / "prog").string() + "/");
  setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
  // Without Bin beside the executable, the program dir falls back to XDG_DATA_HOME/VeltranoDJ/.
  EXPECT_EQ(FindProgramDir((dir_ / "VeltranoDJ").string()), (dir_ / "xdg").string() + "/VeltranoDJ/");
  unsetenv("XDG_DATA_HOME");
  fs::create_directories(dir_ / "share" / "Project" / "ProjectData");
  std::ofstream(dir_ / "share" / "Project" / "ProjectData" / "Index.dat") << "new";
  fs::create_directories(dir_ / "user" / "Project" / "ProjectData");
  std::ofstream(dir_ / "user" / "Project" / "ProjectData" / "Index.dat") << "mine";
  // Seeding copies from share into user, but an Index.dat already in user keeps its content.
  ASSERT_TRUE(SeedProgramDir((dir_ / "user").string(), (dir_ / "share").string()));
  EXPECT_EQ(Slurp(dir_ / "user" / "Project" / "ProjectData" / "Index.dat"), "mine") << "user files are kept";
}

}  // namespace

TEST(DesktopIntegration, InstalledDeviceTypeMatchesTheOneWrittenAtStart) {
  // VDJ_SOURCE_DIR is a macro the build supplies. The installed XML must equal, byte for byte,
  // what DeviceMimePackageXml returns.
  std::ifstream in(std::string(VDJ_SOURCE_DIR) + "/data/desktop/veltranodj-device.xml");
  ASSERT_TRUE(in);
  const std::string installed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(installed, DeviceMimePackageXml());
}
