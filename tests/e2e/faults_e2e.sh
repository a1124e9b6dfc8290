#!/usr/bin/env bash
# Faults in the real program on a virtual X display, driven with xdotool. Each run ends with the diary
# consistent (diary-check runs the engine's consistency check, jet/check.h, on the file as it lies, a
# journal read through) and with every entry the user was told was saved still in it.
#
#   faults_e2e.sh PROGRAM DIARY_CHECK DIARY_GEN MODE [PASSWORD]
#
#   kill-save      rounds of: log in, save an entry (told 成功), save another and kill -9 the program at a
#                  random moment after the click; the file after each kill and after the next start
#   kill-import    rounds of: log in, save an entry, 数据还原 of a generated diary of 3000 entries, kill -9
#                  at a random moment after the file was chosen: rj.fdb is the old diary or the new one,
#                  whole; the next start works
#   kill-mask      rounds of: log in, save an entry, 关闭 and Yes, kill -9 at a random moment of the end
#                  steps (the mask written over the first bytes of rj.fdb)
#   disk-full      the program folder on a small tmpfs that is filled up after the login: a save is refused
#                  with a message and the form kept; with space again the same save succeeds
#   read-only      rj.fdb made read-only (chmod 444) while the program runs, the program without the
#                  capability that lets root write any file: a save (the connection holds the file open
#                  for writing, so it is kept), the end of the run, then a start on the read-only file
#                  is refused with a message that names it and changes nothing; writable again, the
#                  diary holds every entry. (A file system cannot be remounted read-only under the
#                  program: it holds files open for writing, and the remount fails as busy.)
#   damaged-db     rj.fdb damaged (random bytes; cut short) at the start: a message naming the file and
#                  the good backup, the program ends, no file changed
#   damaged-backup 自动备份.数据 damaged: a start on a good rj.fdb replaces it with a good copy; with rj.fdb
#                  damaged too, the message does not offer the backup as the good copy
#   linked-folders a second program folder whose rj.fdb is a symbolic link to the running copy's: its
#                  start says the program runs already and ends without touching a file; the running
#                  copy's file keeps its signature and the next save works
#
# disk-full needs mount: it skips with exit status 77 and a
# message when mount is not permitted. The message boxes' texts are read from the program's message log
# (DIARY_MESSAGE_LOG). The random delays are printed, so a failure can be looked at again.
set -uo pipefail

program=${1:?program file}
checker=${2:?diary-check}
generator=${3:?diary-gen}
mode=${4:?mode}
password=${5:-6}

# The shared helpers: the display, the program's environment, waits, the Jet signature.
. "$(cd "$(dirname "$0")" && pwd)/lib.sh"
e2e_enter_display "$@"
e2e_program_env
work=$(mktemp -d /tmp/diary-faults-XXXXXX)
folder="$work/program"   # the program folder (a tmpfs mount point in some modes)
mkdir -p "$folder"
mounted=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  [ -n "$mounted" ] && umount "$folder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export DIARY_MESSAGE_LOG="$work/messages.log"
: >"$DIARY_MESSAGE_LOG"
main_title='^岚笺日记本 v2012 0225原版$'
runner=()   # a prefix for the program's command line (read-only mode)

fail() {
  echo "FAIL: $*" >&2
  echo "messages:" >&2; sed 's/^/  /' "$DIARY_MESSAGE_LOG" >&2
  echo "the program's output, its end:" >&2; tail -n 40 "$work/program.log" 2>/dev/null | sed 's/^/  /' >&2
  exit 1
}
note() { echo "  $*"; }
# Waits up to 30 s for the program to end; sets status.
wait_exit() {
  local i
  for i in $(seq 1 300); do
    if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; pid=""; return 0; fi
    sleep 0.1
  done
  return 1
}
kill_now() { kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""; }
# The number of message box lines logged so far; the last one logged.
messages() { wc -l <"$DIARY_MESSAGE_LOG"; }
last_message() { tail -n 1 "$DIARY_MESSAGE_LOG"; }
# Random delay in seconds below $1 milliseconds, as text for sleep.
random_delay() { printf '0.%03d' $((RANDOM % $1)); }

start_program() {
  "${runner[@]}" "$folder/diary" >>"$work/program.log" 2>&1 & pid=$!
}
log_in() {
  start_program
  local login
  login=$(wait_window '^日记登录窗口$') || fail "no login window"
  xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
  xdotool mousemove --window "$login" 150 102 click 1   # the password box
  xdotool type --delay 50 "$password"
  xdotool key Return
  main=$(wait_window "$main_title") || fail "no main window after the login"
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main" 2>/dev/null
  sleep 2   # the editor's page loads and the draft comes back into it
}
click() { xdotool mousemove --window "$main" "$1" "$2" click 1; sleep 0.3; }
set_title() { click 504 180; xdotool key ctrl+a BackSpace; xdotool type --delay 40 "$1"; }
# Answers the 提示 box that must come now; prints the text it showed.
answer_box() {
  local box before=$1
  box=$(wait_window '^提示$') || fail "no message box after $2"
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key Return
  wait_gone '^提示$' || fail "the message box after $2 stayed"
  [ "$(messages)" -gt "$before" ] || fail "the message box after $2 is not in the message log"
  last_message | cut -f2-
}
# Saves the form as a new entry titled $1; prints the message the program gave.
save_entry() {
  local before
  before=$(messages)
  set_title "$1"
  click 917 214   # 保 存
  answer_box "$before" "saving $1"
}
save_confirmed() {
  local said
  said=$(save_entry "$1") || exit 1
  [ "$said" = "日记保存成功" ] || fail "saving $1 said '$said'"
  saved+=("$1")
}
close_with_yes() {
  click 981 16   # 关闭
  local question
  question=$(wait_window '^退出$') || fail "no exit question"
  xdotool windowfocus --sync "$question" 2>/dev/null
  xdotool key --window "$question" y
}
close_and_wait() {
  close_with_yes
  wait_exit || fail "the program did not end after 关闭 and Yes"
  [ "$status" -eq 0 ] || fail "exit status $status"
}
# The file is consistent and holds every title in saved[] (and, if given, exactly $2 entries); prints the
# checker's summary line and leaves the file's titles in $work/titles. Call it as x=$(check_file ...) ||
# exit 1 or directly.
check_file() {
  local file=$1 out t
  out=$("$checker" "$file" --titles 2>&1) || fail "$file: $out"
  tail -n +2 <<<"$out" >"$work/titles"
  for t in "${saved[@]}"; do
    grep -qxF "$t" "$work/titles" || fail "$file has lost the saved entry $t"
  done
  if [ -n "${2:-}" ]; then
    [ "$(wc -l <"$work/titles")" = "$2" ] || fail "$file: $(head -1 <<<"$out"), want $2 entries"
  fi
  head -1 <<<"$out"
}
# Checks a file (as check_file) and notes the summary after a label.
note_check() {
  local label=$1 summary
  shift
  summary=$(check_file "$@") || exit 1
  note "$label: $summary"
}
# A large document in the draft file: it comes back into the editor at the next start, so every save
# writes a long value of several pages.
write_draft() {
  local i
  for i in $(seq 1 "$1"); do printf '<p>第%d行 萤火虫在夜里飞，日记写了又写。line %d of the draft.</p>' "$i" "$i"; done |
    iconv -f UTF-8 -t GB18030 >"$folder/bak"
}
# Mounts a tmpfs of $1 on the program folder; exits 77 when mount is not permitted.
mount_tmpfs() {
  if ! mount -t tmpfs -o "size=$1" tmpfs "$folder" 2>"$work/mount.err"; then
    echo "SKIP: $mode needs a tmpfs, and mount is not permitted here: $(cat "$work/mount.err")"
    exit 77
  fi
  mounted=1
}
# The program file in the folder; without its debugging sections where the folder is small.
place_program() {
  if [ "${1:-}" = small ]; then
    cp "$work/diary.small" "$folder/diary"
  else
    cp "$program" "$folder/diary"
  fi
}
# A tmpfs for the program folder with room for the program file (without its debugging sections, whose
# size differs between builds) and 16 MB more for the diary's files.
mount_tmpfs_for_program() {
  objcopy --strip-debug "$program" "$work/diary.small" 2>/dev/null || cp "$program" "$work/diary.small"
  mount_tmpfs "$(( $(stat -c %s "$work/diary.small") / 1048576 + 16 ))m"
}

saved=()
case "$mode" in
  kill-save)
    place_program
    write_draft 4000
    rounds=${FAULT_ROUNDS:-5}
    landed=0
    for r in $(seq 1 "$rounds"); do
      log_in
      save_confirmed "saved-$r"
      delay=$(random_delay 40)
      set_title "killed-$r"
      click_at=$(date +%s%N)
      xdotool mousemove --window "$main" 917 214 click 1   # 保 存
      sleep "$delay"
      kill_now
      check=$(check_file "$folder/rj.fdb") || exit 1
      in_file=no
      grep -qxF "killed-$r" "$work/titles" && { in_file=yes; landed=$((landed + 1)); }
      note "round $r: killed ${delay}s after the click; the entry in flight is in the file: $in_file; $check"
    done
    log_in
    close_and_wait
    note_check "after a normal end" "$folder/rj.fdb"
    [ "$(head16 "$folder/rj.fdb")" != "$signature_hex" ] || fail "rj.fdb is not masked at the end"
    note_check "login backup" "$folder/自动备份.数据"
    note "$landed of $rounds entries in flight were in the file after the kill (either way is right)"
    ;;
  kill-import)
    place_program
    source_file="$work/import/岚笺日记数据备份.fdb"
    mkdir -p "$work/import"
    "$generator" "$source_file" 3000 >/dev/null || fail "diary-gen failed"
    source_entries=3000
    rounds=${FAULT_ROUNDS:-4}
    for r in $(seq 1 "$rounds"); do
      log_in
      before_titles=""
      saved=()
      save_confirmed "before-import-$r"
      check_file "$folder/rj.fdb" >/dev/null
      before_titles=$(cat "$work/titles")
      click 111 514                         # 在线工具
      sleep 0.5
      xdotool key Down; sleep 0.2
      xdotool key Right; sleep 0.3          # 日记数据 >
      xdotool key Down Return               # 数据还原
      dialog=$(wait_window '^打开$') || fail "no file dialog for 数据还原"
      xdotool windowfocus --sync "$dialog" 2>/dev/null
      sleep 0.3
      xdotool key ctrl+a
      xdotool type --delay 10 "$source_file"
      delay=$(random_delay 600)
      xdotool key Return
      sleep "$delay"
      kill_now
      # The file is the old diary, whole, or the imported one, whole.
      saved=()
      out=$("$checker" "$folder/rj.fdb" --titles 2>&1) || fail "after the kill: $out"
      titles=$(tail -n +2 <<<"$out")
      if [ "$titles" = "$before_titles" ]; then
        which="the old diary"
      elif [ "$(wc -l <<<"$titles")" -eq "$source_entries" ] && ! grep -q '^before-import-' <<<"$titles"; then
        which="the imported diary"
      else
        fail "after the kill rj.fdb is neither the old diary nor the imported one: $(head -1 <<<"$out")"
      fi
      leftovers=$(cd "$folder" && ls -A | grep -v -x -e diary -e rj.fdb -e rj.fdb-journal -e bak -e Skin.ini -e 自动备份.数据 | tr '\n' ' ')
      note "round $r: killed ${delay}s after the file was chosen: rj.fdb is $which; $(head -1 <<<"$out")${leftovers:+; also left: $leftovers}"
    done
    log_in
    close_and_wait
    saved=()
    note_check "after a normal end" "$folder/rj.fdb"
    leftovers=$(cd "$folder" && ls -A | grep -v -x -e diary -e rj.fdb -e bak -e Skin.ini -e 自动备份.数据 | tr '\n' ' ')
    [ -z "$leftovers" ] || fail "files left in the program folder after a normal end: $leftovers"
    ;;
  kill-mask)
    place_program
    rounds=${FAULT_ROUNDS:-5}
    for r in $(seq 1 "$rounds"); do
      log_in
      save_confirmed "before-end-$r"
      delay=$(random_delay 120)
      close_with_yes
      sleep "$delay"
      kill_now
      header=signature
      [ "$(head16 "$folder/rj.fdb")" = "$signature_hex" ] || header=mask
      summary=$(check_file "$folder/rj.fdb") || exit 1
      note "round $r: killed ${delay}s after Yes: header is the $header; $summary"
      "$checker" "$folder/自动备份.数据" >/dev/null || fail "the login backup after round $r"
    done
    log_in
    close_and_wait
    note_check "after a normal end" "$folder/rj.fdb"
    ;;
  disk-full)
    mount_tmpfs_for_program
    place_program small
    write_draft 4000
    log_in
    save_confirmed "before-full"
    # Fill the file system to the last block.
    dd if=/dev/zero of="$folder/filler" bs=64k 2>/dev/null
    dd if=/dev/zero of="$folder/filler2" bs=4k 2>/dev/null
    note "filled: $(df -k --output=avail "$folder" | tail -1 | tr -d ' ') KB left"
    said=$(save_entry "while-full") || exit 1
    case "$said" in *失败*) ;; *) fail "a save on a full disk said '$said'" ;; esac
    note "a save on the full disk said: $said"
    kill -0 "$pid" 2>/dev/null || fail "the program ended after the failed save"
    check_file "$folder/rj.fdb" >/dev/null
    grep -qxF "while-full" "$work/titles" && fail "the refused entry is in the file"
    note_check "after the refused save" "$folder/rj.fdb"
    rm -f "$folder/filler" "$folder/filler2"
    # The form was kept: the same save again, with space, succeeds without typing anything.
    before=$(messages)
    click 917 214   # 保 存
    said=$(answer_box "$before" "saving again") || exit 1
    [ "$said" = "日记保存成功" ] || fail "the save after space was freed said '$said'"
    saved+=("while-full")
    close_and_wait
    note_check "after a normal end" "$folder/rj.fdb"
    [ "$(head16 "$folder/rj.fdb")" != "$signature_hex" ] || fail "rj.fdb is not masked at the end"
    ;;
  read-only)
    command -v setpriv >/dev/null || { echo "SKIP: read-only needs setpriv (util-linux)"; exit 77; }
    # As root the program could write a read-only file anyway: it runs without that capability.
    runner=(setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search)
    place_program
    log_in
    save_confirmed "before-chmod"
    chmod 444 "$folder/rj.fdb"
    said=$(save_entry "after-chmod") || exit 1
    note "a save after chmod 444 said: $said"
    case "$said" in
      日记保存成功) saved+=("after-chmod") ;;
      *失败*) ;;
      *) fail "a save after chmod 444 said '$said'" ;;
    esac
    close_and_wait
    note_check "after the end of the run" "$folder/rj.fdb"
    # A start on the read-only file: refused with a message naming it, nothing changed.
    before=$(messages)
    snapshot=$(cd "$folder" && ls -A --full-time | sort | md5sum; md5sum rj.fdb 自动备份.数据)
    start_program
    box=$(wait_window '^岚笺日记本$') || fail "no message at a start on a read-only rj.fdb"
    xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return
    wait_exit || fail "the program did not end after the message"
    said=$(last_message | cut -f2-)
    [ "$(messages)" -gt "$before" ] || fail "the message is not in the message log"
    case "$said" in *只读*rj.fdb*) ;; *) fail "the start on a read-only rj.fdb said: $said" ;; esac
    note "a start on the read-only rj.fdb said: $said"
    [ "$(cd "$folder" && ls -A --full-time | sort | md5sum; md5sum rj.fdb 自动备份.数据)" = "$snapshot" ] ||
      fail "the refused start changed files"
    chmod 644 "$folder/rj.fdb"
    log_in
    close_and_wait
    note_check "writable again, after a run" "$folder/rj.fdb"
    ;;
  damaged-db)
    place_program
    log_in
    save_confirmed "kept"
    close_and_wait
    cp "$folder/rj.fdb" "$work/good.fdb"
    for damage in random short; do
      case "$damage" in
        random) head -c 200000 /dev/urandom >"$folder/rj.fdb" ;;
        short) head -c 100000 "$work/good.fdb" >"$folder/rj.fdb" ;;
      esac
      before=$(messages)
      snapshot=$(cd "$folder" && ls -A --full-time | sort | md5sum; md5sum rj.fdb 自动备份.数据)
      start_program
      box=$(wait_window '^岚笺日记本$') || fail "no message at a start on a damaged rj.fdb ($damage)"
      xdotool windowfocus --sync "$box" 2>/dev/null
      xdotool key Return
      wait_exit || fail "the program did not end after the message ($damage)"
      said=$(last_message | cut -f2-)
      [ "$(messages)" -gt "$before" ] || fail "the message is not in the message log"
      case "$said" in *rj.fdb*完好副本*自动备份.数据*没有改动任何文件*) ;; *) fail "damaged rj.fdb ($damage) said: $said" ;; esac
      note "rj.fdb $damage: $said"
      [ "$(cd "$folder" && ls -A --full-time | sort | md5sum; md5sum rj.fdb 自动备份.数据)" = "$snapshot" ] ||
        fail "the refused start changed files ($damage)"
      xdotool search --onlyvisible --name "$main_title" >/dev/null 2>&1 && fail "a main window showed"
    done
    # The way out the message names: the backup in place of the damaged file.
    cp "$folder/自动备份.数据" "$folder/rj.fdb"
    saved=()   # the backup is the diary as it was at that run's login
    log_in
    close_and_wait
    note_check "the backup put in place" "$folder/rj.fdb"
    ;;
  damaged-backup)
    place_program
    log_in
    save_confirmed "kept"
    close_and_wait
    head -c 150000 /dev/urandom >"$folder/自动备份.数据"
    log_in
    note_check "a start with a damaged backup replaced it; the backup now" "$folder/自动备份.数据"
    close_and_wait
    # Both damaged: the message must not offer the backup as the good copy.
    head -c 150000 /dev/urandom >"$folder/自动备份.数据"
    head -c 200000 /dev/urandom >"$folder/rj.fdb"
    before=$(messages)
    start_program
    box=$(wait_window '^岚笺日记本$') || fail "no message at a start with both files damaged"
    xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return
    wait_exit || fail "the program did not end after the message"
    said=$(last_message | cut -f2-)
    [ "$(messages)" -gt "$before" ] || fail "the message is not in the message log"
    case "$said" in *完好副本*) fail "a damaged backup was offered as the good copy: $said" ;; esac
    case "$said" in *rj.fdb*自动备份.数据*也无法使用*) ;; *) fail "both damaged said: $said" ;; esac
    note "both damaged: $said"
    ;;
  linked-folders)
    place_program
    log_in
    save_confirmed "before-the-second-folder"
    other="$work/other"
    mkdir -p "$other"
    cp "$program" "$other/diary"
    ln -s "$folder/rj.fdb" "$other/rj.fdb"
    first=$pid
    backup=$(md5sum <"$folder/自动备份.数据")
    before=$(messages)
    "$other/diary" >>"$work/program.log" 2>&1 & pid=$!
    box=$(wait_window '^岚笺日记本$') || fail "the copy in the second folder showed no message"
    xdotool search --onlyvisible --name '^日记登录窗口$' >/dev/null 2>&1 && fail "the second folder's copy showed its login window"
    xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return
    wait_exit || fail "the copy in the second folder did not end after its message"
    [ "$(messages)" -gt "$before" ] || fail "the second folder's message is not in the message log"
    said=$(last_message | cut -f2-)
    case "$said" in *已经在运行*) ;; *) fail "the second folder's copy said: $said" ;; esac
    left=$(cd "$other" && ls -A | tr '\n' ' ')
    [ "$left" = "diary rj.fdb " ] || fail "the second folder's copy left files: $left"
    pid=$first
    kill -0 "$pid" 2>/dev/null || fail "the first copy is gone"
    [ "$(head16 "$folder/rj.fdb")" = "$signature_hex" ] || fail "the second folder's copy masked the file in use"
    [ "$(md5sum <"$folder/自动备份.数据")" = "$backup" ] || fail "the second folder's copy replaced the login backup"
    save_confirmed "after-the-second-folder"
    close_and_wait
    note_check "after a normal end" "$folder/rj.fdb"
    ;;
  *) fail "unknown mode $mode" ;;
esac
echo "PASS: $mode"
