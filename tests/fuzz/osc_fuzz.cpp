// libFuzzer target: OSC datagrams from anyone on the network, decoded and turned into commands, and the
// allowed-senders text of the settings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/osc_receiver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vdj::RemoteInbox inbox;
  for (const vdj::OscMessage& m : vdj::DecodeOsc(data, size))
    if (const auto c = vdj::CommandFromOsc(m)) inbox.Add(*c);
  (void)inbox.Take();
  std::vector<std::string> bad;
  const auto rules = vdj::ParseSenderRules(std::string_view(reinterpret_cast<const char*>(data), size), &bad);
  vdj::SenderFilter f{true, rules, false};
  (void)f.Allows(vdj::IpAddress{});
  return 0;
}
