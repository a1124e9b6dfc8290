#!/usr/bin/env bash
# Draws the program's own pictures with ImageMagick (not needed to build; the pictures are committed):
#   icon.png               48 x 48: a closed diary with a bookmark
#   login_background.jpg   521 x 331: a pale paper background with soft ruled lines
#   about/about_background.jpg  800 x 600: the about window's background (stretched over the window), a
#                          pale sky with a paper sheet where the about text stands
set -euo pipefail
convert=/usr/bin/convert  # ImageMagick (Debian: imagemagick)
cd "$(dirname "$0")"

"$convert" -size 48x48 xc:none \
  -fill '#8a5a2b' -draw 'roundrectangle 7,3 41,45 4,4' \
  -fill '#f7f1de' -draw 'rectangle 36,6 40,42' \
  -fill '#c9792f' -draw 'roundrectangle 6,3 36,45 4,4' \
  -fill '#f5d98a' -draw 'roundrectangle 11,10 31,22 2,2' \
  -stroke '#8a5a2b' -strokewidth 1 -draw 'line 14,14 28,14' -draw 'line 14,18 25,18' \
  -stroke none -fill '#d23b3b' -draw 'polygon 26,40 26,47 29,44 32,47 32,40' \
  -strip PNG32:icon.png

lines=()
for y in $(seq 38 24 330); do lines+=(-draw "line 0,$y 521,$y"); done
"$convert" -size 521x331 gradient:'#fbf8ec-#f1f0f6' \
  -stroke '#e9e2c8' -strokewidth 1 "${lines[@]}" \
  -stroke none -fill '#f6e7b855' -draw 'circle 450,60 450,130' -draw 'circle 70,290 70,340' \
  -strip -quality 88 login_background.jpg

# The about window shows this stretched to 559 x 346; its text stands at 104, 83 (352 x 173) there, which
# is 149, 144 - 654, 444 here: inside the paper sheet.
mkdir -p about
"$convert" -size 800x600 gradient:'#dfe8f6-#fbf3df' \
  -stroke none -fill '#ffffff66' -draw 'circle 90,80 90,190' -draw 'circle 720,540 720,640' \
  -fill '#f6e7b877' -draw 'circle 700,90 700,140' \
  -fill '#00000010' -draw 'roundrectangle 135,131 671,455 14,14' \
  -fill '#fffdf6' -stroke '#e4dcc2' -strokewidth 2 -draw 'roundrectangle 130,126 666,450 14,14' \
  -stroke none -fill '#c9792f' -draw 'roundrectangle 40,470 100,560 6,6' -fill '#f7f1de' -draw 'rectangle 92,474 97,556' \
  -fill '#d23b3b' -draw 'polygon 80,550 80,575 86,568 92,575 92,550' \
  -strip -quality 88 about/about_background.jpg
