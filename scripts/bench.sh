#!/usr/bin/env bash
# Builds the benchmarks (build/bench, Release, -DDIARY_BUILD_BENCH=ON), generates a diary of N entries as
# a Jet file (our engine) and an SQLite file, and times our engine, SQLite, mdb-export and mdb-reader on
# the same data in one run: full read, 内容 LIKE '%word%', N durable inserts (engine and SQLite), open.
# Prints a table of the times and the ratios against the targets. The repetitions of the engine and SQLite
# runs are interleaved in random order, so that a change in the machine's load falls on both alike.
# With --scaling S the inserts also run on a diary of S entries, and the report compares the engine's
# cost per insert on the two diaries (how the cost grows with the diary).
#   scripts/bench.sh [N] [--inserts M] [--word WORD] [--repetitions R] [--scaling S]
# N defaults to 2000, M to N, WORD to 萤火虫 (in about 5% of the entries), R to 3.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="$top/build/bench"
n=2000
inserts=""
word="萤火虫"
reps=3
scaling=""
while [ $# -gt 0 ]; do
  case "$1" in
    --inserts) inserts=$2; shift 2 ;;
    --scaling) scaling=$2; shift 2 ;;
    --word) word=$2; shift 2 ;;
    --repetitions) reps=$2; shift 2 ;;
    *) n=$1; shift ;;
  esac
done
inserts=${inserts:-$n}
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIARY_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target diary-gen bench_diary >/dev/null
# mdb-reader, installed under the build tree with npm ci as the validators' tests install it.
modules="$build/tests/validators/npm"
cmake -DNPM="$(command -v npm)" -DSOURCE="$top/tests/validators" -DMODULES="$modules" \
  -P "$top/tests/validators/npm_ci.cmake" >/dev/null

data="$build/diary-data"
mkdir -p "$data"
# The data is deterministic: made again only when missing or older than the generator.
generate() {
  local size=$1 json="$data/gen-$1.json"
  if [ ! -s "$json" ] || [ "$build/bench/diary/diary-gen" -nt "$json" ] || [ ! -f "$data/diary-$size.mdb" ] ||
     [ ! -f "$data/diary-$size.sqlite" ]; then
    "$build/bench/diary/diary-gen" "$data/diary-$size.mdb" "$size" --sqlite "$data/diary-$size.sqlite" >"$json.tmp"
    mv "$json.tmp" "$json"
    sync
  fi
}
gen_json="$data/gen-$n.json"
generate "$n"
[ -n "$scaling" ] && generate "$scaling"
echo "generated: $(cat "$gen_json")" >&2

# Reads and inserts run in separate processes: after thousands of inserts the process's heap is in a
# state that slows our engine's reads (they allocate a buffer for every page and value), which a
# program that has just started does not see.
run_bench() {  # PART SIZE OUT
  local filter='ReadAll|Like|Open'
  [ "$1" = insert ] && filter='Insert'
  "$build/bench/diary/bench_diary" --jet "$data/diary-$2.mdb" --sqlite "$data/diary-$2.sqlite" --entries "$2" \
    --inserts "$inserts" --word "$word" --scratch "$data" --benchmark_filter="$filter" \
    --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_min_time=0.5 \
    --benchmark_format=json --benchmark_out="$3" --benchmark_out_format=json >/dev/null
}
for part in read insert; do
  echo "running bench_diary $part (engine, SQLite) ..." >&2
  run_bench "$part" "$n" "$data/bench-$part.json"
done
scaling_args=()
if [ -n "$scaling" ]; then
  echo "running bench_diary insert on $scaling entries (engine, SQLite) ..." >&2
  run_bench insert "$scaling" "$data/bench-insert-$scaling.json"
  scaling_args=(--scaling "$data/bench-insert-$scaling.json" --scaling-entries "$scaling")
fi
echo "running readers.mjs (mdb-export, mdb-reader) ..." >&2
node "$top/bench/diary/readers.mjs" --modules "$modules" --file "$data/diary-$n.mdb" \
  --word "$word" --runs "$(( reps < 3 ? 3 : reps ))" >"$data/readers.json"
rm -f "$data/insert.mdb" "$data/insert.sqlite"

node "$top/bench/diary/report.mjs" --bench "$data/bench-read.json,$data/bench-insert.json" --readers "$data/readers.json" --gen "$gen_json" \
  --word "$word" "${scaling_args[@]}"
