// vdj-tool analyse: a recording through the sound-to-light analysis and the beat manager.
#include <cstdint>
#include <iostream>

#include <nlohmann/json.hpp>

#include "sound/sound_to_light.h"
#include "audio_file.h"
#include "subcommand.h"

namespace vdjtool {
namespace {

// Printed as it stands for --help or -h; the keys it lists are the ones it says
// SetAudioSettingByKey accepts under --set.
constexpr const char* kHelp =
    R"(usage: vdj-tool analyse FILE [--set KEY=VALUE]...

Runs a recording buffer by buffer (1,024 samples) through the console's band
analysis, beat manager and tempo tracker, with the beat manager visible, audio
on and the auto level's gate box on, and prints
  {"buffers": N, "beats": [[buffer, band], ...], "DetectedBpm10": T,
   "AudioBpm10": T, "AverageBpm10": T, "TempoBpm10": T, "gain": G,
   "averages": [[buffer, T], ...], "tempos": [[buffer, T], ...],
   "TempoConfidence": C, "confidences": [[buffer, C], ...]}
DetectedBpm10 is the show's audio tempo, taken from the source that
"TempoSource" chooses (0 the average of the beat intervals, 1 the tracker);
AverageBpm10 is that average and TempoBpm10 the tracker's estimate (0: none
yet); "averages" and "tempos" list each buffer where one of them changed.
TempoConfidence is how clearly the tracker hears a beat in the last 5 s at the
end (percent; an estimate below 40 leaves the last tempo, or none, in place);
"confidences" lists each change of it. Music above 160 BPM is reported at half
its tempo, as the lights run there.
FILE is any recording libsndfile reads (WAV, FLAC, OGG, MP3, AIFF...), at any
rate and channel count; it is mixed down to mono and converted to the 8-bit
unsigned 44100 Hz stream the capture delivers.
KEY is a key of the settings section "AudioSetup": SCB1..SCB5, FQ11..FQ17,
FQ21..FQ27, CheckLedAnalog, AnalogLevel, ShowMode, CheckBoost, autoGain,
BandSel, ManBeat1..ManBeat4, AudioSource, TempoSource (0/1 for the boxes).
)";

int RunAnalyse(const Args& args) {
  std::string file;
  vdj::AudioSettings settings;
  // Arguments are read left to right, so a bad one before --help throws before the help is
  // printed, and --help returns 0 without opening any file.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    } else if (a == "--set") {
      // --set takes the next argument as its value, so a trailing "--set" is a usage error.
      if (i + 1 >= args.size()) throw UsageError{"--set needs KEY=VALUE"};
      const std::string& kv = args[++i];
      const auto eq = kv.find('=');
      // The split is at the first '=', so "SCB1=5=6" passes key SCB1 and value "5=6"; a missing
      // '=' and a rejected key give the same message.
      if (eq == std::string::npos || !vdj::SetAudioSettingByKey(settings, kv.substr(0, eq), kv.substr(eq + 1)))
        throw UsageError{"--set expects an \"AudioSetup\" KEY=NUMBER, not '" + kv + "'"};
    } else if (!a.empty() && a[0] == '-') {
      // A lone "-" also lands here, since any argument whose first character is '-' counts as an
      // option.
      throw UsageError{"unknown option '" + a + "' (see --help)"};
    } else if (file.empty()) {
      file = a;
    } else {
      throw UsageError{"only one FILE, not also '" + a + "'"};
    }
  }
  if (file.empty()) throw UsageError{"analyse needs FILE (see --help)"};

  AudioFileReader audio;
  std::string error;
  // Open's own message becomes the usage error, so a bad file and bad arguments are reported the
  // same way.
  if (!audio.Open(file, error)) throw UsageError{error};

  vdj::SoundToLight stl;
  stl.ApplySettings(settings);
  // Gate and visibility are set after ApplySettings, so no --set value can undo them.
  stl.Analyser().Controls().Gate = true;
  stl.beatManagerVisible = true;
  nlohmann::json beats = nlohmann::json::array();
  // Each beat is recorded as [buffer index, band] as the callback reports it during Bufferfull.
  stl.onBandBeat = [&](std::int64_t b, int band) { beats.push_back({b, band}); };
  stl.Beats().ImgButtonAudioLiveClick();

  nlohmann::json averages = nlohmann::json::array(), tempos = nlohmann::json::array();
  nlohmann::json confidences = nlohmann::json::array();
  // Starting values are taken before any audio, so the lists hold only changes and never the
  // initial value.
  int average = stl.Beats().AverageBpm10(), tempo = stl.Beats().TrackerBpm10();
  int confidence = stl.Beats().TrackerConfidence();
  // The array holds uint8_t, so sizeof buf is the sample count ReadBuffer expects.
  std::uint8_t buf[vdj::kAudioBufferSamples];
  std::int64_t b = 0;
  // ReadBuffer drops a partial last buffer, so a file shorter than one buffer gives "buffers": 0
  // and empty lists.
  while (audio.ReadBuffer(buf, sizeof buf)) {
    // The third argument is the sample count at this buffer's end: for b = 2 it is 3 *
    // kAudioBufferSamples.
    stl.Bufferfull(buf, b, (b + 1) * vdj::kAudioBufferSamples);
    // The assignment inside the push stores the new value, so each change is listed once, at the
    // buffer that made it.
    if (stl.Beats().AverageBpm10() != average) averages.push_back({b, average = stl.Beats().AverageBpm10()});
    if (stl.Beats().TrackerBpm10() != tempo) tempos.push_back({b, tempo = stl.Beats().TrackerBpm10()});
    if (stl.Beats().TrackerConfidence() != confidence)
      confidences.push_back({b, confidence = stl.Beats().TrackerConfidence()});
    ++b;
  }

  nlohmann::json out;
  // b is the number of whole buffers analysed.
  out["buffers"] = b;
  out["beats"] = std::move(beats);
  out["DetectedBpm10"] = stl.Beats().DetectedBpm10();
  out["AudioBpm10"] = stl.Beats().AudioBpm10();
  out["AverageBpm10"] = stl.Beats().AverageBpm10();
  out["TempoBpm10"] = stl.Beats().TrackerBpm10();
  out["gain"] = stl.Analyser().GainPosition();
  out["averages"] = std::move(averages);
  out["tempos"] = std::move(tempos);
  out["TempoConfidence"] = stl.Beats().TrackerConfidence();
  out["confidences"] = std::move(confidences);
  std::cout << out.dump() << "\n";
  return 0;
}

// A namespace-scope object, so it is constructed during static initialisation, before main runs.
const Register reg("analyse", "run a recording through the beat detection and tempo tracker and print beats and tempo", RunAnalyse);

}  // namespace
}  // namespace vdjtool
