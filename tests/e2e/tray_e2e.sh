#!/usr/bin/env bash
# The tray icon and its menu 岚笺日记设置 end to end: the real program on a virtual X display with a
# window manager (openbox, which carries out minimising: without one a minimised window stays mapped)
# and a notification-area host (trayer), driven with xdotool and looked at with xwininfo.
#
#   tray_e2e.sh PROGRAM [PASS]
#
# A fresh program folder with a draft file; log in with PASS (default 6); then
#   - 最大化 maximises the main window to the screen's width and its height less 34, and the window
#     manager keeps it maximised; a second click restores the designed 1001 x 688;
#   - the program's icon is docked in trayer's panel;
#   - a click on it pops up the menu (a new window of the program, over the panel);
#   - 隐藏 takes the main window off the screen, and 打开 (from the menu popped up again) brings it back;
#   - 退出 ends the program at once, with no "退出" question, and keeps the draft: bak still holds the
#     text that the editor restored from it; the diary file is masked as at every end of a run.
# Menu items are clicked at their place in the popped-up menu's window, measured from its height:
# twelve items and three separators, so the first item lies in the top 1/12, the second just below it,
# and 退出 in the bottom 1/12. Every step waits for what it expects, with a time limit, never for a
# fixed time. Exit status 0 when every check holds.
set -uo pipefail

program=${1:?program file}
password=${2:-6}

# The shared helpers: the display, the program's environment, waits, the Jet signature.
. "$(cd "$(dirname "$0")" && pwd)/lib.sh"
e2e_enter_display "$@"
e2e_program_env
folder=$(mktemp -d /tmp/diary-tray-e2e-XXXXXX)
pid="" wm="" tray=""
cleanup() {
  for p in $pid $tray $wm; do kill "$p" 2>/dev/null; done
  rm -rf "$folder"
}
trap cleanup EXIT
cp "$program" "$folder/diary"
draft='<p>tray draft</p>'
printf '%s' "$draft" > "$folder/bak"

fail() {
  echo "FAIL: $*" >&2
  xwininfo -root -tree >&2 2>/dev/null
  exit 1
}

# Runs the command given until it succeeds, every 0.1 s, for at most $1 seconds of wall-clock time
# (and at least once more after that time, so a slow check still gets its last try).
wait_for() {
  local end=$((SECONDS + $1))
  shift
  while :; do
    if "$@"; then return 0; fi
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
# Whether the window is mapped and viewable.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
unmapped() { xwininfo -id "$1" >/dev/null 2>&1 && ! viewable "$1"; }
program_running() { kill -0 "$pid" 2>/dev/null; }
# The first visible window of the program whose title matches; into $found.
find_window() {
  found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
  [ -n "$found" ]
}
# The window manager has announced itself on the root window.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# trayer's panel window; into $panel.
find_panel() {
  panel=$(xwininfo -root -tree 2>/dev/null | awk '/\("panel" "trayer"\)/ { print $1; exit }')
  [ -n "$panel" ]
}
# The program's icon inside the panel: "id width height x y" (x, y on the screen), into $icon. Its
# place must read the same twice in a row, so that a click does not land while the panel docks it.
icon_place() {
  xwininfo -tree -id "$panel" 2>/dev/null | awk '/\("diary" / {
    split($(NF-1), size, /[x+]/); split($NF, at, /\+/); print $1, size[1], size[2], at[2], at[3]; exit }'
}
find_icon() {
  local first
  first=$(icon_place)
  [ -n "$first" ] || return 1
  read -r _ w h _ _ <<<"$first"
  [ "$w" -gt 0 ] && [ "$h" -gt 0 ] || return 1
  sleep 0.2
  icon=$(icon_place)
  [ "$icon" = "$first" ]
}
# A visible window of the program that is neither the main window nor the icon: the popped-up menu;
# its id and place into $menu_id, $menu_x, $menu_y, $menu_w, $menu_h.
find_menu() {
  local w info
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$w" = "$main" ] || [ "$w" = "$icon_id" ] && continue
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    menu_id=$w
    menu_x=$(awk '/Absolute upper-left X:/ { print $NF }' <<<"$info")
    menu_y=$(awk '/Absolute upper-left Y:/ { print $NF }' <<<"$info")
    menu_w=$(awk '/Width:/ { print $NF }' <<<"$info")
    menu_h=$(awk '/Height:/ { print $NF }' <<<"$info")
    # A menu of fifteen items is far taller than one line.
    [ "$menu_h" -gt 100 ] && return 0
  done
  return 1
}
menu_gone() { ! viewable "$menu_id"; }
# Clicks the tray icon, waits for the menu, clicks the item at the given height in the menu (in
# twelfths of the menu's height from its top: 0.5 is the middle of the first item), and waits for the
# menu to go.
choose() {
  local caption=$1 twelfths=$2 x y
  xdotool mousemove "$icon_cx" "$icon_cy" click 1
  wait_for 30 find_menu || fail "no menu after a click on the tray icon (for $caption)"
  # The panel lies at the bottom right, away from the caption buttons at the top right (a dock panel
  # stays above the windows and would take their clicks); the menu pops up above it.
  x=$((menu_x + menu_w / 2))
  y=$(awk -v top="$menu_y" -v h="$menu_h" -v t="$twelfths" 'BEGIN { printf "%d", top + h * t / 12 }')
  xdotool mousemove "$x" "$y"
  sleep 0.2  # the menu marks the item under the pointer; a click without a move may hit no item
  xdotool mousemove "$x" "$y" click 1
  wait_for 30 menu_gone || fail "the menu stayed open after $caption"
}

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
wait_for 30 wm_ready || fail "openbox did not start"
trayer --edge bottom --align right --widthtype pixel --width 100 --height 24 --SetDockType true >/dev/null 2>&1 &
tray=$!
wait_for 30 find_panel || fail "no trayer panel"

"$folder/diary" &
pid=$!
wait_for 60 find_window '^日记登录窗口$' || fail "no login window"
login=$found
xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
xdotool mousemove --window "$login" 150 102 click 1   # the password box
xdotool type --delay 50 "$password"
xdotool key Return
wait_for 60 find_window '^岚笺日记本 v2012 0225原版$' || fail "no main window after the login"
main=$found

# 最大化 under the window manager: the window covers the screen's width and its height less 34, and
# stays maximised; a second click brings back the designed size. (The button's place: the layout pass
# keeps its gap of 35 pixels plus the scaled width to the right edge, and the width is 30 again.)
screen_w=$(xwininfo -root | awk '/Width:/ { print $NF }')
screen_h=$(xwininfo -root | awk '/Height:/ { print $NF }')
size_is() { [ "$(xwininfo -id "$main" 2>/dev/null | awk '/Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h }')" = "$1" ]; }
maximised() { xprop -id "$main" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
max_size_and_state() { size_is "${screen_w}x$((screen_h - 34))" && maximised; }
wait_for 30 size_is 1001x688 || fail "the main window is not 1001 x 688"
xdotool mousemove --window "$main" 951 16 click 1   # 最大化
wait_for 30 max_size_and_state || fail "最大化 did not leave the window maximised at ${screen_w} x $((screen_h - 34))"
xdotool mousemove --window "$main" $((screen_w - 35 - 30 * screen_w / 1001 + 15)) 16 click 1
wait_for 30 size_is 1001x688 || fail "the second click on 最大化 did not bring back 1001 x 688"
maximised && fail "the window is still maximised after the second click on 最大化"

# The icon, docked in the panel.
wait_for 30 find_icon || fail "the program's icon is not in the tray"
read -r icon_id icon_w icon_h icon_x icon_y <<<"$icon"
icon_cx=$((icon_x + icon_w / 2))
icon_cy=$((icon_y + icon_h / 2))

# 隐藏: the main window goes off the screen (minimised: the window manager unmaps it).
choose 隐藏 0.5
wait_for 30 unmapped "$main" || fail "隐藏 left the main window on the screen"
program_running || fail "the program ended after 隐藏"

# 打开: back on the screen.
choose 打开 1.5
wait_for 30 viewable "$main" || fail "打开 did not bring the main window back"

# 退出: the end at once, no question; the draft kept.
choose 退出 11.5
status=""
if wait_for 30 eval '! program_running'; then
  wait "$pid"
  status=$?
else
  find_window '^退出$' && fail "退出 from the tray menu asked the exit question"
  fail "the program did not end after 退出"
fi
[ "$status" -eq 0 ] || fail "exit status $status"
[ -s "$folder/bak" ] || fail "the tray menu's 退出 emptied the draft"
kept=$(iconv -f GB18030 -t UTF-8 "$folder/bak" 2>/dev/null)
case "$kept" in *"tray draft"*) ;; *) fail "the draft does not hold its text: $kept" ;; esac
[ -f "$folder/rj.fdb" ] || fail "no rj.fdb"
[ "$(head16 "$folder/rj.fdb")" != "$signature_hex" ] || fail "rj.fdb is not masked"
echo "PASS: tray"
