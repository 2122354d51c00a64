#!/usr/bin/env bash
# Draws the print preview's button pictures into this folder (24-bit BMP): Print's printer,
# 16 by 15 pixels, and Cancel's round red cross, 16 by 16. Magenta (#ff00ff) is the see-through
# ground: the buttons draw the pictures on their own face colour. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"

out() { convert "$1" -alpha off -type TrueColor -compress none "BMP3:$2"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A printer: the sheet coming in at the top, the body with its light and the sheet going out.
convert -size 16x15 xc:'#ff00ff' +antialias \
  -fill white -stroke '#404040' -draw "rectangle 4,0 11,5" \
  -fill '#b8c4d4' -stroke '#404040' -draw "rectangle 0,5 15,11" \
  -stroke none -fill '#2f9e44' -draw "point 13,7" \
  -fill white -stroke '#404040' -draw "rectangle 3,9 12,14" \
  -stroke '#8a8a8a' -draw "line 5,11 10,11" -draw "line 5,13 9,13" \
  "$work"/print.png
out "$work"/print.png print.bmp

# Cancel: a red disc with a white cross.
convert -size 16x16 xc:'#ff00ff' +antialias \
  -fill '#d9383a' -stroke '#8e1b1d' -draw "circle 7.5,7.5 7.5,0.5" \
  -stroke white -strokewidth 2 -draw "line 5,5 10,10" -draw "line 10,5 5,10" \
  "$work"/cancel.png
out "$work"/cancel.png cancel.bmp
