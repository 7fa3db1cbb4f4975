#!/usr/bin/env bash
# Press-to-engine latency of the remote page (headless Chromium) and of OSC (UDP), against the real
# console with the demo show. Usage: run_remote_latency.sh BUILD_DIR [PRESSES]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec flock /tmp/vdj-peers.lock python3 "$here/remote_latency.py" "$(cd "$1" && pwd)" "${2:-300}"
