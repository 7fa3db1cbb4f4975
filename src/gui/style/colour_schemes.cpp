// Colour scheme tables; the main window's style sheet is generated from the chosen one.
#include "gui/style/colour_schemes.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace vdj {
namespace {

// Turns a 0xRRGGBB literal into a QColor, so each scheme row below can list its colours as plain
// hex numbers.
QColor C(unsigned rgb) { return QColor::fromRgb(rgb); }

// Each row is a name followed by 17 colours in SchemeRole order. A row's position is the index
// that Scheme, SchemeNames and callers use, so reordering rows changes which colours a stored
// index selects. A row with a missing entry leaves that role as a default QColor.
const std::array<ColourScheme, kColourSchemes> kSchemes{{
    {"Black",
     {C(0x0e0f11), C(0x18191c), C(0x050506), C(0x2a2c31), C(0x141518), C(0xd0d3d8), C(0x8a9bb5), C(0x2c3037),
      C(0x3a3f48), C(0x050506), C(0xe6e6e6), C(0x6a6a6a), C(0x121316), C(0x3d5a80), C(0xf0b400), C(0xc9d3e0),
      C(0x285d9c)}},
    {"dark Gray",
     {C(0x202226), C(0x2b2e34), C(0x15171a), C(0x3a3d44), C(0x25272c), C(0xd8dbe0), C(0x8fa3bf), C(0x3b4049),
      C(0x4a505b), C(0x15171a), C(0xe8e8e8), C(0x777777), C(0x1d1f23), C(0x3d5a80), C(0xf0b400), C(0xc9d3e0),
      C(0x285d9c)}},
    {"Silver",
     {C(0x9ea3aa), C(0xc3c7cc), C(0x6d7178), C(0xe4e6e9), C(0xa9adb3), C(0x15171a), C(0x1a3358), C(0xdfe2e6),
      C(0xeef0f2), C(0x6d7178), C(0x101010), C(0x80848a), C(0xeceef0), C(0x7fa6d9), C(0x5a2600), C(0x1d2a3a),
      C(0x4f86c9)}},
    {"Brown",
     {C(0x2a1d14), C(0x3a2a1e), C(0x140d08), C(0x5a4330), C(0x2e2117), C(0xeadccb), C(0xd1a46c), C(0x4d3726),
      C(0x624733), C(0x140d08), C(0xf2e6d8), C(0x8a7a6a), C(0x231810), C(0x8a5a2b), C(0xffc040), C(0xeadccb),
      C(0x8a5420)}},
    {"Blue",
     {C(0x101a2c), C(0x17253d), C(0x08101c), C(0x2b4470), C(0x142238), C(0xd5e2f5), C(0x8fc0ff), C(0x234170),
      C(0x2d5290), C(0x08101c), C(0xeaf2ff), C(0x6d7a8f), C(0x0d1626), C(0x3b6fc0), C(0xffd040), C(0xd5e2f5),
      C(0x2a62b8)}},
    {"Red",
     {C(0x240e0e), C(0x341616), C(0x120606), C(0x5c2222), C(0x2c1010), C(0xf2dada), C(0xff9a8a), C(0x4d1e1e),
      C(0x662828), C(0x120606), C(0xfff0f0), C(0x8a6a6a), C(0x1e0b0b), C(0xa03232), C(0xffd040), C(0xf2dada),
      C(0xa83030)}},
}};

// DisplayColourNames and DisplayColour both read this table, so a name's position in the list is
// the index that selects its colour.
const std::array<std::pair<const char*, unsigned>, 9> kDisplayColours{{{"red", 0xff3030},
                                                                        {"green", 0x30ff50},
                                                                        {"blue", 0x50a0ff},
                                                                        {"yellow", 0xffe030},
                                                                        {"orange", 0xff9020},
                                                                        {"cyan", 0x30f0f0},
                                                                        {"white", 0xf0f0f0},
                                                                        {"amber", 0xffb000},
                                                                        {"lime", 0xb0ff30}}};

}  // namespace

// Out-of-range indices are clamped, not rejected: -3 gives scheme 0 and 9 gives scheme 5, so a bad
// stored value still paints with a real scheme.
const ColourScheme& Scheme(int index) { return kSchemes[static_cast<std::size_t>(std::clamp(index, 0, kColourSchemes - 1))]; }

// Names come out in table order, so a list row's index is the index Scheme expects.
QStringList SchemeNames() {
  QStringList names;
  for (const ColourScheme& s : kSchemes) names << QString::fromLatin1(s.name);
  return names;
}

// Each channel is linearised from sRGB and weighted into relative luminance. The lighter value
// always goes on top, so the argument order does not matter. Example: black (0) against white (1)
// gives 1.05 / 0.05 = 21.
double ContrastRatio(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// Black or white, whichever reads better on `back`.
QColor InkOn(const QColor& back) {
  // On a tie black wins, because the comparison is >=.
  return ContrastRatio(back, Qt::black) >= ContrastRatio(back, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
}

// `text` unless it reads worse than 7:1 on `back`, then black or white.
QColor Readable(const QColor& text, const QColor& back) {
  // Example: a text colour at only 5:1 on its background is dropped for black or white, whichever
  // contrasts more with that background.
  return ContrastRatio(text, back) >= 7.0 ? text : InkOn(back);
}

// Blends linearly per RGB channel, so t = 0 gives a, t = 1 gives b and t = 0.5 the midpoint. The
// result is opaque whatever the inputs' alpha.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// `text` moved towards `back` as far as it still reads `ratio`:1 on it; a hint beside normal text.
QColor Softer(const QColor& text, const QColor& back, double ratio) {
  // Steps 0.05 at a time towards back and stops at the first blend that drops below ratio, keeping
  // the last one that passed. If the first step already fails, text comes back unchanged.
  QColor best = text;
  for (double t = 0.05; t < 1; t += 0.05) {
    const QColor c = Mix(text, back, t);
    if (ContrastRatio(c, back) < ratio) break;
    best = c;
  }
  return best;
}

}  // namespace

QPalette SchemePalette(int scheme) {
  // The window background is the panel colour, not kWindowBack. Each text colour is checked
  // against the background it is drawn on, so the same kText may be kept on one background and
  // swapped for black or white on another.
  const auto& c = Scheme(scheme).colour;
  auto at = [&](SchemeRole r) { return c[static_cast<std::size_t>(r)]; };
  const QColor window = at(kPanelBack), base = at(kListBack), button = at(kButtonFace);
  const QColor windowText = Readable(at(kText), window), text = Readable(at(kText), base);
  const QColor buttonText = Readable(at(kButtonText), button);
  const QColor highlight = at(kSelection);
  // The dark flag sets how far the bevel shades spread from the button face. For example, Light is
  // lighter(160) in a dark scheme but only lighter(125) in a light one.
  const bool dark = window.lightnessF() < 0.5;
  QPalette p;
  // All three colour groups get the same colours, so an inactive window looks like an active one.
  // Only the text roles differ in the Disabled group.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::Window, window);
    p.setColor(g, QPalette::Base, base);
    p.setColor(g, QPalette::AlternateBase, Mix(base, window, 0.5));
    p.setColor(g, QPalette::Button, button);
    p.setColor(g, QPalette::Light, button.lighter(dark ? 160 : 125));
    p.setColor(g, QPalette::Midlight, button.lighter(dark ? 130 : 110));
    p.setColor(g, QPalette::Mid, button.darker(dark ? 130 : 125));
    p.setColor(g, QPalette::Dark, button.darker(dark ? 170 : 160));
    p.setColor(g, QPalette::Shadow, QColor(Qt::black));
    p.setColor(g, QPalette::Highlight, highlight);
    // Selected text is black or white by contrast with the selection colour, so it stays readable
    // whatever kSelection is.
    p.setColor(g, QPalette::HighlightedText, InkOn(highlight));
    // Tool tips keep a fixed light background and near-black text in every scheme, the same
    // colours the QToolTip rules in the style sheets below use.
    p.setColor(g, QPalette::ToolTipBase, QColor(0xf0, 0xe8, 0xc0));
    p.setColor(g, QPalette::ToolTipText, QColor(0x10, 0x10, 0x10));
    p.setColor(g, QPalette::BrightText, QColor(dark ? Qt::white : Qt::black));
    p.setColor(g, QPalette::Link, dark ? QColor(0x8f, 0xc0, 0xff) : QColor(0x1a, 0x4a, 0x9a));
    p.setColor(g, QPalette::LinkVisited, dark ? QColor(0xc0, 0xa0, 0xff) : QColor(0x5a, 0x2a, 0x8a));
    const bool off = g == QPalette::Disabled;
    // Disabled entries sit halfway between text and background: plainly dimmer, still legible.
    p.setColor(g, QPalette::WindowText, off ? Mix(windowText, window, 0.55) : windowText);
    p.setColor(g, QPalette::Text, off ? Mix(text, base, 0.55) : text);
    p.setColor(g, QPalette::ButtonText, off ? Mix(buttonText, button, 0.55) : buttonText);
    // Placeholder text sits 40% of the way to the background in every group. That is closer to the
    // text colour than the 55% used for disabled text.
    p.setColor(g, QPalette::PlaceholderText, Mix(text, base, 0.4));
  }
  return p;
}

namespace {
// This function-local static holds the last applied scheme. It starts at kStartScheme on first use
// and is shared by CurrentScheme and ApplyApplicationScheme.
int& Current() {
  static int scheme = kStartScheme;
  return scheme;
}
}  // namespace

int CurrentScheme() { return Current(); }

void ApplyApplicationScheme(int scheme) {
  // The stored index is clamped here. The palette and rules below clamp again through Scheme, so
  // both always describe the same scheme.
  Current() = std::clamp(scheme, 0, kColourSchemes - 1);
  // The style is switched to Fusion only when a different style is active. Fusion paints from the
  // application palette, so the scheme's colours reach the standard widgets.
  if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const QPalette p = SchemePalette(scheme);
  QApplication::setPalette(p);
  // Tool tips take the palette separately, so they follow the same colours.
  QToolTip::setPalette(p);
  // The style's own boxes and grooves take a shade next to the window colour, too faint in dark schemes.
  qApp->setStyleSheet(SchemeControlRules(scheme));
}

// The rule text marks each selector with '@' where the scope goes. The placeholders are %1 frame,
// %2 field, %3 mark and %4 the disabled frame; %5 fills the slider handle.
QString ControlRules(const QColor& field, const QColor& ink, const QColor& mark, const QString& scope) {
  const QString rules = QStringLiteral(R"(
  @QCheckBox::indicator, @QRadioButton::indicator { width: 13px; height: 13px; border: 1px solid %1; background: %2; }
  @QRadioButton::indicator { border-radius: 7px; }
  @QCheckBox::indicator:checked { background: %3; }
  @QRadioButton::indicator:checked { background: qradialgradient(cx:0.5,cy:0.5,radius:0.5,fx:0.5,fy:0.5,
      stop:0 %3, stop:0.55 %3, stop:0.65 %2, stop:1 %2); }
  @QCheckBox::indicator:disabled, @QRadioButton::indicator:disabled { border-color: %4; }
  @QSlider::groove:horizontal { height: 6px; border: 1px solid %1; background: %2; border-radius: 3px; }
  @QSlider::groove:vertical { width: 6px; border: 1px solid %1; background: %2; border-radius: 3px; }
  @QSlider::handle:horizontal { width: 10px; margin: -6px 0; border: 1px solid %2; background: %5; border-radius: 3px; }
  @QSlider::handle:vertical { height: 10px; margin: 0 -6px; border: 1px solid %2; background: %5; border-radius: 3px; }
  @QSlider::handle:disabled { background: %4; }
)");
  QString out = rules;
  // The scope is inserted before arg runs. With an empty scope the markers simply vanish and the
  // rules apply everywhere the sheet is set.
  out.replace(QLatin1Char('@'), scope);
  // The disabled frame is the midpoint between ink and field, so it is visibly weaker than the
  // enabled frame but still drawn.
  return out.arg(ink.name(), field.name(), mark.name(), Mix(ink, field, 0.5).name(), ink.name());
}

QString SchemeControlRules(int scheme) {
  const QPalette p = SchemePalette(scheme);
  const QColor back = p.color(QPalette::Window), field = p.color(QPalette::Base);
  const QColor text = p.color(QPalette::WindowText);
  // Controls sit on the window, the panels and the lists of a scheme.
  const auto& c = Scheme(scheme).colour;
  // A control may sit on any of four grounds: the palette's window and base colours, plus the raw
  // kWindowBack and kListBack, which the palette does not use directly.
  const QColor grounds[] = {back, field, c[kWindowBack], c[kListBack]};
  auto standsOut = [&](const QColor& x) {
    return std::all_of(std::begin(grounds), std::end(grounds), [&](const QColor& g) { return ContrastRatio(x, g) >= 3.5; });
  };
  // The frame a little softer than the text, but never under 3.5:1 on any of them.
  QColor ink = text;
  // Tries blends from 45% towards the back colour down to 5% and takes the first, softest one that
  // reaches 3.5:1 on all four grounds. If none does, ink stays the full text colour.
  for (double t = 0.45; t > 0; t -= 0.05)
    if (standsOut(Mix(text, back, t))) {
      ink = Mix(text, back, t);
      break;
    }
  // The tick and dot use the status text colour when it stands out on every ground; otherwise they
  // fall back to the text colour.
  QColor mark = c[kStatusText];
  if (!standsOut(mark)) mark = text;
  // No scope is passed, so the rules apply application-wide, matching how ApplyApplicationScheme
  // installs them.
  return ControlRules(field, ink, mark);
}

QString DarkControlRules(const QString& scope) {
  // These colours are fixed and ignore the chosen scheme.
  return ControlRules(QColor(0x101215), QColor(0x9aa2ae), QColor(0xf0b400), scope);
}

qreal SmallestTextPoints() {
  // Some platform themes report their normal size (or more) as the smallest readable one; 7 pt
  // (over 9 pixels on a 96 dpi screen) is the most it asks for, so narrow keys keep their captions.
  const qreal pt = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont).pointSizeF();
  // A size of zero or less falls back to 7; any other size is capped at 7. A theme reporting 9 pt
  // gives 7, and one reporting 6 pt keeps 6.
  return pt > 0 ? std::min(pt, 7.0) : 7.0;
}

QString StandardDialogColours() {
  // palette(window-text) resolves through the application palette, so these labels follow the
  // scheme even under a sheet that fixes colours elsewhere.
  return QStringLiteral(
      "QMessageBox QLabel, QInputDialog QLabel, QFileDialog QLabel, QFileDialog QCheckBox,"
      " QMessageBox QCheckBox { color: palette(window-text); }");
}

// The first arg call fills %1 to %9. The second call's nine values fill the lowest markers still
// left, %10 to %18. %18 is the hint colour: kText softened towards the panel background but still
// at least 4.6:1 on it.
QString MainWindowStyle(int scheme) {
  const auto& c = Scheme(scheme).colour;
  auto n = [&](SchemeRole r) { return c[static_cast<std::size_t>(r)].name(); };
  return QStringLiteral(R"(
  QWidget#TVeltrano_DJ { background: %1; }
  QFrame#topBar { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 %4, stop:1 %5); border-bottom: 1px solid %3; }
  QFrame.panel, QWidget#TBeatManForm { background: %2; border: 1px solid %3; }
  QLabel.panelTitle { color: %7; font-weight: bold; }
  QLabel#infoLabel { color: %16; }
  QLabel#statusLabel { color: %15; font-family: monospace; }
  QPushButton { color: %11; background: %8; border: 1px solid %10; border-radius: 3px; padding: 3px 10px; }
  QPushButton:hover { background: %9; }
  QPushButton:checked { background: %17; }
  QPushButton:disabled { color: %12; }
  QWidget#TBeatManForm QPushButton { padding: 2px 2px; }
  QWidget#TBeatManForm QLineEdit { background: %13; color: %15; border: 1px solid %3; }
  QListWidget, QTableWidget, QTextEdit { background: %13; color: %6; border: 1px solid %3; }
  QListWidget::item:selected { background: %14; }
  QComboBox, QLineEdit { background: %13; color: %6; border: 1px solid %3; padding: 2px 4px; }
  QComboBox QAbstractItemView { background: %13; color: %6; selection-background-color: %14; }
  QHeaderView::section { background: %2; color: %7; border: 0; }
  QToolTip { color: #101010; background: #f0e8c0; }
  QLabel#storeHint { color: %18; }
)")
      .arg(n(kWindowBack), n(kPanelBack), n(kPanelBorder), n(kBarTop), n(kBarBottom), n(kText), n(kTitleText),
           n(kButtonFace), n(kButtonHover))
      .arg(n(kButtonBorder), n(kButtonText), n(kDisabledText), n(kListBack), n(kSelection), n(kStatusText),
           n(kInfoText), n(kChecked), Softer(c[kText], c[kPanelBack], 4.6).name());
}

// An empty picture makes %13 empty, so the background is plain colour. Otherwise a tiled url
// follows the colour in the same background rule.
QString ConsoleStyle(int scheme, const QString& picture) {
  const auto& c = Scheme(scheme).colour;
  auto n = [&](SchemeRole r) { return c[static_cast<std::size_t>(r)].name(); };
  return QStringLiteral(R"(
    QWidget { font-size: 9pt; }
    QWidget#TKonsole1Form, QWidget#TFaderForm, QDialog#TGroupSetupForm { background: %1 %13; }
    QGroupBox { background: %2; border: 1px solid %3; border-radius: 4px; margin-top: 13px; padding: 3px; }
    QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; color: %4; font-weight: bold; }
    QLabel.caption { color: %4; font-weight: bold; }
    QLabel.value { color: %5; font-family: monospace; }
    QPushButton { color: %6; background: %7; border: 1px solid %3; border-radius: 3px; padding: 2px 6px; }
    QPushButton:hover { background: %8; }
    QPushButton:checked { background: %9; }
    QPushButton:disabled { color: %12; }
    QComboBox { background: %2; border: 1px solid %3; padding: 2px 6px; }
    QComboBox QAbstractItemView { background: %2; selection-background-color: %10; }
    QScrollBar:horizontal { background: %11; height: 16px; }
    QScrollBar::handle:horizontal { background: %12; min-width: 24px; border-radius: 3px; }
    QToolTip { color: #101010; background: #f0e8c0; }
  )")
      .arg(n(kWindowBack), n(kPanelBack), n(kPanelBorder), n(kTitleText), n(kStatusText), n(kButtonText),
           n(kButtonFace), n(kButtonHover), n(kChecked))
      .arg(n(kSelection), n(kListBack), n(kDisabledText),
           picture.isEmpty() ? QString() : QStringLiteral("url(\"%1\") repeat").arg(picture));
}

// The panel colour is written as rgba with alpha 200 of 255, so the background or picture shows
// faintly through the panel labels. The console rules are appended without a picture, and the line
// edit colours are the same in every scheme.
QString SetupDialogStyle(int scheme) {
  const auto& c = Scheme(scheme).colour;
  auto n = [&](SchemeRole r) { return c[static_cast<std::size_t>(r)]; };
  QColor panel = n(kPanelBack);
  panel.setAlpha(200);
  return ConsoleStyle(scheme) + QStringLiteral(R"(
    QLabel.panel { background: %1; border: 1px solid %2; border-radius: 4px; }
    QScrollBar:vertical { background: %3; width: 16px; }
    QScrollBar::handle:vertical { background: %4; min-height: 20px; border-radius: 3px; }
    QScrollBar:disabled { background: %3; }
    QScrollBar::handle:disabled { background: %2; }
    QLineEdit { background: #101215; color: #f0b400; border: 1px solid %2; padding: 2px; font-family: monospace; }
    QLineEdit:disabled { color: #777777; }
    QToolButton { color: %5; background: %6; border: 1px solid %2; border-radius: 2px; }
    QToolButton:pressed { background: %7; }
  )")
                                   .arg(QStringLiteral("rgba(%1,%2,%3,200)").arg(panel.red()).arg(panel.green()).arg(panel.blue()),
                                        n(kPanelBorder).name(), n(kListBack).name(), n(kDisabledText).name(),
                                        n(kButtonText).name(), n(kButtonFace).name(), n(kChecked).name());
}

// A chosen button uses kChecked, the same colour checked push buttons get in ConsoleStyle and
// MainWindowStyle.
QColor SelectionButtonFace(int scheme, bool chosen) {
  return Scheme(scheme).colour[static_cast<std::size_t>(chosen ? kChecked : kButtonFace)];
}

// Ten names in a fixed order; a name's position in this list is its index.
QStringList KnobStyleNames() {
  return {QStringLiteral("silver"), QStringLiteral("black"), QStringLiteral("white"),  QStringLiteral("red"),
          QStringLiteral("green"),  QStringLiteral("blue"),  QStringLiteral("steel"),  QStringLiteral("gold"),
          QStringLiteral("orange"), QStringLiteral("purple")};
}

QStringList DisplayColourNames() {
  QStringList names;
  for (const auto& d : kDisplayColours) names << QString::fromLatin1(d.first);
  return names;
}

// The upper bound 8 is the last index of the nine-entry table, so adding a colour means changing
// both the array size and this bound.
QColor DisplayColour(int index) {
  return QColor::fromRgb(kDisplayColours[static_cast<std::size_t>(std::clamp(index, 0, 8))].second);
}

}  // namespace vdj
