#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Velmora. The
# command-line renderer velmora-render is built too and draws the symbol
# into build/symbol.bmp first. Arguments go to velmora.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DPython3_EXECUTABLE=/usr/bin/python3 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

out=build/symbol.bmp
build/cli/velmora-render "国" "$out"
echo "Wrote $out"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No desktop session (DISPLAY is not set): not starting build/shell/velmora" >&2
  exit 1
fi
# The program finds its scripts, Libs and data in its own folder.
exec build/shell/velmora "$@"
