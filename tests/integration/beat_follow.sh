#!/usr/bin/env bash
# The demo show follows real music out of the box, on the beat: a rendered house track (lmms demo) played in
# real time into the console's line input, the steps read from the Art-Net frames.
set -euo pipefail
program_dir=$1
for tool in lmms sox soxi; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh)"; exit 1; }
done
here=$(cd "$(dirname "$0")" && pwd)
exec python3 "$here/beat_follow.py" "$program_dir"
