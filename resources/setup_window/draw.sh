#!/usr/bin/env bash
# Draws the setup window's skin and image buttons into this folder (24-bit BMP). Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"

panel='#1b2a4a'
panel2='#24375f'
border='#a9bcdf'
out() { convert "$1" -alpha off -type TrueColor -compress none "BMP3:$2"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Background of the setup window, 288 by 194: a dark blue panel with a light rounded border.
convert -size 288x194 "gradient:${panel2}-${panel}" \
  -fill none -stroke "$border" -strokewidth 2 -draw "roundrectangle 1,1 286,192 9,9" \
  -stroke '#3b5487' -strokewidth 1 -draw "line 12,40 276,40" -draw "line 12,118 276,118" \
  "$work"/background.png
out "$work"/background.png background.bmp

# Image buttons: rounded glyph buttons on the panel colour; captions are drawn by the window.
convert -size 26x25 "xc:${panel}" -fill '#2f7d4f' -stroke "$border" -strokewidth 1 \
  -draw "roundrectangle 0,0 25,24 6,6" -fill white -stroke none -draw "polygon 10,7 10,17 18,12" \
  "$work"/start.png
out "$work"/start.png start.bmp
convert -size 76x13 "xc:${panel}" -fill '#7a2f3a' -stroke "$border" -strokewidth 1 \
  -draw "roundrectangle 0,0 75,12 5,5" "$work"/close.png
out "$work"/close.png close.bmp
convert -size 16x14 "xc:${panel}" -fill '#31497a' -stroke "$border" -strokewidth 1 \
  -draw "roundrectangle 0,0 15,13 3,3" -stroke '#ffd75e' -draw "polyline 3,10 6,7 9,9 13,3" \
  "$work"/graph.png
out "$work"/graph.png graph.bmp
convert -size 72x29 "xc:${panel}" -fill '#8a6a1c' -stroke "$border" -strokewidth 1 \
  -draw "roundrectangle 0,0 71,28 8,8" "$work"/donate.png
out "$work"/donate.png donate.bmp
