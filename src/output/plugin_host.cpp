// Plug-in loading with dlopen/dlsym, the group and version check, and the engine's view of the plug-ins.
#include "output/plugin_host.h"

#include <dlfcn.h>
#include <link.h>
#include <unwind.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// A crash (not a kill or a power cut) while plug-ins are new is noted in the second byte of the
// shared marker, so that only a real crash is laid at a plug-in's door.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
volatile unsigned char* fatalMarker = nullptr;
struct sigaction previousActions[std::size(kFatalSignals)];
// Whether this thread is inside a call into a new plug-in: a crash on a plug-in's own thread
// meanwhile is not inside the call.
thread_local bool inPluginCall = false;

// The code of the new plug-ins, so that a crash on a thread of their own is told apart.
struct CodeRange {
  std::uintptr_t start, end;
  int slot;
};
CodeRange codeRanges[kPluginSlots * 8];
volatile int codeRangeCount = 0;

void AddCodeRanges(void* symbol, int slot) {
  Dl_info info{};
  if (symbol == nullptr || dladdr(symbol, &info) == 0) return;
  struct Find {
    std::uintptr_t base;
    int slot;
  } find{reinterpret_cast<std::uintptr_t>(info.dli_fbase), slot};
  dl_iterate_phdr(
      [](dl_phdr_info* object, std::size_t, void* data) {
        const auto& f = *static_cast<Find*>(data);
        if (object->dlpi_addr != f.base) return 0;
        for (int i = 0; i < object->dlpi_phnum; ++i) {
          const auto& ph = object->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD || codeRangeCount >= static_cast<int>(std::size(codeRanges))) continue;
          codeRanges[codeRangeCount] = {f.base + ph.p_vaddr, f.base + ph.p_vaddr + ph.p_memsz, f.slot};
          codeRangeCount = codeRangeCount + 1;
        }
        return 1;
      },
      &find);
}

void RemoveCodeRanges(int slot) {
  int kept = 0;
  for (int i = 0; i < codeRangeCount; ++i)
    if (codeRanges[i].slot != slot) codeRanges[kept++] = codeRanges[i];
  codeRangeCount = kept;
}

// The new plug-in whose code is on the crashing thread's stack, as slot + 1; 0 for none. The
// unwinder itself, as a sanitizer's own backtrace stops at the first frame without a frame pointer.
unsigned char CrashingPlugin() {
  struct Walk {
    unsigned char found = 0;
    int frames = 0;
  } walk;
  _Unwind_Backtrace(
      [](_Unwind_Context* context, void* data) {
        auto& w = *static_cast<Walk*>(data);
        const std::uintptr_t pc = _Unwind_GetIP(context);
        for (int r = 0; r < codeRangeCount; ++r)
          if (pc >= codeRanges[r].start && pc < codeRanges[r].end) w.found = static_cast<unsigned char>(codeRanges[r].slot + 1);
        return w.found != 0 || ++w.frames > 64 ? _URC_END_OF_STACK : _URC_NO_REASON;
      },
      &walk);
  return walk.found;
}

void OnFatalSignal(int sig) {
  if (volatile unsigned char* m = fatalMarker) {
    const unsigned char culprit = inPluginCall ? m[0] : CrashingPlugin();
    m[1] = 1;
    m[0] = culprit;
  }
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    if (kFatalSignals[i] == sig) ::sigaction(sig, &previousActions[i], nullptr);
  // Taken up again once this handler returns, now as before: the process ends as it would have.
  ::raise(sig);
}

void WatchFatalSignals(volatile unsigned char* marker) {
  if (marker == nullptr) return;
  if (fatalMarker == nullptr) {
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) ::sigaction(kFatalSignals[i], &action, &previousActions[i]);
  }
  fatalMarker = marker;
}

void UnwatchFatalSignals(volatile unsigned char* marker) {
  if (marker == nullptr || fatalMarker != marker) return;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) ::sigaction(kFatalSignals[i], &previousActions[i], nullptr);
  fatalMarker = nullptr;
}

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

// A new plug-in is watched in two ways. In its first seconds of running (ticks, data or its own
// threads) any death of the program is laid at its door. Until it has had data for as long, each
// call into it is marked in a byte shared with the note file, so that a death inside the call
// names that plug-in and no other, even when the show sends its first data late.
class PluginHost::SlotOutput : public OutputSink {
 public:
  SlotOutput(PluginHost& host, int slot, DLL_Senddata_fn fn, DLL_FrameDone_fn frameDone,
             DLL_FrameNow_fn frameNow)
      : host_(host), slot_(slot), fn_(fn), frameDone_(frameDone), frameNow_(frameNow) {}

  void StartTrial(volatile unsigned char* marker, std::chrono::milliseconds length) {
    marker_ = marker;
    trialLength_ = length;
    onTrial_ = true;
    young_ = true;
  }
  void EndTrial() {
    onTrial_ = false;
    marker_ = nullptr;
  }
  int Slot() const { return slot_; }

  void SendData(int channel, int value) override {
    if (!onTrial_) {
      fn_(channel, value, 0, 0, kEmptyText);
      return;
    }
    if (!hadData_) {
      hadData_ = true;
      firstData_ = std::chrono::steady_clock::now();
    }
    Enter();
    fn_(channel, value, 0, 0, kEmptyText);
    Leave();
  }
  void FrameDone() override {
    if (frameDone_) {
      Enter();
      frameDone_();
      Leave();
    }
    if (!onTrial_) return;
    // The trial changes between calls, never inside one.
    const auto now = std::chrono::steady_clock::now();
    if (!running_) {
      running_ = true;
      started_ = now;
    }
    const bool pastFirstSeconds = now - started_ >= trialLength_;
    if (pastFirstSeconds && hadData_ && now - firstData_ >= trialLength_) {
      host_.EndTrial(slot_);
    } else if (pastFirstSeconds && young_) {
      young_ = false;
      host_.TrialAwaitsData(slot_);
    }
  }
  void FrameNow() override {
    if (!frameNow_) return;
    Enter();
    frameNow_();
    Leave();
  }

 private:
  // Once a crash is noted (the second byte), the marker holds still while the process ends.
  void Enter() {
    if (!marker_ || marker_[1]) return;
    *marker_ = static_cast<unsigned char>(slot_ + 1);
    inPluginCall = true;
  }
  void Leave() {
    if (!marker_ || marker_[1]) return;
    inPluginCall = false;
    *marker_ = 0;
  }

  PluginHost& host_;
  int slot_;
  DLL_Senddata_fn fn_;
  DLL_FrameDone_fn frameDone_;
  DLL_FrameNow_fn frameNow_;
  bool onTrial_ = false;
  bool young_ = false;
  bool running_ = false;
  bool hadData_ = false;
  std::chrono::steady_clock::time_point started_, firstData_;
  std::chrono::milliseconds trialLength_{0};
  volatile unsigned char* marker_ = nullptr;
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

std::string PluginHost::CrashedText(const std::string& path, HostLanguage language, CrashKind kind) {
  if (language == HostLanguage::German) {
    switch (kind) {
      case CrashKind::Loading:
        return "Plug-in " + path +
               " wurde nicht geladen: das Programm brach beim Laden dieser Datei bei einem früheren Start ab. "
               "Ersetze oder entferne die Datei.";
      case CrashKind::Sending:
        return "Plug-in " + path +
               " wurde nicht geladen: das Programm brach bei einem früheren Start in diesem Plug-in ab. "
               "Ersetze oder entferne die Datei.";
      case CrashKind::FirstSeconds:
        return "Plug-in " + path +
               " wurde nicht geladen: das Programm brach bei einem früheren Start in den ersten Sekunden nach dem "
               "Start dieses Plug-ins ab. Ersetze oder entferne die Datei.";
    }
  }
  switch (kind) {
    case CrashKind::Loading: break;
    case CrashKind::Sending:
      return "Plug-in " + path +
             " was not loaded: the program broke off inside this plug-in at an earlier start. "
             "Replace or remove the file.";
    case CrashKind::FirstSeconds:
      return "Plug-in " + path +
             " was not loaded: the program broke off in the first seconds after this plug-in started, at an "
             "earlier start. Replace or remove the file.";
  }
  return "Plug-in " + path +
         " was not loaded: the program broke off while loading this file at an earlier start. "
         "Replace or remove the file.";
}

std::string PluginHost::NotLoadedText(const std::string& path, const std::string& reason, HostLanguage language) {
  if (language == HostLanguage::German) return "Plug-in " + path + " wurde nicht geladen: " + reason;
  return "Plug-in " + path + " was not loaded: " + reason;
}

// The note file: "loading<TAB>identity" while a plug-in loads; "trial<TAB>slot<TAB>identity" for
// each new plug-in in its first seconds, then "waiting<TAB>slot<TAB>identity" until it has had
// data for as long; "crashed<TAB>identity" (and "crashed-sending", "crashed-new") for every plug-in
// the program died with. A two-byte file beside it holds the slot + 1 of the new plug-in being
// called (0 between calls) and whether the program crashed.
struct PluginHost::GuardState {
  std::filesystem::path file;
  std::vector<std::pair<CrashKind, std::string>> crashed;
  std::string loading;
  struct Trial {
    int slot;
    std::string id;
    bool young;  // in its first seconds
  };
  std::vector<Trial> trial;
  volatile unsigned char* marker = nullptr;

  GuardState(std::filesystem::path f) : file(std::move(f)) {}
  ~GuardState() {
    if (marker) {
      UnwatchFatalSignals(marker);
      ::munmap(const_cast<unsigned char*>(marker), 2);
    }
  }
  GuardState(const GuardState&) = delete;
  GuardState& operator=(const GuardState&) = delete;

  std::filesystem::path MarkerFile() const { return file.string() + ".calling"; }

  // Reads what an earlier run left: a run that ended normally left no note of loading or trial.
  void ReadEarlierRun() {
    std::vector<Trial> wasNew;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      const auto tab = line.find('\t');
      if (tab == std::string::npos) continue;
      const std::string kind = line.substr(0, tab);
      std::string id = line.substr(tab + 1);
      int slot = -1;
      if (kind == "trial" || kind == "waiting") {
        const auto tab2 = id.find('\t');
        if (tab2 == std::string::npos) continue;
        slot = std::atoi(id.substr(0, tab2).c_str());
        id = id.substr(tab2 + 1);
      }
      // A file changed since is tried again.
      if (Identity(id.substr(0, id.find('\t'))) != id) continue;
      if (kind == "crashed" || kind == "loading") crashed.emplace_back(CrashKind::Loading, id);
      else if (kind == "crashed-sending") crashed.emplace_back(CrashKind::Sending, id);
      else if (kind == "crashed-new") crashed.emplace_back(CrashKind::FirstSeconds, id);
      else if (kind == "trial" || kind == "waiting") wasNew.push_back({slot, id, kind == "trial"});
    }
    if (wasNew.empty()) return;
    unsigned char calling[2] = {0, 0};
    if (std::ifstream m(MarkerFile(), std::ios::binary); m) m.read(reinterpret_cast<char*>(calling), 2);
    // Ended by a kill, a shutdown of the machine or the like: no plug-in is to blame.
    if (calling[1] == 0) return;
    const auto inCall = std::find_if(wasNew.begin(), wasNew.end(), [&](const Trial& t) { return t.slot + 1 == calling[0]; });
    if (calling[0] != 0 && inCall != wasNew.end()) {
      crashed.emplace_back(CrashKind::Sending, inCall->id);
    } else {
      // Neither inside a call nor in a plug-in's code (a plug-in's thread in a library, or the
      // program itself): every one in its first seconds is suspect.
      for (const Trial& t : wasNew)
        if (t.young) crashed.emplace_back(CrashKind::FirstSeconds, t.id);
    }
  }

  const std::pair<CrashKind, std::string>* Crashed(const std::string& id) const {
    for (const auto& c : crashed)
      if (c.second == id) return &c;
    return nullptr;
  }

  bool Write() const {
    std::string text;
    for (const auto& [kind, id] : crashed)
      text += std::string(kind == CrashKind::Loading ? "crashed" : kind == CrashKind::Sending ? "crashed-sending"
                                                                                               : "crashed-new") +
              "\t" + id + "\n";
    if (!loading.empty()) text += "loading\t" + loading + "\n";
    for (const Trial& t : trial)
      text += std::string(t.young ? "trial" : "waiting") + "\t" + std::to_string(t.slot) + "\t" + t.id + "\n";
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return WriteFileSafely(file.string(), {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }

  // The shared bytes; without them (a read-only folder) no death after loading is laid at a plug-in's door.
  volatile unsigned char* Marker() {
    if (marker) return marker;
    const int fd = ::open(MarkerFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    const char zero[2] = {0, 0};
    void* map = MAP_FAILED;
    if (::pwrite(fd, zero, 2, 0) == 2) map = ::mmap(nullptr, 2, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map != MAP_FAILED) marker = static_cast<volatile unsigned char*>(map);
    return marker;
  }
};

PluginHost::GuardState& PluginHost::Guard() {
  if (!guard_) {
    guard_ = std::make_unique<GuardState>(guardFile_);
    guard_->ReadEarlierRun();
    guard_->Write();
  }
  return *guard_;
}

void PluginHost::EndTrial(int slot) {
  for (auto& o : outputs_)
    if (o->Slot() == slot) o->EndTrial();
  RemoveCodeRanges(slot);
  if (!guard_) return;
  auto& t = guard_->trial;
  const auto before = t.size();
  t.erase(std::remove_if(t.begin(), t.end(), [&](const GuardState::Trial& e) { return e.slot == slot; }), t.end());
  if (t.size() != before) guard_->Write();
  if (t.empty()) UnwatchFatalSignals(guard_->marker);
}

void PluginHost::TrialAwaitsData(int slot) {
  if (!guard_) return;
  for (auto& t : guard_->trial)
    if (t.slot == slot) t.young = false;
  guard_->Write();
}

void PluginHost::EndTrials() {
  for (auto& o : outputs_) {
    o->EndTrial();
    RemoveCodeRanges(o->Slot());
  }
  if (guard_ && !guard_->trial.empty()) {
    guard_->trial.clear();
    guard_->Write();
  }
  if (guard_) UnwatchFatalSignals(guard_->marker);
}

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
      // Other files (a read-me) may lie beside the plug-ins; one named as a plug-in is a mistake.
      if (path.extension() == ".so") Raise(NotLoadedText(path.string(), why, language_));
      return;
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
  GuardState& guard = Guard();
  const std::string id = Identity(path);
  if (const auto* crashed = guard.Crashed(id)) {
    Raise(CrashedText(path.string(), language_, crashed->first));
    return;
  }
  // Written before the loader runs: if the plug-in takes the process down, the note stays.
  guard.loading = id;
  guard.Write();
  const int k = pluginCount_;
  LoadChecked(path);
  guard.loading.clear();
  // A new plug-in stays under the note until it has sent for a while.
  if (pluginCount_ == k + 1 && slots_[static_cast<std::size_t>(k)].Activated) {
    for (auto& o : outputs_)
      if (o->Slot() == k) {
        o->StartTrial(guard.Marker(), sendTrial_);
        AddCodeRanges(reinterpret_cast<void*>(slots_[static_cast<std::size_t>(k)].SendData), k);
        WatchFatalSignals(guard.marker);
        guard.trial.push_back({k, id, true});
      }
  }
  guard.Write();
}

void PluginHost::LoadChecked(const std::filesystem::path& path) {
  const int k = pluginCount_;
  PluginSlot& slot = slots_[static_cast<std::size_t>(k)];
  const std::string pathText = path.string();

  void* handle = dlopen(pathText.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // The loader's text names what is wrong, e.g. a library the plug-in needs that is missing.
    const char* err = dlerror();
    std::string reason = err ? err : "the loader refused it";
    if (reason.starts_with(pathText + ": ")) reason.erase(0, pathText.size() + 2);
    Raise(NotLoadedText(pathText, reason, language_));
  } else {
    for (int j = 0; j < k; ++j) {
      if (slots_[static_cast<std::size_t>(j)].Handle == handle) {
        Raise(AlreadyInstalledText() + "\n" + pathText + " = " + slots_[static_cast<std::size_t>(j)].Path);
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
        outputs_.push_back(std::make_unique<SlotOutput>(*this, k, slot.SendData, slot.FrameDone, slot.FrameNow));
      }
      pluginCount_ = k + 1;
    }
  }
  CheckSet();
}

void PluginHost::CheckSet() {
  if (pluginCount_ <= 0) return;
  std::string which;
  for (int k = 0; k < pluginCount_; ++k) {
    const PluginSlot& s = slots_[static_cast<std::size_t>(k)];
    if (s.Handle == nullptr || Accepted(s)) continue;
    if (language_ == HostLanguage::German)
      which += "\n\nPlug-in " + s.Path + ": Gruppe \"" + s.PluginGroup + "\", Versionskennung \"" +
               s.PluginVersionId + "\" (benötigt: \"" VDJ_PLUGIN_GROUP "\", \"" VDJ_PLUGIN_VERSION_ID "\")";
    else
      which += "\n\nPlug-in " + s.Path + ": group \"" + s.PluginGroup + "\", version identifier \"" +
               s.PluginVersionId + "\" (needed: \"" VDJ_PLUGIN_GROUP "\", \"" VDJ_PLUGIN_VERSION_ID "\")";
  }
  if (which.empty()) return;
  Raise(ErrorText(language_) + which);
  statusFlags_[10] = 0;
  pluginCount_ = -1;
  Shutdown();  // the accepted ones will receive nothing until the next start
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
  // Stopped on purpose: nothing went wrong with the new ones.
  EndTrials();
  for (PluginSlot& s : slots_) {
    if (s.Handle == nullptr || !s.Activated) continue;
    if (s.Deactivate != nullptr) s.Deactivate();
    s.Activated = false;
  }
}

}  // namespace vdj
