#!/usr/bin/env bash
# Start-up of the real program: time from process start to the main window's
# first paint (with the real scripts, dictionary and symbol tree), and the
# resident memory once it is idle. Runs on a private Xvfb display.
#
#   bench/startup.sh [path/to/velmora] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/shell/velmora}
runs=${2:-5}
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is needed (package xvfb)" >&2; exit 1; }

work=$(mktemp -d)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
cleanup() { kill "$server" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
display=":$(head -n1 "$work/display")"

printf '%-4s %12s %12s %12s\n' run "to window" "in main()" "idle RSS"
for run in $(seq "$runs"); do
  log="$work/run$run.log"
  start=$(date +%s%N)
  DISPLAY=$display QT_QPA_PLATFORM=xcb VELMORA_REPORT_STARTUP=1 VELMORA_INSTANCE_NAME="velmora-bench-$$-$run" \
    "$program" >"$log" 2>&1 &
  pid=$!
  until grep -q "main window shown" "$log"; do
    kill -0 "$pid" 2>/dev/null || { echo "velmora ended early:" >&2; cat "$log" >&2; exit 1; }
    sleep 0.005
  done
  shown=$(date +%s%N)
  in_main=$(sed -n 's/.*main window shown \([0-9]*\) ms.*/\1/p' "$log")
  sleep 3
  rss=$(awk '/^VmRSS/ {print $2 " " $3}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  printf '%-4s %9d ms %9s ms %12s\n' "$run" $(((shown - start) / 1000000)) "$in_main" "$rss"
done
