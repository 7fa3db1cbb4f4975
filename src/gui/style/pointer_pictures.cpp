// Pointer pictures: loaded once, swapped in for the standard shape whenever a widget takes one.
#include "gui/style/pointer_pictures.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPixmap>
#include <QWidget>

namespace vdj {
namespace {

struct Role {
  int file;  // cur-<file>
  Qt::CursorShape shape;
  int hotX, hotY;
};

// The files' numbering is the one of the shipped pointer set; 14 (database wait) and 17 (no drop)
// have no shape of their own here.
constexpr Role kRoles[] = {
    {1, Qt::ArrowCursor, 1, 1},       {2, Qt::ForbiddenCursor, 16, 16}, {3, Qt::PointingHandCursor, 13, 1},
    {4, Qt::SizeBDiagCursor, 16, 16}, {5, Qt::SizeFDiagCursor, 16, 16}, {6, Qt::IBeamCursor, 16, 16},
    {7, Qt::CrossCursor, 16, 16},     {8, Qt::WaitCursor, 16, 16},      {9, Qt::BusyCursor, 1, 1},
    {10, Qt::SplitVCursor, 16, 16},   {11, Qt::SizeVerCursor, 16, 16},  {12, Qt::UpArrowCursor, 16, 2},
    {13, Qt::DragMoveCursor, 1, 1},   {15, Qt::SizeAllCursor, 16, 16},  {16, Qt::SplitHCursor, 16, 16},
    {18, Qt::SizeHorCursor, 16, 16},
};

}  // namespace

PointerPictures& PointerPictures::Instance() {
  static PointerPictures* p = new PointerPictures;  // lives as long as the program
  return *p;
}

int PointerPictures::Load(const QString& folder) {
  int loaded = 0;
  for (const Role& r : kRoles) {
    for (const char* ext : {".xpm", ".png"}) {
      const QPixmap picture(QDir(folder).filePath(QStringLiteral("cur-%1").arg(r.file) + QLatin1String(ext)));
      if (picture.isNull()) continue;
      cursors_.insert(r.shape, QCursor(picture, r.hotX, r.hotY));
      ++loaded;
      break;
    }
  }
  if (loaded > 0 && !installed_ && qApp) {
    installed_ = true;
    qApp->installEventFilter(this);
    for (QWidget* w : QApplication::allWidgets()) {
      QEvent polish(QEvent::Polish);
      eventFilter(w, &polish);
    }
  }
  return loaded;
}

std::optional<QCursor> PointerPictures::For(Qt::CursorShape shape) const {
  const auto it = cursors_.constFind(shape);
  if (it == cursors_.constEnd()) return std::nullopt;
  return *it;
}

bool PointerPictures::eventFilter(QObject* watched, QEvent* e) {
  if ((e->type() == QEvent::Polish || e->type() == QEvent::CursorChange) && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->testAttribute(Qt::WA_SetCursor)) {
      const Qt::CursorShape shape = w->cursor().shape();
      if (shape != Qt::BitmapCursor)
        if (const auto picture = For(shape)) w->setCursor(*picture);
    } else if (w->isWindow()) {
      if (const auto arrow = For(Qt::ArrowCursor)) w->setCursor(*arrow);  // what every child inherits
    }
  }
  return false;
}

}  // namespace vdj
