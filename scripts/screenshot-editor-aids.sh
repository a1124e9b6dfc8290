#!/usr/bin/env bash
# Pictures of the editing page's aids in the running program, on a virtual X display with openbox:
#
#   scripts/screenshot-editor-aids.sh [PROGRAM] [OUT]
#
#   OUT/editor-aids-selected.png  the editor with a flash movie's box and a clicked picture's handles
#   OUT/editor-aids-resized.png   the same after the picture's lower right handle was dragged
#   OUT/editor-aids-draft.html    the draft file the program wrote then (UTF-8): the new size is in the
#                                 picture's attributes, nothing of the handles or the box is
#
# PROGRAM defaults to build/test/app/diary, OUT to /tmp/editor-aids. Needs what scripts/screenshots.sh
# needs, and openbox.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/test/app/diary}
[ -x "$program" ] || { echo "no program file: build it first" >&2; exit 1; }
out=${2:-/tmp/editor-aids}
mkdir -p "$out"
out=$(cd "$out" && pwd)
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

. "$root/tests/e2e/lib.sh"
e2e_enter_display "$program" "$out"
e2e_program_env
E2E_WAIT=${E2E_WAIT:-60}

folder=$(mktemp -d /tmp/diary-aids-XXXXXX)
openbox >/dev/null 2>&1 & wm=$!
trap '[ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; kill "$wm" 2>/dev/null; rm -rf "$folder"' EXIT
cp "$program" "$folder/diary"
cp "$root/resources/login_background.jpg" "$folder/picture.jpg"
# The draft the editor starts with: a flash tag as the toolbar inserts it, a picture beside its box, a link.
iconv -f UTF-8 -t GB18030 > "$folder/bak" <<DRAFT
<html><head></head><body><embed src="/home/user/生日快乐.swf"; width="300" height="200" quality="high" wmode="transparent" align="right" style="position: absolute; left:0; top:0"><p style="padding-left: 320px"><img src="file://$folder/picture.jpg" width="240" height="150"></p>
<p>今天去公园拍的照片。<a href="http://forum.example.com/">岚笺日记使用帮助</a></p></body></html>
DRAFT

shoot() {
  local window=$1 file=$2 geometry
  eval "$(xdotool getwindowgeometry --shell "$window")"
  geometry="$5x$6+$((X + $3))+$((Y + $4))"
  sleep 1
  import -window root -crop "$geometry" +repage "$file" || fail "no picture $file"
  echo "$file"
}

start_and_log_in 6
sleep 3  # the editor loads the draft
# The picture, 240 x 150, starts 320 pixels into the first paragraph, beside the flash box.
page_x=353 page_y=212
click $((page_x + 8 + 320 + 120)) $((page_y + 100))
xdotool mousemove --window "$main" 60 300
shoot "$main" "$out/editor-aids-selected.png" 340 190 660 420
# The lower right handle: the lowest, rightmost pixel of the handles' colour in that picture.
read -r hx hy < <(convert "$out/editor-aids-selected.png" txt:- | grep -i '#1F5FBF' |
                  sed -E 's/^([0-9]+),([0-9]+):.*/\1 \2/' | sort -n -k1,1 -k2,2 | tail -1)
[ -n "${hx:-}" ] || fail "no handles in the picture"
hx=$((340 + hx - 3)) hy=$((190 + hy - 3))
# Drag it 60 pixels left and 10 down: the corner keeps the proportions.
xdotool mousemove --window "$main" "$hx" "$hy"
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --window "$main" $((hx - 10 * step)) $((hy + 2 * step))
  sleep 0.1
done
xdotool mouseup 1
sleep 1
xdotool mousemove --window "$main" 400 400   # a move over the editor copies the document to the draft
sleep 1
xdotool mousemove --window "$main" 60 300
shoot "$main" "$out/editor-aids-resized.png" 340 190 660 420
iconv -f GB18030 -t UTF-8 "$folder/bak" > "$out/editor-aids-draft.html"
echo "$out/editor-aids-draft.html"
kill "$pid" 2>/dev/null
