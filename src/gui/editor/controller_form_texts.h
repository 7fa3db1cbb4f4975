// Number and colour texts the controller window's two halves share.
#pragma once

#include <QColor>
#include <QString>

#include <string>

#include "editor/program_editor.h"
#include "storage/text_1252.h"

namespace vdj {

inline QColor Win(WinColour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline QString Three(int v) { return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')); }
inline QString FromCp(const std::string& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }

}  // namespace vdj
