// The link to a 3D visualiser library: load, start, one universe write per engine tick, close.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/output_sink.h"
#include "model/show.h"
#include "vdj_visualiser.h"

namespace vdj {

class Engine;

inline constexpr char kVisualiserProgramName[] = "VeltranoDJ";
inline constexpr char kVisualiserNotFoundText[] = "3D Visualizer not found...";

// The 3D button's picture: library missing (button disabled), available, or connected.
enum class VisualiserButton { Missing, Available, Connected };

// Lamps of the patched fixtures, for libraries that draw them.
std::vector<VdjMevFixture> VisualiserFixtures(const Show& show);

class VisualiserLink : public VisualiserSink {
 public:
  // Registers itself as the engine's visualiser; the engine calls WriteDmx while VisualiserOn.
  VisualiserLink(Show& show, Engine& engine);
  ~VisualiserLink() override;  // disconnects
  VisualiserLink(const VisualiserLink&) = delete;
  VisualiserLink& operator=(const VisualiserLink&) = delete;

  static std::filesystem::path LibraryPath(const std::string& folder);
  static bool LibraryExists(const std::string& folder);
  // The picture and enabled state the 3D button shows for this folder while disconnected.
  static VisualiserButton ButtonFor(const std::string& folder);

  // ToggleVisualiser: connects when disconnected, else disconnects. Returns the button's new picture.
  // A failure leaves it disconnected with a message in TakeMessages().
  VisualiserButton ToggleVisualiser(const std::string& folder, const std::string& code);
  bool Connect(const std::string& folder, const std::string& code);
  // DisconnectVisualiser: DasMevCommand(0, 0), DasMevClose(), unload, VisualiserOn := 0. Idempotent.
  void DisconnectVisualiser();
  bool Connected() const { return handle_ != nullptr; }

  // Hands the current patch to libraries that take it; call after a patch change.
  void UpdatePatch();

  // Message boxes the window shows, oldest first.
  std::vector<std::string> TakeMessages();

  void WriteDmx(int universe, const std::uint8_t* channels1to512) override;

 private:
  Show& show_;
  Engine& engine_;
  void* handle_ = nullptr;
  DasMevWriteDmx_fn writeDmx_ = nullptr;
  DasMevCommand_fn command_ = nullptr;
  DasMevClose_fn close_ = nullptr;
  VdjMevSetPatch_fn setPatch_ = nullptr;
  std::vector<std::string> messages_;
};

}  // namespace vdj
