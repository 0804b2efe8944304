#!/usr/bin/env bash
# Runs a command beside the desktop host under Xvfb: in private process and network namespaces where
# the machine allows them (the host ends every tessaly-backend of this user and its page talks to
# port 8000, so nothing outside may be touched or answer there), with loopback up and a throwaway
# HOME. The window journeys and the host bench run in it.
#   scripts/window-sandbox.sh [--need-namespaces] BUILD COMMAND...
# Without namespaces, --need-namespaces skips the command; otherwise it runs without them.
# The command finds a scratch folder in $TESSALY_SANDBOX_TMP, removed afterwards.
set -euo pipefail

need=0
if [[ "${1:-}" == --need-namespaces ]]; then
  need=1
  shift
fi
build=$(cd "$1" && pwd)
shift

if [[ "${TESSALY_SANDBOX_INNER:-}" != 1 ]]; then
  command -v xvfb-run >/dev/null || { echo "skipped: xvfb-run is missing (make deps)" >&2; exit 0; }
  isolate=()
  if unshare --pid --net --fork --mount-proc --kill-child true 2>/dev/null; then
    isolate=(unshare --pid --net --fork --mount-proc --kill-child)
  elif [[ $need == 1 ]]; then
    echo "skipped: no private namespaces here (the host would end other backends)" >&2
    exit 0
  fi
  # Xvfb stays outside the namespaces so that xvfb-run can stop it cleanly.
  exec xvfb-run -a -s "-screen 0 1920x1080x24" env TESSALY_SANDBOX_INNER=1 "${isolate[@]}" "$0" "$build" "$@"
fi

"$build/bin/tessaly-smoke-helper" lo-up 2>/dev/null || true  # a fresh network namespace starts with loopback down

tmp=$(mktemp -d /tmp/tessaly-window.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"
export XDG_CACHE_HOME="$tmp/home/.cache" XDG_RUNTIME_DIR="$tmp/run" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
export TESSALY_SANDBOX_TMP="$tmp"
unset TESSALY_SESSION_TOKEN DBUS_SESSION_BUS_ADDRESS

"$@"
