// Hands chip events from event threads to the user-interface thread; one per program.
#include "ftdi/ftdi_event_layer.h"

#include "ftdi/tftdichip.h"

namespace ifc {

void FtdiEventLayer::post(std::uint64_t chipId, Event event) {
  QMetaObject::invokeMethod(this, [this, chipId, event] { deliver(chipId, event); }, Qt::QueuedConnection);
}

void FtdiEventLayer::deliver(std::uint64_t chipId, Event event) {
  // A chip stopped or destroyed after posting is no longer registered: drop its event.
  tftdichip* chip = registry_.find(chipId);
  if (!chip) return;
  if (event == Event::Receive) {
    if (!chip->onReceive()) return;
    std::uint32_t n = 0;
    if (chip->getQueueStatus(n) && n > 0) chip->onReceive()(*chip, n);
  } else if (chip->onDeviceError()) {
    chip->onDeviceError()(*chip);
  }
}

}  // namespace ifc
