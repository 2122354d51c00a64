#!/usr/bin/env bash
# Draws the skins of the setup window and the splash window into resources/setup/ (24-bit BMP),
# then the splash window's region data from the splash picture. Needs ImageMagick and python3.
set -euo pipefail
cd "$(dirname "$0")/setup"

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
  "$work"/setup_background.png
out "$work"/setup_background.png setup_background.bmp

# Image buttons: rounded glyph buttons on the panel colour; captions are drawn by the window.
convert -size 26x25 "xc:${panel}" -fill '#2f7d4f' -stroke "$border" -strokewidth 1 \
  -draw "roundrectangle 0,0 25,24 6,6" -fill white -stroke none -draw "polygon 10,7 10,17 18,12" \
  "$work"/setup_start.png
out "$work"/setup_start.png setup_start.bmp
convert -size 76x13 "xc:${panel}" -fill '#7a2f3a' -stroke "$border" -strokewidth 1 \
  -draw "roundrectangle 0,0 75,12 5,5" "$work"/setup_close.png
out "$work"/setup_close.png setup_close.bmp
convert -size 16x14 "xc:${panel}" -fill '#31497a' -stroke "$border" -strokewidth 1 \
  -draw "roundrectangle 0,0 15,13 3,3" -stroke '#ffd75e' -draw "polyline 3,10 6,7 9,9 13,3" \
  "$work"/setup_graph.png
out "$work"/setup_graph.png setup_graph.bmp
convert -size 72x29 "xc:${panel}" -fill '#8a6a1c' -stroke "$border" -strokewidth 1 \
  -draw "roundrectangle 0,0 71,28 8,8" "$work"/setup_donate.png
out "$work"/setup_donate.png setup_donate.bmp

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
  "$work"/setup_splash.png
out "$work"/setup_splash.png splash.bmp

python3 ../make-region.py splash.bmp splash_region.bin
