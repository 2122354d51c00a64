#!/usr/bin/env bash
# Draws the score window's skin, 666 by 605 pixels, and its close picture, 76 by 13, into this
# folder (24-bit BMP). The skin has a light panel behind the top-ten list (window 36,72 to 404,524)
# and one behind the score, the name and Send (window 418,88 to 622,262). Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"

top='#24375f'
bottom='#14203d'
border='#a9bcdf'
panel='#2d4473'
out() { convert "$1" -alpha off -type TrueColor -compress none "BMP3:$2"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 666x605 "gradient:${top}-${bottom}" \
  -fill none -stroke "$border" -strokewidth 2 -draw "roundrectangle 1,1 660,598 12,12" \
  -fill "$panel" -stroke '#4a6496' -strokewidth 1 -draw "roundrectangle 36,72 404,524 8,8" \
  -draw "roundrectangle 418,88 622,262 8,8" \
  "$work"/skin.png
out "$work"/skin.png skin.bmp

# The close picture: a dark red bar with its word.
convert -size 76x13 "xc:${top}" -fill '#7a2f3a' -stroke "$border" -strokewidth 1 \
  -draw "roundrectangle 0,0 75,12 5,5" \
  -stroke none -fill white -font DejaVu-Sans-Bold -pointsize 8 -gravity center \
  -draw "text 0,0 'Close'" \
  "$work"/close.png
out "$work"/close.png close.bmp
