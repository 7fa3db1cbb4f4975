// The six colour schemes of the windows, the slider knob styles and the display colours.
#pragma once

#include <QColor>
#include <QPalette>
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
// The palette every window, dialog, message box, menu and tool tip takes in a scheme: text on
// each background at least 4.5:1, disabled text visibly dimmer.
QPalette SchemePalette(int scheme);
// The application's style and palette for a scheme; windows keep only their layout rules.
void ApplyApplicationScheme(int scheme);
// The scheme applied last (kStartScheme before any).
int CurrentScheme();
// The scheme the program's dialogs take before the main window applies the chosen one.
inline constexpr int kStartScheme = 1;
// Text on background by the WCAG formula: 1 (same luminance) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// Style sheet rules that draw check boxes, radio buttons and sliders so that their frame, mark,
// groove and handle stand out at least 3:1 from what they sit on: `field` inside a box or groove,
// `ink` for frames and handles, `mark` for a ticked box or a chosen dot.
// `scope` (a selector and a space, or empty) limits the rules to one window's controls.
QString ControlRules(const QColor& field, const QColor& ink, const QColor& mark, const QString& scope = QString());
// The controls' rules in a scheme, against its panel colour.
QString SchemeControlRules(int scheme);
// The same rules for the windows that stay dark in every scheme (program editor, its dialogs).
QString DarkControlRules(const QString& scope = QString());

// The smallest text size (points) any window draws: the platform's small font size.
qreal SmallestTextPoints();

// Rules a window with fixed text colours adds after them: the standard dialogs it opens (message,
// input and file dialogs) keep the application palette's colours.
QString StandardDialogColours();

// Style sheet of the main window and everything docked in it.
QString MainWindowStyle(int scheme);
// Style sheet of the console, fader and group set-up windows in a scheme; `picture` (a file) is tiled
// over their background.
QString ConsoleStyle(int scheme, const QString& picture = QString());
// The set-up windows: the console's rules and their own panels and fields.
QString SetupDialogStyle(int scheme);
// Face of a selection button in the set-up windows, normal or chosen.
QColor SelectionButtonFace(int scheme, bool chosen);

// "slide control button": the knob looks a slider can take.
QStringList KnobStyleNames();
// "display color": colours of the dot-matrix displays.
QStringList DisplayColourNames();
QColor DisplayColour(int index);

}  // namespace vdj
