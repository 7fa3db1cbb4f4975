// 3D button pictures (missing, available, connected), folder dialog, messages of the link.
#include "gui/output/visualiser_control.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace vdj {
namespace {

// A small cube drawn in the picture's colour.
QIcon CubeIcon(VisualiserButton picture) {
  // Edge colour by state: green when connected, blue when available, grey when missing.
  const QColor edge = picture == VisualiserButton::Connected ? QColor(80, 230, 120)
                      : picture == VisualiserButton::Available ? QColor(150, 190, 255)
                                                               : QColor(110, 110, 110);
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(edge, 1.6));
  // a-b-c-d is the front square. off shifts points up and right to draw the back edges.
  const QPointF a(3, 7), b(13, 7), c(13, 17), d(3, 17), off(4, -4);
  // Only a connected cube has a filled front face.
  p.setBrush(picture == VisualiserButton::Connected ? QColor(40, 120, 60) : Qt::NoBrush);
  p.drawPolygon(QPolygonF({a, b, c, d}));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF({a, a + off, b + off, c + off, c}));
  p.drawLine(b, b + off);
  // A missing visualiser gets a red diagonal stroke across the whole icon.
  if (picture == VisualiserButton::Missing) {
    p.setPen(QPen(QColor(200, 60, 60), 2));
    p.drawLine(QPointF(2, 2), QPointF(18, 18));
  }
  return QIcon(pm);
}

}  // namespace

TVisualiserControl::TVisualiserControl(Show& show, Engine& engine, QPushButton* magic3DButton, std::string folder,
                                       std::string code, QObject* parent)
    : QObject(parent), link_(show, engine), button_(magic3DButton), folder_(std::move(folder)), code_(std::move(code)) {
  // Default message and folder handlers are stored in replaceable members. With no button they
  // open without a parent window.
  showMessage = [this](const QString& text) {
    QMessageBox::information(button_ ? button_->window() : nullptr, QStringLiteral("VeltranoDJ"), text);
  };
  pickFolder = [this](const QString& current) {
    return QFileDialog::getExistingDirectory(button_ ? button_->window() : nullptr, tr("Select a directory"), current);
  };
  // The box is created without a parent for the caller to place. The destructor deletes it only if
  // it was never reparented.
  box_ = new QWidget;
  box_->setObjectName(QStringLiteral("VisualiserBox"));
  auto* column = new QVBoxLayout(box_);
  column->setContentsMargins(0, 0, 0, 0);
  FolderButton = new QPushButton(tr("3D Visualizer folder"), box_);
  FolderButton->setObjectName(QStringLiteral("VisualiserDirButton"));
  FolderLabel = new QLabel(QString::fromStdString(folder_), box_);
  FolderLabel->setObjectName(QStringLiteral("VisualiserDirLabel"));
  // A long folder name must not squeeze the option page's other boxes: it is cut, and whole in the tip.
  FolderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  FolderLabel->setToolTip(FolderLabel->text());
  column->addWidget(FolderButton, 0, Qt::AlignLeft);
  column->addWidget(FolderLabel);
  connect(FolderButton, &QPushButton::clicked, this, &TVisualiserControl::ChooseVisualiserDir);
  if (button_) {
    // Every existing clicked connection on the 3D button is removed, so only ToggleVisualiser
    // reacts to it.
    disconnect(button_, &QPushButton::clicked, nullptr, nullptr);
    connect(button_, &QPushButton::clicked, this, &TVisualiserControl::ToggleVisualiser);
  }
  // The visualiser always starts switched off. The picture then depends only on the folder.
  show.Output.VisualiserOn = 0;
  ShowPicture(VisualiserLink::ButtonFor(folder_));
}

TVisualiserControl::~TVisualiserControl() {
  link_.DisconnectVisualiser();
  // box_ is null if something else already deleted the box.
  if (box_ && !box_->parent()) delete box_.data();
}

void TVisualiserControl::ShowPicture(VisualiserButton picture) {
  picture_ = picture;
  if (!button_) return;
  // Indexed by the enum's integer value; the property string is available to style sheets.
  static const char* const names[] = {"missing", "available", "connected"};
  button_->setProperty("picture", QString::fromLatin1(names[static_cast<int>(picture)]));
  button_->setIcon(CubeIcon(picture));
  // Only a missing visualiser disables the button.
  button_->setEnabled(picture != VisualiserButton::Missing);
  button_->setToolTip(picture == VisualiserButton::Connected   ? tr("3D visualiser connected")
                      : picture == VisualiserButton::Available ? tr("3D visualiser")
                                                               : tr("3D visualiser (not found)"));
}

void TVisualiserControl::FlushMessages() {
  // Messages are taken even when showMessage is empty, so they are dropped rather than kept.
  for (const std::string& m : link_.TakeMessages())
    if (showMessage) showMessage(QString::fromStdString(m));
}

void TVisualiserControl::ToggleVisualiser() {
  VisualiserButton picture = link_.ToggleVisualiser(folder_, code_);
  // Missing only after a failed connect; the button stays usable so the user sees the message again.
  if (picture == VisualiserButton::Missing) picture = picture_;
  ShowPicture(picture);
  FlushMessages();
}

void TVisualiserControl::ChooseVisualiserDir() {
  // No handler, or a cancelled dialog, yields an empty string, and the folder stays as it was.
  const QString chosen = pickFolder ? pickFolder(QString::fromStdString(folder_)) : QString();
  if (!chosen.isEmpty()) {
    folder_ = chosen.toStdString();
    FolderLabel->setText(chosen);
    FolderLabel->setToolTip(chosen);
  }
  // While connected the button keeps its "connected" picture, so the running link can still be stopped.
  ShowPicture(link_.Connected() ? VisualiserButton::Connected : VisualiserLink::ButtonFor(folder_));
}

// After disconnecting, the picture falls back to what the folder alone allows.
void TVisualiserControl::DisconnectVisualiser() {
  link_.DisconnectVisualiser();
  ShowPicture(VisualiserLink::ButtonFor(folder_));
}

void TVisualiserControl::PatchChanged() { link_.UpdatePatch(); }

}  // namespace vdj
