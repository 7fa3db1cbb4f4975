// Where the engine's values go: output plug-ins and the 3D visualiser.
#pragma once

#include <cstdint>

namespace vdj {

// A loaded plug-in of group "Output"; receives one call per patched channel per tick.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void SendData(int channel, int value) = 0;
  // Every channel of the tick has been sent.
  virtual void FrameDone() {}
  // The frame that the next FrameDone completes carries a step: it is to go out at once.
  virtual void FrameNow() {}
};

// The visualiser's universe write, once per tick while the visualiser is on.
class VisualiserSink {
 public:
  virtual ~VisualiserSink() = default;
  virtual void WriteDmx(int universe, const std::uint8_t* channels1to512) = 0;
};

}  // namespace vdj
