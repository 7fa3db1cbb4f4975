// Hands chip events from event threads to the user-interface thread; one per program.
#pragma once

#include <QObject>
#include <cstdint>

#include "core/chip_registry.h"

namespace ifc {

class tftdichip;

class FtdiEventLayer : public QObject {
  Q_OBJECT
 public:
  enum class Event { Receive, DeviceError };

  // Lives on the thread that creates it; handlers run there.
  explicit FtdiEventLayer(QObject* parent = nullptr) : QObject(parent) {}

  // Any thread: queue an event of a chip.
  void post(std::uint64_t chipId, Event event);

  // User-interface thread only.
  ChipRegistry<tftdichip>& registry() { return registry_; }

 private:
  void deliver(std::uint64_t chipId, Event event);

  ChipRegistry<tftdichip> registry_;
};

}  // namespace ifc
