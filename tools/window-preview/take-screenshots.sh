#!/usr/bin/env bash
# Takes the main window's pictures in docs/ under Wine, on an X display of its own, through
# window-preview (the real window over a console that plays an emulator showing
# phone-screen.png): main-skin.png and main-plain.png, with examples/demo.Wexil, with and without
# the skin, and main-bottom.png, the skinned window's bottom (the output box and the status
# bar). (main-startup.png, main-run.png and main-about.png come from the real setup: ./run gui
# without a display leaves them in build/gui.)
#   tools/window-preview/take-screenshots.sh [BUILD_DIR]      (default build/win64)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/win64}
preview=$build/bin/window-preview.exe
[ -f "$preview" ] || { echo "no $preview: build the target window-preview first" >&2; exit 1; }
arch=
file "$preview" | grep -q 'PE32+' || arch=--win32
prefix=${LINGQIAO_WINEPREFIX:-$root/build/wineprefix}
[ -n "$arch" ] && prefix=${LINGQIAO_WINEPREFIX32:-$root/build/wineprefix32}

folder=$(mktemp -d "${TMPDIR:-/tmp}/lingqiao-preview.XXXXXX")
mkdir -p "$folder/Wexil"
cp "$root"/examples/*.Wexil "$folder/Wexil/"
fifo=$(mktemp -u "${TMPDIR:-/tmp}/lingqiao-xvfb.XXXXXX")
mkfifo "$fifo" || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null; rm -rf "$folder"' EXIT
read -r -t 20 number <"$fifo"
rm -f "$fifo"
[ -n "${number:-}" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
screen=$(winpath "$root/tools/window-preview/phone-screen.png")
# The window stands at the display's top left corner on the plain desktop, which -trim cuts away.
shot() {
  local name=$1; shift
  LINGQIAO_USE_DISPLAY=1 "$root/cmake/wine-gui-run" $arch "$preview" "$screen" "$(winpath "$folder")" "$@" \
    >/dev/null 2>&1 &
  local run=$!
  sleep 9                          # the prefix's start, the start-up, the run, the first paint
  import -display "$DISPLAY" -window root png:- | convert - -trim +repage "$root/docs/$name"
  WINEPREFIX=$prefix "$(dirname "${LINGQIAO_WINE:-/usr/lib/wine/wine64}")/wineserver" -k 2>/dev/null
  wait "$run"
}
mkdir -p "$root/docs"
shot main-skin.png --script "$(winpath "$root/examples/demo.Wexil")"
shot main-plain.png --script "$(winpath "$root/examples/demo.Wexil")" --plain
# From the output frame's top down: the output box and the status bar below it.
convert "$root/docs/main-skin.png" -gravity south -crop 0x215+0+0 +repage "$root/docs/main-bottom.png"
echo "docs/main-skin.png docs/main-plain.png docs/main-bottom.png"
