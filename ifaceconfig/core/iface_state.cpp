// Black-out slots and channel values the set-up window edits, with the slot editor rules.
#include "iface_state.h"

#include <algorithm>

namespace ifc {

IfaceState::IfaceState() {
  // Slots start on addresses 1 to 16, all different; chooseAddress keeps them different.
  for (int k = 0; k < kSlots; ++k) blackoutAddresses_[static_cast<std::size_t>(k)] = k + 1;
}

std::uint8_t IfaceState::value(int address) const {
  // Channels are stored 1-based, so element 0 is never a channel; an address outside 1..512 reads
  // as 0.
  return validAddress(address) ? interfaceValues_[static_cast<std::size_t>(address)] : 0;
}

void IfaceState::slotUp() {
  if (currentSlot_ < kSlots) ++currentSlot_;
}

void IfaceState::slotDown() {
  if (currentSlot_ > 1) --currentSlot_;
}

// A linear scan over the other slots only, so choosing the address the current slot already holds
// succeeds; the address itself is not range-checked here.
bool IfaceState::chooseAddress(int address) {
  for (int k = 1; k <= kSlots; ++k)
    if (k != currentSlot_ && slotAddress(k) == address) return false;
  blackoutAddresses_[static_cast<std::size_t>(currentSlot_ - 1)] = address;
  return true;
}

void IfaceState::setValue(int address, std::uint8_t value) {
  if (validAddress(address)) interfaceValues_[static_cast<std::size_t>(address)] = value;
}

// Addresses are copied as received; setValue skips invalid ones. If two slots share an address,
// the later slot's value is the one kept.
void IfaceState::applyBlackoutRecord(const BlackoutRecord& record) {
  for (int k = 0; k < kSlots; ++k) {
    blackoutAddresses_[static_cast<std::size_t>(k)] = record.addresses[static_cast<std::size_t>(k)];
    setValue(record.addresses[static_cast<std::size_t>(k)], record.values[static_cast<std::size_t>(k)]);
  }
}

// 2 + 16 * 3 + 1 = 51 bytes; a slot on an invalid address sends value 0.
Bytes IfaceState::writeBlackoutMessage() const {
  Bytes out{0xFE, 0x02};
  for (int address : blackoutAddresses_) {
    out.push_back(static_cast<std::uint8_t>((address >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(address & 0xFF));
    out.push_back(value(address));
  }
  out.push_back(0xEF);
  return out;
}

Bytes IfaceState::frame() const {
  Bytes out(kFrameSize, 0);
  out[0] = 0xB0;
  // Channel 1 lands at out[2] and channel 512 at out[513]; out[1] stays 0, filling the 514-byte
  // frame.
  std::copy(interfaceValues_.begin() + 1, interfaceValues_.end(), out.begin() + 2);
  return out;
}

}  // namespace ifc
