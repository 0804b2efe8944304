#!/usr/bin/env bash
# Everything: backend tests, the same under ASan+UBSan, interface unit tests, browser journeys,
# and the desktop host's smoke test under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=$(nproc)

echo "== backend floors"
scripts/check-backend-floors.sh

echo "== backend tests"
(cd "$build" && ctest --output-on-failure -j"$jobs")

echo "== backend tests under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTESSALY_SANITIZE=ON \
  -DTESSALY_BUILD_HOST=OFF -DTESSALY_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
# The export validators (epubcheck, LibreOffice) ran above; they test the files, not our memory.
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$jobs" -E ExportValidators)

echo "== interface unit tests"
(cd ui && npm run --silent typecheck && npx vitest run)

if [[ -f ui/e2e/run.mjs ]]; then
  echo "== browser journeys"
  (cd ui && node e2e/run.mjs "../$build/bin/tessaly-backend")
fi

if [[ -x scripts/host-smoke.sh ]]; then
  echo "== desktop host smoke test"
  scripts/host-smoke.sh "$build"
fi
