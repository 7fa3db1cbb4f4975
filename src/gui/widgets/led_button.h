// Console controls painted by us: LED buttons, lamps, faders and level meters.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QWidget>

namespace vdj {

// A push button with an LED in its face; the LED shows a state the caller sets. A long caption
// takes a smaller font or two lines before it is cut.
class LedButton : public QAbstractButton {
  Q_OBJECT
  Q_PROPERTY(bool ledOn READ ledOn WRITE setLedOn)

 public:
  // A caption never gets smaller than the platform's small font; longer ones wrap, then are cut.
  static qreal SmallestCaptionPt();

  explicit LedButton(const QString& text = QString(), QWidget* parent = nullptr);

  bool ledOn() const { return ledOn_; }
  void setLedOn(bool on);
  // Colours of the lit and the dark LED.
  void setLedColours(const QColor& on, const QColor& off);
  void setFaceColour(const QColor& c);
  QColor faceColour() const { return face_; }

  QSize sizeHint() const override;

  // How the caption is drawn in `area`: font, flags and the text shown (cut only as a last resort).
  struct Fit {
    QString text;
    QSizeF size;
    QFont base;
    QFont font;
    int flags = 0;
    QString shown;
  };
  const Fit& FitCaption(const QRectF& area) const;
  // The caption's area inside the face.
  QRectF captionArea() const;

 signals:
  // Any mouse button: the console gives the right button its own meaning.
  void pressedWith(Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  bool ledOn_ = false;
  QColor ledOnColour_{0xff, 0x30, 0x20};
  QColor ledOffColour_{0x50, 0x10, 0x10};
  QColor face_{0x3b, 0x40, 0x49};
  mutable Fit fit_;  // the last fitting, redone only when caption, size or font change
};

// A round lamp.
class Lamp : public QWidget {
  Q_OBJECT

 public:
  explicit Lamp(QWidget* parent = nullptr);
  void setColour(const QColor& c);
  QColor colour() const { return colour_; }
  QSize sizeHint() const override { return {14, 14}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor colour_{0x30, 0x30, 0x30};
};

// A vertical fader 0..maximum with an optional level bar beside the track
// (the live value the engine sends). Position 0 is at the top when inverted,
// as the editor windows have it: the value is then maximum - position.
class Fader : public QWidget {
  Q_OBJECT

 public:
  explicit Fader(QWidget* parent = nullptr);
  // The knob look of every slider ("slide control button"), a look shared by all windows.
  static void SetKnobStyle(int style);
  static int KnobStyle();

  int value() const { return value_; }
  void setValue(int v);          // moves the knob without emitting
  void setRange(int minimum, int maximum);
  int minimum() const { return min_; }
  int maximum() const { return max_; }
  void setLevel(int level, const QColor& colour = QColor(0x20, 0xd0, 0x40));
  int level() const { return level_; }
  QSize sizeHint() const override { return {28, 160}; }

 signals:
  void valueChanged(int value);  // only for the user's moves

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void setFromY(int y);
  QRect trackRect() const;
  int min_ = 0, max_ = 255, value_ = 0, level_ = -1;
  QColor levelColour_;
};

}  // namespace vdj
