// The six colour schemes of the windows, the slider knob styles and the display colours.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>

namespace vdj {

// The 17 colours of one scheme, by what they paint.
enum SchemeRole : int {
  kWindowBack, kPanelBack, kPanelBorder, kBarTop, kBarBottom, kText, kTitleText, kButtonFace, kButtonHover,
  kButtonBorder, kButtonText, kDisabledText, kListBack, kSelection, kStatusText, kInfoText, kChecked,
  kSchemeRoles
};

struct ColourScheme {
  const char* name;
  std::array<QColor, kSchemeRoles> colour;
};

inline constexpr int kColourSchemes = 6;  // 0 Black, 1 dark Gray, 2 Silver, 3 Brown, 4 Blue, 5 Red
const ColourScheme& Scheme(int index);
QStringList SchemeNames();
// Style sheet of the main window and everything docked in it.
QString MainWindowStyle(int scheme);
// Style sheet of the console, fader, group set-up and set-up windows in a scheme.
QString ConsoleStyle(int scheme);

// "slide control button": the knob looks a slider can take.
QStringList KnobStyleNames();
// "display color": colours of the dot-matrix displays.
QStringList DisplayColourNames();
QColor DisplayColour(int index);

}  // namespace vdj
