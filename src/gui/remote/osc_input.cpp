/*
 * Moves OSC commands from the receiver's own thread to the UI thread. The receiver's wake callback
 * queues Schedule, which arms a single-shot timer no sooner than kBatchMs after the previous
 * batch. RunBatch then takes everything waiting and applies it to the console in one call. Apply
 * restarts the receiver whenever the relevant settings change and builds the status text.
 */
#include "gui/remote/osc_input.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>

namespace vdj {

OscInput::OscInput(RemoteConsole& console, QObject* parent)
    : QObject(parent), console_(console), batch_(new QTimer(this)) {
  batch_->setSingleShot(true);
  connect(batch_, &QTimer::timeout, this, &OscInput::RunBatch);
  sinceBatch_.start();
  // Called on the receiving thread, once each time commands start waiting.
  receiver_.wake = [this] { QMetaObject::invokeMethod(this, &OscInput::Schedule, Qt::QueuedConnection); };
}

OscInput::~OscInput() { receiver_.Stop(); }

QString OscInput::Apply(const SetupSettings& s) {
  // Only an enabled setup that was already applied with the same port, listen address, sender list
  // and network rule keeps the receiver as it is and returns the stored status.
  const bool same = bound_ && s.OscOn && s.OscPort == applied_.OscPort && s.OscListen == applied_.OscListen &&
                    s.OscAllowed == applied_.OscAllowed && s.RemoteAnyNet == applied_.RemoteAnyNet;
  if (same) return status_;
  receiver_.Stop();
  batch_->stop();
  bound_ = false;
  applied_ = s;
  status_.clear();
  if (!s.OscOn) return status_;

  OscReceiver::Options o;
  o.listen = s.OscListen;
  o.port = s.OscPort;
  o.senders.anyNet = s.RemoteAnyNet;
  std::vector<std::string> bad;
  o.senders.allowed = ParseSenderRules(s.OscAllowed, &bad);
  // The sender list counts as given even when every entry was rejected; that case is reported
  // below as allowing no sender.
  o.senders.listed = !o.senders.allowed.empty() || !bad.empty();
  QStringList lines;
  std::string error;
  bound_ = true;  // a failed start is not retried until the settings change
  if (!receiver_.Start(o, &error)) {
    if (error == "address")
      lines << tr("OSC: %1 is not an address of this machine.").arg(QString::fromStdString(s.OscListen));
    else
      lines << tr("OSC: port %1 is in use or not allowed.").arg(s.OscPort);
  } else {
    const QString where = s.OscListen.empty() ? tr("all interfaces") : QString::fromStdString(s.OscListen);
    lines << tr("OSC: UDP port %1 on %2").arg(Port()).arg(where);
  }
  if (!bad.empty()) {
    QStringList names;
    for (const std::string& b : bad) names << QString::fromStdString(b);
    lines << tr("OSC: not an address, left out of the allowed senders: %1").arg(names.join(QStringLiteral(", ")));
    if (o.senders.allowed.empty()) lines << tr("OSC: no sender is allowed.");
  }
  status_ = lines.join(QLatin1Char('\n'));
  return status_;
}

void OscInput::Schedule() {
  if (batch_->isActive() || !receiver_.Running()) return;
  // One batch per kBatchMs at most: a flood costs the UI thread a few commands a turn, never the loop.
  batch_->start(static_cast<int>(std::max<qint64>(0, kBatchMs - sinceBatch_.elapsed())));
}

void OscInput::RunBatch() {
  // The clock restarts before Take, so the spacing between batches is measured from the start of
  // each batch.
  sinceBatch_.restart();
  const std::vector<RemoteCommand> commands = receiver_.Take();
  if (commands.empty()) return;
  console_.Apply(commands);
  emit applied(QString::fromStdString(receiver_.Seen().lastSender));
}

}  // namespace vdj
