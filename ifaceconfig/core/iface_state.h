// Black-out slots and channel values the set-up window edits, with the slot editor rules.
#pragma once

#include <array>
#include <cstdint>

#include "iface_protocol.h"

namespace ifc {

class IfaceState {
 public:
  IfaceState();

  static bool validAddress(int address) { return address >= 1 && address <= kChannels; }

  int currentSlot() const { return currentSlot_; }
  int slotAddress(int slot) const { return blackoutAddresses_[static_cast<std::size_t>(slot - 1)]; }
  int currentAddress() const { return slotAddress(currentSlot_); }
  // Value of a channel; 0 for an address outside 1..512.
  std::uint8_t value(int address) const;
  std::uint8_t currentValue() const { return value(currentAddress()); }

  void slotUp();    // ">>>"
  void slotDown();  // "<<<"
  // False when another slot already holds the address; the slot then keeps its own.
  bool chooseAddress(int address);
  // Sets the channel of a valid address (fader, value list); the frame follows.
  void setValue(int address, std::uint8_t value);
  void applyBlackoutRecord(const BlackoutRecord& record);

  Bytes writeBlackoutMessage() const;  // FE 02, 16 x (hi lo value), EF
  Bytes frame() const;                 // B0 00 + 512 values

 private:
  std::array<int, kSlots> blackoutAddresses_{};
  std::array<std::uint8_t, kChannels + 1> interfaceValues_{};  // 1-based
  int currentSlot_ = 1;
};

}  // namespace ifc
