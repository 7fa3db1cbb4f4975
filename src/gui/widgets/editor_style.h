// Dark style sheet of the program editor's dialogs (figure generator, colour picker), dark in every
// scheme; the dialogs add StandardDialogColours() so their message boxes keep the application's.
#pragma once

namespace vdj {

inline const char* EditorDialogStyleSheet() {
  return R"(
    QDialog#TFigurenDialogfrm, QDialog#TColorDialogfrm { background: #1c1e22; }
    QWidget { font-size: 9pt; }
    QLabel, QCheckBox, QRadioButton { color: #d8dbe0; }
    QLabel.caption { color: #8fb3d9; font-weight: bold; }
    QPushButton { color: #e8e8e8; background: #3b4049; border: 1px solid #101215; border-radius: 3px;
                  padding: 2px 6px; }
    QPushButton:hover { background: #4a505b; }
    QPushButton:disabled { color: #666; background: #25282d; }
    QComboBox { color: #d8dbe0; background: #2b2e34; border: 1px solid #101215; padding: 2px 6px; }
    QComboBox QAbstractItemView { color: #d8dbe0; background: #2b2e34; selection-background-color: #3d5a80; }
    QScrollBar:horizontal { background: #16181b; height: 16px; }
    QScrollBar::handle:horizontal { background: #6a7280; min-width: 24px; border-radius: 3px; }
    QScrollBar::handle:horizontal:disabled { background: #30343b; }
    QListWidget { background: #101215; color: #e0e0e0; font: 8pt monospace; }
    QLineEdit, QSpinBox { background: #101215; color: #f0b400; border: 1px solid #3a3f47; }
    QSpinBox:disabled, QLineEdit:disabled { color: #666; }
    QToolTip { color: #101010; background: #f0e8c0; }
  )";
}

// Tables, check boxes and vertical scroll bars of the device windows (fixture library, new device).
inline const char* EditorTableStyleSheet() {
  return R"(
    QTableView, QTableWidget { background: #101215; gridline-color: #2a2e34; selection-background-color: #3d5a80; }
    QHeaderView, QTableCornerButton::section { background: #25282d; border: 0; }
    QHeaderView::section { background: #25282d; color: #8fb3d9; border: 0; padding: 2px; }
    QScrollBar:vertical { background: #16181b; width: 14px; }
    QScrollBar::handle:vertical { background: #6a7280; min-height: 24px; border-radius: 3px; }
    QCheckBox::indicator { width: 13px; height: 13px; border: 1px solid #6a7280; background: #101215; }
    QCheckBox::indicator:checked { background: #f0b400; }
  )";
}

}  // namespace vdj
