// Settings sections as tables of keys, read and written through TDataFile in table order.
#include "storage/settings.h"

#include <exception>
#include <functional>
#include <string_view>
#include <variant>
#include <vector>

#include "storage/data_file.h"

namespace vdj {
namespace {

// One key: where its value lives, and the key spelling used when writing.
struct Field {
  // Section names are string literals from the field builders below, so they outlive every Field.
  const char* section;
  std::string key;
  // Points into the settings object the table was built from, so a Fields list is only valid while
  // that object lives; the pointer type picks the read and write call used for the key.
  std::variant<std::int32_t*, bool*, std::string*> value;
  std::string writeKey;  // empty: same as key
};

using Fields = std::vector<Field>;

// The key is taken by value and moved in, so the strings built with std::to_string in the loops
// are not copied again.
void Add(Fields& f, const char* section, std::string key, std::variant<std::int32_t*, bool*, std::string*> v,
         std::string writeKey = {}) {
  f.push_back({section, std::move(key), v, std::move(writeKey)});
}

// Table order is the order keys are read and written; FramePosY is read under "FramePosY" but
// written as "FramePosy", the only entry in this file with a separate write spelling.
Fields StartFields(StartSettings& s) {
  constexpr const char* S = "StartSection";
  Fields f;
  Add(f, S, "Language", &s.Language);
  Add(f, S, "FramePosx", &s.FramePosx);
  Add(f, S, "FramePosY", &s.FramePosY, "FramePosy");
  Add(f, S, "SamPosx", &s.SamPosx);
  Add(f, S, "SamPosy", &s.SamPosy);
  Add(f, S, "Sam Image", &s.SamImage);
  Add(f, S, "ShowFrame", &s.ShowFrame);
  Add(f, S, "SplashScreen", &s.SplashScreen);
  Add(f, S, "Kaleidoscope", &s.Kaleidoscope);
  Add(f, S, "MidiActive", &s.MidiActive);
  Add(f, S, "MidiDev", &s.MidiDev);
  Add(f, S, "MidiCol", &s.MidiCol);
  Add(f, S, "UpdateServer", &s.UpdateServer);
  // Keys from here on go to a second section of the same file.
  constexpr const char* U = "StartSetup";
  Add(f, U, "LastData", &s.LastData);
  Add(f, U, "LabelDataTyp", &s.LabelDataTyp);
  Add(f, U, "LabelDataCol", &s.LabelDataCol);
  return f;
}

Fields SetupFields(SetupSettings& s) {
  constexpr const char* S = "SetupSection";
  Fields f;
  // The key suffix and the element index are the same i, 1..6, e.g. "Background image3" is stored
  // in BackgroundImage[3].
  for (int i = 1; i <= 6; ++i) Add(f, S, "Background image" + std::to_string(i), &s.BackgroundImage[i]);
  for (int i = 1; i <= 6; ++i) Add(f, S, "FaderButton" + std::to_string(i), &s.FaderButton[i]);
  for (int i = 1; i <= 6; ++i) Add(f, S, "DigiColor" + std::to_string(i), &s.DigiColors[i]);
  // The unsuffixed "DigiColor" is a separate key from "DigiColor1".."DigiColor6" and fills a
  // separate field.
  Add(f, S, "DigiColor", &s.DigiColor);
  Add(f, S, "ColorButton", &s.ColorButton);
  Add(f, S, "Windows Size", &s.WindowsSize);
  Add(f, S, "SAM Visible", &s.SamVisible);
  Add(f, S, "SAM Parent", &s.SamParent);
  Add(f, S, "Show Hint", &s.ShowHint);
  Add(f, S, "Sync Device", &s.SyncDevice);
  Add(f, S, "Check Default", &s.CheckDefault);
  Add(f, S, "Show Hint Delay", &s.ShowHintDelay);
  Add(f, S, "Show Hint Hold", &s.ShowHintHold);
  Add(f, S, "black Start", &s.BlackStart);
  Add(f, S, "BlackOut restore", &s.BlackOutRestore);
  Add(f, S, "Switch Standby", &s.SwitchStandby);
  Add(f, S, "SyncButton Default", &s.SyncButtonDefault);
  Add(f, S, "RemoteOn", &s.RemoteOn);
  Add(f, S, "RemotePort", &s.RemotePort);
  Add(f, S, "RemotePin", &s.RemotePin);
  Add(f, S, "RemoteAnyNet", &s.RemoteAnyNet);
  Add(f, S, "OscOn", &s.OscOn);
  Add(f, S, "OscPort", &s.OscPort);
  Add(f, S, "OscListen", &s.OscListen);
  Add(f, S, "OscAllowed", &s.OscAllowed);
  // TiltPan is a plain zero-based array of 17, so suffix and index both run 0..16, and these keys
  // go to their own "TiltPan" section.
  for (int i = 0; i <= 16; ++i) Add(f, "TiltPan", "Data" + std::to_string(i), &s.TiltPan[static_cast<std::size_t>(i)]);
  return f;
}

Fields AudioFields(AudioSettings& s) {
  constexpr const char* S = "AudioSetup";
  Fields f;
  // As in the setup table, suffix and index are the same i, so "SCB1".."SCB5", "FQ11".."FQ17" and
  // "FQ21".."FQ27" fill elements 1..5 and 1..7.
  for (int i = 1; i <= 5; ++i) Add(f, S, "SCB" + std::to_string(i), &s.SCB[i]);
  for (int i = 1; i <= 7; ++i) Add(f, S, "FQ1" + std::to_string(i), &s.FQ1[i]);
  for (int i = 1; i <= 7; ++i) Add(f, S, "FQ2" + std::to_string(i), &s.FQ2[i]);
  Add(f, S, "CheckLedAnalog", &s.CheckLedAnalog);
  Add(f, S, "AnalogLevel", &s.AnalogLevel);
  Add(f, S, "ShowMode", &s.ShowMode);
  Add(f, S, "CheckBoost", &s.CheckBoost);
  Add(f, S, "autoGain", &s.autoGain);
  Add(f, S, "BandSel", &s.BandSel);
  for (int i = 1; i <= 4; ++i) Add(f, S, "ManBeat" + std::to_string(i), &s.ManBeat[i]);
  Add(f, S, "AudioSource", &s.AudioSource);
  Add(f, S, "AudioSourceName", &s.AudioSourceName);
  Add(f, S, "TempoSource", &s.TempoSource);
  Add(f, S, "TempoDriver", &s.TempoDriver);
  Add(f, S, "MidiClockDev", &s.MidiClockDev);
  Add(f, S, "MidiClockOut", &s.MidiClockOut);
  return f;
}

// Each field is read with its current value as the default, so callers that reset the struct first
// get the declared defaults for absent keys.
bool ReadFields(const std::string& file, const Fields& fields, std::string* error) {
  try {
    // If opening the file throws DataFileError, no field is changed.
    const TDataFile data(file);
    for (const Field& f : fields) {
      std::visit(
          [&](auto* p) {
            using T = std::remove_pointer_t<decltype(p)>;
            // Chosen at compile time per pointer type, so each variant alternative calls its own
            // typed reader.
            if constexpr (std::is_same_v<T, std::int32_t>)
              *p = data.ReadInteger(f.section, f.key, *p);
            else if constexpr (std::is_same_v<T, bool>)
              *p = data.ReadBool(f.section, f.key, *p);
            else
              *p = data.ReadString(f.section, f.key, *p);
          },
          f.value);
    }
    return true;
  } catch (const DataFileError& e) {
    // Only DataFileError is caught; a failure part-way leaves the earlier fields with their file
    // values and the later ones as they were. `error` may be null when only the result matters.
    if (error) *error = e.what();
    return false;
  }
}

bool WriteFields(const std::string& file, const Fields& fields, std::string* error) {
  try {
    TDataFile data(file);
    // Declared after `data`, so it is destroyed first, while `data` is still alive to be
    // discarded.
    struct DropOnError {  // a failed batch writes nothing
      TDataFile& d;
      // Counts exceptions already in flight at construction, so the destructor discards only when
      // an exception from this batch is unwinding through it.
      int pending = std::uncaught_exceptions();
      ~DropOnError() {
        // E.g. if WriteString throws on the fifth field, the count rises from 0 to 1, Discard runs
        // and Commit is never reached.
        if (std::uncaught_exceptions() > pending) d.Discard();
      }
    } guard{data};
    for (const Field& f : fields) {
      const std::string& key = f.writeKey.empty() ? f.key : f.writeKey;
      std::visit(
          [&](auto* p) {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, std::int32_t>)
              data.WriteInteger(f.section, key, *p);
            else if constexpr (std::is_same_v<T, bool>)
              data.WriteBool(f.section, key, *p);
            else
              data.WriteString(f.section, key, *p);
          },
          f.value);
    }
    // A throw from Commit also unwinds through the guard and discards the batch.
    data.Commit();
    return true;
  } catch (const std::exception& e) {
    // Any std::exception is caught here, wider than the reader, so every write failure becomes a
    // false result with its message.
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace

std::string SettingsFilePath(const std::string& projectDataFolder) {
  // E.g. "" gives "VeltranoDJ.dat"; "proj/" and "proj" both give "proj/VeltranoDJ.dat".
  if (projectDataFolder.empty()) return kSettingsFileName;
  if (projectDataFolder.back() == '/') return projectDataFolder + kSettingsFileName;
  return projectDataFolder + "/" + kSettingsFileName;
}

bool ReadStartSettings(const std::string& settingsFile, StartSettings& s, const std::string& projectFileName,
                       std::string* error) {
  // Resetting first means no value from an earlier read survives a key that is missing from this
  // file.
  s = StartSettings{};
  // The caller's project file name becomes the default for "ShowFrame" before reading, so a file
  // without that key yields it.
  s.ShowFrame = projectFileName;
  return ReadFields(settingsFile, StartFields(s), error);
}

bool WriteStartSettings(const std::string& settingsFile, const StartSettings& s, std::string* error) {
  // The field table needs writable pointers, so it is built over a copy of the const input;
  // writing only reads through them.
  StartSettings copy = s;
  return WriteFields(settingsFile, StartFields(copy), error);
}

bool ReadSetupSettings(const std::string& settingsFile, SetupSettings& s, std::string* error) {
  // Same reset-then-read pattern as the start settings, with no caller-supplied default.
  s = SetupSettings{};
  return ReadFields(settingsFile, SetupFields(s), error);
}

bool WriteSetupSettings(const std::string& settingsFile, const SetupSettings& s, std::string* error) {
  SetupSettings copy = s;
  return WriteFields(settingsFile, SetupFields(copy), error);
}

bool ReadAudioSettings(const std::string& settingsFile, AudioSettings& s, std::string* error) {
  s = AudioSettings{};
  return ReadFields(settingsFile, AudioFields(s), error);
}

bool WriteAudioSettings(const std::string& settingsFile, const AudioSettings& s, std::string* error) {
  AudioSettings copy = s;
  return WriteFields(settingsFile, AudioFields(copy), error);
}

}  // namespace vdj
