// Shared look of the set-up windows.
#include "gui/setup/setup_dialog.h"

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

#include "gui/style/colour_schemes.h"
#include "gui/widgets/console_style.h"
#include "gui/widgets/dip_address.h"
#include "storage/program_paths.h"

namespace vdj {

namespace {
// A function-local static holds the one background picture that every set-up window and
// PaintBackgroundPicture share. It is created on first use, so it can be set before any window
// exists. A null picture means the windows fill with the scheme colour instead.
QPixmap& Background() {
  static QPixmap picture;
  return picture;
}
}  // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the usual frame buttons.
// ApplyScheme runs here so that scheme_ leaves -1 and the style sheet is in place before the
// subclass adds its children.
SetupDialog::SetupDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("+ + + + +"));
  setModal(true);
  ApplyScheme();
}

void SetupDialog::SetBackgroundPicture(const QPixmap& picture) { Background() = picture; }
QPixmap SetupDialog::BackgroundPicture() { return Background(); }

namespace {

// Upper limit for a picture file read from the program folder: 64 << 20 = 67,108,864 bytes.
constexpr std::size_t kMaxPictureBytes = 64u << 20;

// Returns empty both when no path is stored and when ReadStoredFileInside reports failure, so
// callers test only for empty bytes.
QByteArray ReadPicture(const QString& programDir, const QString& storedPath) {
  std::vector<std::uint8_t> bytes;
  if (storedPath.isEmpty() ||
      !ReadStoredFileInside(programDir.toStdString(), storedPath.toStdString(), bytes, kMaxPictureBytes))
    return {};
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

QPixmap SetupDialog::LoadBackgroundPicture(const QString& programDir, const QString& storedPath) {
  QPixmap picture;
  const QByteArray bytes = ReadPicture(programDir, storedPath);
  // loadFromData leaves the pixmap null when the bytes do not decode, so callers can test isNull.
  if (!bytes.isEmpty()) picture.loadFromData(bytes);
  return picture;
}

QString SetupDialog::BackgroundPictureCopy(const QString& programDir, const QString& storedPath) {
  const QByteArray bytes = ReadPicture(programDir, storedPath);
  // The bytes are decoded only to check that they form a picture; the decoded image is not kept.
  if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) return {};
  // These statics live until program exit, so files already handed to style sheets stay on disk.
  // The XXXXXX template gives the directory a unique name.
  static QTemporaryDir copies(QDir::tempPath() + QStringLiteral("/VeltranoDJ-pictures-XXXXXX"));
  // Each written copy takes the next number, so a changed picture under the same stored path gets
  // a name not used before, e.g. background-1.bmp and then background-2.bmp.
  static int made = 0;
  struct Copy {
    QByteArray bytes;
    QString file;
  };
  static QHash<QString, Copy> copiesBySetting;
  if (!copies.isValid()) return {};
  // The same picture keeps its copy (the style sheet stays the same); a changed one gets a new
  // name, as style sheets cache pictures by name.
  Copy& copy = copiesBySetting[storedPath];
  // operator[] inserts an empty Copy for a path not seen before, and the empty file name sends it
  // on to be written.
  if (!copy.file.isEmpty() && copy.bytes == bytes) return copy.file;
  QFile out(copies.filePath(QStringLiteral("background-%1.%2").arg(++made).arg(QFileInfo(storedPath).suffix())));
  // NewOnly makes open fail rather than overwrite a file. On failure or a short write the map
  // entry keeps what it held before, which is empty for a new path.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(bytes) != bytes.size()) return {};
  copy = {bytes, out.fileName()};
  return copy.file;
}

void SetupDialog::OpenModal() {
  setWindowModality(Qt::ApplicationModal);
  open();
}

void SetupDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPixmap& bg = Background();
  // With no picture the whole window gets the scheme's window colour; otherwise the picture is
  // tiled over it.
  if (bg.isNull()) p.fillRect(rect(), Scheme(scheme_).colour[kWindowBack]);
  else p.drawTiledPixmap(rect(), bg);
}

void SetupDialog::ApplyScheme() {
  // scheme_ starts at -1, so the first call always applies the style. Later calls do nothing until
  // CurrentScheme changes, which keeps the call in showEvent cheap.
  if (scheme_ == CurrentScheme()) return;
  scheme_ = CurrentScheme();
  setStyleSheet(SetupDialogStyle(scheme_));
  // A button's own style sheet from SetHighlighted keeps the old scheme's face colour. Only
  // buttons that carry the "chosen" property are redone, keeping their state; buttons never
  // highlighted are skipped.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->property("chosen").isValid()) SetHighlighted(b, b->property("chosen").toBool());
}

void SetupDialog::showEvent(QShowEvent* e) {
  ApplyScheme();  // the scheme may have changed while the window was hidden
  // The size must be final before centring. For example, a window centre at (800,450) and a
  // 300×200 dialog give a position of (650,350). Without a parent, the position is left to the
  // window system.
  adjustSize();
  if (QWidget* p = parentWidget()) {
    const QWidget* top = p->window();
    const QPoint c = top->mapToGlobal(top->rect().center());
    move(c - QPoint(width() / 2, height() / 2));
  }
  QDialog::showEvent(e);
}

void PaintBackgroundPicture(QWidget* w, const QColor& veil) {
  const QPixmap& bg = Background();
  if (bg.isNull()) return;
  QPainter p(w);
  p.drawTiledPixmap(w->rect(), bg);
  // The default QColor() is invalid, so no veil is drawn unless one is given.
  if (veil.isValid()) p.fillRect(w->rect(), veil);
}

QLabel* SetupCaption(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  // The "class" property gives style sheets a value by which to select these labels.
  l->setProperty("class", "caption");
  return l;
}

QLabel* SetupValueLabel(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setProperty("class", "value");
  l->setMinimumWidth(30);
  return l;
}

QPushButton* SetupButton(const char* name, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  // With NoFocus, a click does not take keyboard focus away from, for example, a line edit being
  // typed in.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// The number is padded with zeros to width 3 in base 10, so 7 gives "007" and 255 gives "255".
// Longer numbers are not cut.
QString ThreeDigitText(int v) { return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')); }

DipAddress* AddDipRow(QBoxLayout* layout, const QString& caption, QWidget* parent, std::function<void(int sw)> onSwitch,
                      std::function<void(int delta)> onArrow) {
  auto* row = new QHBoxLayout;
  auto* dip = new DipAddress(parent);
  row->addWidget(dip);
  row->addWidget(SetupCaption(caption, parent));
  row->addStretch();
  layout->addLayout(row);
  // With parent as the context object, both connections end when the window is destroyed.
  QObject::connect(dip, &DipAddress::switchClicked, parent, std::move(onSwitch));
  QObject::connect(dip, &DipAddress::arrowClicked, parent, std::move(onArrow));
  return dip;
}

void SetHighlighted(QPushButton* b, bool on) {
  // The property is recorded so that ApplyScheme can recolour this button after a scheme change.
  b->setProperty("chosen", on);
  const QColor face = SelectionButtonFace(CurrentScheme(), on);
  b->setStyleSheet(QStringLiteral("QPushButton { background: %1; }").arg(face.name()));
}

}  // namespace vdj
