#!/usr/bin/env bash
# A second start of the console ends at once and leaves the first one running.
set -euo pipefail
program_dir=$1
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
first=""
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null && wait "$first" 2>/dev/null || true
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT

"$program_dir/VeltranoDJ" &
first=$!
for _ in $(seq 200); do
  compgen -G "$XDG_RUNTIME_DIR/VeltranoDJ-*.sock" >/dev/null && break
  sleep 0.05
done
compgen -G "$XDG_RUNTIME_DIR/VeltranoDJ-*.sock" >/dev/null || { echo "first instance did not come up"; exit 1; }

set +e
timeout 10 "$program_dir/VeltranoDJ"
rc=$?
set -e
if [ "$rc" -ne 0 ]; then echo "second start did not end cleanly (exit $rc)"; exit 1; fi
kill -0 "$first" || { echo "first instance is gone"; exit 1; }
echo "second start ended; first instance still runs"
