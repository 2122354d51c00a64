#!/usr/bin/env bash
# Draws the results window's background picture, 666 by 605 pixels, into this folder (24-bit BMP).
# Needs ImageMagick.
#
# The window lays the picture over its whole client area (721 by 707 pixels at 96 DPI: the chart
# frame is wider than the picture), so the places below are the window's, scaled by 666/721
# across and 605/707 down: the toolbar band along the top (window rows 0 to 30) with the chart type
# list and the colour swatch at its right end, the chart frame below it at the full width (window
# 8,36 to 713,589), and the two summary frames side by side under that (window rows 597 to 699;
# " Summary " from 8 to 286, " Trading Profit/Loss " from 296 to 713).
set -euo pipefail
cd "$(dirname "$0")"

ground_top='#e9eff7'
ground_bottom='#cdd9e9'
band='#c2d2e8'
line='#8fa7c8'
panel='#f3f6fb'
border='#4f6f9c'
out() { convert "$1" -alpha off -type TrueColor -compress none "BMP3:$2"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 666x605 "gradient:${ground_top}-${ground_bottom}" \
  -fill "$band" -stroke none -draw "rectangle 2,2 663,26" \
  -stroke "$line" -strokewidth 1 -draw "line 2,27 663,27" \
  -fill '#dbe5f2' -stroke "$line" -draw "roundrectangle 520,4 659,24 4,4" \
  -fill '#aebfd6' -stroke none -draw "rectangle 10,34 662,507" \
  -fill white -stroke "$line" -draw "rectangle 7,31 659,504" \
  -fill "$panel" -stroke "$line" -draw "roundrectangle 5,508 266,601 6,6" \
  -draw "roundrectangle 271,508 661,601 6,6" \
  -fill none -stroke "$border" -strokewidth 2 -draw "rectangle 1,1 664,603" \
  "$work"/skin.png
out "$work"/skin.png skin.bmp
