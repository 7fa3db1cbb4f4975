#!/usr/bin/env bash
# Art-Net frame rate, RSS and CPU of the real console (offscreen, demo show) without and during an OSC
# flood from loopback. Usage: run_osc_flood.sh BUILD_DIR [SECONDS] [BUNDLES/S] [MESSAGES/BUNDLE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec flock /tmp/vdj-peers.lock python3 "$here/osc_flood.py" "$(cd "$1" && pwd)" "${2:-10}" "${3:-4000}" "${4:-100}"
