// The help window: the built-in manual rendered from its Markdown, with the PDF for printing.
#include "gui/start/help_window.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "gui/start/language.h"
#include "gui/start/manual.h"
#include "gui/start/manual_pictures.h"

namespace vdj {

// Picks the German resource only when German is asked for and that resource exists, so a build
// without it shows English. An unreadable resource gives an empty string, which leaves the browser
// blank.
QString ManualMarkdown(int language) {
  // The German edition when there is one; the English one otherwise.
  QFile f(language == kGerman && QFile::exists(QStringLiteral(":/manual/manual_de.md")) ? QStringLiteral(":/manual/manual_de.md")
                                                                                       : QStringLiteral(":/manual/manual.md"));
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

// Uses whatever language the interface is in at the moment of the call.
QString ManualMarkdown() { return ManualMarkdown(UiLanguage::Instance().Current()); }

THelpWindow::THelpWindow(const QString& programDir, QWidget* parent)
    : QDialog(parent, Qt::Window), text_(new QTextBrowser(this)), pdf_(new QPushButton(this)), programDir_(programDir) {
  setObjectName(QStringLiteral("THelpWindow"));
  setWindowTitle(tr("Veltrano DJ manual"));
  text_->setObjectName(QStringLiteral("ManualText"));
  text_->setOpenExternalLinks(true);
  text_->document()->setDefaultStyleSheet(QStringLiteral("table { border-collapse: collapse; } th, td { padding: 3px; }"));
  text_->setSearchPaths({QStringLiteral(":/manual")});  // the manual's pictures
  // Must come after the search paths are set, because ShowLanguage fits pictures that the document
  // loads through them. shownLanguage_ starts at 0 and Current() is 1 or 2, so this first call
  // always loads a text.
  ShowLanguage(UiLanguage::Instance().Current());
  connect(&UiLanguage::Instance(), &UiLanguage::changed, this, &THelpWindow::ShowLanguage);
  pdf_->setObjectName(QStringLiteral("PdfButton"));
  pdf_->setText(tr("printable manual (PDF)"));
  auto* close = new QPushButton(tr("close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  auto* v = new QVBoxLayout(this);
  v->addWidget(text_, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(pdf_);
  row->addStretch();
  row->addWidget(close);
  v->addLayout(row);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // The lambda reads tell when the button is clicked, so a handler assigned later by
  // ShowHelpWindow is the one used.
  connect(pdf_, &QPushButton::clicked, this, [this] { OpenManual(this, programDir_, tell); });
  // Room for the text, never larger than the screen.
  QSize size(760, 720);
  // Example: an available area of 1366 by 728 leaves 1326 by 668, and the window becomes 760 by
  // 668.
  if (const QScreen* s = QGuiApplication::primaryScreen()) size = size.boundedTo(s->availableGeometry().size() - QSize(40, 60));
  resize(size);
}

void THelpWindow::ShowLanguage(int language) {
  // A repeated changed signal for the shown language does not render the text and rescale the
  // pictures again.
  if (language == shownLanguage_) return;
  shownLanguage_ = language;
  // setMarkdown rebuilds the whole document, so the pictures have to be fitted again after every
  // load.
  text_->setMarkdown(ManualMarkdown(language));
  FitManualPictures(*text_->document(), 700);  // the window's width without a sideways scroll
}

THelpWindow* ShowHelpWindow(const QString& programDir,
                            const std::function<void(const QString& title, const QString& text)>& tell) {
  // QPointer turns null when the window is destroyed, so the next call builds a new window instead
  // of using a dangling pointer.
  static QPointer<THelpWindow> window;
  if (!window) window = new THelpWindow(programDir);
  // An empty tell keeps whatever handler an earlier call set.
  if (tell) window->tell = tell;
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace vdj
