# The device list (群控) of the window, sourced by tools/gui-session.sh --devices once its
# program folder, Wine prefix, adb server, simulator at 127.0.0.1:6555 and X display stand
# (its driver, shot, fail and say are used here). One more simulator answers on MuMu 12's first
# two ports and Nox's first two, through Debian's adb and the adb bridge: 16384 and 62025
# connected by Debian's adb beforehand (62025 showing its 设置 page), 16416 and 62001 not.
# Checked: the list's rows and their states as automation reads them (LVM_GETITEMTEXTW and
# LVM_GETITEMSTATE in the window's process); two check boxes set from outside connect their
# emulators through clients of their own; the checked set kept in lingqiao.ini beside the
# program and shown again after a restart; a selected row's screen in the thumbnail. The
# pictures main-devices.png (two rows checked and connected) and main-devices-selected.png.

devices_failures=0
devices_fail() { fail "$@"; devices_failures=$((devices_failures + 1)); }

ports=(16384 16416 62001 62025)
for port in "${ports[@]}"; do
  for _ in $(seq 60); do
    (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null || break
    sleep 1
  done
  if (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then echo "gui: 127.0.0.1:$port is in use"; exit 1; fi
done
rm -f "$work/ready-devices"
port_args=()
for port in "${ports[@]}"; do port_args+=(--port "$port"); done
"$linux/lingqiao-sim" "${port_args[@]}" --ready-file "$work/ready-devices" >"$work/sim-devices.log" 2>&1 &
morepid=$!
for _ in $(seq 100); do [ -f "$work/ready-devices" ] && break; sleep 0.1; done
[ -f "$work/ready-devices" ] || { echo "gui: the simulators did not start:"; cat "$work/sim-devices.log"; exit 1; }
for device in 127.0.0.1:16384 127.0.0.1:62025; do adb connect "$device" >/dev/null 2>&1; done
adb -s 127.0.0.1:62025 wait-for-device >/dev/null 2>&1
if centre=$("$root/tests/support/cut_screen_text.sh" 127.0.0.1:62025 设置 "$work/settings-icon.png"); then
  adb -s 127.0.0.1:62025 shell input tap "${centre%,*}" "${centre#*,}" >/dev/null 2>&1
else
  devices_fail "the 设置 icon of 127.0.0.1:62025 could not be found"
fi

start_window() {
  (cd "$program" && exec "$wine" lingqiao.exe) >>"$work/lingqiao.log" 2>&1 &
  winpid=$!
  driver wait-window 90 || { fail "the window did not open"; exit 1; }
  driver wait-output "找到的模拟器" 120 >"$work/devices-startup.txt" || devices_fail "the start-up found no emulators"
  driver devices-page || devices_fail "the device list's page did not show"
}
# The listing once it holds TEXT (waiting for the list's states as the probes come in).
rows_hold() { driver devices "$1" "${2:-60}" >"$work/rows.txt" || devices_fail "the list does not hold \"$1\": $(cat "$work/rows.txt")"; }
# Root-mean-square difference, 0 (same) to 1, between the thumbnail and DEVICE's screen now.
thumbnail_difference() {
  import -display "$DISPLAY" -window root "$work/devices-root.png" 2>/dev/null
  read -r tx ty tw th < <(driver rect thumbnail)
  adb -s "$1" shell screencap -p /sdcard/lingqiao-devices.png >/dev/null 2>&1
  adb -s "$1" pull /sdcard/lingqiao-devices.png "$work/device-screen.png" >/dev/null 2>&1
  convert "$work/devices-root.png" -crop "${tw}x${th}+${tx}+${ty}" +repage "$work/devices-thumbnail.png"
  convert "$work/device-screen.png" -resize "${tw}x${th}!" "$work/device-small.png"
  compare -metric RMSE "$work/devices-thumbnail.png" "$work/device-small.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
}
status_holds() {
  for _ in $(seq 150); do
    driver status 0 | grep -qF "$1" && return 0
    sleep 0.2
  done
  return 1
}

say "the device list: simulators at 127.0.0.1:${ports[*]}"
start_window
# The found rows in the search's order (by port), the window's device selected; the probes'
# states as adb's server has them.
rows_hold "127.0.0.1:62025|就绪"
for row in "127.0.0.1:6555|就绪||" "MuMu模拟器 127.0.0.1:16384|就绪||" "MuMu模拟器 127.0.0.1:16416|未连接||" \
           "夜神模拟器 127.0.0.1:62001|未连接||" "夜神模拟器 127.0.0.1:62025|就绪||"; do
  grep -qF "[ ] $row" "$work/rows.txt" || grep -qF "[ ] 天天模拟器 $row" "$work/rows.txt" ||
    devices_fail "no row \"$row\": $(cat "$work/rows.txt")"
done
grep -q "127.0.0.1:6555|.* (selected)$" "$work/rows.txt" || devices_fail "the window's device is not the selected row"
sed 's/^/   /' "$work/rows.txt"

# Two check boxes set from outside: each emulator connects through a client of its own.
driver check-device 127.0.0.1:16416 on && driver check-device 127.0.0.1:62001 on || devices_fail "no check box set"
rows_hold "[x] MuMu模拟器 127.0.0.1:16416|就绪" 90
rows_hold "[x] 夜神模拟器 127.0.0.1:62001|就绪" 90
for device in 127.0.0.1:16416 127.0.0.1:62001; do
  driver output | grep -qF "[$device] 连接成功！" || devices_fail "no \"[$device] 连接成功！\" in the output box"
  adb devices | grep -qP "^$device\tdevice$" || devices_fail "adb's server does not list $device as connected"
done
sleep 1
shot main-devices.png
ini=$(tr -d '\r' <"$program/lingqiao.ini" 2>/dev/null)
[ "$ini" = "checked_devices=127.0.0.1:16416,127.0.0.1:62001" ] || devices_fail "lingqiao.ini holds \"$ini\""
driver close 20 >/dev/null || devices_fail "the window did not close"
winpid=

# Again: the checked set is there from the start.
start_window
rows_hold "[x] MuMu模拟器 127.0.0.1:16416|"
for row in "[x] 夜神模拟器 127.0.0.1:62001|" "[ ] MuMu模拟器 127.0.0.1:16384|" "[ ] 夜神模拟器 127.0.0.1:62025|"; do
  grep -qF "$row" "$work/rows.txt" || devices_fail "after the restart, no row \"$row\": $(cat "$work/rows.txt")"
done

# A selected row: the window's client connects to it, and the thumbnail shows its screen (the
# 设置 page), no longer 127.0.0.1:6555's home screen.
before=$(thumbnail_difference 127.0.0.1:62025)
driver select-device 127.0.0.1:62025 || devices_fail "the row could not be selected"
status_holds "连接成功：127.0.0.1:62025" || devices_fail "the window did not connect to the selected row: $(driver status 0)"
# The thumbnail comes after the connection (a capture pulled and scaled): slow on a loaded
# machine, so it is looked at again until it shows the device or a while has gone.
for _ in $(seq 20); do
  after=$(thumbnail_difference 127.0.0.1:62025)
  [ -n "$after" ] && [ "$(echo "$after <= 0.12" | bc)" = 1 ] && break
  sleep 1
done
echo "   thumbnail against 127.0.0.1:62025's screen: difference $before before the selection, $after after"
if [ -z "$after" ] || [ "$(echo "$after > 0.12" | bc)" = 1 ] || [ -z "$before" ] || [ "$(echo "$before < $after + 0.05" | bc)" = 1 ]; then
  devices_fail "the thumbnail does not follow the selected row"
fi
rows_hold "127.0.0.1:62025|就绪|| (selected)"
shot main-devices-selected.png
driver close 20 >/dev/null || devices_fail "the window did not close"
winpid=
kill "$morepid" 2>/dev/null && wait "$morepid" 2>/dev/null
morepid=
if ((devices_failures)); then
  echo "output box:"; cat "$work/devices-startup.txt"
  exit 1
fi
say "the device list showed the emulators, took check boxes from outside, kept them across a restart and followed the selected row"
exit 0
