#!/usr/bin/env bash
# Runs the benchmarks built into the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for bench in "$build"/bin/bench_*; do
  [[ -x "$bench" ]] && "$bench" --benchmark_min_time=0.2
done
