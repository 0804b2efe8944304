#!/usr/bin/env bash
# Builds the interface (dist/) and then the C++ programs (the host packs dist/ into itself).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

# The interface is built again only when its inputs or dist/ changed since this build folder's last build of it.
mkdir -p "$build"
built="$build/interface-built"
inputs="$(scripts/interface-inputs.sh) $(scripts/interface-inputs.sh dist)"
if [[ -f "$built" && "$(cat "$built")" == "$inputs" ]]; then
  echo "interface: unchanged since its last build"
else
  (cd ui && npm run --silent build)
  echo "$(scripts/interface-inputs.sh) $(scripts/interface-inputs.sh dist)" >"$built"
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_BUILD_HOST=ON -DTESSALY_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
