#!/usr/bin/env bash
# Pictures of the program's small windows, message boxes and dialogs as a user meets them, under a
# window manager (openbox) on a virtual X display, in a fresh program folder without a print service:
#
#   scripts/dialog-screenshots.sh PROGRAM OUT
#
# OUT gets print-box.png (打 印 without a print service), print-window.png, user-settings.png,
# user-settings-saved.png (the 修改成功 box), skin-settings.png, about.png, insert-picture.png,
# file-dialog.png (浏览... of 插入图片), insert-picture-after-browse.png, find.png, and messages.log (the
# program's message log). The run also says what Escape and Return did in each window. The pictures are
# taken with the window manager's frame, so a title cut to "..." shows. Needs openbox, xdotool, xwininfo
# (x11-utils) and imagemagick (scripts/install-deps.sh installs them).
set -uo pipefail
program=${1:?program file}
out=${2:?folder for the pictures}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"; rm -f "$out"/*.png
out=$(cd "$out" && pwd)
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
. "$root/tests/e2e/lib.sh"
e2e_enter_display "$program" "$out"
e2e_program_env
E2E_WAIT=40
folder=$(mktemp -d /tmp/diary-dialog-shots-XXXXXX)
trap '[ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null; rm -rf "$folder"' EXIT
cp "$program" "$folder/diary"
convert -size 40x30 xc:orange "$folder/pic.png"
export CUPS_SERVER="$folder/no-print-service.sock"   # no print service
export DIARY_MESSAGE_LOG="$out/messages.log"; : > "$DIARY_MESSAGE_LOG"
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
openbox --sm-disable >/dev/null 2>&1 & wm=$!
wait_for 30 wm_ready || fail "openbox did not start"
shoot() {  # WINDOW FILE: the window with the frame openbox draws around it (the client's parent)
  local id=$1 frame
  sleep 1
  frame=$(xwininfo -id "$id" -children 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  if [ -n "$frame" ] && [ "$frame" != "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')" ]; then
    import -window "$frame" "$out/$2.png" 2>/dev/null || import -window "$id" "$out/$2.png"
  else
    import -window "$id" "$out/$2.png"
  fi
  echo "shot $2"
}
close_win() { focus_window "$1"; xdotool key alt+F4; sleep 0.5; }
password=${DIARY_PASSWORD:-6}   # the initial password of the build
start_and_log_in "$password"
sleep 3
# 打 印 without a print service
click 255 182
box=$(wait_window '^岚笺日记本$') || fail "no box after 打 印"
shoot "$box" print-box
focus_window "$box"; xdotool key Return; wait_gone '^岚笺日记本$'
print=$(wait_window '^日记打印$') || fail "no print window"
shoot "$print" print-window
focus_window "$print"; xdotool key Escape; sleep 1
xdotool search --onlyvisible --name '^日记打印$' >/dev/null && { echo "print window stays after Escape"; close_win "$print"; wait_gone '^日记打印$'; } || echo "print window closed by Escape"
# 用户设置: the hint, Return in the last box
click 41 476
settings=$(wait_window '^用户信息修改$') || fail "no user settings"
shoot "$settings" user-settings
click_at "$settings" 130 58;  xdotool type --delay 50 "$password"
click_at "$settings" 130 91;  xdotool type --delay 50 "${password}7"
click_at "$settings" 130 126; xdotool type --delay 50 "${password}7"
xdotool key Return
if box=$(wait_window '^提示$' 5); then shoot "$box" user-settings-saved; focus_window "$box"; xdotool key Return; wait_gone '^提示$'; else echo "Return in 确认新密码 did nothing"; click_at "$settings" 56 166; box=$(wait_window '^提示$') && { shoot "$box" user-settings-saved; focus_window "$box"; xdotool key Return; wait_gone '^提示$'; }; fi
if xdotool search --onlyvisible --name '^用户信息修改$' >/dev/null; then
  settings=$(wait_window '^用户信息修改$'); focus_window "$settings"; xdotool key Escape; sleep 1
  xdotool search --onlyvisible --name '^用户信息修改$' >/dev/null && { echo "user settings stay after Escape"; click_at "$settings" 154 167; }
fi
wait_gone '^用户信息修改$'
# 皮肤设置
click 88 466
skin=$(wait_window '^背景皮肤修改$') || fail "no skin window"
shoot "$skin" skin-settings
focus_window "$skin"; xdotool key Escape; sleep 1
xdotool search --onlyvisible --name '^背景皮肤修改$' >/dev/null && { echo "skin window stays after Escape"; close_win "$skin"; } || echo "skin window closed by Escape"
wait_gone '^背景皮肤修改$'
# 关于日记
click 87 540
about=$(wait_window '^关于岚笺日记本$') || fail "no about window"
shoot "$about" about
focus_window "$about"; xdotool key Escape; sleep 1
xdotool search --onlyvisible --name '^关于岚笺日记本$' >/dev/null && { echo "about stays after Escape"; close_win "$about"; } || echo "about closed by Escape"
wait_gone '^关于岚笺日记本$'
# Escape on the main window leaves it open
focus_window "$main"; xdotool key Escape; sleep 1
xdotool search --onlyvisible --name "$MAIN_TITLE" >/dev/null && echo "main window stays after Escape"
# 插入图片 and its 浏览...
into_editor() { click 670 450; xdotool key ctrl+End; }
into_editor
click 709 213
pbox=$(wait_window '^插入图片$') || fail "no picture box"
shoot "$pbox" insert-picture
before=$(xdotool search --onlyvisible --name '^插入图片$' | tr '\n' ' ')
focus_window "$pbox"; xdotool key Tab; sleep 0.3; xdotool key space   # 浏览... has the focus after the field
fd=""
for _ in $(seq 1 100); do
  for w in $(xdotool search --onlyvisible --name '^插入图片$'); do case " $before " in *" $w "*) ;; *) fd=$w ;; esac; done
  [ -n "$fd" ] && break; sleep 0.1
done
[ -n "$fd" ] || fail "no file dialog"
sleep 1
shoot "$fd" file-dialog
focus_window "$fd"; xdotool key ctrl+a; xdotool type --delay 30 "$folder/pic.png"; xdotool key Return
sleep 1
shoot "$pbox" insert-picture-after-browse
focus_window "$pbox"; xdotool key Return; sleep 1
if xdotool search --onlyvisible --name '^插入图片$' >/dev/null; then echo "Return after 浏览... did not confirm"; for w in $(xdotool search --onlyvisible --name '^插入图片$'); do focus_window "$w"; xdotool key Escape; sleep 0.5; done; else echo "Return after 浏览... confirmed"; fi
wait_gone '^插入图片$'
# the find dialog from the editor's menu
into_editor
choose 5 xdotool click 3
find=$(wait_window '^查找$') || fail "no find dialog"
shoot "$find" find
focus_window "$find"; xdotool key Escape; wait_gone '^查找$'
kill "$pid"; wait "$pid" 2>/dev/null; pid=""
echo "messages:"; cat "$DIARY_MESSAGE_LOG"
