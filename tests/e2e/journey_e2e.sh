#!/usr/bin/env bash
# A user's journey with the real program, on a virtual X display with a window manager (openbox) and a
# notification area (trayer), driven with xdotool, in a fresh program folder:
#
#   journey_e2e.sh PROGRAM PASSWORD NODE_MODULES PICTURES SUPPORT
#
# log in with the seed user's initial password; write three entries (moods, weathers, a date, typed and
# pasted words, a text colour and a background colour, background music, a table and a picture); query
# by title, by content and by the calendar; sort by title both ways; open an entry, change it; delete
# one; export a backup (在线工具 > 日记数据 > 数据备份); change the password (用户设置); end with 关闭;
# log in again, first with the old password (refused), then with the new one; write one more entry;
# import the backup (数据还原), which ends the run; start again and log in with the backup's password;
# print the open entry on a file-backed print queue of a private CUPS service; quit from the tray menu.
#
# After every step that changes the diary, a copy of rj.fdb with the Jet signature written back (the
# program masks the first bytes at the end of a run) is read with mdb-reader: it must hold exactly the
# entries the user has seen, with their titles, dates, pictures, music path and document (typed words,
# colours, table, picture), and the first user with the digest of the password the user last set.
# What the program shows is read back where the user would read it: the title box and the editor,
# copied through the clipboard (xclip).
#
# NODE_MODULES: the folder where npm installed mdb-reader; PICTURES: the program's mood and weather
# GIFs (resources/pictures); SUPPORT: tests/support (private_cups.sh). Without cupsd the printing step
# is left out with a note. The table, the picture and the music come from the editor's toolbar.
# E2E_SCREENSHOT=FILE keeps a picture of the screen at a failure.
set -uo pipefail

program=${1:?program file}
initial_password=${2:-6}
modules=${3:?mdb-reader node modules}
pictures=${4:?pictures folder}
support=${5:?tests/support folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_enter_display "$@"
e2e_program_env
e2e_same_day 600
# A machine busy with builds is slow: every wait gives up only after a minute.
E2E_WAIT=${E2E_WAIT:-60}

folder=$(mktemp -d /tmp/diary-journey-XXXXXX)
cups=""
wm_pid="" tray_pid=""
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "$cups" ] && bash "$support/private_cups.sh" stop "$cups"
  for p in $tray_pid $wm_pid; do kill "$p" 2>/dev/null; done
  rm -rf "$folder" ${cups:+"$cups"}
}
trap cleanup EXIT
cp "$program" "$folder/diary"
mkdir "$folder/media" "$folder/out" "$folder/checks"
# Half a second of silent MP3 (MPEG-1 layer III frames of 417 bytes whose data decode as silence).
for _ in $(seq 1 20); do printf '\xff\xfb\x90\xc4'; head -c 413 /dev/zero; done > "$folder/media/song.mp3"
cp "$pictures/mood_love1.gif" "$folder/media/pic.gif"
song="$folder/media/song.mp3"
picture="$folder/media/pic.gif"
backup="$folder/out/backup.fdb"
new_password=k9z

# A private print service with one file-backed PDF queue; the program finds it through CUPS_SERVER.
if ! command -v pdftotext >/dev/null; then
  echo "NOTE: pdftotext (poppler-utils) is not installed: printing left out"
else
  cups=$(mktemp -d /tmp/diary-journey-cups-XXXXXX) || fail "no folder for the print service"
  bash "$support/private_cups.sh" start "$cups" JourneyQ
  case $? in
    0) eval "export $(bash "$support/private_cups.sh" env "$cups")"
       unset LPDEST PRINTER ;;
    3) echo "NOTE: no private print service here (cupsd, lpadmin or the Generic PDF PPD missing): printing left out"
       rm -rf "$cups"
       cups="" ;;
    *) fail "the private print service did not start" ;;
  esac
fi

# --- the display: a window manager and a notification area ---------------------------------------
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
openbox --sm-disable >/dev/null 2>&1 & wm_pid=$!
wait_for "$E2E_WAIT" wm_ready || fail "openbox did not start"
tray_ready() { xwininfo -root -tree 2>/dev/null | grep -q '("panel" "trayer")'; }
trayer --edge top --align right --widthtype pixel --width 100 --height 24 --SetDockType true >/dev/null 2>&1 &
tray_pid=$!
wait_for "$E2E_WAIT" tray_ready || fail "trayer did not start"

# --- what the user sees, read back through the clipboard ------------------------------------------
# Pastes text at the editor's caret; the draft file, which follows the document, tells when it is in.
paste_into_editor() {
  clip_set "$1"
  wait_for "$E2E_WAIT" clip_is "$1" || fail "the clipboard does not take '$1'"
  xdotool key ctrl+v
  wait_for "$E2E_WAIT" draft_holds "$1" || fail "the editor did not take '$1' from the clipboard"
}
draft_holds() { iconv -f GB18030 -t UTF-8 "$folder/bak" 2>/dev/null | grep -qF "$1"; }
# The whole text of the box or editor at a place of the main window, as ctrl+a ctrl+c copies it.
shown_at() {
  local mark="journey-mark-$RANDOM"
  clip_set "$mark"
  wait_for "$E2E_WAIT" clip_is "$mark" || fail "the clipboard does not take a mark"
  click "$1" "$2"
  xdotool key ctrl+a ctrl+c
  wait_for "$E2E_WAIT" clip_changed "$mark" || { echo ""; return; }
  clip_get
}
expect_title() {  # the title box shows the text (after WHAT)
  local shown
  shown=$(shown_at 504 180)
  [ "$shown" = "$1" ] || fail "the title box shows '$shown' after $2, not '$1'"
}
expect_editor_holds() {  # the editor shows the text (after WHAT)
  local shown
  shown=$(shown_at 670 450)
  case "$shown" in *"$1"*) ;; *) fail "the editor does not show '$1' after $2: '$shown'" ;; esac
}

# --- the main window's units (places in the window's 1001 x 688) -----------------------------------
set_title() { click 504 180; xdotool key ctrl+a; paste_text "$1"; }
into_editor() { click 670 450; xdotool key ctrl+End; }
query() {  # category item (2 标题, 3 日期, 4 内容), text
  choose_listed "$1" click 237 227
  click 237 254
  xdotool key ctrl+a BackSpace
  paste_text "$2"
  click 326 253   # 查询
}
pick_date() {  # the place of a date picker's arrow, the key that moves its day; Return picks the day
  open_popup click "$1" "$2" || fail "the calendar at $1, $2 did not open"
  xdotool key "$3" Return
  wait_for "$E2E_WAIT" popup_gone || fail "the calendar at $1, $2 stayed open"
  sleep 0.3
}
row() { click 250 $((356 + 17 * ($1 - 1))); }
# A message box without a title of its own (the program's name stands there) that the action brings:
# told apart from the tray icon, which bears the same name, as a window that was not there before.
answer_untitled() {  # WHAT, then the action
  local what=$1 before box
  shift
  before=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tr '\n' ' ')
  "$@"
  box=""
  for _ in $(seq 1 $((E2E_WAIT * 10))); do
    for w in $(new_windows "$before"); do
      [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "岚笺日记本" ] && box=$w
    done
    [ -n "$box" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended instead of a message after $what"
    sleep 0.1
  done
  [ -n "$box" ] || fail "no message after $what"
  focus_window "$box"
  xdotool key Return
  wait_for "$E2E_WAIT" eval '! xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$box"' ||
    fail "the message after $what stayed"
  sleep 0.3
}
# The context menu of the editor at the mouse: item n (separators not counted).
editor_menu() { choose "$1" xdotool click 3; }
# The colour dialog that the action opens: the colour typed into its HTML field, then OK.
pick_colour() {  # colour, then the action
  local colour=$1 dialog
  shift
  "$@"
  dialog=$(wait_window '^选择颜色$') || fail "no colour dialog"
  focus_window "$dialog"
  xdotool key alt+h ctrl+a
  xdotool type --delay 40 "$colour"
  xdotool key Return
  wait_gone '^选择颜色$' || fail "the colour dialog stayed"
  sleep 0.3
}
# A file dialog that the action opens, by its title: the path typed into its name field, then Return.
type_into_file_dialog() {  # title, path, then the action
  local title=$1 path=$2 dialog
  shift 2
  "$@"
  dialog=$(wait_window "$title") || fail "no file dialog '$title'"
  focus_window "$dialog"
  sleep 0.5  # the dialog reads its folder and selects the file name field's text
  xdotool key ctrl+a
  xdotool type --delay 30 "$path"
  xdotool key Return
  wait_gone "$title" || fail "the file dialog '$title' stayed"
  sleep 0.3
}
# 在线工具 > 日记数据 > item n of the submenu (1 数据备份, 2 数据还原).
diary_data_item() {
  local keys=() i
  open_popup click 113 514 || fail "the 在线工具 menu did not open"
  xdotool key Down
  open_popup xdotool key Right || fail "the 日记数据 menu did not open"
  for ((i = 1; i < $1; i++)); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
}

# --- what the diary must hold ----------------------------------------------------------------------
today=$(date +%Y-%-m-%-d)
yesterday=$(date -d yesterday +%Y-%-m-%-d)
# A run that passes midnight may see either day.
days() { echo "$1 $(date -d "$2" +%Y-%-m-%-d)"; }
declare -A expected=()
user_line="user 岚笺 $initial_password"
expect_entry() { expected[$1]=$2; }
check_diary() {  # WHAT [FILE]: a signed copy of the file (rj.fdb by default) against the expectation
  local file=${2:-$folder/rj.fdb} n=$((++checks)) copy list
  copy="$folder/checks/$n.fdb"
  list="$folder/checks/$n.txt"
  signed_copy "$file" "$copy" || fail "no diary file to check after $1"
  : > "$list"
  for title in "${!expected[@]}"; do printf 'entry %s\n%s\n' "$title" "${expected[$title]}" >> "$list"; done
  echo "$user_line" >> "$list"
  node "$here/check_journey.mjs" --modules "$modules" --file "$copy" --expect "$list" --step "$1" ||
    fail "the diary does not hold what the user saw after $1"
}
checks=0
mood() { echo "mood $pictures/mood_$1.gif"; }
weather() { echo "weather $pictures/weather_$1.gif"; }

# === first run: log in with the initial password ===================================================
start_and_log_in "$initial_password"
sleep 1  # the editor's first page

# The first entry: 春游, 高兴 and 雪, words typed and pasted, a red word, a table, music and a picture.
set_title "春游"
choose 5 click 912 181   # 心情: 高兴
choose 5 click 814 179   # 天气: 雪
into_editor
xdotool type --delay 40 "walk in the park "
paste_into_editor "樱花"
xdotool type --delay 40 " bloom"
xdotool key shift+ctrl+Left    # the word "bloom"
pick_colour '#d01030' editor_menu 8   # 文本颜色
xdotool key End Return
# The toolbar's buttons, 23 pixels wide from its left at 358, in the middle of its row at 213.
choose 1 click 796 213   # the arrow of 插入表格: the table menu, 插入表格
click 709 213            # 插入图片
box=$(wait_window '^插入图片$') || fail "no picture box"
focus_window "$box"
xdotool key ctrl+a
xdotool type --delay 30 "$picture"
xdotool key Return
wait_gone '^插入图片$' || fail "the picture box stayed"
wait_for "$E2E_WAIT" draft_holds "pic.gif" || fail "the picture is not in the document"
type_into_file_dialog '^打开$' "$song" click 732 213   # 插入音乐 (the dialog has Qt's own title)
click 917 214            # 保 存
answer '^提示$' "saving 春游" Return
expect_entry 春游 "dates $(days "$today" today)
$(mood happy)
$(weather snow)
contains walk in the park
contains 樱花
matches <font color=\"?#d01030\"?>bloom
music $song
matches <table border=\"1\" cellpadding=\"0\" cellspacing=\"0\">
matches (<td width=\"189\"[\s\S]*?){9}</table>
matches <img src=\"file://[^\"]*/media/pic.gif\">"
check_diary "saving 春游"

# The second entry: 秋思, 小哭 and 雨, words on a green background.
click 199 182            # 新 建
set_title "秋思"
choose 2 click 912 181   # 小哭
choose 4 click 814 179   # 雨
into_editor
xdotool type --delay 40 "leaves fall"
xdotool key shift+ctrl+Left
pick_colour '#30a050' editor_menu 12   # 文本背景
xdotool key End
click 917 214
answer '^提示$' "saving 秋思" Return
expect_entry 秋思 "dates $(days "$today" today)
$(mood cry)
$(weather rain)
contains leaves
matches background-color: ?(#30a050|rgb\(48, 160, 80\))[^>]*>fall<"
check_diary "saving 秋思"

# The third entry: 冬雪, dated yesterday, 害羞 and 阴.
click 199 182
set_title "冬雪"
pick_date 731 180 Left   # 日期: the day before
choose 7 click 912 181   # 害羞
choose 2 click 814 179   # 阴
into_editor
xdotool type --delay 40 "snow on the roof"
click 917 214
answer '^提示$' "saving 冬雪" Return
expect_entry 冬雪 "dates $(days "$yesterday" "yesterday")
$(mood shy)
$(weather overcast)
contains snow on the roof"
check_diary "saving 冬雪"

# Queries: by title, by content, by the calendar; each shows its entry when its row is picked.
query 2 "秋思"
row 1
expect_title "秋思" "the query by title"
row 2                    # no second row: the form keeps 秋思
expect_title "秋思" "a pick below the only row of the query by title"
query 4 "park"
row 1
expect_title "春游" "the query by content"
pick_date 284 304 Left   # the calendar: yesterday
row 1
expect_title "冬雪" "the calendar's yesterday"
pick_date 284 304 Right  # today: 春游 and 秋思
row 2
expect_title "秋思" "row 2 of the calendar's today"
row 1
expect_title "春游" "row 1 of the calendar's today"
expect_editor_holds "walk in the park" "opening 春游"

# Sorting by title: the first click sorts descending, the second ascending.
click 212 338
row 1
expect_title "秋思" "the first sort by title (descending)"
click 212 338
row 1
expect_title "春游" "the second sort by title (ascending)"

# Changing the open entry: edit mode, more words, a new title, 修 改.
click 864 214            # 浏览/编辑: the opened entry is shown in browse mode
into_editor
xdotool type --delay 40 " changed words"
set_title "春游记"
click 957 214            # 修 改
answer '^提示$' "changing 春游" Return
expected[春游记]="${expected[春游]}
contains changed words"
unset 'expected[春游]'
check_diary "changing 春游"

# Deleting 秋思, found by its title.
query 2 "秋思"
row 1
expect_title "秋思" "the query before the delete"
click 314 182            # 删 除
answer '^提示$' "deleting 秋思" Return
unset 'expected[秋思]'
check_diary "deleting 秋思"

# A backup through 在线工具 > 日记数据 > 数据备份: a copy of the diary as it is now.
answer_untitled "the backup" type_into_file_dialog '^数据备份$' "$backup" diary_data_item 1
[ -f "$backup" ] || fail "no backup file"
check_diary "the backup (the backup file)" "$backup"
declare -A at_backup=()
for title in "${!expected[@]}"; do at_backup[$title]=${expected[$title]}; done

# A new password in 用户设置.
click 41 476             # 用户设置
settings=$(wait_window '^用户信息修改$') || fail "no user settings window"
focus_window "$settings"
click_at "$settings" 130 58;  xdotool type --delay 50 "$initial_password"   # 原密码
click_at "$settings" 130 91;  xdotool type --delay 50 "$new_password"       # 新密码
click_at "$settings" 130 126; xdotool type --delay 50 "$new_password"       # 确认新密码
click_at "$settings" 56 166   # 确 定
answer '^提示$' "changing the password" Return
wait_gone '^用户信息修改$' || fail "the user settings window stayed after 修改成功"
user_line="user 岚笺 $new_password"
check_diary "changing the password"

# 关闭 and Yes: the end of the run masks the file.
click 981 16
answer '^退出$' "关闭" y
wait_exit "$E2E_WAIT" || fail "the program did not end after 关闭 and Yes"
[ "$status" -eq 0 ] || fail "exit status $status after 关闭"
[ "$(head16 "$folder/rj.fdb")" != "$signature_hex" ] || fail "rj.fdb is not masked after 关闭"
check_diary "the end of the first run"

# === second run: the old password is refused, the new one accepted =================================
"$folder/diary" & pid=$!
login=$(wait_window "$LOGIN_TITLE") || fail "no login window in the second run"
focus_window "$login"
answer_untitled "the old password" eval 'click_at "$login" 150 102; xdotool type --delay 50 "$initial_password"; xdotool key Return'
xdotool search --onlyvisible --name "$MAIN_TITLE" >/dev/null 2>&1 && fail "the old password opened the diary"
focus_window "$login"
click_at "$login" 150 102
xdotool key ctrl+a BackSpace
xdotool type --delay 50 "$new_password"
xdotool key Return
main=$(wait_window "$MAIN_TITLE") || fail "the new password did not open the diary"
focus_window "$main"
sleep 1

# One more entry, which the import of the backup will take away again.
set_title "夏夜"
into_editor
xdotool type --delay 40 "summer night"
click 917 214
answer '^提示$' "saving 夏夜" Return
expect_entry 夏夜 "dates $(days "$today" today)
$(mood dazed)
$(weather sunny)
contains summer night"
check_diary "saving 夏夜"

# The backup imported through 在线工具 > 日记数据 > 数据还原: the run ends after the message.
answer_untitled "the import" type_into_file_dialog '^打开$' "$backup" diary_data_item 2   # the open dialog has Qt's own title
wait_exit "$E2E_WAIT" || fail "the program did not end after the import"
[ "$status" -eq 0 ] || fail "exit status $status after the import"
[ "$(head16 "$folder/rj.fdb")" != "$signature_hex" ] || fail "rj.fdb is not masked after the import"
expected=()
for title in "${!at_backup[@]}"; do expected[$title]=${at_backup[$title]}; done
user_line="user 岚笺 $initial_password"
check_diary "the import of the backup"

# === third run: the backup's diary, with the backup's password =====================================
start_and_log_in "$initial_password"
sleep 1
query 2 "春游记"
row 1
expect_title "春游记" "the restart after the import"
expect_editor_holds "changed words" "opening 春游记 after the import"
query 2 "夏夜"
set_title "none"
row 1                    # no row: the form keeps what was typed
expect_title "none" "the query for 夏夜, which the import took away"
query 2 "春游记"
row 1

# Printing the open entry on the private print queue: its HTML source lands in the queue's PDF.
if [ -n "$cups" ]; then
  click 255 182          # 打 印
  print=$(wait_window '^日记打印$') || fail "no print window"
  focus_window "$print"
  click_at "$print" 40 42      # the first (only) queue
  sleep 0.3
  click_at "$print" 155 160    # 开始打印
  printed() { [ -s "$cups/JourneyQ.pdf" ] && bash "$support/private_cups.sh" wait "$cups" 2>/dev/null; }
  wait_for "$E2E_WAIT" printed || fail "nothing printed on JourneyQ"
  # Long lines of the source wrap on the page: compared without white space.
  text=$(pdftotext "$cups/JourneyQ.pdf" - 2>/dev/null | tr -d '[:space:]')
  case "$text" in *"changedwords"*) ;; *) fail "the printed page lacks the entry's words: $text" ;; esac
  case "$text" in *"<font"*) ;; *) fail "the printed page is not the entry's HTML source: $text" ;; esac
  focus_window "$print"
  xdotool key alt+F4     # the window manager closes the print window
  wait_gone '^日记打印$' || fail "the print window stayed"
fi

# Quitting from the tray menu: a click on the icon, then on its last item, 退出.
icon_window() {
  local t
  for t in $(xdotool search --class trayer 2>/dev/null); do
    xwininfo -tree -id "$t" 2>/dev/null | awk '/\("diary"/ { print $1; exit }'
  done | head -1
}
icon=""
wait_for "$E2E_WAIT" eval 'icon=$(icon_window); [ -n "$icon" ]' || fail "the program's icon is not in the tray"
focus_window "$main"
open_popup click_at "$icon" 11 11 || fail "no tray menu"
eval "$(xdotool getwindowgeometry --shell "$popup")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 12))
sleep 0.3
xdotool click 1
wait_exit "$E2E_WAIT" || fail "the program did not end after 退出 in the tray menu"
[ "$status" -eq 0 ] || fail "exit status $status after 退出"
[ "$(head16 "$folder/rj.fdb")" != "$signature_hex" ] || fail "rj.fdb is not masked at the end"
[ -f "$folder/自动备份.数据" ] || fail "no 自动备份.数据"
check_diary "退出 from the tray menu"
echo "PASS: journey ($checks checks of the diary file)"
