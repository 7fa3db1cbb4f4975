// Language switching by text tables: every window's texts are swapped in place, so a window needs no
// code of its own for it; tr() and Text() cover texts the code sets later.
#include "gui/start/language.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QXmlStreamReader>

namespace vdj {
namespace {

// Texts keep their surrounding blanks ("rename project  "): the table holds them trimmed or not.
QString Swap(const QString& text, const QHash<QString, QString>& table, bool* found) {
  *found = true;
  // Empty text counts as found, so it is never listed as missing.
  if (text.isEmpty()) return text;
  // An exact entry wins over one for the trimmed text.
  if (auto it = table.constFind(text); it != table.constEnd()) return *it;
  const QString core = text.trimmed();
  // A second lookup is made only for text that had surrounding blanks and is not all blanks.
  if (core.size() != text.size() && !core.isEmpty()) {
    if (auto it = table.constFind(core); it != table.constEnd()) {
      const qsizetype lead = text.indexOf(core);
      // Example: "rename project  " has no entry but its core "rename project" has one. lead is 0,
      // so the result is the translation followed by the same two blanks.
      return text.left(lead) + *it + text.mid(lead + core.size());
    }
  }
  *found = false;
  return text;
}

}  // namespace

UiLanguage& UiLanguage::Instance() {
  static UiLanguage* l = new UiLanguage;  // lives as long as the program; never destroyed after the application
  return *l;
}

// translator_ only keeps a reference to this object and reads the tables whenever Qt asks it to
// translate.
UiLanguage::UiLanguage() : translator_(*this) {
  dumpFile_ = qEnvironmentVariable("VDJ_DUMP_TEXTS");
  Load();
}

void UiLanguage::Load() {
  QFile f(QStringLiteral(":/translations/VeltranoDJ_de.ts"));
  // Without the resource both tables stay empty, and German then leaves every text in English.
  if (!f.open(QIODevice::ReadOnly)) return;
  QXmlStreamReader xml(&f);
  QString source, translation;
  bool unfinished = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      // Every message starts with cleared fields, so a message lacking a source or a translation
      // cannot take one from the message before.
      if (xml.name() == QLatin1String("message")) {
        source.clear();
        translation.clear();
        unfinished = false;
      } else if (xml.name() == QLatin1String("source")) {
        source = xml.readElementText();
      } else if (xml.name() == QLatin1String("translation")) {
        // Translations marked unfinished are read but never entered.
        unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
        translation = xml.readElementText();
      }
    } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
      if (!source.isEmpty() && !translation.isEmpty() && !unfinished) {
        // When two messages share a source, or two share a translation, the first one read stays
        // in that table.
        if (!german_.contains(source)) german_.insert(source, translation);
        // A switch back to English uses this reverse table to turn the German texts on screen into
        // English ones.
        if (!english_.contains(translation)) english_.insert(translation, source);
      }
    }
  }
}

void UiLanguage::Set(int language) {
  language = language == kGerman ? kGerman : kEnglish;
  // The filter is installed by the first call made once the application object exists, even when
  // the language does not change.
  if (!installed_ && qApp) {
    installed_ = true;
    qApp->installEventFilter(this);
  }
  if (language == language_) return;
  language_ = language;
  if (language_ == kGerman) {
    // Once installed, every tr() call made from then on goes through translate() below.
    QCoreApplication::installTranslator(&translator_);
    // Texts already on screen are swapped directly, since widgets set most of them only once.
    TranslateAll(german_);
  } else {
    QCoreApplication::removeTranslator(&translator_);
    // The reverse table turns the German texts back.
    TranslateAll(english_);
  }
  // Emitted after all windows have been switched, so listeners already see the new texts.
  emit changed(language_);
}

QString UiLanguage::Text(const QString& english) const {
  if (language_ != kGerman) return english;
  bool found = false;
  // A text with no entry comes back unchanged.
  return Swap(english, german_, &found);
}

bool UiLanguage::Translates(const QString& english) const {
  for (const QString& key : {english, english.trimmed()}) {
    const auto it = german_.constFind(key);
    // An entry whose German equals the English does not count as a translation.
    if (it != german_.constEnd() && *it != key) return true;
  }
  return false;
}

QString UiLanguage::Translator::translate(const char*, const char* source, const char*, int) const {
  // An empty result makes Qt keep the source text. value() gives the same for an unknown source.
  if (l_.language_ != kGerman || !source) return QString();
  // The lookup is exact and ignores the context, so one entry serves every class that calls tr()
  // with that text.
  return l_.german_.value(QString::fromUtf8(source));
}

bool UiLanguage::eventFilter(QObject* watched, QEvent* e) {
  // Polish reaches each widget before it is first shown, so windows created while German is on get
  // their texts swapped too.
  if (e->type() == QEvent::Polish && language_ == kGerman && watched->isWidgetType())
    Translate(static_cast<QWidget*>(watched), german_);
  // Returning false lets every event through to its target.
  return false;
}

void UiLanguage::TranslateAll(const QHash<QString, QString>& table) {
  for (QWidget* w : QApplication::allWidgets()) Translate(w, table);
}

void UiLanguage::Translate(QWidget* w, const QHash<QString, QString>& table) {
  QStringList missing;
  auto swap = [&](const QString& text) {
    bool found = false;
    const QString out = Swap(text, table, &found);
    // Missing texts are collected only when the environment variable named a file, German is on
    // and the text is not blank.
    if (!found && !dumpFile_.isEmpty() && language_ == kGerman && !text.trimmed().isEmpty()) missing << text;
    return out;
  };
  if (auto* l = qobject_cast<QLabel*>(w)) {
    // Rich-text labels are left alone, since the lookup would be made with the whole markup.
    if (!Qt::mightBeRichText(l->text())) l->setText(swap(l->text()));
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(swap(b->text()));
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(swap(g->title()));
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    for (int i = 0; i < c->count(); ++i) c->setItemText(i, swap(c->itemText(i)));
  } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
    for (int i = 0; i < lw->count(); ++i) lw->item(i)->setText(swap(lw->item(i)->text()));
  } else if (auto* t = qobject_cast<QTableWidget*>(w)) {
    for (int i = 0; i < t->columnCount(); ++i)
      if (QTableWidgetItem* h = t->horizontalHeaderItem(i)) h->setText(swap(h->text()));
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setPlaceholderText(swap(e->placeholderText()));
  } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
    for (int i = 0; i < tabs->count(); ++i) tabs->setTabText(i, swap(tabs->tabText(i)));
  }
  // Actions are swapped for every kind of widget, which covers the entries of menus.
  for (QAction* a : w->actions()) a->setText(swap(a->text()));
  if (!w->toolTip().isEmpty()) w->setToolTip(swap(w->toolTip()));
  // Only top-level windows show a title, so only theirs are swapped.
  if (w->isWindow() && !w->windowTitle().isEmpty()) w->setWindowTitle(swap(w->windowTitle()));
  if (!missing.isEmpty()) {
    QFile f(dumpFile_);
    if (f.open(QIODevice::Append | QIODevice::Text)) {
      QTextStream out(&f);
      // Line breaks are written as a backslash and n, so each missing text takes exactly one line,
      // appended after what earlier widgets wrote.
      for (const QString& m : missing) out << QString(m).replace(QLatin1Char('\n'), QLatin1String("\\n")) << '\n';
    }
  }
}

}  // namespace vdj
