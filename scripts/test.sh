#!/usr/bin/env bash
# Everything: the build, backend tests, the same under ASan+UBSan, interface unit tests, browser
# journeys, the desktop host's smoke test and the journeys in the real window under Xvfb. Prints what each stage took at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=$(nproc)

stage_names=()
stage_seconds=()
current=""
started=0

report() {
  local status=$?
  [[ -n "${sanitizer_pid:-}" ]] && kill -TERM -- "-$sanitizer_pid" 2>/dev/null
  [[ -n "$current" ]] && stage_names+=("$current (stopped)") && stage_seconds+=($((SECONDS - started)))
  ((${#stage_names[@]})) || return $status
  echo
  echo "== time per stage"
  local total=0
  for i in "${!stage_names[@]}"; do
    printf '  %-58s %4dm %02ds\n' "${stage_names[$i]}" $((stage_seconds[i] / 60)) $((stage_seconds[i] % 60))
    total=$((total + stage_seconds[i]))
  done
  printf '  %-58s %4dm %02ds\n' "total" $((total / 60)) $((total % 60))
  return $status
}
trap report EXIT

# stage "name" command…: runs one stage and notes its time.
stage() {
  current=$1
  shift
  echo "== $current"
  started=$SECONDS
  "$@"
  stage_names+=("$current")
  stage_seconds+=($((SECONDS - started)))
  current=""
}

# The backend's tests in shards (backend/tests/CMakeLists.txt), and the host's own tests.
backend_tests() { (cd "$build" && ctest -C shards -L 'shard|host' --output-on-failure -j"$jobs"); }

sanitizer_build() {
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTESSALY_SANITIZE=ON \
    -DTESSALY_BUILD_HOST=OFF -DTESSALY_BUILD_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$jobs"
}

# Waits for the sanitizer build started beside the backend tests; shows the end of its log.
finish_sanitizer_build() {
  local status=0
  wait "$sanitizer_pid" || status=$?
  sanitizer_pid=""
  ((status == 0)) || echo "the sanitizer build failed; the end of $sanitizer_log:"
  tail -n $((status == 0 ? 3 : 60)) "$sanitizer_log"
  return $status
}

# The export validators (epubcheck, LibreOffice) ran above; they test the files, not our memory.
sanitizer_tests() {
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 GTEST_FILTER='-ExportValidators.*' \
    ctest -C shards -L shard --output-on-failure -j"$jobs")
}

# The build above has type-checked the interface and checked its floors. Like `go test`, a run
# whose inputs are those of the last passing run is not repeated (FORCE=1 repeats it).
interface_tests() {
  local passed="$build/interface-tests-passed" inputs
  inputs=$(scripts/interface-inputs.sh)
  if [[ -z "${FORCE:-}" && -f "$passed" && "$(cat "$passed")" == "$inputs" ]]; then
    echo "interface unchanged since its last passing unit tests: not run again (make test FORCE=1 runs them)"
    return
  fi
  (cd ui && npx vitest run)
  echo "$inputs" >"$passed"
}

journeys() { (cd ui && node e2e/run.mjs "../$build/bin/tessaly-backend" --workers 2 --retries 1); }

stage "build (interface, backend, host, benchmarks)" scripts/build.sh "$build"
# The sanitizer build runs beside the floors and the backend tests: after a small change it
# recompiles a file or two on one core while the tests use the other.
sanitizer_log="$build/sanitizer-build.log"
set -m  # its own process group, so that a failed stage below stops all of it
sanitizer_build >"$sanitizer_log" 2>&1 &
sanitizer_pid=$!
set +m
stage "backend floors" scripts/check-backend-floors.sh
stage "backend tests" backend_tests
stage "sanitizer build (the rest of it, after the backend tests)" finish_sanitizer_build
stage "backend tests under AddressSanitizer + UndefinedBehaviorSanitizer" sanitizer_tests
stage "interface unit tests" interface_tests
stage "browser journeys" journeys
stage "desktop host smoke test" scripts/host-smoke.sh "$build"
stage "journeys in the real window (WebKitWebDriver)" scripts/window-journeys.sh "$build"
