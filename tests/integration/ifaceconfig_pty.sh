#!/usr/bin/env bash
# IfaceConfig on a pty with a simulated interface: start-up queries, records, control bytes, exit.
set -euo pipefail
program_dir=$1
exec python3 "$(dirname "$0")/ifaceconfig_pty_sim.py" "$program_dir/IfaceConfig"
