#!/usr/bin/env bash
# Screenshots of the main windows for the manual, taken from the real program with the demo show
# under Xvfb: docs/screens/*.png. Usage: scripts/manual_screenshots.sh BUILD_DIR
# (needs xvfb, xdotool, x11-apps and netpbm; installs them when missing)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
out=$top/docs/screens
work=$(mktemp -d)
cleanup() {
  for p in ${console:-} ${xvfb:-}; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

. "$top/scripts/lib/xvfb_console.sh"
vdj_install_missing xdotool xvfb x11-apps netpbm
vdj_start_xvfb :95
vdj_program_copy "$build" "$work"
mkdir -p "$out"

# window NAME-PATTERN MIN-WIDTH -> the id of a visible window of that name at least that wide
window() {
  local w="" g
  for _ in $(seq 300); do
    for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      g=$(xdotool getwindowgeometry "$w" | awk '/Geometry/ {print $2}')
      [ "${g%x*}" -ge "$2" ] && [ "${g%x*}" -lt 1600 ] && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  echo "no window \"$1\"" >&2
  return 1
}
# shot WINDOW-ID NAME [WIDTH]: the window as docs/screens/NAME.png, scaled down to WIDTH when wider.
# German pictures the manual does not show go to VDJ_REVIEW_DIR (for a look at every window) or nowhere.
review=${VDJ_REVIEW_DIR:-$work/review}
mkdir -p "$review"
shot() {
  local file="$out/$2.png" width=${3:-0}
  case $2 in *_de) [ "$2" = setup_panel_de ] || file="$review/$2.png" ;; esac
  if [ "$width" -gt 0 ]; then
    xwd -id "$1" -silent | xwdtopnm 2>/dev/null | pnmscale -xsize "$width" 2>/dev/null | pnmtopng -compression 9 >"$file"
  else
    xwd -id "$1" -silent | xwdtopnm 2>/dev/null | pnmtopng -compression 9 >"$file"
  fi
  echo "$file"
}
click() {  # x y in the main window
  xdotool mousemove $((wx + $1)) $((wy + $2)); sleep 0.2; xdotool click 1; sleep "${3:-1}"
}

demo="$work/prog/Project/ProjectData - Demo"
# The welcome window as a new user sees it, with the demo folder chosen.
"$work/prog/VeltranoDJ" --folder "$demo" >"$work/welcome.log" 2>&1 &
console=$!
sleep 1
w=$(window "" 500) && sleep 3 && shot "$w" welcome
kill "$console" 2>/dev/null || true
wait "$console" 2>/dev/null || true

for language in en de; do
suffix=""
if [ "$language" = de ]; then
  suffix=_de
  "$work/prog/vdj-tool" datafile write "$demo/VeltranoDJ.dat" StartSection Language --int 2
fi
"$work/prog/VeltranoDJ" --run --folder "$demo" >"$work/console.log" 2>&1 &
console=$!
main=$(window "Veltrano DJ-24 -" 1200) || { cat "$work/console.log"; exit 1; }
sleep 3
xdotool windowactivate --sync "$main" 2>/dev/null || true
read -r wx wy < <(xdotool getwindowgeometry "$main" | awk -F'[ ,]+' '/Position/ {print $3, $4}')
click 730 192      # standby off
click 235 172 3    # function key 1, "Start show"
shot "$main" main_window$suffix 1000
click 142 40 2     # the program editor
shot "$main" program_editor$suffix 1000
click 276 40 2     # the set-up panel
shot "$main" setup_panel$suffix 1000
click 73 40 1      # back to the faders
click 213 40 2     # the audio control dialog
for w in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
  [ "$w" = "$main" ] && continue
  g=$(xdotool getwindowgeometry "$w" | awk '/Geometry/ {print $2}')
  if [ "${g%x*}" -ge 250 ] && [ "${g%x*}" -lt 1200 ]; then shot "$w" audio_dialog$suffix; break; fi
done
kill "$console" 2>/dev/null || true
wait "$console" 2>/dev/null || true
console=""
done
