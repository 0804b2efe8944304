#!/usr/bin/env bash
# The crash test at length: a chapter saved again and again while the backend is SIGKILLed at
# random moments, thousands of times (KILLS, default 2000). `make test` runs a few dozen.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
kills=${KILLS:-2000}
echo "== crash soak: $kills kills"
TESSALY_CRASH_KILLS=$kills "$build/backend/tests/tessaly_tests" --gtest_filter='CrashWhileSaving.*'
