#!/usr/bin/env bash
# Draws the splash window's picture into this folder (24-bit BMP), then its window region
# from the picture. Needs ImageMagick and python3.
set -euo pipefail
cd "$(dirname "$0")"

panel='#1b2a4a'
border='#a9bcdf'
out() { convert "$1" -alpha off -type TrueColor -compress none "BMP3:$2"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Splash picture, 521 by 327, on white: a rounded card with a small candle chart. The white
# outside the card is cut away by the window's region.
convert -size 521x327 xc:white \
  -fill "$panel" -stroke "$border" -strokewidth 3 -draw "roundrectangle 2,2 518,300 36,36" \
  -fill "$panel" -stroke "$border" -draw "roundrectangle 200,250 320,324 14,14" \
  -stroke none -fill "$panel" -draw "rectangle 204,290 316,302" \
  -fill '#f2f5fb' -font DejaVu-Sans-Bold -pointsize 40 -draw "text 40,90 'Marketloom'" \
  -fill "$border" -font DejaVu-Sans -pointsize 18 -draw "text 42,122 'Trading simulator 1.0'" \
  -stroke '#8fd19e' -strokewidth 2 \
  -draw "line 320,230 320,150" -draw "line 350,210 350,120" -draw "line 380,190 380,110" \
  -draw "line 410,200 410,140" -draw "line 440,170 440,80" -draw "line 470,150 470,60" \
  -stroke none -fill '#8fd19e' \
  -draw "rectangle 314,170 326,215" -draw "rectangle 344,140 356,190" \
  -draw "rectangle 404,150 416,185" -draw "rectangle 434,100 446,150" \
  -draw "rectangle 464,75 476,130" -fill '#e06c75' -draw "rectangle 374,125 386,175" \
  "$work"/splash.png
out "$work"/splash.png splash.bmp

python3 ../make-region.py splash.bmp region.bin
