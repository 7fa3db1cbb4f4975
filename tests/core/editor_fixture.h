// Shared by the editor core tests: a scripted prompt and a show with a started controller core.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "console/startup.h"
#include "editor/program_editor.h"

namespace vdjtest {
using namespace vdj;

class ScriptPrompt : public EditorPrompt {
 public:
  std::deque<bool> answers;
  std::vector<EditorTextId> asked, told;
  std::vector<std::string> details;  // what each Tell put before its text
  bool Ask(EditorTextId id) override {
    asked.push_back(id);
    if (answers.empty()) return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  void Tell(EditorTextId id, const std::string& detail) override {
    told.push_back(id);
    details.push_back(detail);
  }
};

struct Fixture {
  std::unique_ptr<Show> show = std::make_unique<Show>();
  std::unique_ptr<ProgramEditor> ed;
  ScriptPrompt prompt;
  Fixture() {
    NewProject(show->Project());
    ControllerStartup(*show);
    show->Console.StandbyOn = 0;
    ed = std::make_unique<ProgramEditor>(*show, 7);
  }
  DeviceRunState& run() { return show->Devices; }
  Program& prog(int p, int d = 1) { return show->Device(d).mutableProgram(p); }
  // Program p of slot d gets n steps; step s holds s in every channel.
  void Steps(int n, int p = 1, int d = 1) {
    Program& pr = prog(p, d);
    pr.StepCount = n;
    for (int s = 1; s <= n; ++s)
      for (int c = 1; c <= 32; ++c) pr.StepValue(s, c) = static_cast<u8>(s);
    run().CurrentProgram[d] = static_cast<u16>(p);
    run().EndStep[d] = static_cast<u16>(n);
  }
  void Patch(int d = 1, int channels = 8) {
    show->Project().DeviceSlots[d].DmxStart = 1;
    show->Project().DeviceSlots[d].Running = 1;
    show->Device(d).ChannelCount = channels;
  }
};

}  // namespace vdjtest
