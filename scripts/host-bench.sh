#!/usr/bin/env bash
# Launch time and memory of the desktop host beside a bare WebKitGTK window of the same size, under
# Xvfb: launch to home screen drawn, and the PSS of the host, its web processes and the backend
# with a 200,000-word book open. Medians of three runs. It runs in the window sandbox
# (scripts/window-sandbox.sh), since the host ends every tessaly-backend of this user.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
inner=0
if [[ "${1:-}" == --inner ]]; then
  inner=1
  shift
fi
build=$(cd "${1:-build}" && pwd)
bare="$build/bin/reference/bench_bare_webview"
if [[ $inner == 0 ]]; then
  for file in "$build/bin/tessaly" "$build/bin/tessaly-backend" "$bare"; do
    [[ -x "$file" ]] || { echo "host bench skipped: $file is missing"; exit 0; }
  done
  exec "$here/scripts/window-sandbox.sh" "$build" "$0" --inner "$build"
fi
tmp=$TESSALY_SANDBOX_TMP
trap 'pkill -KILL -f "$build/bin/" 2>/dev/null || true' EXIT

now_ms() { date +%s%3N; }
wait_for_file() { for _ in $(seq 600); do [[ -s "$1" ]] && return 0; sleep 0.05; done; return 1; }
tree_pids() { echo "$1"; for child in $(pgrep -P "$1"); do tree_pids "$child"; done; }
pss_mb() {  # the PSS of a process and all its descendants, in MB
  local kb=0 pid
  for pid in $(tree_pids "$1"); do
    kb=$((kb + $(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)))
  done
  echo $((kb / 1024))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

token=$(od -An -tx1 -N32 /dev/urandom | tr -d ' \n')
TESSALY_SESSION_TOKEN=$token "$build/bin/tessaly-backend" --port 8765 >/dev/null 2>&1 &
backend=$!
for _ in $(seq 200); do node -e "fetch('http://127.0.0.1:8765/health').then(() => process.exit(0), () => process.exit(1))" && break; sleep 0.05; done
node "$here/bench/host/make_book.mjs" 8765 "$token"
kill "$backend"; wait "$backend" 2>/dev/null || true

for run in 1 2 3; do
  rm -f "$tmp/host.json" "$tmp/bare.txt"
  start=$(now_ms)
  TESSALY_HOST_PROBE="$here/bench/host/launch_probe.js" TESSALY_HOST_PROBE_OUT="$tmp/host.json" \
    "$build/bin/tessaly" 2>/dev/null &
  host=$!
  wait_for_file "$tmp/host.json" || { echo "host bench: the book did not open"; exit 1; }
  node -e "const p = require('$tmp/host.json'); if (!p.drawn) process.exit(1); console.log(Math.round(p.drawn) - $start, Math.round(p.opened - p.drawn))" >>"$tmp/host-times"
  sleep 3
  pss_mb "$host" >>"$tmp/host-pss"
  kill -TERM "$host"; wait "$host" 2>/dev/null || true

  start=$(now_ms)
  "$bare" "$tmp/bare.txt" 2>/dev/null &
  reference=$!
  wait_for_file "$tmp/bare.txt" || { echo "host bench: the bare window did not draw"; exit 1; }
  echo $(($(cat "$tmp/bare.txt") - start)) >>"$tmp/bare-times"
  sleep 3
  pss_mb "$reference" >>"$tmp/bare-pss"
  kill -TERM "$reference"; wait "$reference" 2>/dev/null || true
done

launch=$(cut -d' ' -f1 "$tmp/host-times" | median)
open=$(cut -d' ' -f2 "$tmp/host-times" | median)
bare_launch=$(median <"$tmp/bare-times")
host_pss=$(median <"$tmp/host-pss")
bare_pss=$(median <"$tmp/bare-pss")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo "launch to home screen drawn: $launch ms against a bare WebKitGTK window drawn in $bare_launch ms = $(ratio "$launch" "$bare_launch")× (goal: under 1000 ms)"
echo "open the 200,000-word book from the home screen: $open ms"
echo "memory with the book open: $host_pss MB PSS against a bare WebKitGTK window $bare_pss MB = $(ratio "$host_pss" "$bare_pss")× (goal ≤ 1.2×)"
