#!/usr/bin/env bash
# Sound-to-light on real music at default settings: seconds to the first beat, and seconds until the beat
# average (AverageBpm10), the tempo tracker (TempoBpm10) and `aubio tempo` hold a tempo within 0.5 BPM.
# Material: LMMS demo projects rendered once into BUILD_DIR/bench_tracks (each states its tempo), excerpts
# from their 65th beat at -1 and -20 dBFS peak, and drum loops from hydrogen-drumkits.
# Usage: run_tempo_bench.sh BUILD_DIR [NAME_PART]  (installs lmms and aubio-tools when missing)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$(dirname "$0")/../scripts/lib/xvfb_console.sh"
vdj_install_missing lmms aubio-tools sox hydrogen-drumkits
tracks=$build/bench_tracks
mkdir -p "$tracks"
demos=/usr/share/lmms/projects/demos
for p in Shovon-ProgressiveHousePluckDemo Oglsdl-Dr8v2 StrictProduction-DearJonDoe Jousboxx-BuzzerBeater \
         Alf42red-Mauiwowi Momo64-esp Skiessi/Skiessi-C64 EsoXLB-CPU Impulslogik-Zen TameAnderson-MakeMe; do
  name=$(basename "$p")
  [ -s "$tracks/$name.wav" ] && continue
  src=$(ls "$demos/$p".mmp* | head -1)
  echo "rendering $name" >&2
  # --allowroot only matters as root; lmms needs no display for rendering.
  QT_QPA_PLATFORM=offscreen lmms --allowroot -r "$src" -o "$tracks/$name.wav" -f wav -s 44100 >/dev/null 2>&1
done
exec python3 "$here/tempo_bench.py" "$build" "$tracks" "${2:-}"
