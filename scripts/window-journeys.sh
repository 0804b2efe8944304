#!/usr/bin/env bash
# Journeys in the real window: the desktop host driven by WebKitWebDriver under Xvfb, with the real
# backend it launches (ui/e2e/window/). The host ends every tessaly-backend of this user and its
# page talks to port 8000, so the journeys run in their own process and network namespaces:
# nothing else on the machine is touched, and nothing else can answer in the backend's place.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)

if [[ "${TESSALY_WINDOW_INNER:-}" != 1 ]]; then
  for file in "$build/bin/tessaly" "$build/bin/tessaly-backend" "$build/bin/tessaly-smoke-helper"; do
    [[ -x "$file" ]] || { echo "window journeys: $file is missing (build first: make build)" >&2; exit 1; }
  done
  command -v WebKitWebDriver >/dev/null || { echo "window journeys: WebKitWebDriver is missing (make deps)" >&2; exit 1; }
  if ! unshare --pid --net --fork --mount-proc --kill-child true 2>/dev/null; then
    echo "window journeys: skipped, no private namespaces here (the host would end other backends)" >&2
    exit 0
  fi
  # Xvfb stays outside the namespaces so that xvfb-run can stop it cleanly.
  exec xvfb-run -a -s "-screen 0 1920x1080x24" env TESSALY_WINDOW_INNER=1 \
    unshare --pid --net --fork --mount-proc --kill-child "$0" "$build"
fi

"$build/bin/tessaly-smoke-helper" lo-up 2>/dev/null || true  # a fresh network namespace starts with loopback down

tmp=$(mktemp -d /tmp/tessaly-window-journeys.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"
export XDG_CACHE_HOME="$tmp/home/.cache" XDG_RUNTIME_DIR="$tmp/run" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
unset TESSALY_SESSION_TOKEN DBUS_SESSION_BUS_ADDRESS

cd "$here/ui"
node e2e/window/run.mjs "$build"
