// Where a recall reaches the program editor and the fader window (kept apart: the editor's colour type
// and the console style's colour helper share a name).
#include "gui/editor/controller_form.h"
#include "gui/console/fader_form.h"
#include "gui/console/function_bank_panel.h"

namespace vdj {

void FunctionBankPanel::SetControllerForm(TControllerForm* controller) {
  if (!controller) return;
  core_.editor = &controller->core();
  core_.hooks.endProgramMode = [controller] { controller->EndProgramMode(1); };
  core_.hooks.setDeviceTempo = [controller](int bpm10) {
    controller->ShowAutoBeat();
    controller->SetDeviceTempo(bpm10);
  };
  core_.hooks.stepOnClock = [controller] { controller->StepOnClock(kStepRecall); };
  core_.hooks.showDevice = [controller] { controller->ShowDevice(); };
}

void FunctionBankPanel::SetFaderForm(TFaderForm* fader) {
  if (!fader) return;
  core_.hooks.showStripLevel = [fader](int i, int f, int l) { fader->ShowStripLevel(i, f, l); };
  core_.hooks.refreshFaderWindow = [fader] {
    fader->RefreshManualLamps();
    fader->RefreshBandCaptions();
  };
}

}  // namespace vdj
