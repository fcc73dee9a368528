#!/usr/bin/env bash
# The main window's start against a minimal window program under Wine, on an X display of its
# own, and lingqiao.exe's working set after start-up.
#   tools/window-timing/measure.sh [BUILD_DIR] [ROUNDS]      (default build/win64, 7 rounds)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/win64}
rounds=${2:-7}
timing=$build/bin/window-timing.exe
for f in "$timing" "$build/bin/minimal-window.exe" "$build/bin/lingqiao.exe"; do
  [ -f "$f" ] || { echo "no $f: build the targets lingqiao, window-timing and minimal-window" >&2; exit 1; }
done
arch=
file "$timing" | grep -q 'PE32+' || arch=--win32
"$root/cmake/wine-gui-run" $arch "$timing" lingqiao.exe "$rounds" 3000
