#!/usr/bin/env bash
# Renders the button pictures and the program icon from the SVG drawings in src/ and writes the PNG files
# in pictures/ and icons/ and the multi-image icons/xqtm.ico. The build does not run this script; run it
# after changing a drawing and commit what it writes.
# Needs: rsvg-convert (librsvg2-bin), convert (imagemagick), python3.
set -euo pipefail
cd "$(dirname "$0")"
for tool in rsvg-convert convert python3; do
    command -v "$tool" >/dev/null || { echo "render.sh: $tool is missing (apt-get install librsvg2-bin imagemagick python3)" >&2; exit 1; }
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

# The door strip: 16 colours, the bottom-left pixel's colour transparent, plus its two frames.
rsvg-convert src/door.svg -o "$tmp/door.png"
key=$(convert "$tmp/door.png" -format '%[pixel:p{0,17}]' info:)
door_png() { # out [crop]
    convert "$tmp/door.png" ${2:+-crop "$2" +repage} -alpha off -transparent "$key" -strip \
        -define png:exclude-chunks=date,time "$1"
}
door_png pictures/door.png
door_png pictures/door-normal.png 18x18+0+0
door_png pictures/door-disabled.png 18x18+18+0

# The program icon: hand-tuned drawings for 16, 24 and 32 pixels, the large drawing for 48 and 256.
render src/xqtm-16.svg icons/xqtm-16.png
render src/xqtm-24.svg icons/xqtm-24.png
render src/xqtm-32.svg icons/xqtm-32.png
render src/xqtm.svg icons/xqtm-48.png 48
render src/xqtm.svg icons/xqtm-256.png 256

# icons/xqtm.ico: 16, 24, 32 and 48 pixels each at 256 colours, true colour and true colour with alpha;
# 16 and 32 pixels at 16 colours; 256 pixels as a PNG with alpha. The images without alpha take the
# colours composited over silver (so the soft shadow stays a grey shadow) and an AND mask that hides
# the pixels below a quarter of full opacity.
python3 - "$tmp" <<'PY'
import struct, subprocess, sys

tmp = sys.argv[1]
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BACKDROP = (192, 192, 192)
MASK_BELOW = 64


def pixels(png, *ops):
    """RGB or RGBA tuples of a PNG after the given convert operators, row by row from the top."""
    fmt = "rgba" if not ops else "rgb"
    raw = subprocess.run(["convert", png, *ops, "-depth", "8", fmt + ":-"], check=True,
                         capture_output=True).stdout
    n = len(fmt)
    return [tuple(raw[i:i + n]) for i in range(0, len(raw), n)]


def flat(rgba):
    a = rgba[3] / 255
    return tuple(round(c * a + b * (1 - a)) for c, b in zip(rgba[:3], BACKDROP))


def rows_bottom_up(data, size, row_bytes):
    pad = (-row_bytes) % 4
    out = b""
    for y in reversed(range(size)):
        out += bytes(data[y * row_bytes:(y + 1) * row_bytes]) + b"\0" * pad
    return out


def and_mask(hidden, size):
    bits = bytearray()
    for y in range(size):
        for x0 in range(0, size, 8):
            byte = 0
            for b in range(8):
                x = x0 + b
                if x < size and hidden[y * size + x]:
                    byte |= 0x80 >> b
            bits.append(byte)
    return rows_bottom_up(bits, size, (size + 7) // 8)


def pack(indices, bpp):
    out = bytearray()
    per = 8 // bpp
    for i in range(0, len(indices), per):
        byte = 0
        for j, v in enumerate(indices[i:i + per]):
            byte |= v << (8 - bpp * (j + 1))
        out.append(byte)
    return out


def bmp_image(png, size, bpp):
    rgba = pixels(png)
    assert len(rgba) == size * size, png
    if bpp == 32:
        hidden = [p[3] == 0 for p in rgba]
        xor = rows_bottom_up(bytearray(b for p in rgba for b in (p[2], p[1], p[0], p[3])), size, size * 4)
        palette = b""
    else:
        hidden = [p[3] < MASK_BELOW for p in rgba]
        colours = [(0, 0, 0) if h else flat(p) for p, h in zip(rgba, hidden)]
        if bpp == 24:
            xor = rows_bottom_up(bytearray(b for c in colours for b in (c[2], c[1], c[0])), size, size * 3)
            palette = b""
        else:
            # Reduce with ImageMagick, then index; the hidden pixels must be exactly black.
            with open(f"{tmp}/flat.rgb", "wb") as f:
                f.write(bytes(b for c in colours for b in c))
            src = ["-size", f"{size}x{size}", "-depth", "8", f"rgb:{tmp}/flat.rgb"]
            if bpp == 4:
                with open(f"{tmp}/vga.rgb", "wb") as f:
                    f.write(bytes(b for c in VGA for b in c))
                subprocess.run(["convert", "-size", "16x1", "-depth", "8", f"rgb:{tmp}/vga.rgb",
                                f"{tmp}/vga.png"], check=True)
                ops = ["-dither", "None", "-remap", f"{tmp}/vga.png"]
                table = list(VGA)
            else:
                ops = ["-dither", "None", "-colors", "255"]
                table = None
            raw = subprocess.run(["convert", *src, *ops, "-depth", "8", "rgb:-"], check=True,
                                 capture_output=True).stdout
            reduced = [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]
            if table is None:
                table = sorted(set(reduced) | {(0, 0, 0)})
            assert len(table) <= 1 << bpp, (png, bpp, len(table))
            index = {c: i for i, c in enumerate(table)}
            indices = [index[(0, 0, 0)] if h else index[c] for c, h in zip(reduced, hidden)]
            table += [(0, 0, 0)] * ((1 << bpp) - len(table))
            palette = b"".join(bytes((c[2], c[1], c[0], 0)) for c in table)
            xor = rows_bottom_up(pack(indices, bpp), size, size * bpp // 8)
    mask = and_mask(hidden, size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bpp, 0, len(xor) + len(mask), 0, 0,
                         (1 << bpp) if bpp <= 8 else 0, 0)
    return header + palette + xor + mask


images = []  # (size, colour count byte, bpp, data)
for size in (16, 32):
    images.append((size, 16, 4, bmp_image(f"icons/xqtm-{size}.png", size, 4)))
for bpp in (8, 24, 32):
    for size in (16, 24, 32, 48):
        images.append((size, 0, bpp, bmp_image(f"icons/xqtm-{size}.png", size, bpp)))
with open("icons/xqtm-256.png", "rb") as f:
    images.append((256, 0, 32, f.read()))

offset = 6 + 16 * len(images)
directory, blobs = b"", b""
for size, colours, bpp, data in images:
    directory += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bpp, len(data), offset)
    offset += len(data)
    blobs += data
with open("icons/xqtm.ico", "wb") as f:
    f.write(struct.pack("<HHH", 0, 1, len(images)) + directory + blobs)
PY

echo "render.sh: done"
