#!/usr/bin/env bash
# The figures of the product as the user feels them, each beside its anchor and its goal, in one run:
#   - start: program launch until its login window is visible, against a bare Qt window of the same size
#     (bench/startup/bare-window) started the same way (goal <= 2 x);
#   - login: Return in the login window until the main window is visible, on the built-in template and
#     on a generated diary of N entries;
#   - save: 保 存 clicked until "日记保存成功" shows, in the real program on the N-entry diary;
#   - the main window's entry work on the N-entry diary through the workspace classes
#     (bench_main_window, as scripts/bench-workspace.sh runs it): fill, sort, content query against
#     SQLite, open a 1 MB entry, memory with every entry listed;
#   - mirror sync with a 1 MB document (bench_editor): a key typed until mirror and draft hold it;
#   - a 4 MB entry saved and changed through the store (bench_save_memory): copies of the document and
#     peak memory of the call;
#   - peak memory of a real session on the N-entry diary (/usr/bin/time -v, maximum resident set size).
# The program's times are taken from outside, by polling for its windows with xdotool every few
# milliseconds on a virtual display (scripts/with-display.sh); each is the median of R runs.
#   scripts/figures.sh [N] [--repetitions R]
# N defaults to 20000, R to 5. Builds into build/bench (Release, -DDIARY_BUILD_BENCH=ON) as
# scripts/bench.sh does, and generates the diary with diary-gen into build/bench/diary-data.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/bench"
n=20000
reps=5
while [ $# -gt 0 ]; do
  case "$1" in
    --repetitions) reps=$2; shift 2 ;;
    *) n=$1; shift ;;
  esac
done

if [ -z "${FIGURES_INSIDE_X:-}" ]; then
  "$top/scripts/install-deps.sh" >/dev/null
  jobs=$(( $(nproc) < 3 ? $(nproc) : 3 ))
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIARY_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j "$jobs" --target diary bare-window diary-gen bench_main_window bench_editor \
    bench_save_memory >/dev/null
  data="$build/diary-data"
  mkdir -p "$data"
  if [ ! -f "$data/diary-$n.mdb" ] || [ ! -f "$data/diary-$n.sqlite" ] || [ "$build/bench/diary/diary-gen" -nt "$data/diary-$n.mdb" ]; then
    echo "generating a diary of $n entries ..." >&2
    rm -f "$data/diary-$n.mdb" "$data/diary-$n.sqlite"
    "$build/bench/diary/diary-gen" "$data/diary-$n.mdb" "$n" --sqlite "$data/diary-$n.sqlite" >"$data/gen-$n.json"
  fi
  export FIGURES_INSIDE_X=1
  exec "$top/scripts/with-display.sh" "$0" "$n" --repetitions "$reps"
fi

data="$build/diary-data"
program="$build/app/diary"
bare="$build/bench/startup/bare-window"
password=${DIARY_INITIAL_PASSWORD:-6}
work=$(mktemp -d /tmp/diary-figures-XXXXXX)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
gui_env=(env QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none)
main_title='^岚笺日记本 v2012 0225原版$'
log() { echo "$*" >&2; }

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# Polls (without sleeping) until a visible window's title matches; prints its id. Gives up after 30 s.
poll_window() {
  local deadline=$(( $(now_ms) + 30000 )) id
  while [ "$(now_ms)" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    if [ -n "$id" ]; then echo "$id"; return 0; fi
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
stop_program() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  pid=""
}
median() { sort -n | awk '{a[NR]=$1} END {if (NR == 0) print "nan"; else if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
# A fresh program folder with rj.fdb copied from $2 (or none: the template is written at the start).
program_folder() {
  rm -rf "$work/$1"; mkdir -p "$work/$1"
  cp "$program" "$work/$1/diary"
  [ -n "${2:-}" ] && cp "$2" "$work/$1/rj.fdb"
  return 0
}
# Starts the program of folder $1 (optionally under a prefix command in prefix[]); prints the
# milliseconds until the login window shows.
prefix=()
start_to_login() {
  local t0 t1
  t0=$(now_ms)
  "${prefix[@]}" "${gui_env[@]}" "$work/$1/diary" >/dev/null 2>&1 & pid=$!
  login=$(poll_window '^日记登录窗口$') || { log "no login window"; return 1; }
  t1=$(now_ms)
  echo $((t1 - t0))
}
# Types the password; prints the milliseconds from Return until the main window shows.
login_to_main() {
  local t0 t1
  xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
  xdotool mousemove --window "$login" 150 102 click 1
  xdotool type --delay 30 "$password"
  t0=$(now_ms)
  xdotool key Return
  main=$(poll_window "$main_title") || { log "no main window"; return 1; }
  t1=$(now_ms)
  echo $((t1 - t0))
}

# --- start-up against the bare window, interleaved ---
log "timing start-up (program and bare window, $reps runs each) ..."
program_folder startup
# One run makes rj.fdb from the template and gives the login window's size; later runs open that file.
start_to_login startup >/dev/null
size=$(xdotool getwindowgeometry "$login" | awk '/Geometry/ {print $2}')
stop_program
width=${size%x*}; height=${size#*x}
: >"$work/start-program"; : >"$work/start-bare"
for r in $(seq 1 "$reps"); do
  start_to_login startup >>"$work/start-program"; stop_program
  t0=$(now_ms)
  "${gui_env[@]}" "$bare" "$width" "$height" bare-window >/dev/null 2>&1 & pid=$!
  poll_window '^bare-window$' >/dev/null
  echo $(( $(now_ms) - t0 )) >>"$work/start-bare"
  stop_program
done
start_program_ms=$(median <"$work/start-program")
start_bare_ms=$(median <"$work/start-bare")

# --- login on the template and on the N-entry diary ---
log "timing the login (template, $n entries) ..."
: >"$work/login-template"; : >"$work/login-big"
for r in $(seq 1 "$reps"); do
  program_folder template
  start_to_login template >/dev/null
  login_to_main >>"$work/login-template"
  stop_program
  program_folder big "$data/diary-$n.mdb"
  start_to_login big >/dev/null
  login_to_main >>"$work/login-big"
  stop_program
done
login_template_ms=$(median <"$work/login-template")
login_big_ms=$(median <"$work/login-big")

# --- a real session on the N-entry diary: saves, then 关闭; its peak memory ---
log "timing saves in a session on $n entries (under /usr/bin/time -v) ..."
program_folder session "$data/diary-$n.mdb"
# A document of about 100 KB in the editor (through the draft file), saved with every entry.
for i in $(seq 1 1500); do printf '<p>第%d行 萤火虫在夜里飞，日记写了又写。</p>' "$i"; done |
  iconv -f UTF-8 -t GB18030 >"$work/session/bak"
prefix=(/usr/bin/time -v -o "$work/time-v.txt")
start_to_login session >/dev/null
prefix=()
login_to_main >/dev/null
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main" 2>/dev/null
sleep 3   # the editor's page and the draft
: >"$work/save"
for r in $(seq 1 "$reps"); do
  xdotool mousemove --window "$main" 504 180 click 1
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "figure-$r"
  sleep 0.3
  t0=$(now_ms)
  xdotool mousemove --window "$main" 917 214 click 1   # 保 存
  box=$(poll_window '^提示$') || { log "no message after a save"; exit 1; }
  echo $(( $(now_ms) - t0 )) >>"$work/save"
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key Return
  wait_gone '^提示$'
  sleep 1   # the list is filled again
done
save_ms=$(median <"$work/save")
xdotool mousemove --window "$main" 981 16 click 1   # 关闭
question=$(poll_window '^退出$')
xdotool windowfocus --sync "$question" 2>/dev/null
xdotool key --window "$question" y
wait "$pid" 2>/dev/null || true
pid=""
session_peak_mb=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$work/time-v.txt")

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

node - "$work" "$n" "$start_program_ms" "$start_bare_ms" "$login_template_ms" "$login_big_ms" "$save_ms" \
  "$session_peak_mb" "$width" "$height" "$reps" <<'EOF'
const [work, n, startProgram, startBare, loginTemplate, loginBig, save, sessionPeak, width, height, reps] =
  process.argv.slice(2);
const { readFileSync } = require('node:fs');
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

const ratio = startProgram / startBare;
line('start -> login window shown', `${startProgram} ms`, `bare Qt window ${width}x${height}: ${startBare} ms (${ratio.toFixed(2)} x)`, '<= 2 x the bare window', ratio <= 2);
line('login -> main window shown (template)', `${loginTemplate} ms`, '', '<= 1000 ms (assumed)', loginTemplate <= 1000);
line(`login -> main window shown (${n} entries)`, `${loginBig} ms`, '', '<= 1000 ms (assumed)', loginBig <= 1000);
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
line(`save an entry (~100 KB document, ${n} entries)`, `${save} ms`, '', '<= 200 ms (assumed)', save <= 200);
const change = editor.find((b) => b.name.startsWith('ChangeToMirrorAndDraft'));
const typing = editor.find((b) => b.name.startsWith('TypingToDraftOnDisk'));
line('mirror sync, 1 MB document (key -> mirror + draft)', `${f1(change?.real_time)} ms`, `UI thread ${f1(change?.cpu_time)} ms`, '<= 100 ms (assumed)', change?.real_time <= 100);
line('typing -> draft on disk, 1 MB document', `${f1(typing?.real_time)} ms`, 'includes the settling delay', '', undefined);
for (const [name, what] of [['BM_Save4MB', 'save'], ['BM_Change4MB', 'change']]) {
  const b = saveMemory.find((x) => x.name.startsWith(name));
  line(`${what} of a 4 MB entry (store): copies of 2 MB or more`, `${b?.big_copies ?? '?'} (${f1(b?.big_MB)} MB)`, `peak ${f1(b?.peak_MB)} MB above the start`, '<= 2 copies', (b?.big_copies ?? Infinity) <= 2);
}
const mem = memory.find((b) => b.run_name === 'ReloadAllEntries' || b.name === 'ReloadAllEntries');
line(`peak memory, workspace with ${mem?.rows ?? '?'} entries listed`, `${f1(mem?.peak_MB)} MB`, '', '<= 150 MB', (mem?.peak_MB ?? Infinity) <= 150);
line(`peak memory, real session on ${n} entries`, `${sessionPeak} MB`, 'max RSS of one process (time -v)', '<= 150 MB', sessionPeak <= 150);

const widths = [0, 1, 2, 3, 4].map((i) => Math.max(...rows.map((r) => r[i].length)));
console.log(`figures: median of ${reps} runs; Release build; xvfb display; ${new Date().toISOString()}`);
for (const r of rows) console.log(r.map((c, i) => c.padEnd(widths[i])).join('  ').trimEnd());
EOF
