#!/usr/bin/env bash
# Renders every scene through scripts/screenshot and checks each picture shows something:
# a scene that crashes, shows nothing or stays blank fails here.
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
exit $status
