// The program editor's messages in a box with the icon and buttons their kind asks for.
#pragma once

#include <QMessageBox>

#include "editor/editor_texts.h"

namespace vdj {

inline void ShowEditorMessage(QWidget* parent, EditorTextId id, const QString& text) {
  const QString title = QStringLiteral("+ + + + +");
  switch (EditorMessage(id).box) {
    case EditorBox::Error: QMessageBox::critical(parent, title, text, QMessageBox::Abort); break;
    case EditorBox::Fault: QMessageBox::critical(parent, title, text, QMessageBox::Ok); break;
    case EditorBox::YesOnly: QMessageBox::information(parent, title, text, QMessageBox::Yes); break;
    default: QMessageBox::information(parent, title, text, QMessageBox::Ok); break;
  }
}

}  // namespace vdj
