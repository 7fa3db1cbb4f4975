#!/usr/bin/env bash
# Beat-to-light latency with a drum loop played in real time through PulseAudio (null sink) and
# captured from its monitor by ALSA's "pulse" device. Needs: pulseaudio pulseaudio-utils
# libasound2-plugins sox hydrogen-drumkits.  Usage: run_audio_latency.sh BUILD_DIR [BPM10]
set -euo pipefail
build=$(cd "$1" && pwd)
bpm10=${2:-1280}
work=$(mktemp -d)
trap 'kill "${pa:-0}" 2>/dev/null || true; kill "${play:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

cat > "$work/custom.pa" <<PA
load-module module-null-sink sink_name=test_sink rate=44100 channels=2
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/native
set-default-sink test_sink
set-default-source test_sink.monitor
PA
chmod 777 "$work"
if [ "$(id -u)" = 0 ]; then
  pulseaudio --system --disallow-exit --exit-idle-time=-1 -n -F "$work/custom.pa" >"$work/pa.log" 2>&1 &
else
  pulseaudio --disallow-exit --exit-idle-time=-1 -n -F "$work/custom.pa" >"$work/pa.log" 2>&1 &
fi
pa=$!
export PULSE_SERVER=unix:$work/native
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done

python3 - "$work/loop.wav" "$bpm10" <<'PY'
import subprocess, sys, struct, wave
kit = "/usr/share/hydrogen/data/drumkits/ElectricEmpireKit/"
out, bpm10 = sys.argv[1], int(sys.argv[2])
kick = subprocess.run(["sox", kit + "EE_Kick_Hard_1.flac", "-t", "raw", "-r", "44100", "-c", "1", "-b", "16",
                       "-e", "signed", "-"], capture_output=True, check=True).stdout
k = struct.unpack("<%dh" % (len(kick) // 2), kick)
n = 44100 * 40
mix = [0] * n
beat = 44100 * 600 / bpm10
i = 0
while i * beat < n:
    s = int(i * beat)
    for j, v in enumerate(k[: n - s]):
        mix[s + j] += v
    i += 1
peak = max(1, max(abs(v) for v in mix))
with wave.open(out, "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(struct.pack("<%dh" % n, *[int(v * 30000 / peak) for v in mix]))
PY
paplay -d test_sink "$work/loop.wav" &
play=$!
"$build/bench/audio_latency" pulse 30
