#!/usr/bin/env bash
# Smoke test of the desktop host (build/bin/tessaly) in a real window under Xvfb.
#
# A copy of the host runs beside a stub backend (tessaly-smoke-helper copied as tessaly-backend)
# that logs its start, arguments and token, floods its output, and answers HTTP on port 8000.
# The page is looked into through the host's probe hook (host/tests/smoke_probe.js).
#
# The host ends every tessaly-backend of this user and the stub takes port 8000, so where the
# system allows it the test runs in its own process and network namespaces: nothing else on the
# machine is touched, and nothing else can answer in the stub's place.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
host="$build/bin/tessaly"
helper="$build/bin/tessaly-smoke-helper"
probe="$here/host/tests/smoke_probe.js"

if [[ "${TESSALY_SMOKE_INNER:-}" != 1 ]]; then
  for file in "$host" "$helper"; do
    [[ -x "$file" ]] || { echo "host smoke test: $file is missing (build first: make build)" >&2; exit 1; }
  done
  command -v xvfb-run >/dev/null || { echo "host smoke test: xvfb-run is missing (make deps)" >&2; exit 1; }
  isolate=()
  if unshare --pid --net --fork --mount-proc --kill-child true 2>/dev/null; then
    isolate=(unshare --pid --net --fork --mount-proc --kill-child)
  else
    echo "note: no private namespaces here; running beside the rest of the machine"
  fi
  # Xvfb stays outside the namespaces so that xvfb-run can stop it cleanly.
  exec xvfb-run -a -s "-screen 0 1920x1080x24" env TESSALY_SMOKE_INNER=1 "${isolate[@]}" "$0" "$build"
fi

"$helper" lo-up 2>/dev/null || true  # a fresh network namespace starts with loopback down

tmp=$(mktemp -d /tmp/tessaly-host-smoke.XXXXXX)
app="$tmp/app"
mkdir -p "$app" "$tmp/home" "$tmp/run"
chmod 700 "$tmp/run"
cp "$host" "$app/tessaly"
cp "$helper" "$app/tessaly-backend"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"
export XDG_CACHE_HOME="$tmp/home/.cache" XDG_RUNTIME_DIR="$tmp/run" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
unset TESSALY_SESSION_TOKEN DBUS_SESSION_BUS_ADDRESS

started=()
cleanup() {
  for pid in "${started[@]+"${started[@]}"}"; do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

passed=0
failed=0
ok() { passed=$((passed + 1)); echo "  ok    $1"; }
bad() { failed=$((failed + 1)); echo "  FAIL  $1"; }
check() {  # check "what" command...
  local what=$1
  shift
  if "$@"; then ok "$what"; else bad "$what"; fi
}

now() { "$helper" now; }
gone() { [[ ! -e /proc/$1 ]] || [[ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" =~ ^[ZX]?$ ]]; }
wait_for() {  # wait_for SECONDS command...: true once the command succeeds
  local deadline=$(($(now) + $1 * 1000))
  shift
  until "$@"; do
    (($(now) < deadline)) || return 1
    sleep 0.05
  done
}
has_line() { [[ -f "$1" ]] && grep -q -- "$2" "$1"; }
field() { sed -n "s/.*$2=\([^ ]*\).*/\1/p" <<<"$1"; }  # field "line" name
json() { node -e "const p = require('$1'); const v = ($2); process.stdout.write(String(v))"; }

# The probe for a host whose backend cannot start: it asks the backend once instead of waiting
# twenty seconds for it.
probe_without_backend="$tmp/probe-without-backend.js"
sed 's/^const backendAttempts = 100;$/const backendAttempts = 1;/' "$probe" >"$probe_without_backend"

# start_host NAME [PROBE]: the host copy in $app, stderr to $tmp/NAME.err, the page probed with the
# script PROBE when given; prints nothing, sets host_pid.
start_host() {
  local name=$1
  if [[ -n ${2:-} ]]; then
    TESSALY_STUB_LOG="$tmp/$name.stub" TESSALY_HOST_PROBE="$2" TESSALY_HOST_PROBE_OUT="$tmp/$name.json" \
      "$app/tessaly" 2>"$tmp/$name.err" &
  else
    TESSALY_STUB_LOG="$tmp/$name.stub" "$app/tessaly" 2>"$tmp/$name.err" &
  fi
  host_pid=$!
  started+=("$host_pid")
}

# close_host NAME: SIGTERM ends the app as closing its window does (the probe leaves a modal
# question open, which must not stop it); the host must exit 0.
close_host() {
  kill -TERM "$host_pid"
  if wait_for 15 gone "$host_pid"; then
    local status=0
    wait "$host_pid" || status=$?
    check "$1: closing the window ends the host cleanly (status $status)" test "$status" -eq 0
  else
    bad "$1: the host did not exit within 15 s of closing its window"
  fi
}

echo "== a stale backend, then the host with a stub backend"
TESSALY_STUB_LOG="$tmp/stale.stub" "$helper" watch "$tmp/stale.stub" "$app/tessaly-backend" >"$tmp/stale.pid" &
started+=("$!")
wait_for 10 has_line "$tmp/stale.stub" "^listening" || bad "the stale stub did not start"
stale_pid=$(head -1 "$tmp/stale.pid")
started+=("$stale_pid")

start_host main "$probe"
if ! wait_for 45 test -f "$tmp/main.json"; then
  bad "the page did not load within 45 s"
  cat "$tmp/main.err" >&2
fi
stub_start=$(grep '^start' "$tmp/main.stub" || true)
stub_pid=$(field "$stub_start" pid)
died=$(grep '^died' "$tmp/stale.stub" || true)

check "the stale backend was killed (SIGKILL)" test "$(field "$died" signal)" = 9
if [[ -n "$died" && -n "$stub_start" ]]; then
  gap=$(($(field "$stub_start" ms) - $(field "$died" ms)))
  check "the new backend started about 400 ms after the stale one ended ($gap ms)" test "$gap" -ge 380 -a "$gap" -le 1500
else
  bad "the new backend did not start"
fi
check "exactly one backend was started" test "$(grep -c '^start' "$tmp/main.stub")" -eq 1
check "the backend got no arguments" test "$(field "$stub_start" args)" = 0
token=$(field "$stub_start" token)
check "the backend got a 256-bit session token" grep -Eq '^[0-9a-f]{64}$' <<<"$token"
check "its output is drained (it wrote 4 MB and carried on)" has_line "$tmp/main.stub" "^output-written"
check "the page reached the backend from tessaly://app with the token" \
  has_line "$tmp/main.stub" "^request method=GET .* origin=tessaly://app auth=ok"
check "no diagnostic line on standard error" test ! -s "$tmp/main.err"

if [[ -f "$tmp/main.json" ]]; then
  p="$tmp/main.json"
  check "the window shows the page titled Tessaly at 1536 x 864" \
    test "$(json "$p" 'p.title + " " + p.size.join("x")')" = "Tessaly 1536x864"
  check "the packed style sheet applies" test "$(json "$p" 'p.styleRules > 0')" = true
  check "appVersion answers 1.0.5" test "$(json "$p" 'p.version.ok')" = 1.0.5
  check "sessionToken hands the page the backend's token" test "$(json "$p" 'p.token.ok')" = "$token"
  check "the backend answered the page's request" test "$(json "$p" 'p.backend.status')" = 200
  check "the bridge refuses an unknown call" \
    test "$(json "$p" 'p.unknownCall.error')" = "Unknown host call: runShellCommand"
  check "the bridge refuses a javascript: URL" grep -q "only http, https and mailto" <<<"$(json "$p" 'p.javascriptUrl.error')"
  check "the bridge refuses a file: URL" grep -q "only http, https and mailto" <<<"$(json "$p" 'p.fileUrl.error')"
  check "the bridge refuses mistyped arguments and non-object messages" \
    test "$(json "$p" '!!p.badDialog.error && !!p.notAnObject.error')" = true
  check "a missing packed file is a 404" test "$(json "$p" 'p.missingAsset')" = 404
  check "an unknown path of the app serves the page (client-side routes)" \
    test "$(json "$p" 'p.unknownRoute.status + " " + p.unknownRoute.isIndex')" = "200 true"
  check "the content-security policy stops connections elsewhere" test "$(json "$p" 'p.foreignConnect')" = connect-src
  check "the web view does not navigate away from the app" \
    test "$(json "$p" 'p.afterNavigation')" = "tessaly://app/index.html"
fi

close_host main
if [[ -n "$stub_pid" ]]; then
  check "closing the window killed the backend" wait_for 5 gone "$stub_pid"
fi

echo "== the backend dies with the host (from binaries/)"
mkdir -p "$app/binaries"
mv "$app/tessaly-backend" "$app/binaries/tessaly-backend"
start_host orphan
wait_for 20 has_line "$tmp/orphan.stub" "^listening" || true
orphan_stub=$(field "$(grep '^start' "$tmp/orphan.stub" 2>/dev/null || true)" pid)
check "the backend in binaries/ was started" test -n "$orphan_stub"
if [[ -n "$orphan_stub" ]]; then
  kill -KILL "$host_pid"
  { wait "$host_pid"; } 2>/dev/null || true
  check "killing the host kills its backend too" wait_for 5 gone "$orphan_stub"
fi

echo "== no backend executable"
rm -rf "$app/binaries"
start_host missing "$probe_without_backend"
wait_for 45 test -f "$tmp/missing.json" || true
check "the diagnostic line is printed" grep -q "^Sidecar 'tessaly-backend' not found: ." "$tmp/missing.err"
check "the window still opens and shows the page" \
  test "$([[ -f "$tmp/missing.json" ]] && json "$tmp/missing.json" 'p.title')" = Tessaly
close_host missing

echo "== a backend that cannot start"
printf '#!/nonexistent/interpreter\n' >"$app/tessaly-backend"
chmod +x "$app/tessaly-backend"
start_host unstartable "$probe_without_backend"
wait_for 45 test -f "$tmp/unstartable.json" || true
check "the diagnostic line is printed" grep -q "^Failed to spawn backend sidecar: ." "$tmp/unstartable.err"
check "the window still opens and shows the page" \
  test "$([[ -f "$tmp/unstartable.json" ]] && json "$tmp/unstartable.json" 'p.title')" = Tessaly
close_host unstartable

echo "host-smoke: $passed passed, $failed failed"
((failed == 0))
