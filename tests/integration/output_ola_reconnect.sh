#!/usr/bin/env bash
# The ola plug-in outlives its daemon: the engine keeps ticking while olad is gone, and the universe is
# delivered again once olad is back.
set -euo pipefail
. "$(dirname "$0")/lib/ola_rig.sh"
rig_init "${1:?usage: output_ola_reconnect.sh PROGRAM_DIR}"
rig_make_show
printf '[output]\nuniverse=3\n' >"$RIG_PLUGIN_INI/ola.ini"
rig_use_plugins ola
"$RIG_TOOL" engine --project "$RIG_PROJECT" --state "$RIG_STATE" --ticks 5 | json_channels universe >"$RIG_TMP/expected"

# Started before the daemon: the plug-in must wait for it without holding the engine up.
rig_ns "$RIG_TOOL" engine --project "$RIG_PROJECT" --state "$RIG_STATE" --ticks 20000 --realtime \
  --plugins "$RIG_TMP/plugins" >"$RIG_TMP/run.json" 2>"$RIG_TMP/run.err" &
RIG_TOOL_PID=$!
sleep 0.5
rig_start_olad
rig_wait_universe 3 "$RIG_TMP/expected" || rig_fail "the plug-in did not find the daemon that started later"

rig_stop_olad
kill -0 "$RIG_TOOL_PID" 2>/dev/null || rig_fail "vdj-tool ended when the daemon stopped"
sleep 1
rig_start_olad
rig_wait_universe 3 "$RIG_TMP/expected" || rig_fail "the plug-in did not reconnect to the restarted daemon"

status=0
wait "$RIG_TOOL_PID" || status=$?
RIG_TOOL_PID=""
[ "$status" -eq 0 ] || { cat "$RIG_TMP/run.err" >&2; rig_fail "vdj-tool ended with $status"; }
json_channels universe <"$RIG_TMP/run.json" | cmp -s - "$RIG_TMP/expected" || rig_fail "vdj-tool printed another universe"
grep -q "no OLA daemon" "$RIG_TMP/run.err" || rig_fail "the missing daemon was not reported"
echo "1 passed, 0 failed"
