#!/usr/bin/env bash
# vdj-tool engine emits through the artnet, e131 and ola plug-ins at once; OLA's daemon must hold the
# universe the engine computed: Art-Net on universe 1, sACN unicast on 2, the OLA client on 3.
set -euo pipefail
. "$(dirname "$0")/lib/ola_rig.sh"
rig_init "${1:?usage: output_plugins_ola.sh PROGRAM_DIR}"
rig_make_show
rig_start_olad

printf '[output]\naddress=127.0.0.1\nuniverse=1\n' >"$RIG_PLUGIN_INI/artnet.ini"
printf '[output]\naddress=127.0.0.1\nuniverse=2\nsource_name=VeltranoDJ test\n' >"$RIG_PLUGIN_INI/e131.ini"
printf '[output]\nuniverse=3\n' >"$RIG_PLUGIN_INI/ola.ini"
rig_use_plugins artnet e131 ola

# What the engine computes, without plug-ins: the reference.
"$RIG_TOOL" engine --project "$RIG_PROJECT" --state "$RIG_STATE" --ticks 5 | json_channels universe >"$RIG_TMP/expected"
nonzero=$(grep -vc '^0$' "$RIG_TMP/expected" || true)
[ "$nonzero" -ge 27 ] || rig_fail "the test show lights only $nonzero channels"

rig_ns "$RIG_TOOL" engine --project "$RIG_PROJECT" --state "$RIG_STATE" --ticks 8000 --realtime \
  --plugins "$RIG_TMP/plugins" >"$RIG_TMP/run.json" 2>"$RIG_TMP/run.err" &
RIG_TOOL_PID=$!

ok=1
rig_wait_universe 1 "$RIG_TMP/expected" || { echo "Art-Net (universe 1) failed" >&2; ok=0; }
rig_wait_universe 2 "$RIG_TMP/expected" || { echo "sACN (universe 2) failed" >&2; ok=0; }
rig_wait_universe 3 "$RIG_TMP/expected" || { echo "OLA client (universe 3) failed" >&2; ok=0; }
[ "$ok" -eq 1 ] || { cat "$RIG_TMP/run.err" >&2; rig_fail "OLA did not receive the engine's universe"; }

status=0
wait "$RIG_TOOL_PID" || status=$?
RIG_TOOL_PID=""
[ "$status" -eq 0 ] || { cat "$RIG_TMP/run.err" >&2; rig_fail "vdj-tool engine --plugins ended with $status"; }
json_channels universe <"$RIG_TMP/run.json" | cmp -s - "$RIG_TMP/expected" || rig_fail "vdj-tool printed another universe"
for p in artnet e131 ola; do
  grep -q "plug-in $p " "$RIG_TMP/run.err" || rig_fail "$p was not loaded: $(cat "$RIG_TMP/run.err")"
done

# A run of three ticks takes far less than a frame period: only the flush at the end can carry the new
# values (switch 4 on sends 0 instead of 99 on channel 300) to the wire.
sed 's/"SwitchState": \[1, 1, 1, 0\]/"SwitchState": [1, 1, 1, 1]/' "$RIG_STATE" >"$RIG_TMP/state2.json"
"$RIG_TOOL" engine --project "$RIG_PROJECT" --state "$RIG_TMP/state2.json" | json_channels universe >"$RIG_TMP/expected2"
cmp -s "$RIG_TMP/expected" "$RIG_TMP/expected2" && rig_fail "the second state changes nothing"
rig_ns "$RIG_TOOL" engine --project "$RIG_PROJECT" --state "$RIG_TMP/state2.json" --ticks 3 \
  --plugins "$RIG_TMP/plugins" >"$RIG_TMP/short.json" 2>"$RIG_TMP/short.err" || {
  cat "$RIG_TMP/short.err" >&2
  rig_fail "the short vdj-tool engine --plugins run failed"
}
json_channels universe <"$RIG_TMP/short.json" | cmp -s - "$RIG_TMP/expected2" || rig_fail "vdj-tool printed another universe"
rig_wait_universe 1 "$RIG_TMP/expected2" || rig_fail "the Art-Net flush did not arrive"
rig_wait_universe 3 "$RIG_TMP/expected2" || { cat "$RIG_TMP/short.err" >&2; rig_fail "the OLA client flush did not arrive"; }

# sACN's default, multicast to 239.255.0.2, reaches OLA through the bridge (looped back to its member).
rig_ns ip route add 239.255.0.0/16 dev br0
printf '[output]\nuniverse=2\nsource_name=VeltranoDJ multicast\n' >"$RIG_PLUGIN_INI/e131.ini"
rig_use_plugins e131
rig_ns "$RIG_TOOL" engine --project "$RIG_PROJECT" --state "$RIG_TMP/state2.json" --ticks 6000 --realtime \
  --plugins "$RIG_TMP/plugins" >/dev/null 2>"$RIG_TMP/multicast.err" &
RIG_TOOL_PID=$!
rig_wait_universe 2 "$RIG_TMP/expected2" || { cat "$RIG_TMP/multicast.err" >&2; rig_fail "multicast sACN did not arrive"; }
wait "$RIG_TOOL_PID" || rig_fail "the multicast run failed"
RIG_TOOL_PID=""
echo "1 passed, 0 failed"
