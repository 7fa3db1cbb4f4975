#!/usr/bin/env bash
# The console's options: --help lists them without a display, a wrong option ends with a hint,
# a folder without a project is refused before any window opens.
set -euo pipefail
program_dir=$1
unset DISPLAY
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d) XDG_CONFIG_HOME=$(mktemp -d)
empty=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$empty"' EXIT

help=$(timeout 10 "$program_dir/VeltranoDJ" --help)
for option in --run "--folder DIR" "--project N" --help; do
  grep -q -- "$option" <<<"$help" || { echo "--help does not name $option"; exit 1; }
done

set +e
out=$(timeout 10 "$program_dir/VeltranoDJ" --nonsense 2>&1); rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "unknown option ended with $rc"; exit 1; }
grep -q "unknown option: --nonsense" <<<"$out" || { echo "no reason given: $out"; exit 1; }

set +e
out=$(timeout 20 "$program_dir/VeltranoDJ" --run --folder "$empty" 2>&1); rc=$?
set -e
[ "$rc" -eq 1 ] || { echo "folder without a project ended with $rc"; exit 1; }
grep -q "holds no project" <<<"$out" || { echo "no reason given: $out"; exit 1; }
[ -z "$(ls -A "$empty")" ] || { echo "something was written into $empty"; exit 1; }
echo "options listed, mistakes refused"
