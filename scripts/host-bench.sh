#!/usr/bin/env bash
# Launch time and memory of the desktop host beside a bare WebKitGTK window of the same size, under
# Xvfb: launch to home screen drawn, and the PSS of the host, its web processes and the backend
# with a 200,000-word book open. Medians of three runs. Like the host smoke test it runs in private
# namespaces where it can, since the host ends every tessaly-backend of this user.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
bare="$build/bin/reference/bench_bare_webview"
for file in "$build/bin/tessaly" "$build/bin/tessaly-backend" "$bare"; do
  [[ -x "$file" ]] || { echo "host bench skipped: $file is missing"; exit 0; }
done

if [[ "${TESSALY_BENCH_INNER:-}" != 1 ]]; then
  command -v xvfb-run >/dev/null || { echo "host bench skipped: xvfb-run is missing"; exit 0; }
  isolate=()
  if unshare --pid --net --fork --mount-proc --kill-child true 2>/dev/null; then
    isolate=(unshare --pid --net --fork --mount-proc --kill-child)
  fi
  exec xvfb-run -a -s "-screen 0 1920x1080x24" env TESSALY_BENCH_INNER=1 "${isolate[@]}" "$0" "$build"
fi

"$build/bin/tessaly-smoke-helper" lo-up 2>/dev/null || true
tmp=$(mktemp -d /tmp/tessaly-host-bench.XXXXXX)
trap 'pkill -KILL -f "$build/bin/" 2>/dev/null || true; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"
export XDG_CACHE_HOME="$tmp/home/.cache" XDG_RUNTIME_DIR="$tmp/run" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
unset TESSALY_SESSION_TOKEN DBUS_SESSION_BUS_ADDRESS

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
