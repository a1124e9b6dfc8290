#!/usr/bin/env bash
# End-to-end runs of the real program on a virtual X display, driven with xdotool.
#
#   diary_e2e.sh PROGRAM quit TEMPLATE quit at the login window with "退 出" (TEMPLATE: an empty diary)
#   diary_e2e.sh PROGRAM login [PASS]  log in with PASS (default 6), see the main window, end with 关闭
#                                      and Yes
#   diary_e2e.sh PROGRAM second [PASS] log in, start the program a second time on the same folder: the
#                                      second start ends at once and touches nothing, the first runs on
#   diary_e2e.sh PROGRAM draft [PASS]  log in, click into the editor, rest the mouse elsewhere, type, kill
#                                      the program; start again and log in: the typed text is back in the
#                                      editor (read through the clipboard with xclip)
#
# The program is copied into a fresh temporary program folder (the program folder is where the program
# file lies; a symbolic link would resolve to the build tree). Exit status 0 when every check holds.
set -uo pipefail

program=${1:?program file}
mode=${2:?quit or login}
password=${3:-6}

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_enter_display "$@"
e2e_program_env
folder=$(mktemp -d /tmp/diary-e2e-XXXXXX)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/diary"

case "$mode" in
  quit)
    # A database left by a run that was killed (it still carries the signature), a legacy data file and
    # a draft: quitting must back up the database, mask it, remove the legacy file and keep the draft.
    cp "${3:?template}" "$folder/rj.fdb"
    cp "$folder/rj.fdb" "$folder/original.fdb.keep"
    printf 'legacy' > "$folder/rj.数据"
    printf '<p>draft</p>' > "$folder/bak"

    "$folder/diary" & pid=$!
    login=$(wait_window '^日记登录窗口$') || fail "no login window"
    if xdotool search --onlyvisible --name '^岚笺日记本 v2012 0225原版$' >/dev/null 2>&1; then
      fail "the main window is visible before a login"
    fi
    xdotool mousemove --window "$login" 187 144 click 1   # "退 出"
    wait_exit || fail "the program did not end after quitting"
    [ "$status" -eq 0 ] || fail "exit status $status"

    [ -f "$folder/rj.fdb" ] || fail "rj.fdb is gone"
    [ "$(head16 "$folder/rj.fdb")" != "$signature_hex" ] || fail "rj.fdb is not masked"
    # Past the first 16 bytes the file is byte for byte what it was.
    data() { tail -c +17 "$1"; }
    cmp -s <(data "$folder/rj.fdb") <(data "$folder/original.fdb.keep") ||
      fail "the mask changed more than the first 16 bytes"
    cmp -s "$folder/自动备份.数据" "$folder/original.fdb.keep" || fail "自动备份.数据 is not the file as it was"
    [ ! -e "$folder/rj.数据" ] || fail "rj.数据 was not removed"
    [ "$(cat "$folder/bak")" = "<p>draft</p>" ] || fail "the draft changed"
    left=$(cd "$folder" && ls -A | sort | tr '\n' ' ')
    [ "$left" = "bak diary original.fdb.keep rj.fdb 自动备份.数据 " ] || fail "unexpected files: $left"
    ;;
  login)
    start_and_log_in "$password"
    xdotool mousemove --window "$main" 981 16 click 1     # 关闭
    question=$(wait_window '^退出$') || fail "no exit question"
    xdotool windowfocus --sync "$question" 2>/dev/null
    xdotool key --window "$question" y                   # Yes
    wait_exit || fail "the program did not end after 关闭 and Yes"
    [ "$status" -eq 0 ] || fail "exit status $status"
    [ -f "$folder/rj.fdb" ] || fail "no rj.fdb"
    [ "$(head16 "$folder/rj.fdb")" != "$signature_hex" ] || fail "rj.fdb is not masked"
    [ -f "$folder/自动备份.数据" ] || fail "no 自动备份.数据"
    ;;
  second)
    start_and_log_in "$password"
    before=$(cd "$folder" && ls -A --full-time | sort | md5sum)
    backup=$(md5sum < "$folder/自动备份.数据")
    timeout 20 "$folder/diary"; second=$?
    [ "$second" -eq 0 ] || fail "the second start ended with $second"
    kill -0 "$pid" 2>/dev/null || fail "the first copy is gone"
    [ "$(head16 "$folder/rj.fdb")" = "$signature_hex" ] || fail "the second start masked the file in use"
    [ "$(md5sum < "$folder/自动备份.数据")" = "$backup" ] || fail "the second start replaced the login backup"
    [ "$(cd "$folder" && ls -A --full-time | sort | md5sum)" = "$before" ] || fail "the second start touched files"
    xdotool search --onlyvisible --name '^岚笺日记本 v2012 0225原版$' >/dev/null || fail "the first copy's window is gone"
    xdotool mousemove --window "$main" 981 16 click 1     # 关闭
    question=$(wait_window '^退出$') || fail "no exit question"
    xdotool windowfocus --sync "$question" 2>/dev/null
    xdotool key --window "$question" y
    wait_exit || fail "the first copy did not end"
    [ "$(head16 "$folder/rj.fdb")" != "$signature_hex" ] || fail "rj.fdb is not masked at the end"
    ;;
  draft)
    typed="Hello日记end"
    log_in() {
      start_and_log_in "$password"
      sleep 2  # the editor's page loads
    }
    log_in
    xdotool mousemove --window "$main" 600 400 click 1   # into the editor
    xdotool mousemove --window "$main" 80 300            # the mouse rests on the side panel
    # The Chinese word comes in through the clipboard: xdotool types characters the keymap lacks by
    # remapping a key on the fly, and under load the X server may drop them.
    xdotool type --delay 60 "Hello"
    printf '日记' | xclip -selection clipboard
    xdotool key ctrl+v
    sleep 0.5
    xdotool type --delay 60 "end"
    sleep 2
    kill -9 "$pid"; wait "$pid" 2>/dev/null
    draft=$(iconv -f GB18030 -t UTF-8 "$folder/bak" 2>/dev/null)
    case "$draft" in *"$typed"*) ;; *) fail "the draft does not hold the typed text: $draft" ;; esac
    log_in
    xdotool mousemove --window "$main" 600 400 click 1
    xdotool key ctrl+a ctrl+c
    sleep 0.5
    shown=$(xclip -o -selection clipboard 2>/dev/null)
    [ "$shown" = "$typed" ] || fail "the editor shows '$shown' after the restart"
    xdotool mousemove --window "$main" 981 16 click 1     # 关闭
    question=$(wait_window '^退出$') || fail "no exit question"
    xdotool windowfocus --sync "$question" 2>/dev/null
    xdotool key --window "$question" y
    wait_exit || fail "the program did not end"
    [ ! -s "$folder/bak" ] || fail "关闭 with Yes left a draft"
    ;;
  *) fail "unknown mode $mode" ;;
esac
echo "PASS: $mode"
