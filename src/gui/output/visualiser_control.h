// The 3D button and the visualiser folder of the Option page, around the Qt-free visualiser link.
#pragma once

#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <string>

#include "output/visualiser_link.h"

class QLabel;
class QWidget;

namespace vdj {

class TVisualiserControl : public QObject {
  Q_OBJECT

 public:
  // Takes over magic3DButton (its earlier click connections are dropped) and sets its picture and
  // enabled state from the folder, disconnected (VisualiserOn := 0).
  TVisualiserControl(Show& show, Engine& engine, QPushButton* magic3DButton, std::string folder, std::string code,
                     QObject* parent = nullptr);
  ~TVisualiserControl() override;  // disconnects

  // The Option page's folder button and the label with the folder.
  QWidget* OptionsBox() const { return box_; }
  QPushButton* FolderButton;
  QLabel* FolderLabel;

  const std::string& VisualiserDir() const { return folder_; }
  VisualiserLink& Link() { return link_; }
  VisualiserButton Picture() const { return picture_; }

  // Message boxes and the folder dialog; tests replace them.
  std::function<void(const QString& text)> showMessage;
  std::function<QString(const QString& current)> pickFolder;

 public slots:
  void ToggleVisualiser();     // the 3D button
  void ChooseVisualiserDir();  // the folder button
  void DisconnectVisualiser();  // the main window's closing sequence
  void PatchChanged();          // after a patch change, for visualisers that draw lamps

 private:
  void ShowPicture(VisualiserButton picture);
  void FlushMessages();

  VisualiserLink link_;
  QPointer<QPushButton> button_;
  std::string folder_;
  std::string code_;
  VisualiserButton picture_ = VisualiserButton::Missing;
  QPointer<QWidget> box_;  // placed on the Option page, which may go first
};

}  // namespace vdj
