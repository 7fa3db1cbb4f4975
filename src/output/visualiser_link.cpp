// Visualiser link: dlopen of the library, entry check, per-tick universe hand-over.
#include "output/visualiser_link.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/engine.h"
#include "storage/text_1252.h"

namespace vdj {
namespace {

// Device channel functions that give a lamp its colour (first colour group) and brightness.
constexpr int kFuncDimmer = 5, kFuncRed = 11, kFuncGreen = 12, kFuncBlue = 13, kFuncWhite = 14;

// Converts the name to UTF-8 and copies it into the fixed Name field, always leaving room for the
// terminating zero.
void SetName(VdjMevFixture& f, const std::string& cp1252) {
  const std::string utf8 = Cp1252ToUtf8(cp1252);
  // Cut on a character boundary so the library never sees half a character.
  std::size_t n = std::min(utf8.size(), sizeof f.Name - 1);
  while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  // If Name held 32 bytes, n would start at 31; when utf8[31] is the second byte of a two-byte
  // character, the loop backs up to 30 and the whole character is left out.
  std::memcpy(f.Name, utf8.data(), n);
  f.Name[n] = '\0';
}

}  // namespace

// Fixtures come in a fixed order: sliders, device slots, switch channels, then the fog; Index is
// the 1-based number within each kind, and a fixture whose start channel lies outside the universe
// is left out.
std::vector<VdjMevFixture> VisualiserFixtures(const Show& show) {
  const ProjectRecord& prj = show.Project();
  std::vector<VdjMevFixture> out;
  auto add = [&](int kind, int index, int first, int count, const std::string& name) -> VdjMevFixture& {
    VdjMevFixture f{};
    f.Kind = kind;
    f.Index = index;
    f.First = first;
    // Channels past the universe end are cut off: if kUniverseSize is 512, first 510 and count 8
    // give Count 3 (channels 510 to 512).
    f.Count = std::min(count, kUniverseSize - first + 1);
    SetName(f, name);
    out.push_back(f);
    // The reference points into `out` and stays valid only until the next add, so each caller
    // fills it at once.
    return out.back();
  };
  for (int i = 1; i <= kSliders; ++i) {
    const SliderRecord& s = prj.Sliders[static_cast<std::size_t>(i)];
    // Role fields hold a 1-based channel within the fixture, 0 meaning none; a single-channel
    // fixture's one channel is its brightness.
    if (s.DmxChannel >= 1 && s.DmxChannel <= kUniverseSize) add(VDJ_FIXTURE_PAR, i, s.DmxChannel, 1, s.Name.str()).Dimmer = 1;
  }
  for (int d = 1; d <= kDeviceSlots; ++d) {
    const DeviceSlot& slot = prj.DeviceSlots[static_cast<std::size_t>(d)];
    const DeviceDefinition& def = show.Device(d);
    const int count = std::min(def.ChannelCount, kDeviceChannels);
    if (slot.DmxStart < 1 || slot.DmxStart > kUniverseSize || count <= 0) continue;
    VdjMevFixture& f = add(VDJ_FIXTURE_DEVICE, d, slot.DmxStart, count, slot.DeviceName.str());
    // Scanning only up to f.Count skips channels that add cut off at the universe end.
    for (int c = 1; c <= f.Count; ++c) {
      int32_t* role = nullptr;
      switch (def.Channel(c).Function) {
        case kFuncRed: role = &f.Red; break;
        case kFuncGreen: role = &f.Green; break;
        case kFuncBlue: role = &f.Blue; break;
        case kFuncWhite: role = &f.White; break;
        case kFuncDimmer: role = &f.Dimmer; break;
        default: break;
      }
      // The first channel of each function wins: dimmers on channels 2 and 6 give Dimmer 2.
      if (role && *role == 0) *role = c;
    }
  }
  for (int k = 1; k <= kSwitches; ++k) {
    const SwitchChannel& sw = prj.SwitchChannels[static_cast<std::size_t>(k)];
    if (sw.DmxChannel >= 1 && sw.DmxChannel <= kUniverseSize) add(VDJ_FIXTURE_SWITCH, k, sw.DmxChannel, 1, sw.Name.str()).Dimmer = 1;
  }
  const FogRecord& fog = prj.Fog;
  // A negative count becomes 0, and the fog is then left out.
  const int fogCount = std::clamp(fog.FogChannelCount, 0, kFogChannelsMax);
  if (fog.FogFirstChannel >= 1 && fog.FogFirstChannel <= kUniverseSize && fogCount > 0)
    add(VDJ_FIXTURE_FOG, 1, fog.FogFirstChannel, fogCount, fog.FogName.str()).Dimmer = 1;
  return out;
}

VisualiserLink::VisualiserLink(Show& show, Engine& engine) : show_(show), engine_(engine) {
  engine_.SetVisualiser(this);
}

// Unregistering after the disconnect leaves the engine with no pointer to this object once it is
// gone.
VisualiserLink::~VisualiserLink() {
  DisconnectVisualiser();
  engine_.SetVisualiser(nullptr);
}

std::filesystem::path VisualiserLink::LibraryPath(const std::string& folder) {
  return std::filesystem::path(folder) / VDJ_VISUALISER_LIBRARY;
}

bool VisualiserLink::LibraryExists(const std::string& folder) {
  std::error_code ec;
  // An empty folder is refused outright; the error_code overload makes a failing lookup give false
  // instead of throwing.
  return !folder.empty() && std::filesystem::is_regular_file(LibraryPath(folder), ec);
}

VisualiserButton VisualiserLink::ButtonFor(const std::string& folder) {
  return LibraryExists(folder) ? VisualiserButton::Available : VisualiserButton::Missing;
}

VisualiserButton VisualiserLink::ToggleVisualiser(const std::string& folder, const std::string& code) {
  if (Connected()) {
    DisconnectVisualiser();
    return VisualiserButton::Available;
  }
  // On failure the button shows Missing if the library is gone, else Available.
  if (Connect(folder, code)) return VisualiserButton::Connected;
  return ButtonFor(folder);
}

bool VisualiserLink::Connect(const std::string& folder, const std::string& code) {
  // A second Connect keeps the loaded library and reports success.
  if (Connected()) return true;
  if (!LibraryExists(folder)) {
    messages_.emplace_back(kVisualiserNotFoundText);
    return false;
  }
  const std::string path = LibraryPath(folder).string();
  // RTLD_NOW resolves every symbol the library needs at load, so a missing dependency fails here
  // with dlerror text rather than inside a later call; RTLD_LOCAL keeps its symbols out of other
  // lookups.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    const char* err = dlerror();
    messages_.push_back("3D Visualizer " + path + " cannot be loaded: " + (err ? err : "unknown error"));
    return false;
  }
  // DasMevStart and VdjMevSetPatch are optional: each is called only when found.
  auto start = reinterpret_cast<DasMevStart_fn>(dlsym(h, "DasMevStart"));
  auto write = reinterpret_cast<DasMevWriteDmx_fn>(dlsym(h, "DasMevWriteDmx"));
  auto command = reinterpret_cast<DasMevCommand_fn>(dlsym(h, "DasMevCommand"));
  auto close = reinterpret_cast<DasMevClose_fn>(dlsym(h, "DasMevClose"));
  // Looked up like the others; never called.
  (void)dlsym(h, "DasMevGetVersion");
  (void)dlsym(h, "DasMevIsOpened");
  // These three are called without further checks, so a library without them is refused.
  std::string missing;
  for (auto [fn, name] : {std::pair<void*, const char*>{reinterpret_cast<void*>(write), "DasMevWriteDmx"},
                          {reinterpret_cast<void*>(command), "DasMevCommand"},
                          {reinterpret_cast<void*>(close), "DasMevClose"}}) {
    // Names are joined with commas, e.g. "DasMevWriteDmx, DasMevClose" when both are absent.
    if (fn == nullptr) missing += (missing.empty() ? "" : ", ") + std::string(name);
  }
  if (!missing.empty()) {
    // The library is released and handle_ is not set yet, so Connected() stays false.
    dlclose(h);
    messages_.push_back("3D Visualizer " + path + " not compatible: " + missing + " missing");
    return false;
  }
  handle_ = h;
  writeDmx_ = write;
  command_ = command;
  close_ = close;
  setPatch_ = reinterpret_cast<VdjMevSetPatch_fn>(dlsym(h, "VdjMevSetPatch"));
  if (start) start(kVisualiserProgramName, code.c_str());
  // The patch is sent right after the start, before any universe is written.
  UpdatePatch();
  show_.Output.VisualiserOn = 1;
  return true;
}

void VisualiserLink::DisconnectVisualiser() {
  // Cleared even when nothing is connected, so the call is idempotent and the engine stops calling
  // WriteDmx in every case.
  show_.Output.VisualiserOn = 0;
  if (!handle_) return;
  // The library is told to stop and close before it is unloaded; the pointers are then reset so
  // WriteDmx and UpdatePatch do nothing.
  command_(0, 0);
  close_();
  dlclose(handle_);
  handle_ = nullptr;
  writeDmx_ = nullptr;
  command_ = nullptr;
  close_ = nullptr;
  setPatch_ = nullptr;
}

void VisualiserLink::UpdatePatch() {
  if (!setPatch_) return;
  // The list is rebuilt on each call and lives only for the duration of the setPatch_ call.
  const std::vector<VdjMevFixture> fixtures = VisualiserFixtures(show_);
  setPatch_(fixtures.data(), static_cast<int32_t>(fixtures.size()));
}

// Hands the queued texts over and leaves the queue empty.
std::vector<std::string> VisualiserLink::TakeMessages() { return std::exchange(messages_, {}); }

// Without a connected library the universe is dropped.
void VisualiserLink::WriteDmx(int universe, const std::uint8_t* channels1to512) {
  if (writeDmx_) writeDmx_(universe, channels1to512);
}

}  // namespace vdj
