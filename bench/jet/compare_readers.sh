#!/usr/bin/env bash
# Runs the full-read benchmark of our engine side by side with mdb-export (mdbtools) and mdb-reader on
# the same file and prints the time of one full read for each and the ratios.
#   bench/jet/compare_readers.sh BUILD_DIR [FILE]
# BUILD_DIR: a build with -DDIARY_BUILD_BENCH=ON (bench_jet_read built). mdb-reader comes from the
# tests' npm folder of that build, or is installed with `npm ci` into BUILD_DIR/bench/jet/npm.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
file=${2:-$top/tests/fixtures/jet4/access2000-types.mdb}

modules="$build/tests/validators/npm"
if [ ! -d "$modules/node_modules/mdb-reader" ]; then
  modules="$build/bench/jet/npm"
  mkdir -p "$modules"
  cp "$top/tests/validators/package.json" "$top/tests/validators/package-lock.json" "$modules/"
  npm ci --no-audit --no-fund --ignore-scripts --prefix "$modules" >/dev/null
fi

# Our engine: mean of Google Benchmark repetitions, in microseconds.
ours=$("$build/bench/jet/bench_jet_read" "$file" --benchmark_format=json --benchmark_min_time=1 2>/dev/null |
  node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>{const b=JSON.parse(s).benchmarks[0];console.log(b.real_time.toFixed(1))})')

# mdb-export: every user table, one process per table as the tool works; mean of several runs.
tables=$(mdb-tables -1 "$file")
runs=20
start=$(date +%s%N)
for _ in $(seq $runs); do
  for t in $tables; do mdb-export "$file" "$t" >/dev/null; done
done
end=$(date +%s%N)
mdbexport=$(( (end - start) / 1000 / runs ))

mdbreader=$(node "$here/mdb_reader_read.mjs" "$modules" "$file" 50)

echo "file: $file ($(stat -c %s "$file") bytes; tables: $(echo $tables | wc -w))"
printf '%-28s %12s us\n' "jet engine (bench_jet_read)" "$ours" "mdb-export (per table)" "$mdbexport" \
  "mdb-reader (in process)" "$mdbreader"
node -e "const o=$ours;console.log('ratio mdb-export / jet engine: '+($mdbexport/o).toFixed(1)+'x');console.log('ratio mdb-reader / jet engine: '+($mdbreader/o).toFixed(1)+'x')"
