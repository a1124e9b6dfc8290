#!/usr/bin/env bash
# The figures of the product as the user feels them, each beside its anchor and its goal, in one run:
#   - start: program launch until its login window has been painted, against a bare Qt window of the
#     same size (bench/startup/bare-window) measured the same way (goal <= 2 x), on an empty folder, on
#     a generated diary of N entries and on a generated diary over 1 GB (small entries);
#   - login: Return in the login window until the main window has been painted, on the same three,
#     typed once the login backup is done (the figure beside it: launch until the backup is done);
#   - save: 保 存 clicked until the entry is written (just before "日记保存成功" shows), same three;
#   - memory of the running program with the N entries listed: private (USS = private clean + dirty,
#     from /proc/PID/smaps_rollup), PSS and anonymous memory beside peak RSS (VmHWM); the web engine's
#     helper processes apart;
#   - the main window's entry work on the N-entry diary through the workspace classes
#     (bench_main_window, as scripts/bench-workspace.sh runs it): fill, sort, content query against
#     SQLite, open a 1 MB entry, memory with every entry listed;
#   - mirror sync with a 1 MB document (bench_editor): a key typed until mirror and draft hold it;
#   - a 4 MB entry saved and changed through the store (bench_save_memory): copies of the document and
#     peak memory of the call.
# The program's times come from the program itself: with DIARY_TRACE naming a file it appends one line
# per named moment with CLOCK_MONOTONIC milliseconds (platform/trace.h). Programs are started through
# bench/startup/trace-launch, which writes the moment "launch" on that clock right before exec, so the
# start-up includes the loading of the program's libraries; bare-window writes "bare-window-shown" the
# way the program writes "login-window-shown". xdotool only types and clicks; it times nothing. Each
# figure is the median of R runs on a virtual display (scripts/with-display.sh). The machine's load
# (uptime) is printed with the figures: on a busy machine the ratios are the figures to read.
#   scripts/figures.sh [N] [--repetitions R] [--large-entries M] [--large-text-bytes MIN-MAX]
# N defaults to 20000, R to 5, M to 130000 entries with documents of 500-1500 bytes and two small
# pictures each (3 and 1.8 KB), about 1.09 GB (the table prints the size). Builds into
# build/bench (Release, -DDIARY_BUILD_BENCH=ON) as scripts/bench.sh does and generates the N-entry diary
# with diary-gen into build/bench/diary-data; the large diary is generated into the run's temporary
# folder and deleted at the end of the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/bench"
n=20000
reps=5
large_n=130000
large_text=500-1500
while [ $# -gt 0 ]; do
  case "$1" in
    --repetitions) reps=$2; shift 2 ;;
    --large-entries) large_n=$2; shift 2 ;;
    --large-text-bytes) large_text=$2; shift 2 ;;
    *) n=$1; shift ;;
  esac
done

if [ -z "${FIGURES_INSIDE_X:-}" ]; then
  "$top/scripts/install-deps.sh" >/dev/null
  jobs=$(( $(nproc) < 3 ? $(nproc) : 3 ))
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIARY_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j "$jobs" \
    --target diary bare-window trace-launch diary-gen bench_main_window bench_editor \
    bench_save_memory >/dev/null
  data="$build/diary-data"
  mkdir -p "$data"
  if [ ! -f "$data/diary-$n.mdb" ] || [ ! -f "$data/diary-$n.sqlite" ] || [ "$build/bench/diary/diary-gen" -nt "$data/diary-$n.mdb" ]; then
    echo "generating a diary of $n entries ..." >&2
    rm -f "$data/diary-$n.mdb" "$data/diary-$n.sqlite"
    "$build/bench/diary/diary-gen" "$data/diary-$n.mdb" "$n" --sqlite "$data/diary-$n.sqlite" >"$data/gen-$n.json"
  fi
  export FIGURES_INSIDE_X=1
  exec "$top/scripts/with-display.sh" "$0" "$n" --repetitions "$reps" --large-entries "$large_n" \
    --large-text-bytes "$large_text"
fi

data="$build/diary-data"
program="$build/app/diary"
bare="$build/bench/startup/bare-window"
launch="$build/bench/startup/trace-launch"
password=${DIARY_INITIAL_PASSWORD:-6}
work=$(mktemp -d /tmp/diary-figures-XXXXXX)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
gui_env=(env QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none)
main_title='^岚笺日记本 v2012 0225原版$'
log() { echo "$*" >&2; }
load_before=$(uptime)
log "load: $load_before"

# The large diary, generated for this run only (the trap deletes it with the run's folder).
log "generating a diary of $large_n entries with documents of $large_text bytes ..."
mkdir -p "$work/large" "$work/pictures"
cp "$top/resources/pictures/weather_cloudy.gif" "$work/pictures/mood_cloudy.gif"
cp "$top/resources/pictures/weather_sunny.gif" "$work/pictures/weather_sunny.gif"
"$build/bench/diary/diary-gen" "$work/large/rj.fdb" "$large_n" --text-bytes "$large_text" \
  --pictures "$work/pictures" >/dev/null
large_mb=$(( $(stat -c %s "$work/large/rj.fdb") / 1000000 ))
log "  $large_mb MB"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# Polls until a visible window's title matches; prints its id. Gives up after 30 s.
find_window() {
  local deadline=$(( $(now_ms) + 30000 )) id
  while [ "$(now_ms)" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.05
  done
  return 1
}
wait_gone() {
  local i
  for i in $(seq 1 300); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}
# The CLOCK_MONOTONIC milliseconds of the first moment named $2 in trace file $1 (empty if none).
moment() { [ -f "$1" ] && awk -F'\t' -v name="$2" '$1 == name {print $3; exit}' "$1" || true; }
# Waits (up to $3 seconds, default 120) until trace file $1 holds the moment $2.
wait_moment() {
  local i
  for i in $(seq 1 $(( ${3:-120} * 20 ))); do
    [ -n "$(moment "$1" "$2")" ] && return 0
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then log "the program ended before $2"; return 1; fi
    sleep 0.05
  done
  log "no moment $2 in $1"
  return 1
}
# Milliseconds from moment $2 to moment $3 of trace file $1.
between() {
  awk -v a="$(moment "$1" "$2")" -v b="$(moment "$1" "$3")" 'BEGIN {printf "%.1f\n", b - a}'
}
stop_program() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  pid=""
}
median() { sort -n | awk '{a[NR]=$1} END {if (NR == 0) print "nan"; else if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
# A document of about 100 KB in the editor through the draft file, saved with every entry.
write_draft() {
  for i in $(seq 1 1500); do printf '<p>第%d行 萤火虫在夜里飞，日记写了又写。</p>' "$i"; done |
    iconv -f UTF-8 -t GB18030 >"$1/bak"
}
# A program folder: the program, the draft and rj.fdb copied from $2 (none: the template is written
# at the start). An existing folder keeps its diary and backup.
program_folder() {
  mkdir -p "$work/$1"
  cp "$program" "$work/$1/diary"
  [ -n "${2:-}" ] && [ ! -f "$work/$1/rj.fdb" ] && cp "$2" "$work/$1/rj.fdb"
  write_draft "$work/$1"
}
# The bare window through trace-launch; prints the milliseconds from launch to its first paint.
bare_start() {
  local trace="$work/trace-bare"
  rm -f "$trace"
  DIARY_TRACE="$trace" "${gui_env[@]}" "$launch" "$bare" "$width" "$height" bare-window >/dev/null 2>&1 & pid=$!
  wait_moment "$trace" bare-window-shown 60
  stop_program
  between "$trace" launch bare-window-shown
}
# Memory of process $1 in MB: USS PSS anonymous (smaps_rollup) and peak RSS (VmHWM).
memory_of() {
  awk '/^(Private_Clean|Private_Dirty):/ {uss += $2} /^Pss:/ {pss = $2} /^Anonymous:/ {anon = $2}
       END {printf "%.1f %.1f %.1f", uss / 1024, pss / 1024, anon / 1024}' "/proc/$1/smaps_rollup"
  awk '/^VmHWM:/ {printf " %.1f\n", $2 / 1024}' "/proc/$1/status"
}
# The PSS in MB of every process below process $1 (the web engine's helpers).
children_pss() {
  local total=0 p
  for p in $(awk -v parent="$1" '
      FNR == 1 { sub(/.*\) /, ""); split($0, f, " "); ppid[FILENAME] = f[2] }
      END { for (file in ppid) { split(file, part, "/"); kids[ppid[file]] = kids[ppid[file]] " " part[3] }
            queue[1] = parent; head = 1; tail = 1
            while (head <= tail) { n = split(kids[queue[head]], c, " "); head++
              for (i = 1; i <= n; i++) { queue[++tail] = c[i]; print c[i] } } }' /proc/[0-9]*/stat 2>/dev/null); do
    total=$(( total + $(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0) ))
  done
  awk -v kb="$total" 'BEGIN {printf "%.1f\n", kb / 1024}'
}

# One session of the program of folder $1 (repetition $2): start to the login window, the login, a
# save of a new entry; appends each figure to $work/<figure>-$1. With $3 = memory, the memory with the
# entries listed is read before the save.
session() {
  local folder=$1 r=$2 trace="$work/trace-$1-$2" login main box
  rm -f "$trace"
  DIARY_TRACE="$trace" "${gui_env[@]}" "$launch" "$work/$folder/diary" >/dev/null 2>&1 & pid=$!
  wait_moment "$trace" login-window-shown 60
  between "$trace" launch login-window-shown >>"$work/start-$folder"
  # The login backup is copied while the login window waits for the password; a login before it is
  # done waits for it (with a progress window). The login is timed after it, the copy on its own.
  wait_moment "$trace" backup-copy-done 600 || true
  [ -n "$(moment "$trace" backup-copy-done)" ] && between "$trace" launch backup-copy-done >>"$work/backup-$folder"
  [ -n "$(moment "$trace" backup-copy-written)" ] && between "$trace" launch backup-copy-written >>"$work/copied-$folder"
  login=$(find_window '^日记登录窗口$') || { log "no login window"; return 1; }
  xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
  xdotool mousemove --window "$login" 150 102 click 1
  xdotool type --delay 30 "$password"
  xdotool key Return
  wait_moment "$trace" main-window-shown
  between "$trace" login-check main-window-shown >>"$work/login-$folder"
  main=$(find_window "$main_title") || { log "no main window"; return 1; }
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main" 2>/dev/null
  sleep 3   # the editor's page and the draft; the list is filled at the login
  if [ "${3:-}" = memory ]; then
    echo "$(memory_of "$pid") $(children_pss "$pid")" >>"$work/memory-$folder"
  fi
  xdotool mousemove --window "$main" 504 180 click 1   # the title
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "figure-$r-$(date +%s%N)"
  sleep 0.3
  xdotool mousemove --window "$main" 917 214 click 1   # 保 存
  wait_moment "$trace" save-done 60
  between "$trace" save-start save-done >>"$work/save-$folder"
  box=$(find_window '^提示$') || { log "no message after a save"; return 1; }
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key Return
  wait_gone '^提示$'
  stop_program
}

# --- warm-up: the login window's size for the bare window; caches warm for every file ---
log "warming up ..."
program_folder warm
rm -f "$work/trace-warm"
DIARY_TRACE="$work/trace-warm" "${gui_env[@]}" "$launch" "$work/warm/diary" >/dev/null 2>&1 & pid=$!
wait_moment "$work/trace-warm" login-window-shown 60
size=$(xdotool getwindowgeometry "$(find_window '^日记登录窗口$')" | awk '/Geometry/ {print $2}')
stop_program
width=${size%x*}; height=${size#*x}
bare_start >/dev/null
program_folder big "$data/diary-$n.mdb"
program_folder large
cat "$work/big/rj.fdb" "$work/large/rj.fdb" >/dev/null

# --- sessions on the three diaries, each after a start of the bare window ---
log "timing start-up, login and save ($reps runs on each diary, each after a bare window) ..."
for f in empty big large; do
  : >"$work/start-$f"; : >"$work/login-$f"; : >"$work/save-$f"; : >"$work/backup-$f"; : >"$work/copied-$f"
done
: >"$work/start-bare"; : >"$work/memory-big"
for r in $(seq 1 "$reps"); do
  rm -rf "$work/empty"; program_folder empty
  bare_start >>"$work/start-bare"; session empty "$r"
  program_folder big "$data/diary-$n.mdb"
  bare_start >>"$work/start-bare"; session big "$r" memory
  program_folder large
  bare_start >>"$work/start-bare"; session large "$r"
done
figures="$work/figures.txt"
{
  echo "bare $(median <"$work/start-bare")"
  for f in empty big large; do
    for what in start login save backup copied; do echo "$what-$f $(median <"$work/$what-$f")"; done
  done
  for i in 1 2 3 4 5; do echo "memory-$i $(cut -d' ' -f"$i" "$work/memory-big" | median)"; done
} >"$figures"

# --- the workspace classes and the editor, offscreen ---
log "running bench_main_window on $n entries ..."
bench_dir="$build/bench/workspace"
common=(--diary "$data/diary-$n.mdb" --sqlite "$data/diary-$n.sqlite" --word 萤火虫 --scratch "$work")
env -u DISPLAY "$bench_dir/bench_main_window" "${common[@]}" --benchmark_filter='^ReloadAllEntries$' \
  --benchmark_min_time=0.1 --benchmark_format=json --benchmark_out="$work/workspace-memory.json" \
  --benchmark_out_format=json >/dev/null 2>&1
env -u DISPLAY "$bench_dir/bench_main_window" "${common[@]}" --benchmark_repetitions="$reps" \
  --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
  --benchmark_format=json --benchmark_out="$work/workspace-times.json" --benchmark_out_format=json >/dev/null 2>&1
log "running bench_editor (1 MB document) ..."
env -u DISPLAY QTWEBENGINE_DISABLE_SANDBOX=1 "$build/bench/editor/bench_editor" \
  --benchmark_filter='ChangeToMirrorAndDraft|TypingToDraftOnDisk' --benchmark_format=json \
  --benchmark_out="$work/editor.json" --benchmark_out_format=json >/dev/null 2>&1
log "running bench_save_memory (4 MB entry) ..."
"$build/bench/store/bench_save_memory" --benchmark_format=json --benchmark_out="$work/save-memory.json" \
  --benchmark_out_format=json >/dev/null 2>&1
load_after=$(uptime)

node - "$work" "$n" "$large_n" "$large_mb" "$width" "$height" "$reps" "$load_before" "$load_after" <<'EOF'
const [work, n, largeN, largeMb, width, height, reps, loadBefore, loadAfter] = process.argv.slice(2);
const { readFileSync } = require('node:fs');
const fig = Object.fromEntries(readFileSync(`${work}/figures.txt`, 'utf8').trim().split('\n')
  .map((l) => l.split(' ')).map(([k, v]) => [k, Number(v)]));
const load = (f) => JSON.parse(readFileSync(`${work}/${f}`, 'utf8')).benchmarks;
const times = load('workspace-times.json');
const memory = load('workspace-memory.json');
const editor = load('editor.json');
const saveMemory = load('save-memory.json');
const median = (name) => times.find((b) => b.run_name === name && b.aggregate_name === 'median');
const ms = (b) => (b ? b.real_time : NaN);
const f1 = (x) => Number(x).toFixed(1);
const rows = [['figure', 'measured', 'anchor', 'goal', '']];
const line = (what, value, anchor, goal, ok) => rows.push([what, value, anchor, goal, ok === undefined ? '' : ok ? 'ok' : 'MISSED']);

const diaries = [['empty', 'empty folder'], ['big', `${n} entries`], ['large', `${largeN} entries, ${largeMb} MB`]];
for (const [key, what] of diaries) {
  const ratio = fig[`start-${key}`] / fig.bare;
  line(`start -> login window shown (${what})`, `${f1(fig[`start-${key}`])} ms`,
    `bare Qt window ${width}x${height}: ${f1(fig.bare)} ms (${ratio.toFixed(2)} x)`, '<= 2 x the bare window', ratio <= 2);
}
for (const [key, what] of diaries) {
  const backup = fig[`backup-${key}`];
  line(`login: Return -> main window shown (${what})`, `${f1(fig[`login-${key}`])} ms`,
    '', '<= 1000 ms (assumed)', fig[`login-${key}`] <= 1000);
  line(`  login backup copied and checked (${what})`, `${f1(backup)} ms after launch`,
    `copy synced ${f1(fig[`copied-${key}`])} ms after launch; a login before this waits`, '', undefined);
}
for (const [key, what] of diaries) {
  line(`save a new entry, ~100 KB document (${what})`, `${f1(fig[`save-${key}`])} ms`, 'click -> written, before the message',
    '<= 200 ms (assumed)', fig[`save-${key}`] <= 200);
}
const [uss, pss, anon, hwm, helpers] = [1, 2, 3, 4, 5].map((i) => fig[`memory-${i}`]);
line(`private memory (USS), program with ${n} entries listed`, `${f1(uss)} MB`,
  `PSS ${f1(pss)} MB, anonymous ${f1(anon)} MB, peak RSS ${f1(hwm)} MB`, '<= 50 MB', uss <= 50);
line('  its web engine helper processes (PSS)', `${f1(helpers)} MB`, '', '', undefined);
const fill = median('ReloadAllEntries');
line(`entry list fill (${n} entries)`, `${f1(ms(fill))} ms`, '', '<= 300 ms', ms(fill) <= 300);
for (const [name, what] of [['SortByTitle', 'sort by title'], ['SortByDate', 'sort by date']]) {
  line(`${what} (${n} rows)`, `${f1(ms(median(name)))} ms`, '', '<= 200 ms', ms(median(name)) <= 200);
}
const ours = median('ContentQuery/list');
const sqlite = median('ContentQuery/sqlite');
const q = ms(ours) / ms(sqlite);
line(`content query (${ours?.rows ?? '?'} rows found)`, `${f1(ms(ours))} ms`, `SQLite LIKE: ${f1(ms(sqlite))} ms (${q.toFixed(2)} x)`, '<= 1.2 x SQLite', q <= 1.2);
line('open a 1 MB entry', `${f1(ms(median('OpenEntry/1MB')))} ms`, '', '<= 200 ms', ms(median('OpenEntry/1MB')) <= 200);
const change = editor.find((b) => b.name.startsWith('ChangeToMirrorAndDraft'));
const typing = editor.find((b) => b.name.startsWith('TypingToDraftOnDisk'));
line('mirror sync, 1 MB document (key -> mirror + draft)', `${f1(change?.real_time)} ms`, `UI thread ${f1(change?.cpu_time)} ms`, '<= 100 ms (assumed)', change?.real_time <= 100);
line('typing -> draft on disk, 1 MB document', `${f1(typing?.real_time)} ms`, 'includes the settling delay', '', undefined);
for (const [name, what] of [['BM_Save4MB', 'save'], ['BM_Change4MB', 'change']]) {
  const b = saveMemory.find((x) => x.name.startsWith(name));
  line(`${what} of a 4 MB entry (store): copies of 2 MB or more`, `${b?.big_copies ?? '?'} (${f1(b?.big_MB)} MB)`, `peak ${f1(b?.peak_MB)} MB above the start`, '<= 2 copies', (b?.big_copies ?? Infinity) <= 2);
}
const mem = memory.find((b) => b.run_name === 'ReloadAllEntries' || b.name === 'ReloadAllEntries');
line(`peak memory, workspace with ${mem?.rows ?? '?'} entries listed`, `${f1(mem?.peak_MB)} MB`, 'bench_main_window, no web engine', '<= 150 MB', (mem?.peak_MB ?? Infinity) <= 150);

const widths = [0, 1, 2, 3, 4].map((i) => Math.max(...rows.map((r) => r[i].length)));
console.log(`figures: median of ${reps} runs; Release build; xvfb display; ${new Date().toISOString()}`);
console.log(`load before: ${loadBefore.trim()}`);
console.log(`load after:  ${loadAfter.trim()}`);
for (const r of rows) console.log(r.map((c, i) => c.padEnd(widths[i])).join('  ').trimEnd());
EOF
