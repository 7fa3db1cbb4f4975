// Dark style sheet shared by the console, fader and group set-up windows.
#pragma once

#include <QColor>

namespace vdj {

inline const char* ConsoleStyleSheet() {
  return R"(
    QWidget { font-size: 9pt; }
    QWidget#TKonsole1Form, QWidget#TFaderForm, QDialog#TGroupSetupForm { background: #1c1e22; }
    QGroupBox { background: #25282d; border: 1px solid #101215; border-radius: 4px; margin-top: 13px;
                padding: 3px; }
    QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; color: #8fb3d9; font-weight: bold; }
    QLabel.caption { color: #8fb3d9; font-weight: bold; }
    QLabel.value { color: #f0b400; font-family: monospace; }
    QPushButton { color: #e8e8e8; background: #3b4049; border: 1px solid #101215; border-radius: 3px;
                  padding: 2px 6px; }
    QPushButton:hover { background: #4a505b; }
    QPushButton:checked { background: #285d9c; }
    QPushButton:disabled { color: #777777; }
    QComboBox { background: #2b2e34; border: 1px solid #101215; padding: 2px 6px; }
    QComboBox QAbstractItemView { background: #2b2e34; selection-background-color: #3d5a80; }
    QScrollBar:horizontal { background: #16181b; height: 16px; }
    QScrollBar::handle:horizontal { background: #6a7280; min-width: 24px; border-radius: 3px; }
    QToolTip { color: #101010; background: #f0e8c0; }
  )";
}

// Windows colour value (0x00BBGGRR) as a QColor.
inline QColor WinColour(unsigned c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Face colours of the console buttons; the highlight marks a chosen divider.
inline QColor ConsoleFace() { return QColor(0x3b, 0x40, 0x49); }
inline QColor ConsoleHighlightFace() { return QColor(0x2f, 0x6d, 0xb5); }

}  // namespace vdj
