# Shared by the output integration tests: OLA's daemon in a private network namespace, a show to emit.
# Source it, then call rig_init; everything is removed on exit, also on failure.

rig_fail() {
  echo "FAIL: $*" >&2
  if [ -n "${RIG_TMP:-}" ] && [ -f "$RIG_TMP/olad.log" ]; then
    echo "--- olad log (last 30 lines)" >&2
    tail -n 30 "$RIG_TMP/olad.log" >&2
  fi
  exit 1
}

rig_cleanup() {
  set +e
  [ -n "${RIG_TOOL_PID:-}" ] && kill "$RIG_TOOL_PID" 2>/dev/null && wait "$RIG_TOOL_PID" 2>/dev/null
  rig_stop_olad
  [ -n "${RIG_NS:-}" ] && ip netns del "$RIG_NS" 2>/dev/null
  [ -n "${RIG_TMP:-}" ] && rm -rf "$RIG_TMP"
}

# rig_init PROGRAM_DIR: checks the programs, makes the namespace and the folders.
rig_init() {
  RIG_PROGRAM_DIR=$(cd "$1" && pwd)
  RIG_TOOL="$RIG_PROGRAM_DIR/vdj-tool"
  [ "$(id -u)" -eq 0 ] || rig_fail "needs root for the network namespace"
  local top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
  for cmd in olad curl ip setpriv; do
    command -v "$cmd" >/dev/null || "$top/scripts/install-deps.sh" || rig_fail "cannot install $cmd"
    command -v "$cmd" >/dev/null || rig_fail "$cmd is missing"
  done
  [ -x "$RIG_TOOL" ] || rig_fail "no vdj-tool in $RIG_PROGRAM_DIR"

  RIG_TMP=$(mktemp -d /tmp/vdj_output_test.XXXXXX)
  chmod 755 "$RIG_TMP"
  trap rig_cleanup EXIT
  RIG_NS="vdjout$$"
  ip netns add "$RIG_NS" || rig_fail "cannot create network namespace $RIG_NS"
  rig_ns ip link set lo up
  # OLA's E1.31 plug-in will not bind to loopback: give it a bridge without ports.
  rig_ns ip link add br0 type bridge
  rig_ns ip addr add 127.0.1.1/32 dev br0
  rig_ns ip link set br0 up

  RIG_OLA_CONF="$RIG_TMP/ola"
  mkdir -p "$RIG_OLA_CONF"
  printf 'enabled = true\nip = 127.0.0.1\nuse_loopback = true\n' >"$RIG_OLA_CONF/ola-artnet.conf"
  printf 'enabled = true\nip = 127.0.1.1\n' >"$RIG_OLA_CONF/ola-e131.conf"
  # Art-Net input port 0 -> universe 1 (port-address 1); E1.31 input port 0 -> universe 2 (sACN universe 2);
  # the dummy output port -> universe 3, so that the universe outlives each client connection.
  printf '2-1-I-0 = 1\n11-1-I-0 = 2\n1-1-O-0 = 3\n' >"$RIG_OLA_CONF/ola-port.conf"
  echo "enabled = true" >"$RIG_OLA_CONF/ola-dummy.conf"
  for p in espnet ftdidmx gpio karate kinet milinst opendmx openpixelcontrol osc pathport renard \
    sandnet shownet spi stageprofi uartdmx usbdmx usbserial; do
    echo "enabled = false" >"$RIG_OLA_CONF/ola-$p.conf"
  done
  chown -R olad "$RIG_OLA_CONF"

  export XDG_CONFIG_HOME="$RIG_TMP/config"
  RIG_PLUGIN_INI="$XDG_CONFIG_HOME/VeltranoDJ/plugins"
  mkdir -p "$RIG_PLUGIN_INI" "$RIG_TMP/plugins"
}

rig_ns() { ip netns exec "$RIG_NS" "$@"; }

rig_start_olad() {
  # ip netns exec and setpriv both exec, so $! is olad itself.
  ip netns exec "$RIG_NS" setpriv --reuid=olad --regid=nogroup --clear-groups \
    olad -c "$RIG_OLA_CONF" -l 3 --no-register-with-dns-sd >>"$RIG_TMP/olad.log" 2>&1 &
  RIG_OLAD_PID=$!
  for _ in $(seq 1 100); do
    rig_ns curl -s -o /dev/null http://127.0.0.1:9090/json/server_stats && return 0
    kill -0 "$RIG_OLAD_PID" 2>/dev/null || rig_fail "olad ended at start"
    sleep 0.1
  done
  rig_fail "olad did not answer within 10 s"
}

rig_stop_olad() {
  [ -n "${RIG_OLAD_PID:-}" ] || return 0
  kill "$RIG_OLAD_PID" 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$RIG_OLAD_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$RIG_OLAD_PID" 2>/dev/null || true
  wait "$RIG_OLAD_PID" 2>/dev/null || true
  RIG_OLAD_PID=""
}

# rig_use_plugins NAME...: the shipped plug-ins for the run, in a folder of their own.
rig_use_plugins() {
  rm -f "$RIG_TMP/plugins"/*
  local p
  for p in "$@"; do
    [ -f "$RIG_PROGRAM_DIR/Plugin/$p.so" ] || rig_fail "plug-in $p.so was not built"
    ln -s "$RIG_PROGRAM_DIR/Plugin/$p.so" "$RIG_TMP/plugins/$p.so"
  done
}

# Little-endian writes into the project file.
put_i32() {
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($3 & 255)) $((($3 >> 8) & 255)) $((($3 >> 16) & 255)) \
    $((($3 >> 24) & 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
put_u8() { printf "$(printf '\\x%02x' "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# rig_make_show: a project with 24 group-1 sliders and 4 switch channels, and a state that lights them.
rig_make_show() {
  RIG_PROJECT="$RIG_TMP/Device.dat"
  RIG_STATE="$RIG_TMP/state.json"
  truncate -s 8661096 "$RIG_PROJECT"
  local i levels=""
  for i in $(seq 1 24); do
    local rec=$((7683252 + 52 * (i - 1)))
    put_i32 "$RIG_PROJECT" $((rec + 20)) $((20 * i + 3))  # slider i on channel 23, 43, ..., 483
    put_u8 "$RIG_PROJECT" $((rec + 40)) 1
    levels="$levels${levels:+,}$(((10 * i + 5) * 100))"
  done
  # Switch channels: on values 255 (ch 500), 128 (ch 512), 7 (ch 1); off value 99 (ch 300).
  local k ch on off
  for k in 1 2 3 4; do
    local rec=$((8660176 + 92 * (k - 1)))
    case $k in 1) ch=500 on=255 off=0 ;; 2) ch=512 on=128 off=0 ;; 3) ch=1 on=7 off=0 ;; 4) ch=300 on=0 off=99 ;; esac
    put_i32 "$RIG_PROJECT" $((rec + 72)) "$ch"
    put_i32 "$RIG_PROJECT" $((rec + 76)) "$on"
    put_i32 "$RIG_PROJECT" $((rec + 80)) "$off"
  done
  printf '{"StandbyOn": 0, "SwitchState": [1, 1, 1, 0], "GroupOn": [1, 0, 0], "GroupFade": [0, 0, 0],
"SliderLevel100": [%s]}\n' "$levels" >"$RIG_STATE"
}

# Channel values 1..512, one per line, from a JSON array called NAME in the text on stdin.
json_channels() {
  grep -o "\"$1\": *\[[^]]*\]" | head -n 1 | sed 's/.*\[//; s/\]//' | tr -d ' ' | tr ',' '\n' | grep -v '^$' |
    awk '{v[NR]=$1} END {for (i = 1; i <= 512; i++) print (i in v ? v[i] : 0)}'
}

# rig_universe U: what OLA holds in universe U, as json_channels lines.
rig_universe() { rig_ns curl -s "http://127.0.0.1:9090/get_dmx?u=$1" | json_channels dmx; }

# rig_wait_universe U EXPECTED_FILE: polls OLA (at most 15 s) until universe U equals the file.
rig_wait_universe() {
  for _ in $(seq 1 150); do
    rig_universe "$1" >"$RIG_TMP/got.$1"
    cmp -s "$RIG_TMP/got.$1" "$2" && return 0
    sleep 0.1
  done
  echo "universe $1 differs from what the engine computed (line = channel: got, expected):" >&2
  diff "$RIG_TMP/got.$1" "$2" | head -n 20 >&2
  return 1
}
