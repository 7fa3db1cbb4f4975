// The colour picker window: palettes, group buttons, colour memories, colour order and step buttons.
#include "gui/editor/colour_dialog.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

#include "gui/editor/controller_form.h"
#include "gui/style/colour_schemes.h"
#include "gui/setup/setup_dialog.h"
#include "gui/widgets/editor_style.h"
#include "gui/widgets/led_button.h"

namespace vdj {

namespace {
// Size of the marker frame drawn over the palette. Half of it is subtracted so the frame is
// centred on the chosen pixel.
constexpr int kCursorW = 9, kCursorH = 8;
// WinColour keeps red in the lowest byte, green in the next and blue in the third. For example,
// 0x00FF8000 gives red 0, green 0x80 and blue 0xFF.
QColor FromWin(WinColour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// Builds a square picture of palette n from ColourPalette. The pixels are read row by row, so
// pixel (x, y) is entry y * kPaletteSize + x.
QImage PaletteImage(int n) {
  const std::vector<WinColour> px = ColourPalette(n);
  QImage img(kPaletteSize, kPaletteSize, QImage::Format_RGB32);
  for (int y = 0; y < kPaletteSize; ++y)
    for (int x = 0; x < kPaletteSize; ++x) img.setPixelColor(x, y, FromWin(px[static_cast<std::size_t>(y * kPaletteSize + x)]));
  return img;
}
}  // namespace

// A fixed-size widget that draws the dialog's current palette image and passes mouse presses,
// moves and releases back to the dialog in picture coordinates.
class TColorDialogfrm::PaletteView : public QWidget {
 public:
  explicit PaletteView(TColorDialogfrm& w) : QWidget(&w), w_(w) {
    setObjectName(QStringLiteral("ImgSatPalette"));
    setFixedSize(kPaletteSize, kPaletteSize);
    setCursor(Qt::CrossCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, w_.palette()); }
  // Mouse moves only arrive while a button is held, because mouse tracking is not turned on.
  void mousePressEvent(QMouseEvent* e) override { w_.PaletteDown(e->position().toPoint()); }
  void mouseMoveEvent(QMouseEvent* e) override { w_.PaletteMove(e->position().toPoint()); }
  void mouseReleaseEvent(QMouseEvent*) override { w_.PaletteUp(); }

 private:
  TColorDialogfrm& w_;
};

// Lays out the widgets at fixed positions: the palette on the left, then the colour, group,
// palette, memory, order and step controls from x0 to the right.
TColorDialogfrm::TColorDialogfrm(TControllerForm& controller, QWidget* parent)
    : QDialog(parent), controller_(controller), core_(controller.core()) {
  setObjectName(QStringLiteral("TColorDialogfrm"));
  setWindowTitle(QStringLiteral("+ + + + +"));
  setModal(true);
  setStyleSheet(QString::fromLatin1(EditorDialogStyleSheet()) + DarkControlRules() + StandardDialogColours());
  setFixedSize(560, 310);

  auto* head = new QLabel(QStringLiteral("Color Panel"), this);
  head->setObjectName(QStringLiteral("HeadLabel"));
  head->setGeometry(10, 4, 200, 24);
  head->setStyleSheet(QStringLiteral("color: #f0b400; font: bold 14pt;"));

  auto* screen = new QFrame(this);
  screen->setObjectName(QStringLiteral("ColorPanelScreen"));
  // The frame is 4 pixels larger than the palette and starts 2 pixels earlier, so the picture at
  // (10, 36) sits inside its border.
  screen->setGeometry(8, 34, kPaletteSize + 4, kPaletteSize + 4);
  screen->setStyleSheet(QStringLiteral("QFrame#ColorPanelScreen { background: #101215; border: 1px solid #000; }"));
  view_ = new PaletteView(*this);
  view_->move(10, 36);
  // The marker is a child of the palette view, so its position is in picture coordinates.
  cursor_ = new QFrame(view_);
  cursor_->setObjectName(QStringLiteral("CursorPanel"));
  cursor_->setGeometry(126, 126, kCursorW, kCursorH);
  cursor_->setStyleSheet(QStringLiteral("border: 2px solid white; background: transparent;"));
  // Clicks pass through the marker to the palette underneath.
  cursor_->setAttribute(Qt::WA_TransparentForMouseEvents);

  constexpr int x0 = 280;
  colourPanel_ = new QLabel(this);
  colourPanel_->setObjectName(QStringLiteral("ColorPanel"));
  colourPanel_->setGeometry(x0, 36, 96, 60);

  auto caption = [this](const QString& t, QRect r) {
    auto* l = new QLabel(t, this);
    l->setProperty("class", "caption");
    l->setGeometry(r);
  };
  caption(tr("Group"), {x0 + 104, 34, 120, 16});
  for (int g = 1; g <= kColourGroups; ++g) {
    auto* b = new LedButton(QString::number(g), this);
    b->setObjectName(QStringLiteral("XButtonLED%1").arg(g));
    // Three buttons per row. Group 4, for example, sits in column 0 of row 1, at x0 + 104 and y
    // 80.
    b->setGeometry(x0 + 104 + ((g - 1) % 3) * 56, 52 + ((g - 1) / 3) * 28, 52, 24);
    b->setLedColours(QColor(0x30, 0xe0, 0x40), QColor(0x10, 0x40, 0x14));
    groupButtons_[g - 1] = b;
    connect(b, &LedButton::clicked, this, [this, g] {
      // ChooseGroup refusing the group leaves the LEDs, the colour and the marker unchanged.
      if (!core_.ChooseGroup(g)) return;
      ShowGroupLeds();
      ShowColour();
      ShowColourMarker();
    });
  }

  caption(tr("Palette"), {x0, 110, 120, 16});
  for (int n = 1; n <= 5; ++n) {
    auto* b = new LedButton(QString::number(n), this);
    b->setObjectName(QStringLiteral("ImageButton%1").arg(n));
    b->setGeometry(x0 + (n - 1) * 54, 128, 50, 24);
    paletteButtons_[n - 1] = b;
    connect(b, &LedButton::clicked, this, [this, n] { ShowPalette(n); });
  }

  caption(tr("Memory"), {x0, 162, 120, 16});
  for (int k = 1; k <= 4; ++k) {
    auto* store = new QPushButton(QStringLiteral("Stack"), this);
    store->setObjectName(QStringLiteral("StackButton%1").arg(k));
    store->setGeometry(x0 + (k - 1) * 68, 180, 64, 22);
    stackPanels_[k - 1] = new QLabel(this);
    stackPanels_[k - 1]->setObjectName(QStringLiteral("StackPanel%1").arg(k));
    stackPanels_[k - 1]->setGeometry(x0 + (k - 1) * 68, 204, 64, 24);
    stackPanels_[k - 1]->setStyleSheet(QStringLiteral("background: #000; border: 1px solid #555;"));
    // The panels are plain labels. A press on one is caught in eventFilter and recalls that
    // memory.
    stackPanels_[k - 1]->installEventFilter(this);
    stackPanels_[k - 1]->setCursor(Qt::PointingHandCursor);
    connect(store, &QPushButton::clicked, this, [this, k] {
      core_.StoreMemory(k);
      // After storing, the panel shows Memories[k], so the memories are indexed from 1 to 4.
      stackPanels_[k - 1]->setStyleSheet(
          QStringLiteral("background: %1; border: 1px solid #555;").arg(FromWin(core_.Memories[k]).name()));
    });
  }

  // Object name, button text and the tag passed to ColourOrder.
  struct Order {
    const char* name;
    const char* text;
    int tag;
  } orders[] = {{"XButtonGly2", "move down", 1}, {"XButtonGly1", "reverse", 2}, {"XButtonGly3", "move up", 3}};
  caption(tr("Colour order"), {x0, 236, 120, 16});
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(tr(orders[i].text), this);
    b->setObjectName(QString::fromLatin1(orders[i].name));
    b->setGeometry(x0 + i * 90, 254, 86, 22);
    const int tag = orders[i].tag;
    // These act on press rather than on click, like the controller's own buttons.
    connect(b, &QPushButton::pressed, this, [this, tag] {
      core_.ColourOrder(tag);
      ShowColour();
    });
  }

  // The object names match the controller's buttons of the same names. ForwardToController finds
  // those buttons by name, and the labels follow the controller's, so "-" is STEP_Up.
  auto* stepUp = new QPushButton(QStringLiteral("-"), this);
  stepUp->setObjectName(QStringLiteral("STEP_Up"));
  stepUp->setGeometry(x0, 282, 24, 22);
  auto* stepDown = new QPushButton(QStringLiteral("+"), this);
  stepDown->setObjectName(QStringLiteral("STEP_Down"));
  stepDown->setGeometry(x0 + 28, 282, 24, 22);
  auto* copy = new QPushButton(QStringLiteral("step new"), this);
  copy->setObjectName(QStringLiteral("XButtonCopy"));
  copy->setGeometry(x0 + 56, 282, 74, 22);
  connect(stepUp, &QPushButton::pressed, this, [this] { ForwardToController("STEP_Up"); });
  connect(stepDown, &QPushButton::pressed, this, [this] { ForwardToController("STEP_Down"); });
  connect(copy, &QPushButton::pressed, this, [this] { ForwardToController("XButtonCopy"); });

  auto* close = new QPushButton(tr("close"), this);
  close->setObjectName(QStringLiteral("XButtonGly5"));
  close->setGeometry(480, 4, 70, 24);
  // The controller's channel values are redrawn before the dialog closes.
  connect(close, &QPushButton::clicked, this, [this] {
    controller_.ShowChannelValues();
    this->close();
  });

  // ShowPalette(1) builds the same image again and also sets the LEDs and the marker.
  palette_ = PaletteImage(1);
  ShowPalette(1);
  ShowColour();
}

TColorDialogfrm::~TColorDialogfrm() = default;

bool TColorDialogfrm::Prepare(int g) { return core_.Prepare(g); }

// The dialog is not shown when Prepare fails.
void TColorDialogfrm::Open(int g) {
  if (Prepare(g)) exec();
}

// Each time the dialog is shown, the core is refreshed first. The controls are then redrawn from
// it, and the controller's swatches are updated.
void TColorDialogfrm::showEvent(QShowEvent* e) {
  core_.Show();
  ShowGroupLeds();
  ShowColour();
  ShowColourMarker();
  Applied();
  QDialog::showEvent(e);
}

// The marker's top-left corner plus half its size.
QPoint TColorDialogfrm::cursorCentre() const { return cursor_->geometry().topLeft() + QPoint(kCursorW / 2, kCursorH / 2); }

// Only the chosen palette's LED is lit. The marker is searched for again, because the same colour
// lies somewhere else in a different palette.
void TColorDialogfrm::ShowPalette(int n) {
  for (int k = 1; k <= 5; ++k) paletteButtons_[k - 1]->setLedOn(k == n);
  core_.Palette = n;
  palette_ = PaletteImage(n);
  ShowColourMarker();
  view_->update();
}

void TColorDialogfrm::ShowColour() {
  colourPanel_->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #555;").arg(FromWin(core_.CurrentColour).name()));
}

void TColorDialogfrm::ShowGroupLeds() {
  for (int g = 1; g <= kColourGroups; ++g) groupButtons_[g - 1]->setLedOn(g == core_.PickerGroup);
}

// Redraws the controller's colour swatches from the picker's current colours.
void TColorDialogfrm::Applied() { controller_.RefreshColourPreviews(); }

void TColorDialogfrm::PickAt(QPoint p) {
  // A drag that leaves the picture keeps picking along its edge.
  const int x = std::clamp(p.x(), 0, kPaletteSize - 1), y = std::clamp(p.y(), 0, kPaletteSize - 1);
  // The pixel under the mouse becomes the picked colour, and the marker is centred on it.
  const QColor c = palette_.pixelColor(x, y);
  core_.Pick(MakeWinColour(c.red(), c.green(), c.blue()));
  cursor_->move(x - kCursorW / 2, y - kCursorH / 2);
  ShowColour();
  Applied();
}

// Sets DragActive so that later moves keep picking, until PaletteUp clears it.
void TColorDialogfrm::PaletteDown(QPoint p) {
  core_.DragActive = true;
  PickAt(p);
}

void TColorDialogfrm::PaletteMove(QPoint p) {
  if (core_.DragActive) PickAt(p);
}

// Does nothing when the controller has no enabled button of that name.
void TColorDialogfrm::ForwardToController(const char* button) {
  // The controller's own handler, so the step buttons act exactly as there.
  auto* b = controller_.findChild<QAbstractButton*>(QString::fromLatin1(button));
  if (b && b->isEnabled()) {
    // Emits the button's pressed signal directly, so its connected handlers have finished before
    // the group is read again below.
    QMetaObject::invokeMethod(b, "pressed", Qt::DirectConnection);
    // The new step's colour shows in the picker.
    if (core_.ChooseGroup(core_.PickerGroup)) {
      ShowColour();
      ShowColourMarker();
    }
  }
}

// Searches every pixel for the smallest squared RGB distance to CurrentColour and stops at the
// first exact match. Ties keep the pixel found first in row order.
void TColorDialogfrm::ShowColourMarker() {
  // The marker sits where the palette holds the stored colour, or the colour closest to it.
  const int r = core_.CurrentColour & 0xFF, g = (core_.CurrentColour >> 8) & 0xFF, b = (core_.CurrentColour >> 16) & 0xFF;
  // Converting to RGB32 makes every scan line an array of QRgb values.
  const QImage img = palette_.convertToFormat(QImage::Format_RGB32);
  int best = -1;
  QPoint at(kPaletteSize / 2, kPaletteSize / 2);
  // The test best != 0 ends the outer loop once the inner loop has stopped at an exact match.
  for (int y = 0; y < img.height() && best != 0; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const int dr = qRed(line[x]) - r, dg = qGreen(line[x]) - g, db = qBlue(line[x]) - b;
      const int dist = dr * dr + dg * dg + db * db;
      // best < 0 marks that no pixel has been looked at yet, so the first pixel always becomes the
      // start point.
      if (best < 0 || dist < best) {
        best = dist;
        at = {x, y};
        if (dist == 0) break;
      }
    }
  }
  // The marker is centred on the pixel that was found.
  cursor_->move(at.x() - kCursorW / 2, at.y() - kCursorH / 2);
}

// A press on one of the four memory panels recalls that memory, updates the swatches, moves the
// marker back to its start position and consumes the press.
bool TColorDialogfrm::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    for (int k = 1; k <= 4; ++k) {
      if (o != stackPanels_[k - 1]) continue;
      core_.RecallMemory(k);
      ShowColour();
      Applied();
      cursor_->move(126, 126);
      return true;
    }
  }
  // Any other object or event is handled as usual.
  return QDialog::eventFilter(o, e);
}

// The picture is painted before the dialog's own painting.
void TColorDialogfrm::paintEvent(QPaintEvent* e) {
  // The main window's picture, veiled: the dialog's texts are light in every scheme.
  PaintBackgroundPicture(this, QColor(16, 18, 22, 200));
  QDialog::paintEvent(e);
}

}  // namespace vdj
