#!/usr/bin/env bash
# Starts the desktop application from the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  cat >&2 <<MSG
There is no graphical display here, so the Tessaly window cannot open.
Use the browser mode instead:  make serve
and open the address it prints (http://localhost:8000/?token=...) in a browser.
MSG
  exit 1
fi
exec "$build/bin/tessaly"
