// Which mouse button pressed a console control; the right button opens set-ups and menus.
#pragma once

namespace vdj {

enum class Press { Left, Right, Middle };

}  // namespace vdj
