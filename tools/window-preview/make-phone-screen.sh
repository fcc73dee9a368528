#!/usr/bin/env bash
# Draws phone-screen.png (720×1280): a home screen for the window's pictures, when no emulator
# gives one.
set -eu
cd "$(dirname "$0")"
font=$(fc-list | grep -i -m1 'DejaVuSans.ttf' | cut -d: -f1)
args=(-size 720x1280 gradient:'#3b6fb6'-'#1c2f5a'
      -fill '#0f1a33' -draw 'rectangle 0,0 720,48'
      -font "$font" -fill white -pointsize 26 -draw "text 24,34 '10:24'" -draw "text 600,34 '100%'"
      -fill '#ffffffdd' -draw 'roundrectangle 40,120 680,220 40,40'
      -fill '#5a6b85' -pointsize 30 -draw "text 80,182 'Search'")
colours=('#ef4444' '#f59e0b' '#10b981' '#3b82f6' '#8b5cf6' '#ec4899' '#14b8a6' '#f97316'
         '#22c55e' '#6366f1' '#eab308' '#06b6d4' '#a855f7' '#84cc16' '#f43f5e' '#0ea5e9')
i=0
for row in 0 1 2 3; do
  for col in 0 1 2 3; do
    x=$((60 + col * 160)); y=$((300 + row * 200))
    args+=(-fill "${colours[$i]}" -draw "roundrectangle $x,$y $((x + 120)),$((y + 120)) 28,28")
    args+=(-fill '#ffffffcc' -draw "rectangle $((x + 20)),$((y + 140)) $((x + 100)),$((y + 152))")
    i=$((i + 1))
  done
done
args+=(-fill '#ffffff33' -draw 'roundrectangle 40,1120 680,1240 50,50')
for col in 0 1 2 3; do
  x=$((80 + col * 160))
  args+=(-fill white -draw "circle $((x + 40)),1180 $((x + 40)),1150")
done
convert "${args[@]}" -strip -define png:compression-level=9 phone-screen.png
