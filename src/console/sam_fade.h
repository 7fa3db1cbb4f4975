// The SAM window's arithmetic: its opacity and the steps of a main-window fade.
#pragma once

#include <vector>

namespace vdj {

inline constexpr int kSamTransparencyMax = 192;
inline constexpr int kBlendStep = 15;
inline constexpr int kBlendStepMs = 5;

// SAM opacity 0..255 for the scroll bar position (transparency 0..192, clamped).
int SamOpacity(int transparency);

// One fade step: advances `blendValue` by 15 toward 255 (fade-in) or 0 (fade-out).
// False when the fade is over and nothing was changed.
bool BlendAdvance(bool fadeIn, int& blendValue);

struct BlendStep {
  int Value;      // the opacity applied
  int Direction;  // LastFadeDirection seen by this step
};
// Every step of a fade from `start`, as TBlendThread applies them.
std::vector<BlendStep> BlendSteps(int start, bool fadeIn);

// Fade-in when the main window is mostly transparent, else fade-out.
inline bool FadeInFrom(int opacity) { return opacity < 128; }

}  // namespace vdj
