// Test hook (IFACECONFIG_TEST_HOOK=1): message boxes become JSON lines and stdin commands drive the window.
#include "gui/test_hook.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QSlider>
#include <QSocketNotifier>
#include <QTabWidget>
#include <cstdio>

namespace ifc {
namespace {

// Each object becomes one compact line. It is flushed at once so that a driver reading stdout
// through a pipe, where output is otherwise block-buffered, sees the line immediately.
void printJson(const QJsonObject& object) {
  std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

// Only the exact text 1 switches the hook on.
bool TestHook::enabled() { return qEnvironmentVariable("IFACECONFIG_TEST_HOOK") == "1"; }

Messages TestHook::messages() {
  return {[](const QString& text) { printJson({{"message", text}}); },
          [](const QString& text) {
            // Anything but the exact text yes, including an unset variable, answers No.
            const bool yes = qEnvironmentVariable("IFACECONFIG_TEST_ANSWER") == "yes";
            printJson({{"question", text}, {"answer", yes ? "yes" : "no"}});
            return yes;
          }};
}

// Parented to the form, so the bare new in main.cpp is freed with the window; the notifier is a
// child of the hook.
TestHook::TestHook(TFormUSBtoDMX& form)
    : QObject(&form), form_(form), notifier_(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this)) {
  connect(notifier_, &QSocketNotifier::activated, this, &TestHook::readCommands);
}

void TestHook::readCommands() {
  char buffer[4096];
  // One read may return part of a line or several lines.
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) {  // stdin closed: the driver is gone
    notifier_->setEnabled(false);
    return;
  }
  // pending_ keeps an unfinished line until a later read brings its newline; for example,
  // "state\nse" runs state and keeps "se".
  pending_.append(buffer, static_cast<int>(n));
  int end;
  while ((end = pending_.indexOf('\n')) >= 0) {
    const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
    pending_.remove(0, end + 1);
    if (!line.isEmpty()) run(line);
  }
}

void TestHook::run(const QString& line) {
  // Missing words come back empty from value(), and toInt of an empty or non-numeric word gives 0,
  // so "set pages" selects index 0.
  const QStringList words = line.split(' ', Qt::SkipEmptyParts);
  const QString command = words.value(0);
  const QString name = words.value(1);
  const int value = words.value(2).toInt();
  if (command == "state") {
    printState();
  } else if (command == "grab") {
    form_.grab().save(name);
  } else if (command == "close") {
    form_.close();
  } else if (command == "set" && name == "DMXChannelGroup") {
    if (auto* b = form_.channelSetButtons->button(value)) b->click();
  } else if (command == "set" && name == "pages") {
    form_.pages->setCurrentIndex(value);
  } else if (auto* box = form_.findChild<QComboBox*>(name); command == "set" && box) {
    box->setCurrentIndex(value);
    // setCurrentIndex alone does not emit activated, which Qt raises only for user choices, so it
    // is emitted here to run the form's handler as a user pick would.
    emit box->activated(value);
  } else if (auto* slider = form_.findChild<QSlider*>(name); command == "set" && slider) {
    slider->setValue(value);
  } else if (auto* button = form_.findChild<QAbstractButton*>(name); command == "click" && button) {
    button->click();
  } else {
    printJson({{"error", "unknown command: " + line}});
    return;
  }
  // A done line follows every command except state, whose own JSON line is the answer, so the
  // driver can wait for each command to finish.
  if (command != "state") printJson({{"done", line}});
}

void TestHook::printState() {
  QJsonObject s;
  s["caption"] = form_.windowTitle();
  s["status"] = form_.statusRevision->text();
  s["page"] = form_.pages->tabText(form_.pages->currentIndex());
  s["height"] = form_.height();
  s["width"] = form_.width();
  // Each combo box adds three keys: its current index under its name, plus NAME.count and
  // NAME.text.
  for (QComboBox* box : form_.findChildren<QComboBox*>()) {
    s[box->objectName()] = box->currentIndex();
    s[box->objectName() + ".count"] = box->count();
    s[box->objectName() + ".text"] = box->currentText();
  }
  s["DMXChannelGroup"] = form_.channelSetButtons->checkedId();
  s["Label5"] = form_.Label5->text();
  for (QCheckBox* box : form_.findChildren<QCheckBox*>()) s[box->objectName()] = box->isChecked();
  s["Shape1"] = form_.lampIsRed() ? "red" : "maroon";
  s["LabelProgPos"] = form_.LabelProgPos->text();
  s["Panel2"] = form_.Panel2->isVisible();
  s["TrackBar2"] = form_.TrackBar2->value();
  QJsonArray faders;
  for (int n = 0; n < kSlots; ++n)
    faders.append(QJsonObject{{"FB", form_.FB[n]->text()},
                              {"LB", form_.LB[n]->text()},
                              {"value", form_.XTrackBar[n]->value()}});
  s["faders"] = faders;
  printJson(s);
}

}  // namespace ifc
