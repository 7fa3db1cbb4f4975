// ProgramDir lookup.
#include "platform/program_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vdj {

QString ProgramDir() {
  const QString exeDir = QCoreApplication::applicationDirPath();
  // If /opt/x/Bin is a folder, the result is "/opt/x/".
  if (QFileInfo(exeDir + QStringLiteral("/Bin")).isDir()) return exeDir + QLatin1Char('/');
  QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/VeltranoDJ/");
  // The data folder is made, with its parents, when missing, so callers can write into it.
  QDir().mkpath(data);
  return data;
}

}  // namespace vdj
