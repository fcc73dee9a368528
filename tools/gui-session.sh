#!/usr/bin/env bash
# The 64-bit window under wine64 against the simulated emulator, as a user has it: a program
# folder with lingqiao.exe, Orvane\adb.exe (adb-bridge) and Wexil\ with the examples; the
# simulator at 127.0.0.1:6555 (the window's default emulator); a private adb server (its own
# ANDROID_ADB_SERVER_PORT and HOME); a private Wine prefix with a CJK font for 宋体 and 微软雅黑.
#   tools/gui-session.sh [--check | --devices | --timing ROUNDS] WIN64_BIN LINUX_BIN WORK_DIR
# With $DISPLAY (and no --check) the window opens there and the session ends when it is closed.
# Without one, or with --check, it runs on a private Xvfb: waits for the start-up lines, checks
# the thumbnail against the simulator's screen, clicks the thumbnail (a tap line goes into the
# editor), runs the script, checks that the tap reached the simulator, opens the large view and
# cuts a template in it, opens a script named 誠.Wexil (its second byte is that of "\") in a
# folder of its own and runs it (the file panel shows the whole name; the picture beside it is
# found and tapped), ends the simulator during a third run (which must fail at once, saying
# why), saves screenshots (after start-up, after the run, the about window, the large view) in
# WORK_DIR and closes the window. With --timing,
# window-timing.exe starts a minimal window and lingqiao.exe ROUNDS times
# each on the private Xvfb and gives the times to the shown window and to "连接成功！" and
# the working set. Everything started here is stopped at the end. LINGQIAO_GUI_WIN32=1 runs
# the 32-bit build (WIN64_BIN then names build/win32/bin) under the 32-bit Wine instead.
# With --devices it checks the window's device list instead (tools/gui-session-devices.sh).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
check=0 timing= devices=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
if [ "${1:-}" = --devices ]; then devices=1; check=1; shift; fi
if [ "${1:-}" = --timing ]; then timing=${2:-}; check=1; shift 2; fi
[ $# = 3 ] || { sed -n '6p' "$0" | sed 's/^# *//'; exit 2; }
win=$(cd "$1" && pwd) linux=$(cd "$2" && pwd) work=$3
mkdir -p "$work" && work=$(cd "$work" && pwd)
for f in "$win/lingqiao.exe" "$win/adb-bridge.exe" "$win/window-driver.exe" "$linux/lingqiao-sim"; do
  [ -x "$f" ] || { echo "gui: $f is missing (build it first)"; exit 77; }
done
if [ -n "$timing" ]; then
  for f in "$win/window-timing.exe" "$win/minimal-window.exe"; do
    [ -x "$f" ] || { echo "gui: $f is missing (build the targets window-timing and minimal-window)"; exit 77; }
  done
fi

say() { printf '== %s\n' "$*"; }
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# --- the program folder, laid out as a user's ---
program=$work/program
rm -rf "$program" && mkdir -p "$program/Orvane" "$program/Wexil"
cp "$win/lingqiao.exe" "$program/"
cp "$win/adb-bridge.exe" "$program/Orvane/adb.exe"
find "$root/examples" -maxdepth 1 -type f ! -name "*.py" -exec cp {} "$program/Wexil/" \;

# --- the private prefix, adb server and simulator ---
export WINEPREFIX=$work/wineprefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=zh_CN.UTF-8
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
if [ "${LINGQIAO_GUI_WIN32:-}" = 1 ]; then
  WINEPREFIX=$work/wineprefix32 WINEARCH=win32 wine=/usr/lib/wine/wine
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "making the Wine prefix $WINEPREFIX (once, about 20 s)"
  "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w
fi
LINGQIAO_WINEPREFIX=$WINEPREFIX LINGQIAO_WINE=$wine "$root/cmake/wine-prefix-setup" || exit 1
# Wine's desktop keeps the display of the program that started the prefix's server: the
# server started without one above must end before the window comes.
"$wineserver" -w

mkdir -p "$work/home"
export HOME=$work/home ADB_MDNS=0 ADB_USB=0 ADB_EMU=0
ANDROID_ADB_SERVER_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
export ANDROID_ADB_SERVER_PORT

simpid= xpid= winpid= morepid=
cleanup() {
  [ -n "$winpid" ] && kill -0 "$winpid" 2>/dev/null && "$wine" "$win/window-driver.exe" close 10 >/dev/null 2>&1
  "$wineserver" -k 2>/dev/null
  "$wineserver" -w 2>/dev/null
  adb kill-server >/dev/null 2>&1
  [ -n "$simpid" ] && kill "$simpid" 2>/dev/null && wait "$simpid" 2>/dev/null
  [ -n "$morepid" ] && kill "$morepid" 2>/dev/null && wait "$morepid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The window connects to 127.0.0.1:6555 at start; another session may hold it for a while.
for _ in $(seq 60); do
  (exec 3<>/dev/tcp/127.0.0.1/6555) 2>/dev/null || break
  sleep 1
done
if (exec 3<>/dev/tcp/127.0.0.1/6555) 2>/dev/null; then echo "gui: 127.0.0.1:6555 is in use"; exit 1; fi
rm -f "$work/ready" "$work/journal.jsonl" "$work"/main-*.png
"$linux/lingqiao-sim" --port 6555 --journal "$work/journal.jsonl" --ready-file "$work/ready" >"$work/sim.log" 2>&1 &
simpid=$!
for _ in $(seq 100); do [ -f "$work/ready" ] && break; sleep 0.1; done
[ -f "$work/ready" ] || { echo "gui: the simulator did not start:"; cat "$work/sim.log"; exit 1; }
adb start-server >/dev/null 2>&1 || { echo "gui: Debian's adb server did not start"; exit 1; }
say "simulator at 127.0.0.1:6555, adb server at port $ANDROID_ADB_SERVER_PORT, program folder $program"

explorer='HKCU\Software\Wine\Explorer'
if [ "$check" = 0 ] && [ -n "${DISPLAY:-}" ]; then
  "$wine" reg delete "$explorer" /v Desktop /f >/dev/null 2>&1
  # The Wine server that ran reg has opened the desktop as it was set (a Wine desktop from an
  # earlier session without a display): it ends first, so the window gets one of its own.
  "$wineserver" -w
  say "the window opens on $DISPLAY; close it to end"
  (cd "$program" && "$wine" lingqiao.exe)
  say "the window was closed; stopping the simulator, the adb server and the Wine server"
  exit 0
fi

# --- headless: a private X display, a Wine desktop on it, the window driven from outside ---
fifo=$(mktemp -u "${TMPDIR:-/tmp}/lingqiao-gui-xvfb.XXXXXX")
mkfifo "$fifo" || exit 1
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xpid=$!
number=
read -r -t 20 number <"$fifo"
rm -f "$fifo"
[ -n "$number" ] || { echo "gui: Xvfb did not start"; exit 1; }
export DISPLAY=:$number
# No window manager here: the programs share a Wine desktop, which draws the frames.
"$wine" reg add "$explorer" /v Desktop /d Default /f >/dev/null 2>&1
"$wine" reg add "$explorer\\Desktops" /v Default /d 1024x768 /f >/dev/null 2>&1

if [ -n "$timing" ]; then
  say "timing lingqiao.exe against a minimal window, $timing rounds, on the display $DISPLAY"
  mkdir -p "$work/timing" && cp "$win/window-timing.exe" "$win/minimal-window.exe" "$work/timing/"
  (cd "$program" && exec "$wine" "$work/timing/window-timing.exe" "Z:${program//\//\\}\\lingqiao.exe" \
    "$timing" 3000 "连接成功！") 2>&1 | tee "$work/timing.txt"
  exit "${PIPESTATUS[0]}"
fi

driver() { "$wine" "$win/window-driver.exe" "$@"; }
# A screenshot of the main window alone (and of what stands over it).
shot() {
  import -display "$DISPLAY" -window root "$work/root.png" 2>/dev/null
  read -r wx wy ww wh < <(driver rect window)
  convert "$work/root.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage "$work/$1"
}
journal_has() { grep -qF "$1" "$work/journal.jsonl" 2>/dev/null; }
# --devices: the device list's session instead (tools/gui-session-devices.sh).
if [ "$devices" = 1 ]; then . "$root/tools/gui-session-devices.sh"; fi

say "starting lingqiao.exe on the display $DISPLAY"
started=$(date +%s.%N)
(cd "$program" && exec "$wine" lingqiao.exe) >"$work/lingqiao.log" 2>&1 &
winpid=$!
driver wait-window 90 || { fail "the window did not open"; exit 1; }
shown=$(date +%s.%N)
if driver wait-output "连接成功！" 120 >"$work/startup-output.txt"; then
  connected=$(date +%s.%N)
else
  fail "no \"连接成功！\" in the output box"; connected=
fi
for line in "正在开启ADB服务" "开启ADB服务成功，开始连接" "连接成功！"; do
  grep -qF "$line" "$work/startup-output.txt" || fail "the start-up line \"$line\" is missing"
done
printf '   window shown after %.1f s' "$(echo "$shown - $started" | bc)"
[ -n "$connected" ] && printf ', "连接成功！" after %.1f s' "$(echo "$connected - $started" | bc)"
echo

# The thumbnail: the capture after the connection is pulled, then shown.
for _ in $(seq 100); do
  [ "$(grep -c '"service":"sync:"' "$work/journal.jsonl" 2>/dev/null)" -ge 1 ] && break
  sleep 0.2
done
sleep 2
import -display "$DISPLAY" -window root "$work/startup.png" 2>/dev/null
read -r wx wy ww wh < <(driver rect window)
convert "$work/startup.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage "$work/main-startup.png"
read -r tx ty tw th < <(driver rect thumbnail)
adb -s 127.0.0.1:6555 shell screencap -p /sdcard/lingqiao-check.png >/dev/null 2>&1
adb -s 127.0.0.1:6555 pull /sdcard/lingqiao-check.png "$work/sim-screen.png" >/dev/null 2>&1
if [ -n "${tw:-}" ] && [ -f "$work/sim-screen.png" ]; then
  convert "$work/startup.png" -crop "${tw}x${th}+${tx}+${ty}" +repage "$work/thumbnail.png"
  convert "$work/sim-screen.png" -resize "${tw}x${th}!" "$work/sim-small.png"
  # Root-mean-square difference, 0 (same) to 1.
  difference=$(compare -metric RMSE "$work/thumbnail.png" "$work/sim-small.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
  blank=$(convert "$work/thumbnail.png" -format '%[fx:standard_deviation]' info:)
  echo "   thumbnail at ${tx},${ty} ${tw}x${th}: difference from the simulator's screen $difference, spread $blank"
  if [ -z "$difference" ] || [ "$(echo "$difference > 0.12" | bc)" = 1 ] || [ "$(echo "$blank < 0.02" | bc)" = 1 ]; then
    fail "the thumbnail does not show the simulator's screen"
  fi
else
  fail "the thumbnail's place or the simulator's screen could not be had"
fi

# A click on the thumbnail's middle puts a tap line for the middle of the screen into the
# editor; the run taps it.
driver click-thumbnail 90 160
sleep 1
driver run
driver wait-output "END" 90 >"$work/run-output.txt" || fail "the run did not end"
for _ in $(seq 50); do journal_has '"tap":[360,640]' && break; sleep 0.2; done
journal_has '"tap":[360,640]' || fail "the tap did not reach the simulator (journal: $work/journal.jsonl)"
sleep 3
shot main-run.png
# The emulator box dropped down with emulators found: one more simulator answers on MuMu 12's
# first two ports and Nox's first. Only a picture: where a port is taken it is left out.
free_ports=()
for port in 16384 16416 62001; do
  (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null || free_ports+=(--port "$port")
done
if ((${#free_ports[@]})); then
  "$linux/lingqiao-sim" "${free_ports[@]}" --ready-file "$work/ready-more" >"$work/sim-more.log" 2>&1 &
  morepid=$!
  for _ in $(seq 100); do [ -f "$work/ready-more" ] && break; sleep 0.1; done
  if driver emulators $((4 + ${#free_ports[@]} / 2)) 30 >"$work/emulators.txt"; then
    sleep 1
    shot main-emulators.png
  else
    echo "   (no picture of the emulator box: its items were"; cat "$work/emulators.txt"; echo "   )"
  fi
  driver close-emulators
  kill "$morepid" 2>/dev/null && wait "$morepid" 2>/dev/null
  morepid=
  rm -f "$work/ready-more"
fi
if driver about 20; then
  sleep 1
  shot main-about.png
  driver close-about 10 || fail "the about window did not close"
else
  fail "the about window did not open"
fi
# The large view: the capture at its own size (scaled down to the screen here), the 设置 icon
# cut with a Ctrl-drag into Wexil\图片1.png, and the frame of the next cut (the 相机 icon)
# while its drag goes on.
if driver large-view 20; then
  read -r lx ly lw lh < <(driver rect large-view)
  driver drag-large 28 76 96 144 ctrl
  for _ in $(seq 50); do [ -f "$program/Wexil/图片1.png" ] && break; sleep 0.2; done
  [ -f "$program/Wexil/图片1.png" ] || fail "the Ctrl-drag on the large view saved no picture"
  driver drag-large 224 76 292 144 ctrl hold
  sleep 1
  import -display "$DISPLAY" -window root "$work/main-large-view.png" 2>/dev/null
  driver release-large 292 144 ctrl
  echo "   large view at ${lx},${ly} ${lw}x${lh}"
else
  fail "the large view did not open"
fi
# A script whose name and folder end in the byte of "\" (誠 is D5 5C in GBK), with a picture
# beside it cut from the home screen: its folder is cut from the path by characters.
adb -s 127.0.0.1:6555 shell input keyevent 3 >/dev/null 2>&1
scripts=$work/淺嘰
rm -rf "$scripts" && mkdir -p "$scripts"
if centre=$("$root/tests/support/cut_screen_text.sh" 127.0.0.1:6555 设置 "$scripts/图标.png"); then
  printf '模拟按键(3)\r\n延时(1000)\r\n点击屏幕图片(图标.png)\r\n' | iconv -f UTF-8 -t GBK >"$scripts/誠.Wexil"
  driver open-script "Z:${scripts//\//\\}\\誠.Wexil" 20 || fail "the script 誠.Wexil could not be opened"
  panel=$(driver status 2 | tr -d '\r')
  [ "$panel" = "当前脚本：誠.Wexil" ] || fail "the file panel reads \"$panel\", not 当前脚本：誠.Wexil"
  driver run
  for _ in $(seq 100); do journal_has "\"tap\":[$centre]" && break; sleep 0.2; done
  if journal_has "\"tap\":[$centre]"; then
    echo "   $panel; the picture beside it tapped at $centre"
  else
    fail "the picture beside 誠.Wexil was not tapped at $centre: $(driver output | tail -3)"
  fi
else
  fail "no picture of 设置 could be cut from the simulator's screen"
fi
# The emulator ends during a run (its process killed): the next tap fails at once, naming the
# emulator, the run fails, and no "模拟器已就绪" or "代码运行完成" takes its place. The run
# before has ended first, its closing capture too (a run pressed while one goes starts nothing).
for _ in $(seq 150); do
  out=$(driver output)
  [ "$(grep -c 'START：' <<<"$out")" = "$(grep -c 'END：' <<<"$out")" ] &&
    ! driver status 0 | grep -qF "脚本正在运行" && break
  sleep 0.2
done
driver set-script '屏幕点击(11,11)' '延时(2000)' '屏幕点击(22,22)' '延时(2000)' '屏幕点击(33,33)' '延时(2000)' \
  '屏幕点击(44,44)' || fail "the script could not be put into the editor"
driver run
for _ in $(seq 100); do journal_has '"tap":[11,11]' && break; sleep 0.2; done
journal_has '"tap":[11,11]' || fail "the first tap of the run did not reach the simulator: $(driver output | tail -5)"
kill "$simpid" 2>/dev/null && wait "$simpid" 2>/dev/null
simpid=
gone_at=$(date +%s)
if driver wait-output "原因：模拟器 127.0.0.1:6555 已断开：" 60 >"$work/gone-output.txt"; then
  printf '   the run failed %d s after the simulator ended\n' $(($(date +%s) - gone_at))
  sed -n '/行代码运行出错/,$p' "$work/gone-output.txt" | head -2 | sed 's/^/   /'
  driver status 1 "行代码运行出错" 30 >/dev/null || fail "the run-state panel does not say the run failed"
  driver status 0 "连接失败：127.0.0.1:6555" 30 >/dev/null || fail "the status panel does not say the connection is lost"
else
  # 127.0.0.1:6555 is every simulator's default port: another one started there meanwhile
  # takes the ended one's place.
  (exec 3<>/dev/tcp/127.0.0.1/6555) 2>/dev/null && echo "   (another program listens at 127.0.0.1:6555 now)"
  fail "the run on the ended simulator did not fail saying it is gone: $(tail -5 "$work/gone-output.txt")"
fi
grep -qF "模拟器已就绪" "$work/gone-output.txt" && fail "the ended simulator was taken for ready"
journal_has '"tap":[44,44]' && fail "the last tap was sent after all"
driver close 20 >/dev/null || fail "the window did not close"
winpid=
shots=
for f in main-startup.png main-run.png main-emulators.png main-about.png main-large-view.png; do [ -f "$work/$f" ] && shots+=" $work/$f"; done
say "screenshots (after start-up, after the run, the emulator box, the about window, the large view):${shots:- none}"
if ((failures)); then
  echo "output box:"; cat "$work/run-output.txt" 2>/dev/null || cat "$work/startup-output.txt"
  exit 1
fi
say "the window started, connected, showed the simulator's screen, ran a tap on it and failed the run the ended simulator could not take"
