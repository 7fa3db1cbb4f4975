#!/usr/bin/env bash
# The vdj_usb plug-in through the real host into a simulated interface on a pty; unplugged and back; no FTDI device.
set -euo pipefail
. "$(dirname "$0")/lib/usb_pty_rig.sh"
usb_rig_run "${1:?usage: output_usb_vdj_usb.sh PROGRAM_DIR}" vdj_usb
