#!/usr/bin/env bash
# Installs what is missing, builds everything with the tests and runs every test with CTest.
#   scripts/test.sh             ordinary build (build/test)
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build (build/asan)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"

build="$top/build/test"
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build="$top/build/asan"
  flags=(-DCMAKE_BUILD_TYPE=Debug -DDIARY_SANITIZE=ON)
  # Qt WebEngine's own Chromium code frees some objects with a sized delete of another size; the check
  # cannot be limited to one library, so it is off (a base class without a virtual destructor in our
  # code is caught at compile time by -Wdelete-non-virtual-dtor).
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:new_delete_type_mismatch=0}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/support/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
cmake -S "$top" -B "$build" -G Ninja "${flags[@]}" -DDIARY_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
