#!/bin/sh
# Renders the PNG sizes of the application icon for the hicolor theme from
# the SVG drawings beside this script: the sizes up to 32 pixels from their
# own pixel-grid drawings, the larger ones from the scalable icon. The PNGs
# are kept in the repository; run this after changing a drawing.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -eu
cd "$(dirname "$0")"
name=org.velmora.Velmora
for size in 16 22 24 32 48 64 128 256; do
  source=$name.svg
  [ -f "$name-$size.svg" ] && source=$name-$size.svg
  mkdir -p "${size}x${size}"
  rsvg-convert --width "$size" --height "$size" "$source" --output "${size}x${size}/$name.png"
done
