#!/usr/bin/env bash
# Steps of the real console against the true beat grid of real music played in real time: for every
# track, in "Beat BPM" and in "Beat Audio", the median and spread of the step offsets over 30 s and the
# seconds from "Start show" until the steps follow the music. Tracks: demo songs of hydrogen and lmms,
# rendered once into BUILD_DIR/test_tracks (their tempo from the song file, the render starts on beat 1).
# Usage: run_beat_phase_bench.sh BUILD_DIR [NAME_PART]   (installs hydrogen, lmms and sox when missing)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/lib/xvfb_console.sh"
vdj_install_missing hydrogen lmms sox
exec python3 "$here/beat_phase_bench.py" "$build" "${2:-}"
