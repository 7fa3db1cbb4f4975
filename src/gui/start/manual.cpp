// The manual is a PDF beside the program; the desktop decides which viewer shows it.
#include "gui/start/manual.h"

#include "gui/start/language.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace vdj {

bool OpenManual(QWidget* parent, const QString& programDir,
                const std::function<void(const QString& title, const QString& text)>& tell) {
  QString manual = QDir(programDir).filePath(QString::fromLatin1(kManualFileName));
  // The German edition for German, when it was built.
  if (const QString german = QDir(programDir).filePath(QString::fromLatin1(kManualFileNameGerman));
      UiLanguage::Instance().Current() == kGerman && QFileInfo(german).isFile())
    manual = german;
  QString error;
  if (!QFileInfo(manual).isFile())
    error = QCoreApplication::translate("Manual", "The manual %1 was not found.").arg(manual);
  else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
    error = QCoreApplication::translate("Manual", "No program is set up to show %1.").arg(manual);
  if (error.isEmpty()) return true;
  const QString title = QStringLiteral("ERROR");
  if (tell)
    tell(title, error);
  else
    QMessageBox::critical(parent, title, error);
  return false;
}

}  // namespace vdj
