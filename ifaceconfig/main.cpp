// IfaceConfig: sets up the USB-DMX interface over libftdi1, or over a serial device with --port.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QPalette>
#include <QStyleFactory>

#include "ftdi/ftdi_event_layer.h"
#include "gui/t_form_usb_to_dmx.h"
#include "gui/test_hook.h"

namespace {

// Fusion draws its controls from the palette; the three Disabled entries give greyed text to
// disabled controls.
void applyDarkTheme(QApplication& app) {
  app.setStyle(QStyleFactory::create("Fusion"));
  QPalette p;
  p.setColor(QPalette::Window, QColor(36, 38, 44));
  p.setColor(QPalette::WindowText, QColor(225, 228, 235));
  p.setColor(QPalette::Base, QColor(24, 26, 30));
  p.setColor(QPalette::AlternateBase, QColor(44, 46, 54));
  p.setColor(QPalette::Text, QColor(225, 228, 235));
  p.setColor(QPalette::Button, QColor(52, 55, 64));
  p.setColor(QPalette::ButtonText, QColor(230, 232, 238));
  p.setColor(QPalette::Highlight, QColor(0, 140, 200));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, QColor(52, 55, 64));
  p.setColor(QPalette::ToolTipText, Qt::white);
  p.setColor(QPalette::PlaceholderText, QColor(140, 144, 152));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 122, 130));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 122, 130));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 122, 130));
  app.setPalette(p);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("IfaceConfig");
  QApplication::setApplicationVersion("4.0");
  // With this off, closing the last window does not end app.exec; the loop keeps running until
  // quit or exit is called.
  QApplication::setQuitOnLastWindowClosed(false);
  applyDarkTheme(app);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Sets up the Veltrano DJ USB-DMX interface: DMX timing, black-out behaviour and values, watchdog.\n"
      "Without --port the interface is opened over USB (libftdi1) by its description\n"
      "\"Veltrano-DJ V2 USB2DMX\". With --port the interface is reached through a serial device\n"
      "instead, e.g. /dev/ttyUSB0 when the kernel's FTDI serial driver (ftdi_sio) has bound it.");
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption port("port", "Talk to the interface through the serial DEVICE (termios).", "DEVICE");
  parser.addOption(port);
  // Handles --help and --version by printing and exiting, and exits with an error on an unknown
  // option.
  parser.process(app);

  ifc::Messages messages;
  // Messages are chosen before the form exists because the form takes them at construction.
  if (ifc::TestHook::enabled()) {
    messages = ifc::TestHook::messages();
  } else {
    messages.show = [](const QString& text) { QMessageBox::information(nullptr, "USB to DMX512", text); };
    messages.ask = [](const QString& text) {
      return QMessageBox::question(nullptr, "USB to DMX512", text, QMessageBox::Yes | QMessageBox::No) ==
             QMessageBox::Yes;
    };
  }

  ifc::TFormUSBtoDMX::BackendFactory factory;
  if (parser.isSet(port)) {
    const std::string device = parser.value(port).toStdString();
    // The device string is captured by value, since the lambda is stored in factory and outlives
    // the local device.
    factory = [device] { return ifc::makeSerialBackend(device); };
  } else {
    factory = [] { return ifc::makeFtdiUsbBackend(); };
  }

  // Declared before form so it is destroyed after it, as the form keeps a reference to it.
  ifc::FtdiEventLayer layer;
  ifc::TFormUSBtoDMX form(layer, factory, messages);
  // Exits with code 1, without showing the window, when no interface could be opened.
  if (!form.FormCreate()) return 1;
  // Created only after a successful FormCreate, since the hook reads controls that start as null;
  // the form owns the hook as its parent.
  if (ifc::TestHook::enabled()) new ifc::TestHook(form);
  form.show();
  return app.exec();
}
