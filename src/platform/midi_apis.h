// What MIDI input and output share: which RtMidi APIs to ask, and errors as exceptions.
#pragma once

#include <RtMidi.h>

#include <string>
#include <vector>

namespace vdj {

// Our client's name on the ALSA sequencer and on JACK.
inline constexpr char kMidiClientName[] = "VeltranoDJ";

// The APIs to try, ALSA first; a system without a sequencer device falls back to JACK
// (asking ALSA anyway would only fill the error output).
std::vector<RtMidi::Api> MidiApis();

// The names of the ports `midi` can open, by port number (a port without a name has "").
std::vector<std::string> MidiPortNames(RtMidi& midi);

// An error callback that throws RtMidiError for errors and drops warnings: the default
// handler would print them.
void ThrowMidiErrors(RtMidiError::Type type, const std::string& text, void*);

}  // namespace vdj
