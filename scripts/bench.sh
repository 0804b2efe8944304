#!/usr/bin/env bash
# Runs the benchmarks built into the build tree, then prints each figure beside its reference.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for bench in "$build"/bin/bench_*; do
  [[ -x "$bench" ]] || continue
  "$bench" --benchmark_min_time=0.2 --benchmark_out="$results/$(basename "$bench").json" --benchmark_out_format=json
done
echo
echo "== figures beside their references (same run, same machine)"
node bench/ratios.mjs "$results"/*.json

echo
echo "== saves from outside beside a bare loopback server writing the same megabyte"
node bench/saves.mjs "$build"

echo
echo "== a year of saves and the history's bound"
"$build/bin/bench/history_year"

echo
echo "== a series of ten books, 2,000,000 words"
node bench/series.mjs "$build"

echo
echo "== the desktop host beside a bare WebKitGTK window"
scripts/host-bench.sh "$build"

echo
echo "== typing in the window beside a bare WebKitGTK text area"
scripts/window-sandbox.sh --need-namespaces "$build" node bench/window_keystroke.mjs "$build"

echo
echo "== typing in the interface beside a bare textarea (Chromium)"
node bench/keystroke.mjs "$build/bin/tessaly-backend"

echo
echo "== a long sitting (SITTING_KEYS keys, 200,000 unless set)"
node bench/sitting.mjs "$build" "${SITTING_KEYS:-200000}"
