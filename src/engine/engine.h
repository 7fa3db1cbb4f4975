// The 1 ms frame engine: turns the run state into the 512 DMX channels and emits them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/output_sink.h"
#include "model/show.h"

namespace vdj {

class Engine {
 public:
  explicit Engine(Show& show) : show_(show) {}

  // Output plug-ins in load order; only those of group "Output" belong here.
  void AddOutput(OutputSink* sink) { outputs_.push_back(sink); }
  void RemoveOutput(OutputSink* sink);
  void ClearOutputs() { outputs_.clear(); }
  std::size_t OutputCount() const { return outputs_.size(); }
  void SetVisualiser(VisualiserSink* sink) { visualiser_ = sink; }

  // One frame (EngineTick).
  void Tick();
  std::uint64_t TickCount() const { return ticks_; }

 private:
  void Emit(int channel, int value);
  void TickSliders();
  void TickSwitches();
  void TickFog();
  void TickDevices();

  Show& show_;
  std::vector<OutputSink*> outputs_;
  VisualiserSink* visualiser_ = nullptr;
  std::uint64_t ticks_ = 0;
  double groupFadeFactor_[5] = {};
};

}  // namespace vdj
