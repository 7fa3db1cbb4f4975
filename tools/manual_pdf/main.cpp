// Turns the Markdown manual into the PDF that ships in the program folder: manual_pdf SOURCE.md OUT.pdf
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

#include "gui/start/manual_pictures.h"
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE.md OUT.pdf\n", argv[0]);
    return 2;
  }
  // No display is needed to lay out text.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  QFile source(QString::fromLocal8Bit(argv[1]));
  if (!source.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const QString markdown = QString::fromUtf8(source.readAll());

  const QString outPath = QString::fromLocal8Bit(argv[2]);
  const QString tempPath = outPath + QStringLiteral(".tmp");
  {
    QPdfWriter writer(tempPath);
    writer.setTitle(QStringLiteral("Veltrano DJ - User Manual"));
    writer.setCreator(QStringLiteral("Veltrano DJ"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                     QPageLayout::Millimeter));
    writer.setResolution(300);

    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    doc.setDefaultStyleSheet(QStringLiteral("table { border-collapse: collapse; } th, td { padding: 3px; }"));
    // Pictures are named relative to the manual's folder.
    doc.setMetaInformation(QTextDocument::DocumentUrl, QUrl::fromLocalFile(QFileInfo(source.fileName()).absoluteFilePath()).toString());
    doc.setMarkdown(markdown);
    // Narrower than the page's text (about 650 pixels at the resolution the print is laid out at,
    // 595 in the preview below).
    vdj::FitManualPictures(doc, 560);
    doc.print(&writer);

    // A look at the first pages without a PDF viewer: VDJ_MANUAL_PREVIEW=dir writes PNGs.
    if (const QString dir = qEnvironmentVariable("VDJ_MANUAL_PREVIEW"); !dir.isEmpty()) {
      doc.setPageSize(QSizeF(595, 842));  // A4 in points
      const QSizeF page = doc.pageSize();
      for (int n = 0; n < std::min(3, doc.pageCount()); ++n) {
        QImage image(page.toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.translate(0, -n * page.height());
        doc.drawContents(&p, QRectF(0, n * page.height(), page.width(), page.height()));
        p.end();
        image.save(dir + QStringLiteral("/manual_page%1.png").arg(n + 1));
      }
    }
  }
  QFile::remove(outPath);
  if (!QFile::rename(tempPath, outPath)) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
