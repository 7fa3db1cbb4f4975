// The manual's pictures no wider than the text: the screenshots are wider than a page or a help window.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QVariant>

namespace vdj {

// Gives every picture of `doc` wider than `maxWidth` that width, keeping its shape. The pictures
// are loaded through the document, so its base address or search paths must be set.
inline void FitManualPictures(QTextDocument& doc, qreal maxWidth) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid() || !frag.charFormat().isImageFormat()) continue;
      QTextImageFormat f = frag.charFormat().toImageFormat();
      const QVariant data = doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
      QSizeF size;
      if (data.userType() == QMetaType::QImage) size = data.value<QImage>().size();
      else if (data.userType() == QMetaType::QPixmap) size = data.value<QPixmap>().size();
      else if (data.userType() == QMetaType::QByteArray) size = QImage::fromData(data.toByteArray()).size();
      if (size.isEmpty() || size.width() <= maxWidth) continue;
      f.setWidth(maxWidth);
      f.setHeight(size.height() * maxWidth / size.width());
      QTextCursor c(&doc);
      c.setPosition(frag.position());
      c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
      c.setCharFormat(f);
    }
  }
}

}  // namespace vdj
