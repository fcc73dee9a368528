#!/usr/bin/env bash
# adb-bridge.exe under Wine beside Debian's adb, against Debian's adb server on a private
# port with lingqiao-sim connected: each command line prints the same texts on the same
# streams with the same exit code. Then lingqiao-run.exe, with the bridge as Orvane\adb.exe,
# runs a script whose taps land in the simulator's journal, and a script named 誠.Wexil (誠 is
# D5 5C in GBK: its second byte is that of "\") in a folder 淺嘰 finds the picture beside it.
#   bridge_under_wine.sh [--win32] WIN_BIN LINUX_BIN   (--win32: the 32-bit build, 32-bit Wine)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
arch=()
if [ "${1:-}" = --win32 ]; then
  arch=(--win32)
  shift
fi
win=$1 linux=$2
for f in "$win/adb-bridge.exe" "$win/lingqiao-run.exe" "$linux/lingqiao-sim"; do
  [ -x "$f" ] || { echo "missing: $f (build the linux preset's lingqiao-sim)"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/lingqiao-bridge-wine.XXXXXX")
export HOME=$work ADB_MDNS=0 ADB_USB=0 ADB_EMU=0
ANDROID_ADB_SERVER_PORT=$("$root/tests/support/adb_server_port.py")
export ANDROID_ADB_SERVER_PORT
simpid=
cleanup() {
  adb kill-server >/dev/null 2>&1
  [ -n "$simpid" ] && kill "$simpid" 2>/dev/null && wait "$simpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
"$linux/lingqiao-sim" --port 0 --journal "$work/journal.jsonl" --ready-file "$work/ready" >"$work/sim.log" 2>&1 &
simpid=$!
for _ in $(seq 100); do [ -f "$work/ready" ] && break; sleep 0.1; done
port=$(sed -n 's/.*:\([0-9]*\)$/\1/p' "$work/ready" | head -1)
[ -n "$port" ] || { echo "the simulator did not start"; cat "$work/sim.log"; exit 1; }
device=127.0.0.1:$port
bridge() { "$root/cmake/wine-run" "${arch[@]}" "$win/adb-bridge.exe" "$@"; }
failures=0

# The same words to both; `restore` (by Debian's adb) undoes what the first run changed.
same() {
  local restore=()
  if [ "$1" = --restore ]; then IFS=' ' read -r -a restore <<<"$2"; shift 2; fi
  adb "$@" >"$work/a.out" 2>"$work/a.err" </dev/null; local a=$?
  ((${#restore[@]})) && adb "${restore[@]}" >/dev/null 2>&1
  bridge "$@" >"$work/b.out" 2>"$work/b.err" </dev/null; local b=$?
  sed -i -E 's/[0-9.]+ MB\/s \(([0-9]+) bytes in [0-9.]+s\)/RATE (\1 bytes)/' "$work/a.out" "$work/b.out"
  if [ "$a" = "$b" ] && cmp -s "$work/a.out" "$work/b.out" && cmp -s "$work/a.err" "$work/b.err"; then
    echo "same: $*"
  else
    echo "DIFFERENT: $* (exit codes $a and $b)"
    diff "$work/a.out" "$work/b.out"; diff "$work/a.err" "$work/b.err"
    failures=$((failures + 1))
  fi
}

# No server yet: both start it and say so (each on a port of its own).
for program in adb bridge; do
  ANDROID_ADB_SERVER_PORT=$("$root/tests/support/adb_server_port.py") \
    bash -c "$(declare -f bridge); root=$root win=$win arch=(${arch[*]}); $program start-server 2>&1; $program kill-server 2>&1; $program kill-server 2>&1" \
    | sed 's/[0-9]\{4,5\}/PORT/' >"$work/start-$program.txt"
done
if cmp -s "$work/start-adb.txt" "$work/start-bridge.txt"; then echo "same: start-server, kill-server twice"; else
  echo "DIFFERENT: start-server"; diff "$work/start-adb.txt" "$work/start-bridge.txt"; failures=$((failures + 1)); fi

adb start-server >/dev/null 2>&1
printf 'PK' >"$work/a.apk"
same --restore "disconnect $device" connect "$device"
same connect "$device"
same connect 127.0.0.1:1
same devices
same start-server
same -s "$device" shell echo hi "a  b"
same -s "$device" shell input tap 10 20
same -s "$device" shell wm size
same -s 127.0.0.1:1 shell echo hi
same -s "$device" shell screencap -p /sdcard/jt.png
same -s "$device" pull /sdcard/jt.png "$work/jt.png"
same -s "$device" pull /sdcard/none.png "$work/none.png"
same -s "$device" install -r "$work/a.apk"
same -s "$device" install -r "$work/missing.apk"
same bogus
# A Windows path for the pulled file (drive Z: is the Unix root under Wine).
bridge -s "$device" pull /sdcard/jt.png "Z:${work//\//\\}\\win.png" >"$work/b.out" 2>&1
if grep -q 'bytes in' "$work/b.out" && cmp -s "$work/win.png" "$work/jt.png"; then echo "same: pull to a Windows path"; else
  echo "DIFFERENT: pull to a Windows path: $(cat "$work/b.out")"; failures=$((failures + 1)); fi

# lingqiao-run.exe through Wine's cmd, with the bridge as its adb. Wine's cmd drops a line
# that arrives while it runs a Windows program and another line is waiting, so the taps are
# a wait apart.
mkdir -p "$work/app/Orvane"
cp "$win/lingqiao-run.exe" "$work/app/"
cp "$win/adb-bridge.exe" "$work/app/Orvane/adb.exe"
printf '屏幕点击(100,200)\r\n延时(1500)\r\n屏幕点击(300,400)\r\n延时(1500)\r\n' | iconv -f UTF-8 -t GBK >"$work/app/taps.Wexil"
"$root/cmake/wine-run" "${arch[@]}" "$work/app/lingqiao-run.exe" --device "$device" "$work/app/taps.Wexil" >"$work/run.txt" 2>&1
status=$?
for tap in '"tap":[100,200]' '"tap":[300,400]'; do
  if grep -qF "{\"port\":$port,$tap}" "$work/journal.jsonl"; then echo "landed: $tap"; else
    echo "MISSING: $tap (lingqiao-run.exe said:)"; iconv -f GBK -t UTF-8 "$work/run.txt"; failures=$((failures + 1)); fi
done
[ "$status" = 0 ] || { echo "lingqiao-run.exe ended with $status"; failures=$((failures + 1)); }

# The picture beside the script is looked for in the script's own folder, cut from the path
# by characters: by bytes, the folder would end inside 誠 and the picture be missed.
folder=$work/淺嘰
mkdir -p "$folder"
adb -s "$device" shell input keyevent 3 >/dev/null 2>&1  # the home screen, as the script has it
if centre=$("$root/tests/support/cut_screen_text.sh" "$device" 设置 "$folder/图标.png"); then
  printf '模拟按键(3)\r\n延时(1500)\r\n点击屏幕图片(图标.png)\r\n' | iconv -f UTF-8 -t GBK >"$folder/誠.Wexil"
  # A line that Wine's cmd drops would hold the run for the whole time-out of every line.
  "$root/cmake/wine-run" "${arch[@]}" "$work/app/lingqiao-run.exe" --command-timeout 5000 --device "$device" \
    --junit "Z:${work//\//\\}\\gbk-name.xml" "Z:${folder//\//\\}\\誠.Wexil" >"$work/gbk-name.txt" 2>&1
  status=$?
  # The report names the script by its whole name.
  if [ "$status" = 0 ] && grep -qF "{\"port\":$port,\"tap\":[$centre]}" "$work/journal.jsonl" &&
    grep -qF '<testcase name="誠.Wexil"' "$work/gbk-name.xml"; then
    echo "landed: the picture beside 誠.Wexil, at $centre; the report names 誠.Wexil"
  else
    echo "MISSING: the tap on the picture beside 誠.Wexil at $centre (exit code $status; lingqiao-run.exe said:)"
    iconv -f GBK -t UTF-8 "$work/gbk-name.txt"; failures=$((failures + 1))
  fi
else
  failures=$((failures + 1))
fi

# The runner's end after its adb server was killed: the bridge starts a new one while Wine's
# cmd runs it, the console's last prompt may come only with the runner's closing check, and a
# line may be dropped on the way. Every run ends, long before its time-outs would allow.
cp "$root/examples/taps-and-swipes.Wexil" "$work/app/"
ended=0
for run in $(seq 20); do
  adb kill-server >/dev/null 2>&1
  timeout -s KILL 120 "$root/cmake/wine-run" "${arch[@]}" "$work/app/lingqiao-run.exe" --device "$device" \
    "$work/app/taps-and-swipes.Wexil" >"$work/end.txt" 2>&1
  status=$?
  if [ "$status" = 0 ] && iconv -f GBK -t UTF-8 "$work/end.txt" | grep -q 'END：代码执行完毕'; then
    ended=$((ended + 1))
  else
    echo "run $run after adb kill-server ended with $status (137: did not end in 120 s):"
    iconv -f GBK -t UTF-8 "$work/end.txt" | tail -5
    failures=$((failures + 1))
  fi
done
echo "ended after adb kill-server: $ended of 20 runs"
exit $((failures > 0))
