// The mouse pointers drawn from the pictures below Bin/Cursor/: they replace the standard shapes in
// every window while the program runs.
#pragma once

#include <QCursor>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace vdj {

class PointerPictures : public QObject {
  Q_OBJECT

 public:
  static PointerPictures& Instance();

  // Loads "cur-<n>.xpm" (or ".png") of `folder` for each pointer role; a missing or unreadable
  // file leaves that shape as the system draws it. Returns how many pictures were taken.
  int Load(const QString& folder);
  // The picture pointer standing for `shape`, when one was loaded.
  std::optional<QCursor> For(Qt::CursorShape shape) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  PointerPictures() = default;
  QHash<int, QCursor> cursors_;  // by Qt::CursorShape
  bool installed_ = false;
};

}  // namespace vdj
