#!/usr/bin/env bash
# lingqiao-run.exe under Wine with an adb.exe that never answers "start-server" (the fake adb,
# told to wait ten minutes): the run gives up on it (exit 2, ADB开启失败) and, once the program
# has ended, the hung adb.exe does not run on. The fake is copied to a folder of this run's own,
# so that its processes are told apart from any other test's by the folder they run in.
#   hung_adb_under_wine.sh [--win32] WIN_BIN
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
arch=() prefix=${LINGQIAO_WINEPREFIX:-$root/build/wineprefix}
if [ "${1:-}" = --win32 ]; then
  arch=(--win32) prefix=${LINGQIAO_WINEPREFIX32:-$root/build/wineprefix32}
  shift
fi
win=$1
for f in "$win/lingqiao-run.exe" "$win/fake-adb/adb.exe"; do
  [ -f "$f" ] || { echo "missing: $f"; exit 77; }
done
[ -d "$prefix/drive_c" ] || { echo "no Wine prefix at $prefix"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/lingqiao-hung-wine.XXXXXX")
# The processes of this run still there: those in its folder (Wine shows a program by the
# command line it was given, "adb start-server", but keeps it in the folder it runs in).
ours() {
  local p cwd
  for p in /proc/[0-9]*; do
    cwd=$(readlink "$p/cwd" 2>/dev/null) || continue
    case "$cwd" in "$work"/*) echo "${p#/proc/} $(tr '\0' ' ' <"$p/cmdline" 2>/dev/null)" ;; esac
  done
}
cleanup() {
  ours | while read -r pid _; do kill -9 "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/hung"
cp "$win/fake-adb/adb.exe" "$work/hung/adb.exe"
printf '{"args":["start-server"],"delay_ms":600000}\n' >"$work/rules.jsonl"
export LINGQIAO_FAKE_ADB_RULES=$work/rules.jsonl LINGQIAO_FAKE_ADB_LOG=$work/calls.jsonl
printf '\xc4\xa3\xc4\xe2\xb0\xb4\xbc\xfc(3)\r\n' >"$work/a.Wexil"  # 模拟按键(3) in GBK

"$root/cmake/wine-run" "${arch[@]}" "$win/lingqiao-run.exe" --adb "$work/hung/adb.exe" "$work/a.Wexil" \
  >"$work/out.gbk" 2>"$work/err.gbk"
code=$?
failures=0
[ "$code" = 2 ] || { echo "exit code $code, not 2"; failures=$((failures + 1)); }
iconv -f GBK -t UTF-8 "$work/out.gbk" | tr -d '\r' >"$work/out.txt"
grep -q 'ADB开启失败' "$work/out.txt" || { echo "no ADB开启失败"; failures=$((failures + 1)); }
grep -q '"start-server"' "$work/calls.jsonl" 2>/dev/null || { echo "the hung adb was never started"; failures=$((failures + 1)); }
# The program has ended; what it started gets a moment to be gone.
for _ in $(seq 30); do [ -z "$(ours)" ] && break; sleep 0.2; done
left=$(ours)
if [ -n "$left" ]; then
  echo "LEFT RUNNING after lingqiao-run.exe ended:"
  echo "$left"
  failures=$((failures + 1))
fi
if [ "$failures" != 0 ]; then
  echo "--- output"; cat "$work/out.txt"; echo "--- errors"; iconv -f GBK -t UTF-8 "$work/err.gbk"
  exit 1
fi
echo "lingqiao-run.exe with a hung adb.exe: exit 2, nothing left running"
