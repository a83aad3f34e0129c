#!/usr/bin/env bash
# Renders the button pictures and the program icon from the SVG drawings in src/ and writes the PNG files
# in pictures/ and icons/. The build does not run this script; run it after changing a drawing and
# commit what it writes.
# Needs: rsvg-convert (librsvg2-bin), convert (imagemagick).
set -euo pipefail
cd "$(dirname "$0")"
for tool in rsvg-convert convert; do
    command -v "$tool" >/dev/null || { echo "render.sh: $tool is missing (apt-get install librsvg2-bin imagemagick)" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p pictures icons

# An SVG at its own size, as an 8-bit RGBA PNG without time stamps or gamma chunks.
render() { # svg out [size]
    local size=${3:-}
    if [ -n "$size" ]; then
        rsvg-convert -w "$size" -h "$size" "$1" -o "$tmp/raw.png"
    else
        rsvg-convert "$1" -o "$tmp/raw.png"
    fi
    convert "$tmp/raw.png" -strip -define png:exclude-chunks=date,time PNG32:"$2"
}

# True-colour button pictures.
render src/btnmini.svg pictures/btnmini.png
render src/btnmax.svg pictures/btnmax.png
render src/alarmclock.svg pictures/alarmclock.png

# The door's two frames, normal and greyed, cut from one 16-colour strip whose bottom-left pixel's
# colour is transparent.
rsvg-convert src/door.svg -o "$tmp/door.png"
key=$(convert "$tmp/door.png" -format '%[pixel:p{0,17}]' info:)
door_png() { # out crop
    convert "$tmp/door.png" -crop "$2" +repage -alpha off -transparent "$key" -strip \
        -define png:exclude-chunks=date,time "$1"
}
door_png pictures/door-normal.png 18x18+0+0
door_png pictures/door-disabled.png 18x18+18+0

# The program icon: hand-tuned drawings for 16, 24 and 32 pixels, the large drawing for 48 and 256.
render src/xqtm-16.svg icons/xqtm-16.png
render src/xqtm-24.svg icons/xqtm-24.png
render src/xqtm-32.svg icons/xqtm-32.png
render src/xqtm.svg icons/xqtm-48.png 48
render src/xqtm.svg icons/xqtm-256.png 256

echo "render.sh: done"
