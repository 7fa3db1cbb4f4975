// Window snap: edges dropped near the work area's edges are pulled onto them.
#pragma once

namespace vdj {

struct SnapRect {
  int left, top, width, height;
};

// Each edge within `distance` pixels of the work area's edge (either side) moves onto it;
// a window at top 0 is resized to end at the bottom edge instead of moved.
inline SnapRect SnapToWorkArea(SnapRect w, const SnapRect& area, int distance = 30) {
  auto near = [distance](int a, int b) { return a - b < distance && b - a < distance; };
  if (near(w.top, area.top)) w.top = area.top;
  const int areaBottom = area.top + area.height;
  if (near(w.top + w.height, areaBottom)) {
    if (w.top == 0) w.height = areaBottom - w.top;
    else w.top = areaBottom - w.height;
  }
  if (near(w.left, area.left)) w.left = area.left;
  const int areaRight = area.left + area.width;
  if (near(w.left + w.width, areaRight)) {
    if (w.left == 0) w.width = areaRight - w.left;
    else w.left = areaRight - w.width;
  }
  return w;
}

}  // namespace vdj
