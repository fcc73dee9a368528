#!/usr/bin/env bash
# Takes docs/skin-before.png and docs/skin-after.png: the demo window plain and skinned,
# the mouse resting on its 运行 button, on an X display of its own.
#   tools/skin-demo/take-screenshots.sh [BUILD_DIR]     (default build/win32)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/win32}
demo=$build/bin/skin-demo.exe
arch=--win32
file "$demo" | grep -q 'PE32+' && arch=
[ -f "$demo" ] || { echo "no $demo: build the preset first" >&2; exit 1; }

fifo=$(mktemp -u "${TMPDIR:-/tmp}/lingqiao-xvfb.XXXXXX")
mkfifo "$fifo" || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null' EXIT
read -r -t 20 number <"$fifo"
rm -f "$fifo"
[ -n "${number:-}" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

shot() {
  local name=$1; shift
  LINGQIAO_USE_DISPLAY=1 "$root/cmake/wine-gui-run" $arch "$demo" --backdrop --seconds 8 "$@" &
  local run=$!
  sleep 5                          # the prefix's start and the window's first paint
  xdotool mousemove 592 103        # over 运行
  sleep 1
  import -display "$DISPLAY" -window root -crop 900x720+40+20 +repage "$root/docs/$name"
  wait "$run"
}
mkdir -p "$root/docs"
shot skin-before.png
shot skin-after.png --skin
echo "docs/skin-before.png docs/skin-after.png"
