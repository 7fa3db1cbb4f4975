#!/usr/bin/env bash
# CPU share and context switches of the whole console under Xvfb, with the demo show running its
# chases ("Start show", standby off), beside QLC+ running a chaser of its sample workspace, measured
# in the same run the same way (/proc: user + system time of all threads, switches of all threads).
# Usage: run_console_cpu.sh BUILD_DIR [SECONDS]   (installs qlcplus, xdotool, xvfb, x11-apps, netpbm when missing;
# VDJ_SHOT=FILE.png keeps a screenshot of the running show, VDJ_PERF=FILE a perf profile of the console)
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
work=$(mktemp -d)
cleanup() {
  for p in ${console:-} ${qlc:-} ${xvfb:-}; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/../scripts/lib/xvfb_console.sh"
vdj_install_missing qlcplus xdotool xvfb x11-apps netpbm
vdj_start_xvfb :97

# Sums user+system ticks and context switches over every thread of a process.
sample() {
  local pid=$1 ticks=0 cs=0
  read -r -a f < <(sed 's/.*) //' "/proc/$pid/stat")
  ticks=$((f[11] + f[12]))
  for s in /proc/"$pid"/task/*/status; do
    cs=$((cs + $(awk '/ctxt_switches/ {n += $2} END {print n}' "$s" 2>/dev/null || echo 0)))
  done
  echo "$ticks $cs"
}

measure() {  # pid name -> "name cpu% cs/s"
  local pid=$1 name=$2 hz
  hz=$(getconf CLK_TCK)
  read -r t0 c0 < <(sample "$pid")
  local start=$(date +%s.%N)
  sleep "$seconds"
  read -r t1 c1 < <(sample "$pid")
  local end=$(date +%s.%N)
  python3 -c "
import sys
t0,t1,c0,c1,hz,a,b=map(float,sys.argv[1:8])
el=b-a
print('%-12s %6.2f %% of one core   %7.0f context switches/s   (%.0f s)' % (sys.argv[8], 100*(t1-t0)/hz/el, (c1-c0)/el, el))
" "$t0" "$t1" "$c0" "$c1" "$hz" "$start" "$end" "$name"
}

# ---- the console: its own program folder copy, settings and registry in the work folder ----
vdj_program_copy "$build" "$work"
demo="$work/prog/Project/ProjectData - Demo"
"$work/prog/VeltranoDJ" --run --folder "$demo" >"$work/console.log" 2>&1 &
console=$!
main=""
for _ in $(seq 200); do
  main=$(xdotool search --onlyvisible --name "Veltrano DJ-24 -" 2>/dev/null | while read -r w; do
           g=$(xdotool getwindowgeometry "$w" | awk '/Geometry/ {print $2}'); [ "${g%x*}" -ge 1200 ] && echo "$w"; done | head -1) || true
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || { echo "the console's main window did not appear"; cat "$work/console.log"; exit 1; }
sleep 3
# Standby off and function key 1, "Start show" (positions in the main window; override if the layout moves).
xdotool windowactivate --sync "$main" 2>/dev/null || true
read -r wx wy < <(xdotool getwindowgeometry "$main" | awk -F'[ ,]+' '/Position/ {print $3, $4}')
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; sleep 0.3; }
click "${VDJ_STANDBY_X:-730}" "${VDJ_STANDBY_Y:-192}"
click "${VDJ_FKEY1_X:-235}" "${VDJ_FKEY1_Y:-172}"
if [ -n "${VDJ_SHOT:-}" ]; then xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$VDJ_SHOT"; fi
sleep 2
# VDJ_PERF=FILE: a call-graph profile of the console over the measured time (it adds its own load).
if [ -n "${VDJ_PERF:-}" ]; then perf record -q --call-graph "${VDJ_PERF_CALLGRAPH:-fp}" -F 999 -p "$console" -o "$VDJ_PERF" -- sleep "$seconds" >/dev/null 2>&1 & fi
ours=$(measure "$console" "VeltranoDJ")
echo "$ours"
kill "$console" 2>/dev/null || true
wait "$console" 2>/dev/null || true
console=""

# ---- QLC+: the sample workspace in operate mode, one chaser started through its web API ----
HOME=$work/qlchome qlcplus -o /usr/share/qlcplus/Sample.qxw -p -w -wp 9997 >"$work/qlc.log" 2>&1 &
qlc=$!
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/9997) 2>/dev/null && break; sleep 0.2; done
python3 - <<'PY'
import base64, os, socket
s = socket.create_connection(("127.0.0.1", 9997))
key = base64.b64encode(os.urandom(16)).decode()
s.send(("GET /qlcplusWS HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % key).encode())
s.recv(4096)
def send(text):
    data = text.encode(); mask = os.urandom(4)
    s.send(bytes([0x81, 0x80 | len(data)]) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))
send("QLC+API|setFunctionStatus|66|1")  # "SC Pulse Chaser"
s.close()
PY
sleep 3
theirs=$(measure "$qlc" "QLC+")
echo "$theirs"
python3 -c "
import sys
a = float(sys.argv[1].split()[1]); b = float(sys.argv[2].split()[1])
print('ratio VeltranoDJ / QLC+: %.1fx' % (a / b if b > 0 else float('inf')))
" "$ours" "$theirs"
