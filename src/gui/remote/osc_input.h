// The console's OSC input: a UDP port read on a thread of its own, its commands applied on the UI thread
// in small merged batches, so that a flood of messages leaves the engine's timing alone.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include "console/osc_receiver.h"
#include "storage/settings.h"

class QTimer;

namespace vdj {

class OscInput : public QObject {
  Q_OBJECT

 public:
  explicit OscInput(RemoteConsole& console, QObject* parent = nullptr);
  ~OscInput() override;

  // Starts, stops or moves the input after the settings; returns the state in words.
  QString Apply(const SetupSettings& s);
  quint16 Port() const { return static_cast<quint16>(receiver_.Port()); }
  bool Listening() const { return receiver_.Running(); }
  OscReceiver::Activity Seen() const { return receiver_.Seen(); }

  // The shortest time between two batches on the UI thread.
  static constexpr int kBatchMs = 10;

 signals:
  // Commands from `sender` were applied (at most once per batch).
  void applied(const QString& sender);

 private:
  void Schedule();
  void RunBatch();

  RemoteConsole& console_;
  OscReceiver receiver_;
  QTimer* batch_;
  QElapsedTimer sinceBatch_;
  SetupSettings applied_;
  bool bound_ = false;
  QString status_;
};

}  // namespace vdj
