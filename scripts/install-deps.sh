#!/usr/bin/env bash
# Installs every Debian package the project needs that is not installed yet. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-webengine-dev
  libssl-dev libcups2-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  qt6-translations-l10n
  xvfb xauth xdotool xclip fonts-wqy-microhei
  trayer x11-utils
  libgstreamer1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  mdbtools clang libclang-rt-14-dev
)
# Extra packages named by later features are listed one per line in scripts/packages.txt.
here=$(cd "$(dirname "$0")" && pwd)
if [ -f "$here/packages.txt" ]; then
  while read -r p; do [ -n "$p" ] && [ "${p#\#}" = "$p" ] && packages+=("$p"); done < "$here/packages.txt"
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Node.js and npm run the test-only validators; some machines carry a Node.js build that ships npm.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
