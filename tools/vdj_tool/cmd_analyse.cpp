// vdj-tool analyse: a WAV file through the sound-to-light analysis and the beat manager.
#include <cstdint>
#include <iostream>

#include <nlohmann/json.hpp>

#include "sound/sound_to_light.h"
#include "sound/wav_reader.h"
#include "subcommand.h"

namespace vdjtool {
namespace {

constexpr const char* kHelp =
    R"(usage: vdj-tool analyse FILE.wav [--set KEY=VALUE]...

Runs an 8-bit unsigned mono 44100 Hz WAV file buffer by buffer (1,024 samples)
through the console's band analysis and beat manager, with the beat manager
visible, audio on and the auto level's gate box on, and prints
  {"buffers": N, "beats": [[buffer, band], ...], "DetectedBpm10": T,
   "AudioBpm10": T, "gain": G}
KEY is a key of the settings section "AudioSetup": SCB1..SCB5, FQ11..FQ17,
FQ21..FQ27, CheckLedAnalog, AnalogLevel, ShowMode, CheckBoost, autoGain,
BandSel, ManBeat1..ManBeat4, AudioSource (0/1 for the boxes).
Convert other recordings with
  sox IN -r 44100 -c 1 -b 8 -e unsigned-integer OUT.wav
)";

int RunAnalyse(const Args& args) {
  std::string file;
  vdj::AudioSettings settings;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    } else if (a == "--set") {
      if (i + 1 >= args.size()) throw UsageError{"--set needs KEY=VALUE"};
      const std::string& kv = args[++i];
      const auto eq = kv.find('=');
      if (eq == std::string::npos || !vdj::SetAudioSettingByKey(settings, kv.substr(0, eq), kv.substr(eq + 1)))
        throw UsageError{"--set expects an \"AudioSetup\" KEY=NUMBER, not '" + kv + "'"};
    } else if (!a.empty() && a[0] == '-') {
      throw UsageError{"unknown option '" + a + "' (see --help)"};
    } else if (file.empty()) {
      file = a;
    } else {
      throw UsageError{"only one FILE.wav, not also '" + a + "'"};
    }
  }
  if (file.empty()) throw UsageError{"analyse needs FILE.wav (see --help)"};

  vdj::WavReader wav;
  std::string error;
  if (!wav.Open(file, error)) throw UsageError{error};

  vdj::SoundToLight stl;
  stl.ApplySettings(settings);
  stl.Analyser().Controls().Gate = true;
  stl.beatManagerVisible = true;
  nlohmann::json beats = nlohmann::json::array();
  stl.onBandBeat = [&](std::int64_t b, int band) { beats.push_back({b, band}); };
  stl.Beats().ImgButtonAudioLiveClick();

  std::uint8_t buf[vdj::kAudioBufferSamples];
  std::int64_t b = 0;
  while (wav.ReadBuffer(buf, sizeof buf)) {
    stl.Bufferfull(buf, b, (b + 1) * vdj::kAudioBufferSamples);
    ++b;
  }

  nlohmann::json out;
  out["buffers"] = b;
  out["beats"] = std::move(beats);
  out["DetectedBpm10"] = stl.Beats().DetectedBpm10();
  out["AudioBpm10"] = stl.Beats().AudioBpm10();
  out["gain"] = stl.Analyser().GainPosition();
  std::cout << out.dump() << "\n";
  return 0;
}

const Register reg("analyse", "run a WAV recording through the beat detection and print the beats", RunAnalyse);

}  // namespace
}  // namespace vdjtool
