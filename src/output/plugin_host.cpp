// Plug-in loading with dlopen/dlsym, the group and version check, and the engine's view of the plug-ins.
#include "output/plugin_host.h"

#include <dlfcn.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "output/plugin_image.h"
#include "storage/safe_file.h"

namespace vdj {
namespace {

constexpr const char* kEmptyText = "";
// Bounds the read of a text the plug-in may have left unterminated; the name keeps 255 per the table.
constexpr std::size_t kPluginTextMax = 1024;

// The four host callbacks; they do nothing but exist with the argument lists plug-ins expect.
void HostCallback1(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void HostCallback2(int32_t, int32_t) {}
int32_t HostCallback3(int32_t) { return 255; }
void HostCallback4(int32_t, VdjVariant, VdjVariant) {}

std::string ReadText(void* entry, std::size_t max) {
  const char* p = reinterpret_cast<DLL_Text_fn>(entry)();
  if (p == nullptr) return {};
  return std::string(p, strnlen(p, max));
}

// A plug-in file as the guard knows it: a changed file is a new candidate.
std::string Identity(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return path.string() + "\t" + std::to_string(st.st_size) + "\t" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

bool Accepted(const PluginSlot& s) {
  return s.PluginGroup == VDJ_PLUGIN_GROUP && s.PluginVersionId == VDJ_PLUGIN_VERSION_ID;
}

}  // namespace

class PluginHost::SlotOutput : public OutputSink {
 public:
  SlotOutput(DLL_Senddata_fn fn, DLL_FrameDone_fn frameDone, DLL_FrameNow_fn frameNow)
      : fn_(fn), frameDone_(frameDone), frameNow_(frameNow) {}
  void SendData(int channel, int value) override { fn_(channel, value, 0, 0, kEmptyText); }
  void FrameDone() override {
    if (frameDone_) frameDone_();
  }
  void FrameNow() override {
    if (frameNow_) frameNow_();
  }

 private:
  DLL_Senddata_fn fn_;
  DLL_FrameDone_fn frameDone_;
  DLL_FrameNow_fn frameNow_;
};

PluginHost::PluginHost(Arr1<u8, kStatusFlags>& statusFlags, HostLanguage language)
    : statusFlags_(statusFlags), language_(language) {}

PluginHost::~PluginHost() { Shutdown(); }

std::string PluginHost::ErrorText(HostLanguage language) {
  // ID_Error1-1, a line break, ID_Error1-2.
  if (language == HostLanguage::German)
    return "! ! ! Interner Programmfehler ! ! !\n"
           " USB zu DMX Treiber veraltete Version behebe das Problem und starte das Program neu!";
  return "! ! ! internal Program error ! ! !\n"
         "USB to DMX drivers outdated version,fixes the problem and start the program again!";
}

std::string PluginHost::CrashedText(const std::string& path, HostLanguage language) {
  if (language == HostLanguage::German)
    return "Plug-in " + path +
           " wurde nicht geladen: das Programm brach beim Laden dieser Datei bei einem früheren Start ab. "
           "Ersetze oder entferne die Datei.";
  return "Plug-in " + path +
         " was not loaded: the program broke off while loading this file at an earlier start. "
         "Replace or remove the file.";
}

// The guard file: one line "loading<TAB>identity" while a plug-in loads, and one line
// "crashed<TAB>identity" for every plug-in that was loading when the program died.
struct PluginHost::GuardState {
  std::vector<std::string> crashed;

  static GuardState Read(const std::filesystem::path& file) {
    GuardState g;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      const auto tab = line.find('\t');
      if (tab == std::string::npos) continue;
      const std::string kind = line.substr(0, tab);
      // A note left by a load that never ended is a crash; a file changed since is tried again.
      const std::string id = line.substr(tab + 1);
      if ((kind == "crashed" || kind == "loading") && Identity(id.substr(0, id.find('\t'))) == id)
        g.crashed.push_back(id);
    }
    return g;
  }
  bool Write(const std::filesystem::path& file, const std::string& loading) const {
    std::string text;
    for (const auto& c : crashed) text += "crashed\t" + c + "\n";
    if (!loading.empty()) text += "loading\t" + loading + "\n";
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return WriteFileSafely(file.string(), {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }
};

std::vector<PluginGridRow> PluginHost::LoadPlugins(const std::filesystem::path& programDir) {
  LoadPluginFolder(programDir / "Plugin");
  return FillPluginGrid();
}

void PluginHost::LoadPluginFolder(const std::filesystem::path& folder) {
  // Name order rather than directory order, so that the load order is predictable.
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    if (it->is_regular_file(fileEc)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
  for (const auto& f : files) LoadPlugin(f);
}

void PluginHost::LoadPlugin(const std::filesystem::path& path) {
  if (pluginCount_ == -1 || pluginCount_ == kPluginSlots) return;
  std::string why;
  switch (CheckPluginImage(path, &why)) {
    case PluginImage::NotElf:
      return;  // the loader could not load it either: skipped without a word
    case PluginImage::Unfit:
      Raise(NotCompatibleText(path.string()));
      return;
    case PluginImage::SharedObject:
      break;
  }
  if (guardFile_.empty()) {
    LoadChecked(path);
    return;
  }
  GuardState guard = GuardState::Read(guardFile_);
  const std::string id = Identity(path);
  if (std::find(guard.crashed.begin(), guard.crashed.end(), id) != guard.crashed.end()) {
    Raise(CrashedText(path.string(), language_));
    guard.Write(guardFile_, {});
    return;
  }
  // Written before the loader runs: if the plug-in takes the process down, the note stays.
  guard.Write(guardFile_, id);
  LoadChecked(path);
  guard.Write(guardFile_, {});
}

void PluginHost::LoadChecked(const std::filesystem::path& path) {
  const int k = pluginCount_;
  PluginSlot& slot = slots_[static_cast<std::size_t>(k)];
  const std::string pathText = path.string();

  void* handle = dlopen(pathText.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle != nullptr) {
    for (int j = 0; j < k; ++j) {
      if (slots_[static_cast<std::size_t>(j)].Handle == handle) {
        Raise(AlreadyInstalledText());
        dlclose(handle);  // drops only the extra reference
        return;
      }
    }
  }

  if (handle != nullptr) {
    static constexpr const char* kExports[] = {"DLL_Activate",    "DLL_Senddata",  "DLL_SenddataRec",
                                               "DLL_IsSending",   "DLL_SendMessage", "DLL_IdGroup",
                                               "DLL_GetVersion",  "DLL_GetVersionID", "DLL_GetName",
                                               "DLL_GetCaption"};
    void* entry[std::size(kExports)] = {};
    bool complete = true;
    for (std::size_t i = 0; i < std::size(kExports); ++i) {
      entry[i] = dlsym(handle, kExports[i]);
      if (entry[i] == nullptr) complete = false;
    }
    if (!complete) {
      Raise(NotCompatibleText(pathText));
      dlclose(handle);
      slot = PluginSlot{};
    } else {
      slot = PluginSlot{};
      slot.Handle = handle;
      slot.Path = pathText;
      slot.SendData = reinterpret_cast<DLL_Senddata_fn>(entry[1]);
      slot.SendDataRec = entry[2];
      slot.IsSending = entry[3];
      slot.PluginName = ReadText(entry[8], kPluginNameMax);
      slot.PluginCaption = ReadText(entry[9], kPluginTextMax);
      slot.PluginVersion = ReadText(entry[6], kPluginTextMax);
      slot.PluginVersionId = ReadText(entry[7], kPluginTextMax);
      slot.PluginGroup = ReadText(entry[5], kPluginTextMax);
      // A plug-in of another group or interface version may expect other arguments: it is not activated.
      if (Accepted(slot)) {
        reinterpret_cast<DLL_Activate_fn>(entry[0])(HostCallback1, HostCallback2, HostCallback3,
                                                     HostCallback4);
        slot.Activated = true;
        slot.Deactivate = reinterpret_cast<DLL_Deactivate_fn>(dlsym(handle, "DLL_Deactivate"));
        slot.FrameDone = reinterpret_cast<DLL_FrameDone_fn>(dlsym(handle, "DLL_FrameDone"));
        slot.FrameNow = reinterpret_cast<DLL_FrameNow_fn>(dlsym(handle, "DLL_FrameNow"));
        outputs_.push_back(std::make_unique<SlotOutput>(slot.SendData, slot.FrameDone, slot.FrameNow));
      }
      pluginCount_ = k + 1;
    }
  }
  CheckSet();
}

void PluginHost::CheckSet() {
  if (pluginCount_ <= 0) return;
  for (int k = 0; k < pluginCount_; ++k) {
    const PluginSlot& s = slots_[static_cast<std::size_t>(k)];
    if (s.Handle != nullptr && !Accepted(s)) {
      Raise(ErrorText(language_));
      statusFlags_[10] = 0;
      pluginCount_ = -1;
      Shutdown();  // the accepted ones will receive nothing until the next start
      return;
    }
  }
}

std::vector<PluginGridRow> PluginHost::FillPluginGrid() const {
  std::vector<PluginGridRow> rows;
  for (int k = 0; k < pluginCount_; ++k) {
    const PluginSlot& s = slots_[static_cast<std::size_t>(k)];
    if (s.Handle == nullptr)
      rows.push_back({});
    else
      rows.push_back({s.PluginCaption, s.PluginVersion});
  }
  return rows;
}

bool PluginHost::ConfigurePlugin(int row, int column) {
  if (column != 0 || row < 0 || row >= pluginCount_) return false;
  const PluginSlot& s = slots_[static_cast<std::size_t>(row)];
  if (s.Handle == nullptr) return false;
  auto configure = reinterpret_cast<DLL_Configure_fn>(dlsym(s.Handle, "DLL_Configure"));
  if (configure == nullptr) return false;
  configure();
  return true;
}

std::vector<PluginMessage> PluginHost::TakeMessages() {
  std::vector<PluginMessage> out;
  out.swap(messages_);
  return out;
}

std::vector<OutputSink*> PluginHost::Outputs() {
  std::vector<OutputSink*> out;
  if (pluginCount_ <= 0) return out;
  for (auto& o : outputs_) out.push_back(o.get());
  return out;
}

void PluginHost::AttachTo(Engine& engine) {
  for (OutputSink* o : Outputs()) engine.AddOutput(o);
}

void PluginHost::DetachFrom(Engine& engine) {
  for (auto& o : outputs_) engine.RemoveOutput(o.get());
}

void PluginHost::Shutdown() {
  for (PluginSlot& s : slots_) {
    if (s.Handle == nullptr || !s.Activated) continue;
    if (s.Deactivate != nullptr) s.Deactivate();
    s.Activated = false;
  }
}

}  // namespace vdj
