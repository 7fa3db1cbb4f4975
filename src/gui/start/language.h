// The interface language of every window: English texts in the code, German from the translation file,
// switched at run time for all windows at once.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTranslator>

class QWidget;

namespace vdj {

inline constexpr int kEnglish = 1;
inline constexpr int kGerman = 2;

class UiLanguage : public QObject {
  Q_OBJECT

 public:
  static UiLanguage& Instance();

  // 1 English, 2 German (the settings' "Language"); every existing window changes at once,
  // windows made later come up in it.
  void Set(int language);
  int Current() const { return language_; }
  // A text in the current language (texts the code builds at run time).
  QString Text(const QString& english) const;
  // Entries of the German table (English source to German).
  int Entries() const { return static_cast<int>(german_.size()); }
  // True when the German table turns `english` (or it without surrounding blanks) into another text.
  bool Translates(const QString& english) const;

 signals:
  void changed(int language);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  UiLanguage();
  void Load();
  void Translate(QWidget* w, const QHash<QString, QString>& table);
  void TranslateAll(const QHash<QString, QString>& table);

  class Translator : public QTranslator {
   public:
    explicit Translator(const UiLanguage& l) : l_(l) {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override;

   private:
    const UiLanguage& l_;
  };

  int language_ = kEnglish;
  QHash<QString, QString> german_;   // English -> German
  QHash<QString, QString> english_;  // German -> English
  Translator translator_;
  bool installed_ = false;
  QString dumpFile_;  // VDJ_DUMP_TEXTS: texts without a German entry are listed there
};

}  // namespace vdj
