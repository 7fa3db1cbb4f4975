// The settings of a project folder ("VeltranoDJ.dat"): every section, key and default.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/pstr.h"

namespace vdj {

inline constexpr char kSettingsFileName[] = "VeltranoDJ.dat";
inline constexpr char kDefaultProjectFileName[] = "Device.dat";

// Folder names end with '/' (or are empty for the current folder).
std::string SettingsFilePath(const std::string& projectDataFolder);

// "StartSection" and "StartSetup": read when the welcome window opens or a project
// folder is chosen; written when the welcome window closes or a project file is created.
struct StartSettings {
  // "StartSection"
  std::int32_t Language = 1;   // 1 English, 2 German
  std::int32_t FramePosx = 10;  // main window left
  std::int32_t FramePosY = 10;  // main window top; stored under "FramePosy"
  std::int32_t SamPosx = 10;    // the SAM window's top edge, despite the name
  std::int32_t SamPosy = 10;    // the SAM window's left edge
  // Stored relative to the program folder, in backslash form, so a settings
  // file survives moving the program folder.
  std::string SamImage = "Bin\\Sam\\Logo.bmp";   // "Sam Image"
  std::string ShowFrame = kDefaultProjectFileName;  // the project file's name
  bool SplashScreen = true;                         // frameless main window
  bool Kaleidoscope = true;
  bool MidiActive = false;
  std::string MidiDev = "MidiFile";
  std::int32_t MidiCol = 4227327;  // red 255, green 128, blue 64
  // Base address of the update server ("http://host[:port]"); empty: never ask.
  std::string UpdateServer;
  // "StartSetup"
  std::int32_t LastData = 0;  // LastProjectIndex
  bool LabelDataTyp = false;
  bool LabelDataCol = false;
};

// "SetupSection" and "TiltPan": read at main-window creation, written by its exit button.
struct SetupSettings {
  Arr1<std::string, 6> BackgroundImage{{"Bin\\Image\\IMG_Texture\\1.bmp", "Bin\\Image\\IMG_Texture\\2.bmp",
                                        "Bin\\Image\\IMG_Texture\\3.bmp", "Bin\\Image\\IMG_Texture\\4.bmp",
                                        "Bin\\Image\\IMG_Texture\\5.bmp", "Bin\\Image\\IMG_Texture\\6.bmp"}};
  Arr1<std::int32_t, 6> FaderButton{{6, 6, 8, 9, 6, 3}};  // knob style per colour scheme 1..6
  Arr1<std::int32_t, 6> DigiColors{{7, 1, 8, 3, 2, 4}};   // "DigiColor1".."DigiColor6"
  std::int32_t DigiColor = 0;                             // selected display colour
  std::int32_t ColorButton = 1;                           // selected colour scheme 0..5
  bool WindowsSize = false;                               // "Windows Size": reopen at the saved position
  bool SamVisible = false;
  std::int32_t SamParent = 64;  // SAM transparency: opacity = 255 - value
  bool ShowHint = true;
  bool SyncDevice = true;         // DevicesSyncStart
  bool CheckDefault = true;       // DeviceDefaultsOn
  std::int32_t ShowHintDelay = 2;  // tenths of a second
  std::int32_t ShowHintHold = 20;  // tenths of a second
  bool BlackStart = false;
  bool BlackOutRestore = true;
  bool SwitchStandby = true;
  bool SyncButtonDefault = true;
  // The remote page and OSC input; both off until the user switches them on.
  bool RemoteOn = false;
  std::int32_t RemotePort = 8080;
  std::string RemotePin;       // six digits, made once when missing
  bool RemoteAnyNet = false;   // also serve addresses outside the local network
  bool OscOn = false;
  std::int32_t OscPort = 9000;
  std::string OscListen;   // an address of this machine to listen on; empty: all interfaces
  std::string OscAllowed;  // senders allowed ("192.168.1.20, 10.0.0.0/24"); empty: the local network
  std::array<std::int32_t, 17> TiltPan{};  // "Data0".."Data16", kept and written back unchanged
};

// "AudioSetup": read at main-window creation, written by the exit button.
struct AudioSettings {
  // Min level 4 (not 66): music at any ordinary line level beats from the start.
  Arr1<std::int32_t, 5> SCB{{150, 4, 50, 6, 500}};            // "SCB1".."SCB5"
  Arr1<std::int32_t, 7> FQ1{{40, 90, 150, 0, 10, 24, 35}};    // "FQ11".."FQ17"
  Arr1<std::int32_t, 7> FQ2{{150, 150, 180, 6, 15, 26, 35}};  // "FQ21".."FQ27"
  bool CheckLedAnalog = false;
  std::int32_t AnalogLevel = 2;
  bool ShowMode = true;
  bool CheckBoost = false;  // off: the booster's curve turns the bands of quiet music into 0
  bool autoGain = true;
  std::int32_t BandSel = 1;
  Arr1<std::int32_t, 4> ManBeat{{300, 600, 1200, 2500}};  // "ManBeat1".."ManBeat4"
  std::int32_t AudioSource = 0;
  // ALSA name of the chosen input; finds the same device when the list order changed. Empty: use the index.
  std::string AudioSourceName;
  // What drives the audio tempo: 0 the average of the beat intervals, 1 the tempo tracker.
  std::int32_t TempoSource = 1;
  // What drives the tempo: 0 manual, 1 tap, 2 audio, 3 Link, 4 MIDI clock.
  std::int32_t TempoDriver = 0;
  std::string MidiClockDev;  // the MIDI input whose clock is followed
  std::string MidiClockOut;  // the MIDI outputs sent the console's clock, one name per line
};

// Readers start from the defaults and read the keys in order; a missing key keeps
// its default. A damaged file stops reading with "Invalid file format." in `error`
// and a false result: what was read so far stays, the rest keep their defaults.
// Writers write every key of their sections in order and save the file safely;
// false means nothing was saved.
bool ReadStartSettings(const std::string& settingsFile, StartSettings& s,
                       const std::string& projectFileName = kDefaultProjectFileName, std::string* error = nullptr);
bool WriteStartSettings(const std::string& settingsFile, const StartSettings& s, std::string* error = nullptr);
bool ReadSetupSettings(const std::string& settingsFile, SetupSettings& s, std::string* error = nullptr);
bool WriteSetupSettings(const std::string& settingsFile, const SetupSettings& s, std::string* error = nullptr);
bool ReadAudioSettings(const std::string& settingsFile, AudioSettings& s, std::string* error = nullptr);
bool WriteAudioSettings(const std::string& settingsFile, const AudioSettings& s, std::string* error = nullptr);

}  // namespace vdj
