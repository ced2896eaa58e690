#!/usr/bin/env bash
# Renders every scene through scripts/screenshot and checks each picture shows something:
# a scene that crashes, shows nothing or stays blank fails here. The scenes of the main
# window, the help sheet and a message box are also drawn at 192 DPI and at scale factor 2,
# where they must come out twice as large.
set -euo pipefail
root="$1"
build_dir="$2"
out="${TMPDIR:-/tmp}/scenes"
rm -rf "$out"
PICTAVO_BUILD_DIR="$build_dir" PICTAVO_SCREENSHOT_NO_BUILD=1 "$root/scripts/screenshot" --all "$out"
status=0
while read -r scene _; do
  shot="$out/$scene.png"
  if [ ! -s "$shot" ]; then
    echo "no picture for $scene" >&2
    status=1
    continue
  fi
  colours=$(identify -format '%k' "$shot")
  size=$(identify -format '%wx%h' "$shot")
  echo "$scene: $size, $colours colours"
  if [ "$colours" -lt 16 ]; then
    echo "$scene looks blank" >&2
    status=1
  fi
done < <(PICTAVO_BUILD_DIR="$build_dir" PICTAVO_SCREENSHOT_NO_BUILD=1 "$root/scripts/screenshot" --list)
for scene in main-window help message-box; do
  single=$(identify -format '%wx%h' "$out/$scene.png")
  for dense in "--dpi 192" "--scale 2"; do
    shot="$out/$scene-${dense// /}.png"
    # shellcheck disable=SC2086
    PICTAVO_BUILD_DIR="$build_dir" PICTAVO_SCREENSHOT_NO_BUILD=1 "$root/scripts/screenshot" $dense "$scene" "$shot"
    size=$(identify -format '%wx%h' "$shot")
    echo "$scene $dense: $size (at 96 DPI $single)"
    if [ "$size" != "$(( ${single%x*} * 2 ))x$(( ${single#*x} * 2 ))" ]; then
      echo "$scene $dense is not twice the size it has at 96 DPI" >&2
      status=1
    fi
  done
done
exit $status
