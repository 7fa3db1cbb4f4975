// The whole show: project record, device table, run-light library and run state.
#pragma once

#include <memory>
#include <string>

#include "model/device_table.h"
#include "model/group_library.h"
#include "model/project_record.h"
#include "model/run_state.h"
#include "model/zero_box.h"

namespace vdj {

class Show {
 public:
  Show();
  Show(const Show&) = delete;
  Show& operator=(const Show&) = delete;

  ProjectRecord& Project() { return *project_; }
  const ProjectRecord& Project() const { return *project_; }
  GroupProgramLibrary& Library() { return *library_; }
  const GroupProgramLibrary& Library() const { return *library_; }
  DeviceDefinition& Device(int d) { return devices_[static_cast<std::size_t>(d)]; }
  const DeviceDefinition& Device(int d) const { return devices_[static_cast<std::size_t>(d)]; }

  DeviceRunState Devices;
  SliderRunState Sliders;
  ConsoleState Console;
  ShowOptions Options;
  OutputState Output;

 private:
  ZeroBox<ProjectRecord> project_;
  ZeroBox<GroupProgramLibrary> library_;
  Arr1<DeviceDefinition, kDeviceSlots> devices_;
};

// Defaults of a new project; only the listed fields change.
void NewProject(ProjectRecord& p);
// Names every run-light program, clears its levels and sets one step.
void NewGroupProgramLibrary(GroupProgramLibrary& lib);

}  // namespace vdj
