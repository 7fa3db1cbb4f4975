// Every kind of dialog a user meets, opened from each kind of window in all six colour schemes:
// message boxes, input and file dialogs, menus with disabled entries, tool tips and the set-up windows.
// The text is measured on the grabbed pixels by the WCAG contrast formula, and so are the parts of
// check boxes, radio buttons and sliders that show their state (at least 3:1, as for any non-text).
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

#include "console/startup.h"
#include "gui/editor/colour_dialog.h"
#include "gui/style/colour_schemes.h"
#include "gui/editor/controller_form.h"
#include "gui/editor/figure_dialog.h"
#include "gui/start/language.h"
#include "gui/setup/option_page.h"
#include "gui/setup/pars_setup_form.h"
#include "gui/setup/setup_dialog.h"
#include "gui/console/veltrano_dj_window.h"
#include "gui/start/welcome_form.h"

using namespace vdj;

namespace {

// The lowest contrast a text colour may have against its background before a control, menu entry
// or tool tip is reported; 4.5:1 is the WCAG level for normal-sized text.
constexpr double kReadable = 4.5;

// One measurement: the background colour found, the ink colour chosen against it, and their
// contrast. The ratio starts at 1, so an area in which nothing is found fails both thresholds.
struct Ink {
  QColor back, ink;
  double ratio = 1;
};

// The background is the commonest colour of the area; the ink is the contrast at least three pixels
// reach against it (glyph edges are blended, a few stems carry the full colour).
Ink Measure(const QImage& image, QRect area) {
  // Clipping keeps every pixel() call inside the grabbed image. An area wholly outside it counts
  // no pixel, and the result keeps ratio 1.
  area &= image.rect();
  QHash<QRgb, int> count;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++count[image.pixel(x, y) & 0xffffff];
  Ink r;
  int most = 0;
  // The first colour to reach the highest count becomes the background. QHash order is
  // unspecified, so the choice between colours with equal counts is arbitrary.
  for (auto it = count.cbegin(); it != count.cend(); ++it)
    if (it.value() > most) {
      most = it.value();
      r.back = QColor::fromRgb(it.key());
    }
  // Each distinct colour, the background included, is ranked by its contrast against the
  // background, highest first.
  std::vector<std::pair<double, QRgb>> ranked;
  for (auto it = count.cbegin(); it != count.cend(); ++it)
    ranked.emplace_back(ContrastRatio(r.back, QColor::fromRgb(it.key())), it.key());
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // Pixel counts are added down the ranking until three pixels are covered. For example, colours
  // at 12:1 (one pixel), 9:1 (one pixel) and 7:1 (five pixels) give seen = 1, 2, 7, and the
  // reported ratio is 7. A lone stray pixel therefore cannot make an area pass.
  int seen = 0;
  // An area with fewer than three pixels never reaches the break, so it keeps ink equal to the
  // background and ratio 1.
  r.ink = r.back;
  for (const auto& [ratio, rgb] : ranked) {
    seen += count.value(rgb);
    if (seen >= 3) {
      r.ratio = ratio;
      r.ink = QColor::fromRgb(rgb);
      break;
    }
  }
  return r;
}

QString Describe(const Ink& i) {
  // This gives text such as "#202020 on #f0f0f0 = 14.12:1", with the ratio to two decimals, for
  // the failure messages.
  return QStringLiteral("%1 on %2 = %3:1").arg(i.ink.name(), i.back.name()).arg(i.ratio, 0, 'f', 2);
}

// Every text-carrying control of a shown window, measured inside its own rectangle.
QStringList UnreadableTexts(QWidget* window, const QString& where) {
  // Pending layout and paint events are run first, so the grab shows the window as it was just set
  // up.
  QApplication::processEvents();
  const QImage shot = window->grab().toImage();
  // When the variable is set, every measured window is also saved as a PNG. The `where` label
  // becomes the file name: " / " is turned into "_" and the remaining spaces into "-", so "a / b
  // c" becomes "a_b-c.png".
  if (const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR"); !dir.isEmpty())
    shot.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString(where).replace(QLatin1String(" / "), QLatin1String("_")).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".png"));
  QStringList bad;
  int measured = 0;
  // findChildren searches recursively. A child that belongs to another top-level window, such as
  // an open popup, is skipped here, because it is not in this window's grab.
  for (QWidget* c : window->findChildren<QWidget*>()) {
    // Disabled controls are meant to recede; menus check that they still show.
    if (!c->isVisible() || !c->isEnabled() || c->window() != window) continue;
    QString text;
    // The inset trims the frame off buttons, line edits and combo boxes, so their border pixels
    // count neither as background nor as ink.
    int inset = 0;
    if (auto* l = qobject_cast<QLabel*>(c)) {
      text = l->text();
    } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
      text = b->text();
      inset = 4;  // inside the frame
    } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
      text = e->text();
      inset = 3;
    } else if (auto* cb = qobject_cast<QComboBox*>(c); cb && !cb->isEditable()) {
      text = cb->currentText();
      inset = 4;
    }
    // A row of dots (an empty key) is too fine for the three-pixel rule; words are what it is for.
    if (QString(text).remove(QLatin1Char('.')).trimmed().isEmpty() || c->width() < 12 || c->height() < 10) continue;
    // The widget's origin is mapped into window coordinates, because the shot covers the whole
    // window.
    const QRect area = QRect(c->mapTo(window, QPoint(0, 0)), c->size()).adjusted(inset, inset, -inset, -inset);
    const Ink ink = Measure(shot, area);
    ++measured;
    // The quoted text is cut to 40 characters so one long label does not flood the report.
    if (ink.ratio < kReadable) bad << QStringLiteral("%1: \"%2\" %3").arg(where, text.left(40), Describe(ink));
  }
  // A window in which no control qualified is reported as a failure. Without this, a window could
  // pass without having measured anything.
  if (measured == 0) bad << where + QStringLiteral(": no text found");
  return bad;
}

// The lowest contrast a part showing a control's state may have: a frame, tick, dot, groove or
// handle. WCAG asks 3:1 for non-text parts.
constexpr double kVisible = 3.0;

// The commonest colour of `area` in `image`, leaving out `hole`.
QColor Commonest(const QImage& image, QRect area, QRect hole = QRect()) {
  area &= image.rect();
  QHash<QRgb, int> count;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (!hole.contains(x, y)) ++count[image.pixel(x, y) & 0xffffff];
  QRgb most = 0;
  int n = 0;
  for (auto it = count.cbegin(); it != count.cend(); ++it)
    if (it.value() > n) n = it.value(), most = it.key();
  return QColor::fromRgb(most);
}

// The contrast against `back` that at least three pixels of `area` reach.
Ink Reach(const QImage& image, QRect area, const QColor& back) {
  area &= image.rect();
  std::vector<std::pair<double, QRgb>> ranked;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb rgb = image.pixel(x, y) & 0xffffff;
      ranked.emplace_back(ContrastRatio(back, QColor::fromRgb(rgb)), rgb);
    }
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  Ink r{back, back, 1};
  if (ranked.size() >= 3) r.ratio = ranked[2].first, r.ink = QColor::fromRgb(ranked[2].second);
  return r;
}

// A part of a control against the colour around it: the ring of three pixels outside `part`.
Ink StandsOut(const QImage& image, QRect part) {
  // The ring comes from growing `part` by 3 pixels on each side and leaving `part` out. A 13×13
  // indicator gives a 19×19 square, and 361 − 169 = 192 ring pixels decide the surrounding colour.
  return Reach(image, part, Commonest(image, part.adjusted(-3, -3, 3, 3), part));
}

// Every check box, radio button and slider of a shown window: the box or ring against the window, the
// tick or dot against the empty box, the groove against the window and the handle against the groove.
QStringList HiddenControls(QWidget* window, const QString& where) {
  QApplication::processEvents();
  QStringList bad;
  int measured = 0;
  // Events are processed before every grab, so the repaint caused by the setChecked or setValue
  // just before it appears in the image.
  auto shot = [&] {
    QApplication::processEvents();
    return window->grab().toImage();
  };
  // Push buttons are also QAbstractButtons; the test below keeps only check boxes and radio
  // buttons.
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
    if ((!radio && !qobject_cast<QCheckBox*>(b)) || !b->isVisible() || !b->isEnabled() || b->window() != window)
      continue;
    QStyleOptionButton opt;
    opt.initFrom(b);
    // The indicator rectangle is given in the button's coordinates, and the translate below moves
    // it into the window's.
    QRect box = b->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                           &opt, b);
    box.translate(b->mapTo(window, QPoint(0, 0)));
    // The button's state is saved so it can be restored afterwards. Auto-exclusivity is turned
    // off, because a checked auto-exclusive radio button cannot be unchecked by setChecked(false).
    // The signal blocker keeps toggled signals away from the window's own handlers while the
    // states switch.
    const bool was = b->isChecked(), exclusive = b->autoExclusive();
    const QSignalBlocker quiet(b);
    b->setAutoExclusive(false);
    b->setChecked(false);
    const QImage empty = shot();
    b->setChecked(true);
    const QImage ticked = shot();
    b->setChecked(was);
    b->setAutoExclusive(exclusive);
    const QString name = QStringLiteral("%1: %2 \"%3\" ").arg(where, QLatin1String(radio ? "radio" : "box"), b->text());
    ++measured;
    // The frame is judged in the unchecked image, against the ring of colour around the indicator.
    if (const Ink frame = StandsOut(empty, box); frame.ratio < kVisible) bad << name + QStringLiteral("frame ") + Describe(frame);
    // Shrinking the box by 3 pixels on each side keeps the frame's pixels out. The tick or dot in
    // the checked image is then compared with the empty box's commonest fill in the same area.
    const QRect inside = box.adjusted(3, 3, -3, -3);
    if (const Ink mark = Reach(ticked, inside, Commonest(empty, inside)); mark.ratio < kVisible)
      bad << name + QStringLiteral("mark ") + Describe(mark);
  }
  for (QSlider* s : window->findChildren<QSlider*>()) {
    if (!s->isVisible() || !s->isEnabled() || s->window() != window) continue;
    const int was = s->value();
    const QSignalBlocker quiet(s);
    // Moving the slider to its minimum puts the handle at one end, which leaves most of the groove
    // free to measure.
    s->setValue(s->minimum());
    const QImage image = shot();
    // The slider's own option, as it paints with it.
    struct Peek : QSlider {
      using QSlider::initStyleOption;
    };
    QStyleOptionSlider opt;
    // The option is taken before the value is restored, so the handle rectangle matches the
    // handle's position in the grabbed image.
    static_cast<Peek*>(s)->initStyleOption(&opt);
    s->setValue(was);
    const QPoint at = s->mapTo(window, QPoint(0, 0));
    const QRect groove = s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, s).translated(at);
    const QRect handle = s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).translated(at);
    // The groove away from the handle.
    QRect free = groove;
    if (s->orientation() == Qt::Horizontal)
      handle.center().x() < groove.center().x() ? free.setLeft(handle.right() + 4) : free.setRight(handle.left() - 4);
    else
      handle.center().y() < groove.center().y() ? free.setTop(handle.bottom() + 4) : free.setBottom(handle.top() - 4);
    const QString name = QStringLiteral("%1: slider %2 ").arg(where, s->objectName());

    ++measured;
    // The groove is judged against the window around it, and the handle against the free groove's
    // commonest colour.
    if (const Ink g = StandsOut(image, free); g.ratio < kVisible) bad << name + QStringLiteral("groove ") + Describe(g);
    if (const Ink h = Reach(image, handle, Commonest(image, free)); h.ratio < kVisible)
      bad << name + QStringLiteral("handle ") + Describe(h);
  }
  if (measured == 0) bad << where + QStringLiteral(": no control found");
  return bad;
}

QString SchemeName(int s) { return QString::fromLatin1(Scheme(s).name); }

// Builds a Show with a new project and a new group program library, then runs ShowStartup on it.
// The test's shared show_ comes from here.
std::unique_ptr<Show> NewShow() {
  auto show = std::make_unique<Show>();
  NewProject(show->Project());
  NewGroupProgramLibrary(show->Library());
  ShowStartup(*show);
  return show;
}

}  // namespace

// Runs the private slots below in declaration order. show_ is declared before controller_, which
// is built from *show_, so the two member declarations must keep this order.
class ReadableDialogsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Show> show_ = NewShow();
  // programDir is set in initTestCase and again each time the welcome window is made.
  ShowFiles files_;
  std::unique_ptr<TControllerForm> controller_ = std::make_unique<TControllerForm>(*show_);

  // The windows dialogs are opened from, each with the style sheet it carries in the program.
  struct Owner {
    QString name;
    std::function<QWidget*()> make;
  };
  // Each maker reads the current scheme when it is called, so Owners' windows must be made after
  // ApplyApplicationScheme for the scheme being tested.
  std::vector<Owner> Owners() {
    return {
        {QStringLiteral("main window"),
         [] {
           auto* w = new QWidget;
           w->setObjectName(QStringLiteral("TVeltrano_DJ"));
           w->setStyleSheet(MainWindowStyle(CurrentScheme()));
           return w;
         }},
        {QStringLiteral("console"),
         [] {
           auto* w = new QWidget;
           w->setObjectName(QStringLiteral("TKonsole1Form"));
           w->setStyleSheet(ConsoleStyle(CurrentScheme()));
           return w;
         }},
        {QStringLiteral("controller"), [this] { return new TControllerForm(*show_); }},
        {QStringLiteral("welcome"),
         [this] {
           // files_.programDir is reset to the temporary directory, with a trailing slash, before
           // files_ is handed to the welcome form.
           files_.programDir = QDir::tempPath().toStdString() + "/";
           return new Twelcomeform(*show_, files_);
         }},
        {QStringLiteral("set-up"), [] { return new SetupDialog; }},
        {QStringLiteral("figure generator"), [this] { return new TFigurenDialogfrm(*controller_); }},
        {QStringLiteral("colour picker"), [this] { return new TColorDialogfrm(*controller_); }},
    };
  }

  void Place(QWidget* w) {
    w->move(40, 40);
    w->show();
    // The check passes if the window becomes exposed. On the offscreen platform it passes even
    // when the wait fails.
    QVERIFY(QTest::qWaitForWindowExposed(w) || QGuiApplication::platformName() == QLatin1String("offscreen"));
  }

 private slots:
  void initTestCase() { files_.programDir = QDir::tempPath().toStdString() + "/"; }

  void messageInputAndFileDialogsInEveryScheme() {
    QStringList bad;
    QTemporaryDir dir;
    // The temporary QFile creates an empty file and closes it at the end of the statement, so the
    // file dialog has a name to select. QTemporaryDir removes the directory when the test ends.
    QFile(dir.filePath(QStringLiteral("Device.dat"))).open(QIODevice::WriteOnly);
    for (int s = 0; s < kColourSchemes; ++s) {
      ApplyApplicationScheme(s);
      for (const Owner& o : Owners()) {
        std::unique_ptr<QWidget> owner(o.make());
        owner->resize(400, 200);
        Place(owner.get());
        const QString at = SchemeName(s) + QStringLiteral(" / ") + o.name + QStringLiteral(" / ");

        // The dialogs are declared after owner, so they are destroyed first. Each one leaves its
        // parent before the owner's unique_ptr deletes the owner and its remaining children.
        QMessageBox box(QMessageBox::Question, QStringLiteral("VeltranoDJ"),
                        QStringLiteral("delete project\nClub Friday"), QMessageBox::Yes | QMessageBox::No, owner.get());
        Place(&box);
        bad << UnreadableTexts(&box, at + QStringLiteral("message box"));
        box.hide();

        QInputDialog input(owner.get());
        input.setWindowTitle(QStringLiteral("new arrangement"));
        input.setLabelText(QStringLiteral("new arrangement"));
        input.setTextValue(QStringLiteral("new project"));
        Place(&input);
        bad << UnreadableTexts(&input, at + QStringLiteral("input dialog"));
        input.hide();

        QFileDialog files(owner.get(), QStringLiteral("Select a directory"), dir.path());
        // The non-native dialog is made of Qt widgets, which grab() and findChildren can see.
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setFileMode(QFileDialog::AnyFile);
        files.selectFile(QStringLiteral("Device.dat"));
        Place(&files);
        bad << UnreadableTexts(&files, at + QStringLiteral("file dialog"));
        files.hide();
      }
    }
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
  }

  void menusShowDisabledEntriesAndToolTipsReadInEveryScheme() {
    QStringList bad;
    for (int s = 0; s < kColourSchemes; ++s) {
      ApplyApplicationScheme(s);
      for (const Owner& o : Owners()) {
        std::unique_ptr<QWidget> owner(o.make());
        owner->resize(400, 200);
        Place(owner.get());
        const QString at = SchemeName(s) + QStringLiteral(" / ") + o.name + QStringLiteral(" / ");

        // The menu is its own top-level window, which UnreadableTexts skips, and its entries are
        // actions rather than widgets, so they are measured here by their geometry.
        QMenu menu(owner.get());
        QAction* on = menu.addAction(QStringLiteral("store function"));
        QAction* off = menu.addAction(QStringLiteral("paste function"));
        off->setEnabled(false);
        menu.popup(owner->mapToGlobal(QPoint(10, 10)));
        QApplication::processEvents();
        const QImage shot = menu.grab().toImage();
        // actionGeometry is in the menu's coordinates, the same as the menu's grab. It is trimmed
        // by 2 pixels across and 1 pixel down so the neighbouring entries stay out.
        const Ink enabled = Measure(shot, menu.actionGeometry(on).adjusted(2, 1, -2, -1));
        const Ink disabled = Measure(shot, menu.actionGeometry(off).adjusted(2, 1, -2, -1));
        if (enabled.ratio < kReadable) bad << at + QStringLiteral("menu entry ") + Describe(enabled);
        // Disabled: plainly dimmer than an enabled entry, yet still there.
        if (disabled.ratio > enabled.ratio / 1.6 || disabled.ratio < 1.5)
          bad << at + QStringLiteral("disabled menu entry ") + Describe(disabled) + QStringLiteral(" beside ") +
                     Describe(enabled);
        menu.hide();

        QToolTip::showText(owner->mapToGlobal(QPoint(20, 20)), QStringLiteral("left key chooses project"),
                           owner.get());
        QWidget* tip = nullptr;
        // The tip window is found by its internal Qt class name among the top-level widgets. If
        // more than one is visible, the last one found is used.
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
        if (!tip) {
          bad << at + QStringLiteral("no tool tip");
        } else {
          const Ink ink = Measure(tip->grab().toImage(), tip->rect().adjusted(2, 2, -2, -2));
          if (ink.ratio < kReadable) bad << at + QStringLiteral("tool tip ") + Describe(ink);
        }
        // Hiding the tip stops it from being found again while the next owner is checked.
        QToolTip::hideText();
      }
    }
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
  }

  void setUpAndEditorWindowsOnTheirBackgroundInEveryScheme() {
    QStringList bad;
    const QString textures = QCoreApplication::applicationDirPath() + QStringLiteral("/Bin/Image/IMG_Texture/");
    for (int s = 0; s < kColourSchemes; ++s) {
      ApplyApplicationScheme(s);
      // Texture files are numbered from 1, so scheme s uses "<s+1>.bmp" from the program
      // directory's texture folder.
      SetupDialog::SetBackgroundPicture(QPixmap(textures + QStringLiteral("%1.bmp").arg(s + 1)));
      const QString at = SchemeName(s) + QStringLiteral(" / ");

      SetupDialog setup;
      auto* v = new QVBoxLayout(&setup);
      v->addWidget(SetupCaption(QStringLiteral("DMX address"), &setup));
      QLabel* value = SetupValueLabel("LabelValue", &setup);
      value->setText(QStringLiteral("001"));
      v->addWidget(value);
      v->addWidget(new QLabel(QStringLiteral("device 1"), &setup));
      v->addWidget(new QCheckBox(QStringLiteral("inverted"), &setup));
      QPushButton* chosen = SetupButton("Chosen", QStringLiteral("Tilt"), &setup);
      // The highlighted button is included so that the set-up window's highlighted colours are
      // measured too.
      SetHighlighted(chosen, true);
      v->addWidget(chosen);
      v->addWidget(SetupButton("Close", QStringLiteral("OK"), &setup));
      Place(&setup);
      bad << UnreadableTexts(&setup, at + QStringLiteral("set-up window"));

      // The editor windows are created inside the scheme loop, after the scheme has been applied,
      // so they are built with the current scheme.
      TColorDialogfrm colours(*controller_);
      Place(&colours);
      bad << UnreadableTexts(&colours, at + QStringLiteral("colour picker"));
      TFigurenDialogfrm figures(*controller_);
      Place(&figures);
      bad << UnreadableTexts(&figures, at + QStringLiteral("figure generator"));
      Twelcomeform welcome(*show_, files_);
      Place(&welcome);
      bad << UnreadableTexts(&welcome, at + QStringLiteral("welcome window"));
    }
    // The background picture is cleared so the picture of the last scheme does not carry over into
    // later tests.
    SetupDialog::SetBackgroundPicture({});
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
  }

  void checkBoxesRadioButtonsAndSlidersStandOutInEveryScheme() {
    QStringList bad;
    const QString textures = QCoreApplication::applicationDirPath() + QStringLiteral("/Bin/Image/IMG_Texture/");
    for (int s = 0; s < kColourSchemes; ++s) {
      ApplyApplicationScheme(s);
      SetupDialog::SetBackgroundPicture(QPixmap(textures + QStringLiteral("%1.bmp").arg(s + 1)));
      const QString at = SchemeName(s) + QStringLiteral(" / ");

      SetupDialog setup;
      auto* v = new QVBoxLayout(&setup);
      v->addWidget(new QCheckBox(QStringLiteral("inverted"), &setup));
      v->addWidget(new QRadioButton(QStringLiteral("1. group"), &setup));
      auto* slider = new QSlider(Qt::Horizontal, &setup);
      slider->setObjectName(QStringLiteral("speed"));
      v->addWidget(slider);
      Place(&setup);
      bad << HiddenControls(&setup, at + QStringLiteral("set-up window"));

      TParsSetupForm pars(*show_);
      Place(&pars);
      bad << HiddenControls(&pars, at + QStringLiteral("par set-up"));

      // The option page sits in the main window and takes its style sheet.
      QWidget main;
      main.setObjectName(QStringLiteral("TVeltrano_DJ"));
      // Here the style is taken straight from the loop index rather than from CurrentScheme().
      main.setStyleSheet(MainWindowStyle(s));
      SetupSettings setupSettings;
      StartSettings start;
      ShowOptions options;
      auto* page = new TOptionPage(setupSettings, start, options, &main);
      (new QVBoxLayout(&main))->addWidget(page);
      Place(&main);
      bad << HiddenControls(&main, at + QStringLiteral("option page"));

      TControllerForm editor(*show_);
      Place(&editor);
      bad << HiddenControls(&editor, at + QStringLiteral("program editor"));
      TFigurenDialogfrm figures(*controller_);
      Place(&figures);
      bad << HiddenControls(&figures, at + QStringLiteral("figure generator"));
    }
    SetupDialog::SetBackgroundPicture({});
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
  }

  // The main window's own texts (the beat panel's "AUDIO IN", the function keys' hint) on its panels.
  void mainWindowTextsInEveryScheme() {
    // One main window is built once, and its scheme is switched in place. The 30 ms wait gives
    // each switch time to repaint before measuring.
    TVeltrano_DJ::Options o;
    o.programDir = QCoreApplication::applicationDirPath().toStdString() + "/";
    TVeltrano_DJ w(*show_, o);
    // The warn hook is replaced by a lambda that ignores its message.
    w.hooks().warn = [](const QString&) {};
    w.FormCreate();
    w.resize(1366, 740);
    Place(&w);
    QStringList bad;
    for (int s = 0; s < kColourSchemes; ++s) {
      w.ApplyColourScheme(s);
      QTest::qWait(30);
      bad << UnreadableTexts(&w, SchemeName(s) + QStringLiteral(" / main window"));
    }
    // confirmClose is set to a lambda that answers true before w goes out of scope.
    w.hooks().confirmClose = [] { return true; };
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
  }

  // Only for looking at them: the main window's panels, the function menu and a question box in every
  // scheme and both languages.
  void mainWindowScreenshots() {
    const QByteArray dir = qgetenv("VDJ_SCREENSHOT_DIR");
    // Nothing is asserted. Without the directory, the test is skipped.
    if (dir.isEmpty()) QSKIP("set VDJ_SCREENSHOT_DIR to save the main window in every scheme");
    const QString out = QString::fromLocal8Bit(dir) + QLatin1Char('/');
    TVeltrano_DJ::Options o;
    o.programDir = QCoreApplication::applicationDirPath().toStdString() + "/";
    TVeltrano_DJ w(*show_, o);
    w.hooks().warn = [](const QString&) {};
    w.FormCreate();
    w.show();
    for (int language : {kEnglish, kGerman}) {
      UiLanguage::Instance().Set(language);
      for (int s = 0; s < kColourSchemes; ++s) {
        w.ApplyColourScheme(s);
        const QString name = out + SchemeName(s).replace(QLatin1Char(' '), QLatin1Char('-')) +
                             (language == kGerman ? QStringLiteral("_de") : QStringLiteral("_en"));
        // Each panel is opened by clicking its button, found by object name, and then grabbed.
        // Only the menu is looked up with a null check, and it is captured only if it exists.
        w.findChild<QAbstractButton*>(QStringLiteral("FadeButton"))->click();
        QTest::qWait(30);
        w.grab().save(name + QStringLiteral("_fader.png"));
        w.findChild<QAbstractButton*>(QStringLiteral("XButtonGly2"))->click();
        QTest::qWait(30);
        w.grab().save(name + QStringLiteral("_editor.png"));
        w.findChild<QAbstractButton*>(QStringLiteral("SetupButton"))->click();
        QTest::qWait(30);
        w.grab().save(name + QStringLiteral("_setup.png"));
        if (auto* menu = w.findChild<QMenu*>(QStringLiteral("PopupMenu2"))) {
          menu->popup(w.mapToGlobal(QPoint(400, 100)));
          QTest::qWait(30);
          menu->grab().save(name + QStringLiteral("_function_menu.png"));
          menu->hide();
        }
        QMessageBox box(QMessageBox::Question, QStringLiteral("VeltranoDJ"),
                        UiLanguage::Instance().Text(QStringLiteral("save and exit project?")),
                        QMessageBox::Ok | QMessageBox::Cancel, &w);
        box.show();
        QTest::qWait(30);
        box.grab().save(name + QStringLiteral("_question.png"));
      }
    }
    // English is set again afterwards, so the language chosen here does not outlast the test.
    UiLanguage::Instance().Set(kEnglish);
    w.hooks().confirmClose = [] { return true; };
  }
};

// QTEST_MAIN provides main(), which creates the application and runs the test. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ReadableDialogsTest)
#include "readable_dialogs_test.moc"
