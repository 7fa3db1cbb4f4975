// Loading the PAR picture list.
#include "gui/style/par_pictures.h"

#include <QDir>
#include <QFileInfo>

namespace vdj {

QList<QPixmap> LoadParPictures(const QString& programDir) {
  QList<QPixmap> pictures;
  const QDir dir(QDir(programDir).filePath(QStringLiteral("Bin/Image/IMG_Pars")));
  for (int n = 0;; ++n) {
    const QString path = dir.filePath(QStringLiteral("Par_%1.bmp").arg(n));
    if (!QFileInfo::exists(path)) break;
    QPixmap p(path);
    // An unreadable file keeps its number so later pictures keep theirs.
    pictures.append(p);
  }
  return pictures;
}

}  // namespace vdj
