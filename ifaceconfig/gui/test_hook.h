// Test hook (IFACECONFIG_TEST_HOOK=1): message boxes become JSON lines and stdin commands drive the window.
#pragma once

#include <QObject>
#include <QString>

#include "gui/t_form_usb_to_dmx.h"

class QSocketNotifier;

namespace ifc {

// Commands, one per line on stdin:
//   state               print the controls as one JSON line
//   set NAME INDEX      choose a list item, radio button or fader value as the user would
//   click NAME          click a button or check box
//   grab PATH           save a picture of the window as PNG
//   close               close the window
// Messages print {"message": text}; the exit question prints {"question": text} and is answered
// by IFACECONFIG_TEST_ANSWER (yes or no, default no).
class TestHook : public QObject {
  Q_OBJECT
 public:
  static bool enabled();
  static Messages messages();
  explicit TestHook(TFormUSBtoDMX& form);

 private:
  void readCommands();
  void run(const QString& line);
  void printState();

  TFormUSBtoDMX& form_;
  QSocketNotifier* notifier_;
  QByteArray pending_;
};

}  // namespace ifc
