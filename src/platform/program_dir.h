// Where the program's data tree lives.
#pragma once

#include <QString>

namespace vdj {

// The executable's folder when it holds Bin/ (build folder, portable install),
// else the per-user data folder. Always ends with '/'.
QString ProgramDir();

}  // namespace vdj
