#!/usr/bin/env bash
# An OSC flood against the real console: its Art-Net output keeps its frame rate and the page answers.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec python3 "$here/osc_flood.py" "$1"
