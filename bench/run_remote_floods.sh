#!/usr/bin/env bash
# The real console under hostile remote-page floods: Art-Net frame rate at a UDP receiver, RSS and CPU
# of the console per flood, and how many PIN guesses get through. Usage: run_remote_floods.sh BUILD_DIR [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec flock /tmp/vdj-peers.lock python3 "$here/remote_floods.py" "$(cd "$1" && pwd)" "${2:-10}"
