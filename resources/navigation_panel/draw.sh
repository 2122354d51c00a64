#!/usr/bin/env bash
# Draws the navigation panel's skin: a dark blue panel of 282 by 77 pixels with a light rounded
# border, a darker strip behind the status line and a thin line above the row of replay buttons.
# Writes skin.bmp beside this script (24-bit, uncompressed, as Windows loads it). Needs ImageMagick's
# convert.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 282x77 xc:'#0b2545' \
  -fill none -stroke '#c9d6e8' -strokewidth 2 -draw 'roundrectangle 1,1 280,75 10,10' \
  -fill '#13315c' -stroke none -draw 'roundrectangle 9,20 272,38 5,5' \
  -stroke '#3d5a80' -strokewidth 1 -draw 'line 12,41 269,41' \
  -type TrueColor -define bmp:format=bmp3 -compress None BMP3:skin.bmp
