#!/usr/bin/env bash
# Cuts the part of a device's screen that shows TEXT (the first node of a UI dump with that
# text) out of a fresh capture into OUT.png, through Debian's adb and the server it names
# (ANDROID_ADB_SERVER_PORT), and prints where 点击屏幕图片 taps that picture: "x,y", its left
# and top plus half its width and height.
#   cut_screen_text.sh DEVICE TEXT OUT.png
set -u
device=$1 text=$2 out=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/lingqiao-cut.XXXXXX")
trap 'rm -rf "$work"' EXIT
adb -s "$device" shell uiautomator dump /sdcard/cut-ui.xml >/dev/null 2>&1 &&
  adb -s "$device" pull /sdcard/cut-ui.xml "$work/ui.xml" >/dev/null 2>&1 &&
  adb -s "$device" shell screencap -p /sdcard/cut-screen.png >/dev/null 2>&1 &&
  adb -s "$device" pull /sdcard/cut-screen.png "$work/screen.png" >/dev/null 2>&1 ||
  { echo "cut_screen_text: no capture or UI dump from $device" >&2; exit 1; }
bounds=$(grep -o "text=\"$text\"[^>]*bounds=\"\[[0-9]*,[0-9]*\]\[[0-9]*,[0-9]*\]\"" "$work/ui.xml" | head -1 |
  sed 's/.*bounds="\[\([0-9]*\),\([0-9]*\)\]\[\([0-9]*\),\([0-9]*\)\]"/\1 \2 \3 \4/')
read -r left top right bottom <<<"$bounds"
[ -n "${bottom:-}" ] || { echo "cut_screen_text: \"$text\" is not on the screen of $device" >&2; exit 1; }
width=$((right - left)) height=$((bottom - top))
convert "$work/screen.png" -crop "${width}x${height}+${left}+${top}" +repage "$out" || exit 1
echo "$((left + width / 2)),$((top + height / 2))"
