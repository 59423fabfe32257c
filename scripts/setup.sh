#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo need.
# Idempotent: asks dpkg first and runs apt-get only for what is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-pdf-dev qt6-svg-dev
  libgl-dev libqt6opengl6-dev
  libpq-dev postgresql postgresql-client
  zlib1g-dev libboost-context-dev
  libhunspell-dev hunspell-pl
  libcurl4-openssl-dev libxlsxwriter-dev libsodium-dev libical-dev
  libgtest-dev libgmock-dev libbenchmark-dev lua5.4
  fonts-dejavu-core poppler-utils unzip
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
