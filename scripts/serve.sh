#!/usr/bin/env bash
# Browser mode: the backend serves the built interface; open the address it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
exec "$build/bin/tessaly-backend" --ui dist
