#!/usr/bin/env bash
# Builds the Jet reader's libFuzzer target with clang (ASan + UBSan) in build/fuzz and runs it, seeded with
# the Jet 4 fixtures.   scripts/fuzz.sh [SECONDS]   (default 600; findings go to build/fuzz/findings)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build="$top/build/fuzz"
mkdir -p "$build/corpus" "$build/findings"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I "$top")
clang++ "${flags[@]}" "$top"/jet/*.cpp "$top/tests/fuzz/jet_read_fuzz.cpp" -o "$build/jet_read_fuzz"
cp -n "$top"/tests/fixtures/jet4/*.mdb "$build/corpus/" 2>/dev/null || true
cd "$build/findings"
exec "$build/jet_read_fuzz" -max_total_time="$seconds" -max_len=3100000 -timeout=10 -rss_limit_mb=4096 \
  -print_final_stats=1 "$build/corpus"
