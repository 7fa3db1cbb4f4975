// vdj-tool device import-qxf: fixture definitions (.qxf XML) into device files.
#pragma once

#include "subcommand.h"

namespace vdjtool {

// Arguments after "import-qxf": FIXTURE.qxf [--mode NAME] -o OUT.VTDJ.
int RunImportQxf(const Args& args);

}  // namespace vdjtool
