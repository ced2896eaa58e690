#!/usr/bin/env bash
# Draws the sample pictures that scripts/run opens: photo-like scenes of several sizes, a
# portrait stored sideways with an EXIF orientation tag, a long picture and a PNG with
# transparency. Our own drawings (ImageMagick and exiftool), committed with this script.
#   samples/make_samples.sh            redraws every picture in samples/
set -euo pipefail
cd "$(dirname "$0")"
for tool in convert exiftool; do
  command -v "$tool" >/dev/null || { echo "make_samples.sh: needs $tool (scripts/install-deps)" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A sky, a sun, two rows of hills and a lake with the sky mirrored in it, at WIDTHxHEIGHT.
scene() {
  local size=$1 sky_top=$2 sky_bottom=$3 sun=$4 far=$5 near=$6 out=$7
  local w=${size%x*} h=${size#*x}
  local horizon=$((h * 55 / 100))
  convert -size "${w}x${horizon}" gradient:"$sky_top"-"$sky_bottom" \
    -fill "$sun" -draw "circle $((w * 70 / 100)),$((horizon * 45 / 100)) $((w * 70 / 100 + h / 14)),$((horizon * 45 / 100))" \
    -fill "$far" -draw "polygon 0,$horizon 0,$((horizon * 70 / 100)) $((w / 5)),$((horizon * 55 / 100)) $((w * 2 / 5)),$((horizon * 75 / 100)) $((w * 3 / 5)),$((horizon * 50 / 100)) $((w * 4 / 5)),$((horizon * 72 / 100)) $w,$((horizon * 60 / 100)) $w,$horizon" \
    -fill "$near" -draw "polygon 0,$horizon 0,$((horizon * 85 / 100)) $((w / 4)),$((horizon * 92 / 100)) $((w / 2)),$((horizon * 80 / 100)) $((w * 3 / 4)),$((horizon * 90 / 100)) $w,$((horizon * 82 / 100)) $w,$horizon" \
    "$tmp/top.png"
  convert "$tmp/top.png" -flip -resize "${w}x$((h - horizon))!" -fill '#1d3b5a' -colorize 35 \
    -attenuate 0.4 +noise Gaussian "$tmp/water.png"
  convert "$tmp/top.png" -attenuate 0.15 +noise Gaussian "$tmp/top-noisy.png"
  convert "$tmp/top-noisy.png" "$tmp/water.png" -append -strip -quality 88 "$out"
}

scene 1600x1000 '#2a5aa8' '#f4c27a' '#fff3c4' '#5b6d7f' '#2f4a3a' 01-lake-at-dusk.jpg
scene 1024x768 '#6fb5ff' '#d8ecff' '#ffffff' '#7f8fa0' '#3f6f3a' 02-summer-lake.jpg
scene 640x400 '#1b1d3a' '#a35c7a' '#ffd27a' '#3b3350' '#1f2a2e' 03-small-evening.jpg

# A portrait scene kept sideways in the file; the tag says to turn it a quarter clockwise.
scene 900x1200 '#87b7e8' '#f2e6c9' '#fffbe0' '#6d7d6f' '#355c33' "$tmp/portrait.jpg"
convert "$tmp/portrait.jpg" -rotate -90 -quality 88 04-portrait-turned-by-exif.jpg
exiftool -q -overwrite_original -n -Orientation=6 04-portrait-turned-by-exif.jpg

# A long picture: a tall strip of bands and labels, as a screenshot of a page would be.
convert -size 600x3000 gradient:'#fdfcf7'-'#e9eef5' "$tmp/long.png"
for i in $(seq 0 14); do
  y=$((i * 200 + 40))
  colour=$(printf '#%02x%02xc8' $((60 + i * 10)) $((150 - i * 5)))
  convert "$tmp/long.png" -fill "$colour" -draw "roundrectangle 40,$y 560,$((y + 120)) 12,12" \
    -fill '#ffffff' -draw "circle 100,$((y + 60)) 130,$((y + 60))" "$tmp/long.png"
done
convert "$tmp/long.png" -strip -quality 85 05-long-page.jpg

# A see-through PNG: a ring and a soft disc on nothing.
convert -size 512x512 xc:none \
  -fill 'rgba(29,147,255,0.85)' -draw 'circle 256,256 256,40' \
  -fill none -stroke 'rgba(255,160,40,1)' -strokewidth 24 -draw 'circle 256,256 256,120' \
  -strip 06-transparent-rings.png
echo "samples: $(ls ./*.jpg ./*.png | wc -l) pictures"
