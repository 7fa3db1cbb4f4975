# Shared by the scripts that run the real console under Xvfb (benchmarks, manual pictures).
# Source it; it defines functions only.

# vdj_install_missing PACKAGE... : installs the Debian packages that are not installed yet.
vdj_install_missing() {
  local need=() p SUDO=""
  for p in "$@"; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || need+=("$p"); done
  [ ${#need[@]} -eq 0 ] && return 0
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}" >/dev/null
}

# vdj_start_xvfb :N : a 1600x1000 X server on display :N, exported as DISPLAY; its pid in $xvfb.
vdj_start_xvfb() {
  export DISPLAY=$1
  Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
}

# vdj_program_copy BUILD WORK : the program folder of BUILD copied to WORK/prog, with settings,
# registry and runtime folders of its own below WORK, and a line input read from a file of silence
# as a DJ's machine has one (capture stays off): without any, the start shows a message box.
vdj_program_copy() {
  local build=$1 work=$2 f
  mkdir -p "$work/prog"
  for f in VeltranoDJ vdj-tool Bin Plugin Project Device Visualiser; do
    [ -e "$build/$f" ] && cp -a "$build/$f" "$work/prog/"
  done
  export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
  mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/alsa" && chmod 700 "$XDG_RUNTIME_DIR"
  head -c 4410000 /dev/zero | tr '\0' '\200' >"$work/silence.raw"
  cat >"$XDG_CONFIG_HOME/alsa/asoundrc" <<ALSA
pcm.linein {
    type file
    slave.pcm "null"
    file "/dev/null"
    infile "$work/silence.raw"
    format "raw"
    hint { show on description "Line input" }
}
ALSA
}
