#!/usr/bin/env bash
# Installs what is missing, builds, and runs Velmora's main job.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DPython3_EXECUTABLE=/usr/bin/python3 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target velmora-render
out=build/symbol.bmp
build/cli/velmora-render "国" "$out"
echo "Wrote $out"
