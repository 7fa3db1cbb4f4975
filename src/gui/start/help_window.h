// The manual inside the program: docs/manual.md, built into the program, in a help window.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QPushButton;
class QTextBrowser;

namespace vdj {

// The manual's Markdown text as it was built into the program, in the user's language
// (the German edition for German, else the English one).
QString ManualMarkdown();
QString ManualMarkdown(int language);

class THelpWindow : public QDialog {
  Q_OBJECT

 public:
  // `programDir`: where the printable copy (the PDF) is looked for.
  explicit THelpWindow(const QString& programDir, QWidget* parent = nullptr);

  QTextBrowser* text() const { return text_; }
  // Shows the manual in that language (a live language switch follows).
  void ShowLanguage(int language);
  // Where the PDF button tells a failure (title and text); default a message box.
  std::function<void(const QString& title, const QString& text)> tell;

 private:
  QTextBrowser* text_;
  QPushButton* pdf_;
  QString programDir_;
  int shownLanguage_ = 0;
};

// One help window for the whole program, shown and raised (created on first use).
THelpWindow* ShowHelpWindow(const QString& programDir,
                            const std::function<void(const QString& title, const QString& text)>& tell = {});

}  // namespace vdj
