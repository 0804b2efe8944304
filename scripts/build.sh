#!/usr/bin/env bash
# Builds the interface (dist/) and then the C++ programs (the host packs dist/ into itself).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

(cd ui && npm run --silent build)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_BUILD_HOST=ON -DTESSALY_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
