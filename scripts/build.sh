#!/usr/bin/env bash
# Builds the interface (dist/) and then the C++ programs (the host packs dist/ into itself).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

# The interface is built again only when its sources or dist/ changed since this build folder
# last built it.
mkdir -p "$build"
built="$build/interface-built"
sources=$(scripts/interface-inputs.sh)
if [[ -f "$built" && "$(cat "$built")" == "$sources $(scripts/interface-inputs.sh dist)" ]]; then
  echo "interface: unchanged since its last build"
else
  (cd ui && npm run --silent build)
  echo "$sources $(scripts/interface-inputs.sh dist)" >"$built"
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_BUILD_HOST=ON -DTESSALY_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
