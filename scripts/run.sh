#!/usr/bin/env bash
# Installs what is missing, builds the diary (Release) and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="$top/build/release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIARY_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target diary -j "$(nproc)"
export QTWEBENGINE_DISABLE_SANDBOX=${QTWEBENGINE_DISABLE_SANDBOX:-1}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the diary on a virtual X display (Xvfb)." >&2
  exec "$top/scripts/with-display.sh" "$build/app/diary" "$@"
fi
exec "$build/app/diary" "$@"
