/*
 * Lists the RtMidi APIs to try, ALSA before JACK and only those compiled in, reads a port's names
 * by number, and supplies an error callback that turns RtMidi errors into exceptions.
 */
#include "platform/midi_apis.h"

#include <unistd.h>

namespace vdj {

std::vector<RtMidi::Api> MidiApis() {
  std::vector<RtMidi::Api> compiled;
  RtMidi::getCompiledApi(compiled);
  // Whether the sequencer device node exists decides if ALSA is offered at all.
  const bool sequencer = ::access("/dev/snd/seq", F_OK) == 0;
  std::vector<RtMidi::Api> out;
  for (RtMidi::Api a : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK}) {
    if (a == RtMidi::LINUX_ALSA && !sequencer) continue;
    for (RtMidi::Api c : compiled)
      if (c == a) out.push_back(a);
  }
  return out;
}

std::vector<std::string> MidiPortNames(RtMidi& midi) {
  std::vector<std::string> names;
  const unsigned n = midi.getPortCount();
  for (unsigned i = 0; i < n; ++i) {
    names.push_back(midi.getPortName(i));
  }
  return names;
}

void ThrowMidiErrors(RtMidiError::Type type, const std::string& text, void*) {
  // Both warning kinds return quietly; every other error type throws.
  if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) throw RtMidiError(text, type);
}

}  // namespace vdj
