// The set of chips whose event engine runs, keyed by a chip identity that is never reused.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace ifc {

template <class Chip>
class ChipRegistry {
 public:
  void add(std::uint64_t chipId, Chip* chip) { chips_[chipId] = chip; }
  void remove(std::uint64_t chipId) { chips_.erase(chipId); }
  // The chip, or nullptr once it was stopped or destroyed.
  Chip* find(std::uint64_t chipId) const {
    auto it = chips_.find(chipId);
    return it == chips_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<std::uint64_t, Chip*> chips_;
};

}  // namespace ifc
