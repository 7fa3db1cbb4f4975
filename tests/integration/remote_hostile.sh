#!/usr/bin/env bash
# Hostile peers against the real console's remote page: oversized and slow requests, idle connections,
# other sites' names and origins, raw WebSocket frames, a page that stops reading.
set -euo pipefail
program_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
exec python3 "$here/remote_hostile.py" "$program_dir"
