// SAM fade steps: multiples of 15 that end exactly at 0 or 255.
#include "console/sam_fade.h"

#include <algorithm>

namespace vdj {

int SamOpacity(int transparency) { return 255 - std::clamp(transparency, 0, kSamTransparencyMax); }

bool BlendAdvance(bool fadeIn, int& blendValue) {
  if (fadeIn ? blendValue >= 255 : blendValue <= 1) return false;
  // Clamped so that a value that is not a multiple of 15 still ends inside 0..255.
  blendValue = std::clamp(blendValue + (fadeIn ? kBlendStep : -kBlendStep), 0, 255);
  return true;
}

std::vector<BlendStep> BlendSteps(int start, bool fadeIn) {
  std::vector<BlendStep> steps;
  int value = start, direction = 0;
  while (BlendAdvance(fadeIn, value)) {
    steps.push_back({value, direction});
    direction = fadeIn ? 1 : 0;
  }
  return steps;
}

}  // namespace vdj
