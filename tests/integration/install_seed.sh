#!/usr/bin/env bash
# An installed console fills the user's data folder from share/VeltranoDJ and opens a project there.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
set +e
timeout 4 "$work/prefix/bin/VeltranoDJ"
rc=$?
set -e
[ "$rc" -eq 124 ] || { echo "the console ended early (exit $rc)"; exit 1; }
data=$XDG_DATA_HOME/VeltranoDJ
for f in Bin Plugin Project/ProjectData/Device.dat Project/ProjectData/Index.dat Veltrano_DJ.pdf; do
  [ -e "$data/$f" ] || { echo "missing $data/$f"; exit 1; }
done
# Desktop integration: menu entry, icon, device file type.
for f in bin/IfaceConfig share/applications/veltranodj.desktop share/icons/hicolor/scalable/apps/veltranodj.svg \
         share/mime/packages/veltranodj-device.xml; do
  [ -e "$work/prefix/$f" ] || { echo "missing $work/prefix/$f"; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/prefix/share/applications/veltranodj.desktop"
fi
echo "user data folder seeded and project opened"
