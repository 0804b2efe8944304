#!/usr/bin/env bash
# Installs everything Tessaly needs to build, run and test on Debian 12.
# Idempotent: does nothing when every package is present and ui/node_modules matches the lock file.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake pkg-config git
  libcpp-httplib-dev libssl-dev nlohmann-json3-dev libcurl4-openssl-dev libyaml-cpp-dev
  libxxhash-dev libsimdjson-dev libcmark-dev cmark libzip-dev zipcmp zipmerge ziptool libpugixml-dev libfmt-dev
  libsqlite3-dev
  libsecret-1-dev libgtk-3-dev libwebkit2gtk-4.1-dev libpango1.0-dev libcairo2-dev
  webkit2gtk-driver
  libgtest-dev libgmock-dev libbenchmark-dev
  nodejs npm chromium xvfb xauth fonts-dejavu-core
  epubcheck libreoffice-writer-nogui pandoc poppler-utils
  mythes-en-us ripgrep ccache
  libhunspell-dev libenchant-2-dev hunspell hunspell-en-us hunspell-en-gb hunspell-es mythes-es
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A newer Node.js (from another repository) provides npm itself; do not ask apt for Debian's.
if command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == npm || "$p" == nodejs ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  echo "Installing Debian packages: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if ((node_major < 20)); then
  echo "Node.js 20 or newer is needed for the interface build (found $(node --version 2>/dev/null || echo none))." >&2
  exit 1
fi

# npm ci only when the installed tree is older than the lock file.
if [[ -f "$here/ui/package-lock.json" ]]; then
  stamp="$here/ui/node_modules/.package-lock.json"
  if [[ ! -f "$stamp" || "$here/ui/package-lock.json" -nt "$stamp" ]]; then
    (cd "$here/ui" && npm ci --no-audit --no-fund)
  fi
fi
