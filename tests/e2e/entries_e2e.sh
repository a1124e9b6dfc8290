#!/usr/bin/env bash
# End-to-end run of the main window's entry work on a virtual X display, driven with xdotool, checked
# afterwards from outside the program with mdb-reader.
#
#   entries_e2e.sh PROGRAM PASSWORD NODE_MODULES PICTURES
#
# The run, on the built-in template with a draft file whose text contains 萤火虫:
#   log in; title 春游, mood 高兴, weather 雪 (from their menus), text typed into the editor,
#   保 存; 新 建, title 秋思, 保 存; 新 建, title 冬雪, 保 存; 刷新;
#   query by title 秋思, pick its row, 删 除 (OK);
#   pick yesterday in the calendar (nothing listed), then today (春游 and 冬雪), pick row 2, 删 除 (OK);
#   query by content 萤火虫, pick row 1 (春游), title 春游记, 修 改;
#   close with 关闭 and Yes.
# Afterwards a copy of rj.fdb with the Jet signature written back must hold exactly the help entry and
# 春游记, dated today, with the draft's text and the typed text, the 高兴 and 雪 pictures' bytes, and no
# music. A query, a pick or a
# delete that went wrong leaves another set of entries.
#
# Where trayer and xwininfo are installed a tray runs on the display, and the program's icon must show
# in it once the user has logged in.
set -uo pipefail

program=${1:?program file}
password=${2:-6}
modules=${3:?mdb-reader node modules}
pictures=${4:?pictures folder}
here=$(cd "$(dirname "$0")" && pwd)

. "$here/lib.sh"
e2e_enter_display "$@"
e2e_program_env
e2e_same_day 600
folder=$(mktemp -d /tmp/diary-entries-e2e-XXXXXX)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/diary"
# The draft file holds GB18030 text.
printf '<p>萤火虫 在夜里飞</p>' | iconv -f UTF-8 -t GB18030 > "$folder/bak"

set_title() { click 504 180; xdotool key ctrl+a BackSpace; xdotool type --delay 60 "$1"; }
query() {  # category item (1-based: 2 标题, 3 日期, 4 内容), text
  choose_listed "$1" click 237 227
  click 237 254
  xdotool key ctrl+a BackSpace
  xdotool type --delay 60 "$2"
  click 326 253   # 查询
}
pick_calendar() {  # the key that moves the calendar's day, then Return picks it
  open_popup click 284 304 || fail "the calendar did not open"
  xdotool key "$1" Return
  wait_for "$E2E_WAIT" popup_gone || fail "the calendar stayed open"
  sleep 0.3
}
row() { click 250 $((356 + 17 * ($1 - 1))); }

# A tray on the display (where trayer is installed): the program's icon must show in it after the login.
tray_pid=""
if command -v trayer >/dev/null && command -v xwininfo >/dev/null; then
  trayer --edge top --align right --widthtype pixel --width 100 --height 24 --SetDockType true >/dev/null 2>&1 &
  tray_pid=$!
  trap 'kill "$tray_pid" 2>/dev/null; rm -rf "$folder"' EXIT
  sleep 1
fi

start_and_log_in "$password"
sleep 0.5
if [ -n "$tray_pid" ]; then
  # The icon is a window of the program's class embedded in the tray's window.
  in_tray=""
  for i in $(seq 1 50); do
    for t in $(xdotool search --class trayer 2>/dev/null); do
      xwininfo -tree -id "$t" 2>/dev/null | grep -q '("diary"' && in_tray=1
    done
    [ -n "$in_tray" ] && break
    sleep 0.1
  done
  [ -n "$in_tray" ] || fail "the program's icon is not in the tray"
fi

# The first entry, in the form as the start-up leaves it (a new entry, the draft in the editor): title,
# mood, weather, text; saved.
set_title "春游"
choose 5 click 912 181   # the mood picture: 高兴
choose 5 click 814 179   # the weather picture: 雪
click 670 450          # into the editor
xdotool key ctrl+End
xdotool type --delay 60 " typedwords"
sleep 1.2              # the editor copies its document to the mirror shortly after a change
click 917 214          # 保 存
answer '^提示$' "saving 春游" Return
for title in 秋思 冬雪; do
  click 199 182
  set_title "$title"
  click 917 214
  answer '^提示$' "saving $title" Return
done
click 326 230          # 刷新

query 2 "秋思"
row 1
click 314 182          # 删 除
answer '^提示$' "deleting 秋思" Return

pick_calendar Left     # yesterday: nothing
pick_calendar Right    # today: 春游, 冬雪
row 2
click 314 182
answer '^提示$' "deleting 冬雪" Return

query 4 "萤火虫"
row 1
set_title "春游记"
click 957 214          # 修 改
answer '^提示$' "changing 春游" Return

click 981 16           # 关闭
question=$(wait_window '^退出$') || fail "no exit question"
xdotool windowfocus --sync "$question" 2>/dev/null
xdotool key --window "$question" y
wait_exit || fail "the program did not end after 关闭 and Yes"
[ "$status" -eq 0 ] || fail "exit status $status"

# A copy of the masked file with the Jet signature written back, read by mdb-reader.
signed_copy "$folder/rj.fdb" "$folder/check.fdb" || fail "rj.fdb cannot be copied"
today=$(date +%Y-%-m-%-d)
node "$here/check_entries.mjs" --modules "$modules" --file "$folder/check.fdb" --title "春游记" --date "$today" \
  --content "萤火虫" --typed "typedwords" --mood "$pictures/mood_happy.gif" --weather "$pictures/weather_snow.gif" ||
  fail "the diary does not hold the entries expected"
echo "PASS: entries"
