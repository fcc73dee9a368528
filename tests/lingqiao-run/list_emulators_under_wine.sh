#!/usr/bin/env bash
# lingqiao-run.exe --list-emulators under Wine: Winsock's probes and BlueStacks' conf in the
# prefix's C:\ProgramData, against lingqiao-sim of the linux preset's build and Debian's adb
# server on a private port. A simulated MuMu instance on its real port 16416 (connected to adb's
# server), a BlueStacks instance on a port the conf names, a stale conf port, and a service
# that does not speak adb on Nox's port 62025. Skipped (77) when those ports are taken here.
#   list_emulators_under_wine.sh [--win32] WIN_BIN LINUX_BIN
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
arch=() prefix=${LINGQIAO_WINEPREFIX:-$root/build/wineprefix}
if [ "${1:-}" = --win32 ]; then
  arch=(--win32) prefix=${LINGQIAO_WINEPREFIX32:-$root/build/wineprefix32}
  shift
fi
win=$1 linux=$2
for f in "$win/lingqiao-run.exe" "$linux/lingqiao-sim"; do
  [ -x "$f" ] || { echo "missing: $f (build the linux preset's lingqiao-sim)"; exit 77; }
done
[ -d "$prefix/drive_c" ] || { echo "no Wine prefix at $prefix"; exit 77; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
taken() { python3 -c "import socket,sys; s=socket.socket(); sys.exit(s.connect_ex(('127.0.0.1',$1))!=0)"; }
for p in 16416 62025; do
  if taken "$p"; then echo "127.0.0.1:$p is taken on this machine"; exit 77; fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/lingqiao-list-wine.XXXXXX")
wine_home=$HOME
export HOME=$work ADB_MDNS=0 ADB_USB=0 ADB_EMU=0
ANDROID_ADB_SERVER_PORT=$("$root/tests/support/adb_server_port.py")
export ANDROID_ADB_SERVER_PORT
conf_dir=$prefix/drive_c/ProgramData/BlueStacks_nxt
simpid=
cleanup() {
  adb kill-server >/dev/null 2>&1
  [ -n "$simpid" ] && kill "$simpid" 2>/dev/null && wait "$simpid" 2>/dev/null
  rm -rf "$work" "$conf_dir"
}
trap cleanup EXIT
"$linux/lingqiao-sim" --port 16416 --port 0 --plain-port 62025 --ready-file "$work/ready" >"$work/sim.log" 2>&1 &
simpid=$!
for _ in $(seq 100); do [ -f "$work/ready" ] && break; sleep 0.1; done
bluestacks=$(sed -n 's/^listening .*:\([0-9]*\)$/\1/p' "$work/ready" | sed -n 2p)
[ -n "$bluestacks" ] || { echo "the simulator did not start"; cat "$work/sim.log"; exit 1; }
stale=$(free_port)
mkdir -p "$conf_dir"
printf 'bst.instance.Pie64.status.adb_port="%s"\r\nbst.instance.Pie64_1.status.adb_port="%s"\r\n' \
  "$bluestacks" "$stale" >"$conf_dir/bluestacks.conf"
adb start-server >/dev/null 2>&1
adb connect 127.0.0.1:16416 >/dev/null

# Into a pipe the program writes the console's code page: GBK under LC_ALL=zh_CN.UTF-8.
HOME=$wine_home "$root/cmake/wine-run" "${arch[@]}" "$win/lingqiao-run.exe" --list-emulators >"$work/out.gbk" 2>"$work/err.gbk"
code=$?
iconv -f GBK -t UTF-8 "$work/out.gbk" | tr -d '\r' >"$work/out.txt"
failures=0
expect() {
  if grep -qxF "$1" "$work/out.txt"; then echo "listed: $1"; else echo "MISSING: $1"; failures=$((failures + 1)); fi
}
expect "$(printf 'MuMu模拟器\t127.0.0.1:16416\tport rule+adb devices')"
expect "$(printf 'BlueStacks\t127.0.0.1:%s\tBlueStacks conf' "$bluestacks")"
for p in 62025 "$stale"; do
  if grep -q ":$p" "$work/out.txt"; then echo "LISTED, but is no emulator: $p"; failures=$((failures + 1)); fi
done
[ "$code" = 0 ] || { echo "exit code $code"; failures=$((failures + 1)); }
if [ "$failures" != 0 ]; then
  echo "--- output"; cat "$work/out.txt"; echo "--- errors"; iconv -f GBK -t UTF-8 "$work/err.gbk"
  exit 1
fi
echo "lingqiao-run.exe --list-emulators: as expected"
