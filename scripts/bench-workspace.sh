#!/usr/bin/env bash
# Builds the benchmarks (build/bench, Release), generates a diary of N entries with diary-gen (as a Jet
# file and an SQLite file; the same files scripts/bench.sh makes) and times the main window's entry
# work on it with bench_main_window. Prints each measure beside its goal.
#   scripts/bench-workspace.sh [N] [--word WORD] [--repetitions R]
# N defaults to 20000, WORD to 萤火虫 (in about 5% of the entries), R to 5.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="$top/build/bench"
n=20000
word="萤火虫"
reps=5
while [ $# -gt 0 ]; do
  case "$1" in
    --word) word=$2; shift 2 ;;
    --repetitions) reps=$2; shift 2 ;;
    *) n=$1; shift ;;
  esac
done
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIARY_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target diary-gen bench_main_window >/dev/null

data="$build/diary-data"
mkdir -p "$data"
if [ ! -f "$data/diary-$n.mdb" ] || [ ! -f "$data/diary-$n.sqlite" ] || [ "$build/bench/diary/diary-gen" -nt "$data/diary-$n.mdb" ]; then
  echo "generating a diary of $n entries ..." >&2
  rm -f "$data/diary-$n.mdb" "$data/diary-$n.sqlite"
  "$build/bench/diary/diary-gen" "$data/diary-$n.mdb" "$n" --sqlite "$data/diary-$n.sqlite" >"$data/gen-$n.json"
fi
echo "diary: $(du -h "$data/diary-$n.mdb" | cut -f1) in $data/diary-$n.mdb" >&2

bench="$build/bench/workspace/bench_main_window"
common=(--diary "$data/diary-$n.mdb" --sqlite "$data/diary-$n.sqlite" --word "$word" --scratch "$data")
# The memory of a run with every entry listed: the fill alone in its own process.
"$bench" "${common[@]}" --benchmark_filter='^ReloadAllEntries$' --benchmark_min_time=0.1 \
  --benchmark_format=json --benchmark_out="$data/workspace-memory.json" --benchmark_out_format=json >/dev/null
"$bench" "${common[@]}" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
  --benchmark_format=json --benchmark_out="$data/workspace-times.json" --benchmark_out_format=json >/dev/null
node "$top/bench/workspace/report.mjs" "$data/workspace-times.json" "$data/workspace-memory.json" "$n"
