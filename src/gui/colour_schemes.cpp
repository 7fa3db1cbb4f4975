// Colour scheme tables; the main window's style sheet is generated from the chosen one.
#include "gui/colour_schemes.h"

#include <algorithm>

namespace vdj {
namespace {

// rgb is read as 0xRRGGBB.
QColor C(unsigned rgb) { return QColor::fromRgb(rgb); }

// Each scheme is a display name plus one colour per SchemeRole. The colours must stay in the order
// of the role values, because the style builders index this array by role.
const std::array<ColourScheme, kColourSchemes> kSchemes{{
    {"Black",
     {C(0x0e0f11), C(0x18191c), C(0x050506), C(0x2a2c31), C(0x141518), C(0xd0d3d8), C(0x8a9bb5), C(0x2c3037),
      C(0x3a3f48), C(0x050506), C(0xe6e6e6), C(0x6a6a6a), C(0x121316), C(0x3d5a80), C(0xf0b400), C(0xc9d3e0),
      C(0x2f6db5)}},
    {"dark Gray",
     {C(0x202226), C(0x2b2e34), C(0x15171a), C(0x3a3d44), C(0x25272c), C(0xd8dbe0), C(0x8fa3bf), C(0x3b4049),
      C(0x4a505b), C(0x15171a), C(0xe8e8e8), C(0x777777), C(0x1d1f23), C(0x3d5a80), C(0xf0b400), C(0xc9d3e0),
      C(0x2f6db5)}},
    {"Silver",
     {C(0x9ea3aa), C(0xc3c7cc), C(0x6d7178), C(0xe4e6e9), C(0xa9adb3), C(0x15171a), C(0x23406b), C(0xdfe2e6),
      C(0xeef0f2), C(0x6d7178), C(0x101010), C(0x80848a), C(0xeceef0), C(0x7fa6d9), C(0x8a3b00), C(0x1d2a3a),
      C(0x4f86c9)}},
    {"Brown",
     {C(0x2a1d14), C(0x3a2a1e), C(0x140d08), C(0x5a4330), C(0x2e2117), C(0xeadccb), C(0xd1a46c), C(0x4d3726),
      C(0x624733), C(0x140d08), C(0xf2e6d8), C(0x8a7a6a), C(0x231810), C(0x8a5a2b), C(0xffc040), C(0xeadccb),
      C(0xb0702c)}},
    {"Blue",
     {C(0x101a2c), C(0x17253d), C(0x08101c), C(0x2b4470), C(0x142238), C(0xd5e2f5), C(0x8fc0ff), C(0x234170),
      C(0x2d5290), C(0x08101c), C(0xeaf2ff), C(0x6d7a8f), C(0x0d1626), C(0x3b6fc0), C(0xffd040), C(0xd5e2f5),
      C(0x4a8ff0)}},
    {"Red",
     {C(0x240e0e), C(0x341616), C(0x120606), C(0x5c2222), C(0x2c1010), C(0xf2dada), C(0xff9a8a), C(0x4d1e1e),
      C(0x662828), C(0x120606), C(0xfff0f0), C(0x8a6a6a), C(0x1e0b0b), C(0xa03232), C(0xffd040), C(0xf2dada),
      C(0xd04040)}},
}};

// Names and RGB values are kept in pairs, so DisplayColourNames and DisplayColour share one index
// order.
const std::array<std::pair<const char*, unsigned>, 9> kDisplayColours{{{"red", 0xff3030},
                                                                        {"green", 0x30ff50},
                                                                        {"blue", 0x50a0ff},
                                                                        {"yellow", 0xffe030},
                                                                        {"orange", 0xff9020},
                                                                        {"cyan", 0x30f0f0},
                                                                        {"white", 0xf0f0f0},
                                                                        {"amber", 0xffb000},
                                                                        {"lime", 0xb0ff30}}};

}  // namespace

// A bad index falls back to the nearest valid scheme: -1 gives the first one, and a value past the
// end gives the last.
const ColourScheme& Scheme(int index) { return kSchemes[static_cast<std::size_t>(std::clamp(index, 0, kColourSchemes - 1))]; }

// Names come out in table order, so a list index can be passed straight to Scheme.
QStringList SchemeNames() {
  QStringList names;
  for (const ColourScheme& s : kSchemes) names << QString::fromLatin1(s.name);
  return names;
}

// Each colour enters as QColor::name(), an "#rrggbb" string. The first arg call fills %1..%9 and
// the second fills the lowest remaining markers, %10..%17, in order. Moving an argument between
// the two calls, or renumbering a marker, therefore changes which role colours which widget.
// Tooltip colours are fixed and do not follow the scheme.
QString MainWindowStyle(int scheme) {
  const auto& c = Scheme(scheme).colour;
  auto n = [&](SchemeRole r) { return c[static_cast<std::size_t>(r)].name(); };
  return QStringLiteral(R"(
  QWidget#TVeltrano_DJ { background: %1; }
  QFrame#topBar { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 %4, stop:1 %5); border-bottom: 1px solid %3; }
  QFrame.panel, QWidget#TBeatManForm { background: %2; border: 1px solid %3; }
  QLabel, QCheckBox { color: %6; }
  QLabel.panelTitle { color: %7; font-weight: bold; }
  QLabel#infoLabel { color: %16; }
  QLabel#statusLabel { color: %15; font-family: monospace; }
  QPushButton { color: %11; background: %8; border: 1px solid %10; border-radius: 3px; padding: 3px 10px; }
  QPushButton:hover { background: %9; }
  QPushButton:checked { background: %17; }
  QPushButton:disabled { color: %12; }
  QWidget#TBeatManForm QPushButton { padding: 2px 2px; }
  QWidget#TBeatManForm QLineEdit { background: %13; color: %15; border: 1px solid %3; }
  QListWidget, QTableWidget, QTextEdit { background: %13; color: %6; border: 1px solid %3; }
  QListWidget::item:selected { background: %14; }
  QComboBox, QLineEdit { background: %13; color: %6; border: 1px solid %3; padding: 2px 4px; }
  QComboBox QAbstractItemView { background: %13; color: %6; selection-background-color: %14; }
  QHeaderView::section { background: %2; color: %7; border: 0; }
  QToolTip { color: #101010; background: #f0e8c0; }
)")
      .arg(n(kWindowBack), n(kPanelBack), n(kPanelBorder), n(kBarTop), n(kBarBottom), n(kText), n(kTitleText),
           n(kButtonFace), n(kButtonHover))
      .arg(n(kButtonBorder), n(kButtonText), n(kDisabledText), n(kListBack), n(kSelection), n(kStatusText),
           n(kInfoText), n(kChecked));
}

// Same two-step substitution: the first call fills %1..%9 and the second %10..%13, with roles
// chosen for the console windows.
QString ConsoleStyle(int scheme) {
  const auto& c = Scheme(scheme).colour;
  auto n = [&](SchemeRole r) { return c[static_cast<std::size_t>(r)].name(); };
  return QStringLiteral(R"(
    QWidget { color: %1; font-size: 9pt; }
    QWidget#TKonsole1Form, QWidget#TFaderForm, QDialog#TGroupSetupForm { background: %2; }
    QGroupBox { background: %3; border: 1px solid %4; border-radius: 4px; margin-top: 13px; padding: 3px; }
    QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; color: %5; font-weight: bold; }
    QLabel.caption { color: %5; font-weight: bold; }
    QLabel.value { color: %6; font-family: monospace; }
    QPushButton { color: %7; background: %8; border: 1px solid %4; border-radius: 3px; padding: 2px 6px; }
    QPushButton:hover { background: %9; }
    QPushButton:checked { background: %10; }
    QComboBox { background: %3; border: 1px solid %4; padding: 2px 6px; }
    QComboBox QAbstractItemView { background: %3; selection-background-color: %11; }
    QScrollBar:horizontal { background: %12; height: 16px; }
    QScrollBar::handle:horizontal { background: %13; min-width: 24px; border-radius: 3px; }
    QMenu { background: %3; border: 1px solid %4; }
    QMenu::item:selected { background: %11; }
    QToolTip { color: #101010; background: #f0e8c0; }
  )")
      .arg(n(kText), n(kWindowBack), n(kPanelBack), n(kPanelBorder), n(kTitleText), n(kStatusText), n(kButtonText),
           n(kButtonFace), n(kButtonHover))
      .arg(n(kChecked), n(kSelection), n(kListBack), n(kDisabledText));
}

// A fixed list that does not depend on the chosen scheme; callers get the names in this index
// order.
QStringList KnobStyleNames() {
  return {QStringLiteral("silver"), QStringLiteral("black"), QStringLiteral("white"),  QStringLiteral("red"),
          QStringLiteral("green"),  QStringLiteral("blue"),  QStringLiteral("steel"),  QStringLiteral("gold"),
          QStringLiteral("orange"), QStringLiteral("purple")};
}

QStringList DisplayColourNames() {
  QStringList names;
  for (const auto& d : kDisplayColours) names << QString::fromLatin1(d.first);
  return names;
}

// The clamp to 0..8 matches the nine table entries, so an out-of-range index yields the first or
// last colour.
QColor DisplayColour(int index) {
  return QColor::fromRgb(kDisplayColours[static_cast<std::size_t>(std::clamp(index, 0, 8))].second);
}

}  // namespace vdj
