// PAR pictures: Bin/Image/IMG_Pars/Par_<n>.bmp from n = 0 until the first missing number.
#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

namespace vdj {

// programDir is the program folder (with or without a trailing slash); a missing folder gives no pictures.
QList<QPixmap> LoadParPictures(const QString& programDir);

}  // namespace vdj
