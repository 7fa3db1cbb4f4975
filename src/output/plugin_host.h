// The output plug-in host: loads the .so files of Plugin/, checks the set, and feeds the engine.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/output_sink.h"
#include "model/run_state.h"
#include "vdj_output_plugin.h"

namespace vdj {

class Engine;

inline constexpr int kPluginSlots = 11;
inline constexpr std::size_t kPluginNameMax = 255;
inline constexpr int kPluginGridColumn0Width = 180;
inline constexpr int kPluginGridRowHeight = 15;

enum class HostLanguage { English, German };

// One row of PluginTable. Texts are copied out of the plug-in while loading.
struct PluginSlot {
  void* Handle = nullptr;  // nullptr = slot empty
  std::string Path;
  std::string PluginName;
  std::string PluginCaption;
  std::string PluginVersion;
  std::string PluginVersionId;
  std::string PluginGroup;
  DLL_Senddata_fn SendData = nullptr;
  void* SendDataRec = nullptr;  // required, never called
  void* IsSending = nullptr;    // required, never called
  DLL_Deactivate_fn Deactivate = nullptr;
  DLL_FrameDone_fn FrameDone = nullptr;  // optional
  DLL_FrameNow_fn FrameNow = nullptr;    // optional
  bool Activated = false;
};

// A message box the window shows (the host itself shows nothing).
struct PluginMessage {
  std::string Text;
};

struct PluginGridRow {
  std::string Caption;  // column 0
  std::string Version;  // column 1
};

class PluginHost {
 public:
  // statusFlags: the console's StatusFlags; flag 10 is cleared when the set is rejected.
  explicit PluginHost(Arr1<u8, kStatusFlags>& statusFlags, HostLanguage language = HostLanguage::English);
  ~PluginHost();  // stops the plug-ins (DLL_Deactivate) but keeps the libraries loaded
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  void SetLanguage(HostLanguage language) { language_ = language; }
  // A file where the host notes the plug-in it is loading, and each new plug-in until it has run
  // and had data for a while. A plug-in that was loading when the program died, or that it
  // crashed inside of, or that was in its first seconds when it crashed, is skipped, with a
  // message, at every later start until the file changes. Meanwhile the host watches for crash
  // signals (and passes them on). Empty (the default): no such note. Set it before loading.
  void SetLoadGuardFile(std::filesystem::path file) { guardFile_ = std::move(file); }
  // The "first seconds": of running, and of having data.
  void SetSendTrial(std::chrono::milliseconds trial) { sendTrial_ = trial; }
  static constexpr std::chrono::milliseconds kSendTrial{5000};

  // LoadPlugins: every regular file of programDir/Plugin/, in name order, then the grid rows.
  std::vector<PluginGridRow> LoadPlugins(const std::filesystem::path& programDir);
  // The same for any folder (vdj-tool --plugins DIR).
  void LoadPluginFolder(const std::filesystem::path& folder);
  // LoadPlugin(path): one file into the next slot, then the check of the whole set.
  void LoadPlugin(const std::filesystem::path& path);

  // FillPluginGrid: PluginCount rows (none when -1 or 0); an empty slot gives two empty cells.
  std::vector<PluginGridRow> FillPluginGrid() const;
  // ConfigurePlugin: grid double-click; calls DLL_Configure when column is 0 and the plug-in has one.
  bool ConfigurePlugin(int row, int column);

  // Messages raised since the last call, oldest first, for the window's message boxes.
  std::vector<PluginMessage> TakeMessages();

  int PluginCount() const { return pluginCount_; }
  const PluginSlot& Slot(int k) const { return slots_.at(static_cast<std::size_t>(k)); }

  // The "Output" plug-ins that receive data, in load order; none after a rejected set.
  std::vector<OutputSink*> Outputs();
  // Adds Outputs() to the engine (after what it already has).
  void AttachTo(Engine& engine);
  void DetachFrom(Engine& engine);

  // Flushes and stops every activated plug-in that has DLL_Deactivate. Idempotent.
  void Shutdown();

  // Texts of the language table.
  static std::string ErrorText(HostLanguage language);
  static std::string AlreadyInstalledText() { return "Plugin already install !!!"; }
  static std::string NotCompatibleText(const std::string& path) { return "DLL " + path + " not compatible!"; }
  // A plug-in the program died with at an earlier start: while loading it, inside its code (a
  // call, or a thread of its own), or somewhere else in its first seconds after it started.
  enum class CrashKind { Loading, Sending, FirstSeconds };
  static std::string CrashedText(const std::string& path, HostLanguage language,
                                 CrashKind kind = CrashKind::Loading);
  // A file the loader cannot take; `reason` is the loader's or the check's own text.
  static std::string NotLoadedText(const std::string& path, const std::string& reason, HostLanguage language);

 private:
  class SlotOutput;
  struct GuardState;
  void CheckSet();
  void LoadChecked(const std::filesystem::path& path);
  void Raise(std::string text) { messages_.push_back({std::move(text)}); }
  GuardState& Guard();
  void EndTrial(int slot);
  void TrialAwaitsData(int slot);
  void EndTrials();

  Arr1<u8, kStatusFlags>& statusFlags_;
  HostLanguage language_;
  std::array<PluginSlot, kPluginSlots> slots_{};
  int pluginCount_ = 0;
  std::vector<PluginMessage> messages_;
  std::vector<std::unique_ptr<SlotOutput>> outputs_;
  std::filesystem::path guardFile_;
  std::chrono::milliseconds sendTrial_ = kSendTrial;
  std::unique_ptr<GuardState> guard_;
};

}  // namespace vdj
