#!/usr/bin/env bash
# Soak: lingqiao-run on 8 simulated emulators, looping a script of every command for a while
# (10 minutes unless told), with the memory (RSS), open files and threads of lingqiao-run, its
# console hosts and the simulator sampled along the way. Ends the run with Ctrl-C, as a user
# would, and checks that it ends cleanly.
#
#   tools/soak.sh [--bin build/linux/bin] [--minutes 10] [--devices 8] [--out DIR]
#
# Everything it starts (the simulator, a private adb server with its own HOME and port) is
# stopped again. The samples go to DIR/samples.tsv; the summary to standard output.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/linux/bin
minutes=10
devices=8
out=""
every=30
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) bin=$(cd "$2" && pwd); shift 2 ;;
    --minutes) minutes=$2; shift 2 ;;
    --devices) devices=$2; shift 2 ;;
    --every) every=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
for program in lingqiao-run lingqiao-sim lingqiao-console Orvane/adb; do
  [ -x "$bin/$program" ] || { echo "missing $bin/$program: build the linux preset first" >&2; exit 2; }
done
work=$(mktemp -d /tmp/lingqiao-soak.XXXXXX)
[ -n "$out" ] || out=$work/out
mkdir -p "$out"
sim_pid="" run_pid=""

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

cleanup() {
  [ -n "$run_pid" ] && kill -INT "$run_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  [ -n "${ANDROID_ADB_SERVER_PORT:-}" ] && "$bin/Orvane/adb" kill-server >/dev/null 2>&1
  rm -rf "$work/home"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A private adb server: its own port and HOME, no scans of USB, mDNS or emulator ports.
for port in $(seq 16037 16137); do listening "$port" || break; done
mkdir -p "$work/home"
export ANDROID_ADB_SERVER_PORT=$port HOME=$work/home ADB_MDNS=0 ADB_USB=0 ADB_EMU=0

args=()
for _ in $(seq "$devices"); do args+=(--port 0); done
"$bin/lingqiao-sim" "${args[@]}" --journal "$work/journal.jsonl" --ready-file "$work/ready" \
  >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/ready" ] && break; sleep 0.1; done
[ -e "$work/ready" ] || { echo "the simulator did not start:" >&2; cat "$work/sim.log" >&2; exit 1; }
"$bin/Orvane/adb" start-server >/dev/null 2>&1

# Every command, in an order that keeps each line good on the simulator: home first, so
# that 设置 is on the screen for 点击屏幕文本. Repeated more often than the time allows.
head -c 70000 /dev/zero | tr '\0' k >"$work/lingqiaodemo.apk"
block=(
  "模拟按键(3)"
  "点击屏幕文本(设置)"
  "模拟按键(4)"
  "屏幕点击(360,640)"
  "延时(100)"
  "屏幕滑动(360,1000,360,300)"
  "运行应用(com.android.settings,.Settings)"
  "安装应用($work/lingqiaodemo.apk)"
  "文本输入(hello)"
  "高级文本输入(你好，灵桥)"
  "清除应用数据(lingqiaodemo)"
  "卸载应用(lingqiaodemo)"
  "执行命令(adb devices)"
)
for _ in $(seq 3000); do printf '%s\r\n' "${block[@]}"; done | iconv -f UTF-8 -t GBK >"$work/soak.Wexil"

device_args=()
while read -r line; do device_args+=(--device "127.0.0.1:${line##*:}"); done <"$work/ready"

"$bin/lingqiao-run" "${device_args[@]}" "$work/soak.Wexil" >"$out/run.out" 2>"$out/run.err" &
run_pid=$!

# One process's figures: resident memory in KiB, open files, threads.
figures() {
  local pid=$1
  [ -r "/proc/$pid/status" ] || { echo "- - -"; return; }
  local rss threads fds
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")
  fds=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l)
  echo "$rss $fds $threads"
}

# The console hosts are lingqiao-run's children of that name.
consoles() {
  local pid
  for pid in $(pgrep -P "$run_pid" -x lingqiao-consol 2>/dev/null); do echo "$pid"; done
}

sample() {
  local label=$1 t=$2 c n=0 rss=0 fds=0 threads=0 maxrss=0
  read -r rrss rfds rthreads <<<"$(figures "$run_pid")"
  read -r srss sfds sthreads <<<"$(figures "$sim_pid")"
  for c in $(consoles); do
    read -r a b d <<<"$(figures "$c")"
    [ "$a" = - ] && continue
    n=$((n + 1)) rss=$((rss + a)) fds=$((fds + b)) threads=$((threads + d))
    [ "$a" -gt "$maxrss" ] && maxrss=$a
  done
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$label" "$t" \
    "$rrss" "$rfds" "$rthreads" "$n" "$rss" "$maxrss" "$fds" "$threads" "$srss" "$sfds" "$sthreads" \
    >>"$out/samples.tsv"
}

printf 'when\tsecond\trun_rss_kib\trun_fds\trun_threads\tconsoles\tconsoles_rss_kib\tconsole_max_rss_kib\tconsoles_fds\tconsoles_threads\tsim_rss_kib\tsim_fds\tsim_threads\n' >"$out/samples.tsv"
began=$(date +%s)
# The start: once every device has connected and begun its run.
for _ in $(seq 600); do
  [ "$(grep -c 'START' "$out/run.out" 2>/dev/null)" -ge "$devices" ] && break
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 0.1
done
sample start $(($(date +%s) - began))
start_taps=$(grep -c '"tap"' "$work/journal.jsonl")
limit=$((began + minutes * 60))
while [ "$(date +%s)" -lt "$limit" ] && kill -0 "$run_pid" 2>/dev/null; do
  sleep "$every"
  kill -0 "$run_pid" 2>/dev/null && sample during $(($(date +%s) - began))
done
alive=yes
kill -0 "$run_pid" 2>/dev/null || alive=no
sample end $(($(date +%s) - began))
end_taps=$(grep -c '"tap"' "$work/journal.jsonl")

kill -INT "$run_pid" 2>/dev/null
stop_began=$(date +%s%N)
wait "$run_pid"
status=$?
stop_ms=$((($(date +%s%N) - stop_began) / 1000000))
run_pid=""

errors=$(grep -c '错误' "$out/run.out")
echo "soak: $devices devices, $minutes min, adb server port $port"
echo "lingqiao-run still running at the end: $alive; exit code after Ctrl-C: $status (130 expected), ended ${stop_ms} ms after it"
echo "failed lines: $errors; taps the devices received during the soak: $((end_taps - start_taps))"
for d in $(seq 0 $((devices - 1))); do
  p=$(sed -n "$((d + 1))p" "$work/ready"); p=${p##*:}
  printf '  127.0.0.1:%s: %s journal entries\n' "$p" "$(grep -c "\"port\":$p," "$work/journal.jsonl")"
done
echo
column -t -s $'\t' "$out/samples.tsv" | sed -n '1p;2p;$p'
echo "(all samples: $out/samples.tsv; lingqiao-run's output: $out/run.out, $out/run.err)"
[ "$alive" = yes ] && [ "$status" = 130 ] && [ "$errors" = 0 ]
