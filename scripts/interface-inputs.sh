#!/usr/bin/env bash
# Prints one hash of everything the interface is built and unit-tested from: its sources and
# settings (not node_modules or the journeys), what npm installed, the changelog it shows, and
# Node's version. `scripts/interface-inputs.sh dist` hashes the built interface instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} == dist ]]; then
  [[ -f dist/index.html ]] || { echo none; exit 0; }
  find dist -type f -print0 | sort -z | xargs -0 sha256sum | sha256sum | cut -d' ' -f1
  exit 0
fi
{
  find ui -path ui/node_modules -prune -o -path ui/e2e -prune -o -type f -print0 | sort -z | xargs -0 sha256sum
  sha256sum CHANGELOG.md ui/node_modules/.package-lock.json 2>/dev/null || true
  node --version
} | sha256sum | cut -d' ' -f1
