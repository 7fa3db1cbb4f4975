// Switching the interface language: every window's texts change at once and come back exactly.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QtTest>

#include <memory>

#include "console/startup.h"
#include "gui/console/konsole1_form.h"
#include "gui/start/language.h"
#include "gui/console/veltrano_dj_window.h"

using namespace vdj;

namespace {

// Every text a user can read in the widgets that exist now.
QStringList Texts() {
  // Sorted, so snapshots compare equal whatever order allWidgets returns; empty tooltips are kept,
  // which makes the lists differ too if the set of widgets changes.
  QStringList texts;
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
    if (auto* lw = qobject_cast<QListWidget*>(w))
      for (int i = 0; i < lw->count(); ++i) texts << lw->item(i)->text();
    texts << w->toolTip();
  }
  texts.sort();
  return texts;
}

// The same with the menu entries and window titles, each with the widget that shows it.
QStringList TextsWithPlace() {
  // Unlike Texts, blank entries are dropped and the order is kept. Each text is prefixed with the
  // widget's objectName, or its class name when unnamed, so a failure shows where the text sits;
  // callers cut the prefix at the first ": ".
  QStringList out;
  for (QWidget* w : QApplication::allWidgets()) {
    QStringList texts;
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
    if (auto* lw = qobject_cast<QListWidget*>(w))
      for (int i = 0; i < lw->count(); ++i) texts << lw->item(i)->text();
    for (QAction* a : w->actions()) texts << a->text();
    texts << w->toolTip();
    if (w->isWindow()) texts << w->windowTitle();
    const QString where = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    for (const QString& t : texts)
      if (!t.trimmed().isEmpty()) out << where + QStringLiteral(": ") + t;
  }
  return out;
}

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  // German then English on one open main window: the page list's first entry changes, and
  // QCoreApplication::translate answers from the UiLanguage table for an arbitrary context. After
  // switching back, the sorted text list equals the first snapshot exactly.
  void switchesEveryWindowAndBack() {
    QVERIFY(UiLanguage::Instance().Entries() > 100);
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    TVeltrano_DJ w(*show, {});
    // Warnings are swallowed so no dialog blocks the run; confirmClose is set last so w closes
    // without asking when it goes out of scope.
    w.hooks().warn = [](const QString&) {};
    w.FormCreate();
    auto* pages = w.findChild<QListWidget*>(QStringLiteral("pageList"));
    const QStringList english = Texts();

    UiLanguage::Instance().Set(kGerman);
    QCOMPARE(pages->item(0)->text(), QStringLiteral("Optionen"));
    QCOMPARE(QCoreApplication::translate("any", "show tool info"), UiLanguage::Instance().Text("show tool info"));
    QVERIFY(Texts() != english);
    if (const QByteArray shots = qgetenv("VDJ_SCREENSHOT_DIR"); !shots.isEmpty()) {
      w.show();
      w.findChild<QAbstractButton*>(QStringLiteral("SetupButton"))->click();
      QTest::qWait(50);
      w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/main_window_german.png"));
    }
    UiLanguage::Instance().Set(kEnglish);
    QCOMPARE(Texts(), english);
    QCOMPARE(pages->item(0)->text(), QStringLiteral("Option"));
    w.hooks().confirmClose = [] { return true; };
  }

  void noTranslatableTextLeftInEnglish() {
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    NewGroupProgramLibrary(show->Library());
    ShowStartup(*show);
    TVeltrano_DJ w(*show, {});
    w.hooks().warn = [](const QString&) {};
    w.FormCreate();
    // More than 100 recognised texts in English proves that Translates matches the shown texts, so
    // the empty list checked at the end means translated, not unmatched.
    int translatable = 0;  // the check below sees the texts the table knows
    for (const QString& t : TextsWithPlace())
      translatable += UiLanguage::Instance().Translates(t.mid(t.indexOf(QStringLiteral(": ")) + 2));
    QVERIFY2(translatable > 100, qPrintable(QString::number(translatable)));
    UiLanguage::Instance().Set(kGerman);
    // Console captions the core builds, after a live switch and after they change.
    for (const char* name : {"ButtonMirror", "ButtonSpeedSlowFast", "ButtonStepUpDown"})
      if (auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(name))) b->click();
    // The clicks change captions the core builds, and RefreshControls rebuilds them, so texts set
    // after the switch are checked too; any text Translates still knows as English is collected
    // with its place.
    w.console()->RefreshControls();
    QStringList english;
    for (const QString& t : TextsWithPlace()) {
      const QString text = t.mid(t.indexOf(QStringLiteral(": ")) + 2);
      if (UiLanguage::Instance().Translates(text)) english << t;
    }
    // Unnamed widgets of one class can give the same place-and-text line; each is reported once.
    english.removeDuplicates();
    // English is restored before the verdict because a failing QVERIFY2 returns at once and the
    // language is a process-wide instance.
    UiLanguage::Instance().Set(kEnglish);
    w.hooks().confirmClose = [] { return true; };
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
