// The program's mouse pointers as 32 x 32 XPM pictures (a format Qt reads, with see-through pixels).
#pragma once

#include <string>

namespace vdjtool {

// Pointer n (1..18, the numbering of the files "cur-<n>" below Bin/Cursor/) as XPM text;
// empty for a number without a picture.
std::string PointerXpm(int n);

}  // namespace vdjtool
