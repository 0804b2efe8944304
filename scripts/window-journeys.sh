#!/usr/bin/env bash
# Journeys in the real window: the desktop host driven by WebKitWebDriver under Xvfb, with the real
# backend it launches (ui/e2e/window/), inside the window sandbox's private namespaces: nothing else
# on the machine is touched, and nothing else can answer in the backend's place.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)

for file in "$build/bin/tessaly" "$build/bin/tessaly-backend" "$build/bin/tessaly-smoke-helper"; do
  [[ -x "$file" ]] || { echo "window journeys: $file is missing (build first: make build)" >&2; exit 1; }
done
command -v WebKitWebDriver >/dev/null || { echo "window journeys: WebKitWebDriver is missing (make deps)" >&2; exit 1; }

cd "$here/ui"
exec "$here/scripts/window-sandbox.sh" --need-namespaces "$build" node e2e/window/run.mjs "$build"
