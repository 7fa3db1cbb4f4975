# Shared by the USB plug-in tests: a show from ola_rig.sh's helpers, the plug-in alone in a folder, a pty driver.
. "$(dirname "${BASH_SOURCE[0]}")/ola_rig.sh"

# usb_rig_run PROGRAM_DIR PLUGIN: the pty test, then a missing FTDI device must be reported and retried.
usb_rig_run() {
  RIG_PROGRAM_DIR=$(cd "$1" && pwd)
  RIG_TOOL="$RIG_PROGRAM_DIR/vdj-tool"
  local plugin=$2
  [ -x "$RIG_TOOL" ] || rig_fail "no vdj-tool in $RIG_PROGRAM_DIR"
  RIG_TMP=$(mktemp -d /tmp/vdj_usb_test.XXXXXX)
  trap 'rm -rf "$RIG_TMP"' EXIT
  export XDG_CONFIG_HOME="$RIG_TMP/config"
  RIG_PLUGIN_INI="$XDG_CONFIG_HOME/VeltranoDJ/plugins"
  mkdir -p "$RIG_PLUGIN_INI" "$RIG_TMP/plugins"
  rig_make_show
  rig_use_plugins "$plugin"
  printf '[output]\ndevice=%s\n' "$RIG_TMP/ttyDMX" >"$RIG_PLUGIN_INI/$plugin.ini"
  python3 "$(dirname "${BASH_SOURCE[0]}")/../output_usb_pty.py" "$RIG_TOOL" "$RIG_TMP/plugins" "$plugin" \
    "$RIG_TMP" "$RIG_PROJECT" "$RIG_STATE" || exit 1

  # No USB device here: the FTDI path must say so, keep retrying, and leave the engine alone.
  printf '[output]\ndevice=No Such Interface\n' >"$RIG_PLUGIN_INI/$plugin.ini"
  "$RIG_TOOL" engine --project "$RIG_PROJECT" --state "$RIG_STATE" --ticks 2500 --realtime \
    --plugins "$RIG_TMP/plugins" >"$RIG_TMP/ftdi.json" 2>"$RIG_TMP/ftdi.err" ||
    { cat "$RIG_TMP/ftdi.err" >&2; rig_fail "vdj-tool failed without the USB device"; }
  grep -q '"universe"' "$RIG_TMP/ftdi.json" || rig_fail "vdj-tool printed no universe"
  grep -Eq 'FTDI device "No Such Interface" not found|USB is not available|listing USB devices' "$RIG_TMP/ftdi.err" ||
    { cat "$RIG_TMP/ftdi.err" >&2; rig_fail "the missing FTDI device was not reported"; }
  grep -q 'retrying every second' "$RIG_TMP/ftdi.err" || rig_fail "no retry was announced"
  [ "$(grep -c . "$RIG_TMP/ftdi.err")" -le 2 ] || { cat "$RIG_TMP/ftdi.err" >&2; rig_fail "the retries flood stderr"; }
  echo "$plugin without a device: $(grep "retrying" "$RIG_TMP/ftdi.err")"
}
