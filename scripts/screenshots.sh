#!/usr/bin/env bash
# Takes the README's pictures of the program on a virtual X display, in a fresh program folder:
#
#   scripts/screenshots.sh [PROGRAM] [OUT]
#
#   OUT/login.png    the login window
#   OUT/main.png     the main window with three entries listed and one of them open
#   OUT/editor.png   the entry form and the editor holding a table
#
# PROGRAM defaults to build/release/app/diary (scripts/run.sh builds it), then build/test/app/diary;
# OUT to docs/. Needs Xvfb, xauth, xdotool, xclip and imagemagick (scripts/install-deps.sh installs them).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-}
if [ -z "$program" ]; then
  for candidate in "$root/build/release/app/diary" "$root/build/test/app/diary"; do
    [ -x "$candidate" ] && { program=$candidate; break; }
  done
fi
[ -n "$program" ] && [ -x "$program" ] || { echo "no program file: build it first (scripts/run.sh)" >&2; exit 1; }
out=${2:-$root/docs}
mkdir -p "$out"
out=$(cd "$out" && pwd)
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

. "$root/tests/e2e/lib.sh"
e2e_enter_display "$program" "$out"
e2e_program_env
E2E_WAIT=${E2E_WAIT:-60}

folder=$(mktemp -d /tmp/diary-screenshots-XXXXXX)
trap '[ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; rm -rf "$folder"' EXIT
cp "$program" "$folder/diary"
# The editor starts with the draft file: a few words and a table of books (GB18030, as the program keeps it).
iconv -f UTF-8 -t GB18030 > "$folder/bak" <<'DRAFT'
<html><head></head><body><p>这个月读完的三本书：</p>
<table border="1" cellpadding="4" cellspacing="0">
<tr><td width="120"><b>书名</b></td><td width="120"><b>作者</b></td><td width="189"><b>感想</b></td></tr>
<tr><td>边城</td><td>沈从文</td><td>湘西的水和人，安静又忧伤。</td></tr>
<tr><td>围城</td><td>钱钟书</td><td>句句机智，读来常常发笑。</td></tr>
<tr><td>活着</td><td>余华</td><td>平静的字，沉重的一生。</td></tr>
</table>
<p>下个月想读《红楼梦》。</p></body></html>
DRAFT

# shoot WINDOW FILE [X Y W H]: the window, or a part of it, as a PNG picture.
shoot() {
  local window=$1 file=$2 geometry
  eval "$(xdotool getwindowgeometry --shell "$window")"
  if [ $# -ge 6 ]; then geometry="$5x$6+$((X + $3))+$((Y + $4))"; else geometry="${WIDTH}x${HEIGHT}+$X+$Y"; fi
  sleep 1  # pictures and fonts settle
  import -window root -crop "$geometry" +repage "$file" || fail "no picture $file"
  echo "$file"
}
set_title() { click 504 180; xdotool key ctrl+a; paste_text "$1"; }
into_editor() { click 670 450; xdotool key ctrl+End; }
save() { click 917 214; answer '^提示$' "saving $1" Return; }

# The login window, the password typed.
"$folder/diary" & pid=$!
login=$(wait_window "$LOGIN_TITLE") || fail "no login window"
focus_window "$login"
xdotool mousemove --window "$login" 150 102 click 1
xdotool type --delay 50 6
shoot "$login" "$out/login.png"
xdotool key Return
main=$(wait_window "$MAIN_TITLE") || fail "no main window after the login"
focus_window "$main"
sleep 2  # the editor loads the draft

# The entry form and the editor with the draft's table: a title, a mood and a weather.
set_title "读书笔记"
choose 5 click 912 181   # 心情: 高兴
choose 3 click 814 179   # 天气: 多云
xdotool mousemove --window "$main" 60 300   # the pointer away from the pictures
shoot "$main" "$out/editor.png" 160 152 841 536
save "读书笔记"

# Two more entries, then the list of all entries with one of them open.
click 199 182            # 新 建
set_title "春游"
choose 10 click 912 181  # 爱情1
into_editor
xdotool type --delay 30 "Spring walk by the lake, the willows are green."
save "春游"
click 199 182
set_title "雨天"
choose 2 click 912 181   # 小哭
choose 4 click 814 179   # 雨
into_editor
xdotool type --delay 30 "Rain all day, stayed at home."
save "雨天"
click 326 230            # 刷新: every entry
click 250 373            # row 2: 读书笔记 (row 1 is the help entry)
xdotool mousemove --window "$main" 60 300
shoot "$main" "$out/main.png"

click 981 16             # 关闭
answer '^退出$' "关闭" y
wait_exit "$E2E_WAIT" || fail "the program did not end"
