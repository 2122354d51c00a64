#!/usr/bin/env bash
# Draws the trading panel's skin: a dark blue panel of 284 by 142 pixels with a light rounded
# border and two light strips behind the position and info lines. Writes skin.bmp beside this script
# (24-bit, uncompressed, as Windows loads it). Needs ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 284x142 xc:'#0b2545' \
  -fill none -stroke '#c9d6e8' -strokewidth 2 -draw 'roundrectangle 1,1 282,140 10,10' \
  -stroke '#3d5a80' -strokewidth 1 -draw 'line 8,42 276,42' -draw 'line 8,118 276,118' \
  -fill '#13315c' -stroke none -draw 'roundrectangle 156,46 278,114 6,6' \
  -type TrueColor -define bmp:format=bmp3 -compress None BMP3:skin.bmp
