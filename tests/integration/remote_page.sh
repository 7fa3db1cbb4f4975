#!/usr/bin/env bash
# The remote page in a real headless Chromium and OSC over UDP against the real console.
set -euo pipefail
program_dir=$1
command -v chromium >/dev/null || { echo "chromium is not installed (scripts/install-deps.sh)"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
exec python3 "$here/remote_page.py" "$program_dir"
