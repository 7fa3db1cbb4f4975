#!/usr/bin/env bash
# How fast the tempo tracker follows real music: after the music starts, after a crossfade into a track 4 BPM
# slower and after a +3 % pitch nudge, and the seconds to the first beat at -30, -20 and 0 dBFS peak.
# Material: LMMS demo projects (BUILD_DIR/bench_tracks, shared with run_tempo_bench.sh) and Hydrogen demo
# songs (BUILD_DIR/bench_tracks/h2), rendered once; prints a Markdown table.
# Usage: run_tempo_follow_bench.sh BUILD_DIR [NAME_PART]  (installs lmms and hydrogen when missing)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$(dirname "$0")/../scripts/lib/xvfb_console.sh"
vdj_install_missing lmms hydrogen sox
tracks=$build/bench_tracks
mkdir -p "$tracks/h2"
demos=/usr/share/lmms/projects/demos
for p in Oglsdl-Dr8v2 Jousboxx-BuzzerBeater Impulslogik-Zen TameAnderson-MakeMe Saber-FinalStep \
         Thomasso-AxeFromThe80s Oglsdl-PpTrip Shovon-ProgressiveHousePluckDemo StrictProduction-DearJonDoe \
         Alf42red-Mauiwowi CapDan/CapDan-TwilightArea-OriginalByAlf42red Socceroos-Progress; do
  name=$(basename "$p")
  [ -s "$tracks/$name.wav" ] && continue
  src=$(ls "$demos/$p".mmp* | head -1)
  echo "rendering $name" >&2
  # --allowroot only matters as root; lmms needs no display for rendering.
  QT_QPA_PLATFORM=offscreen lmms --allowroot -r "$src" -o "$tracks/$name.part.wav" -f wav -s 44100 >/dev/null 2>&1
  mv "$tracks/$name.part.wav" "$tracks/$name.wav"
done
for song in /usr/share/hydrogen/data/demo_songs/*.h2song; do
  name=$(basename "$song" .h2song)
  [ -s "$tracks/h2/$name.wav" ] && continue
  echo "rendering $name" >&2
  h2cli -s "$song" -o "$tracks/h2/$name.part.wav" -r 44100 -b 16 >/dev/null 2>&1
  mv "$tracks/h2/$name.part.wav" "$tracks/h2/$name.wav"
done
exec python3 "$here/tempo_follow_bench.py" "$build/vdj-tool analyse" "$tracks" "${2:-}"
