#!/usr/bin/env python3
"""Draws Fileward's document-type icons: a page with a folded corner and a coloured band that
names the picture type. Writes one multi-size ICO per type (16, 32 and 48 px as 32-bit
bitmaps, 256 px as PNG). Pure Python, so anyone can regenerate them:

    python3 make_icons.py [output-folder]   (default: this folder)
"""
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 32, 48, 256)
SUPERSAMPLE = 4  # samples per pixel edge, for smooth edges

# file name -> (label, band colour)
ICONS = {
    "form_bmp.ico": ("BMP", (52, 101, 164)),
    "form_jpg.ico": ("JPG", (204, 0, 0)),
    "form_jpeg.ico": ("JPEG", (164, 0, 0)),
    "form_png.ico": ("PNG", (78, 154, 6)),
    "form_TIFF.ico": ("TIFF", (117, 80, 123)),
    "form_svg.ico": ("SVG", (245, 121, 0)),
    "form_bpm.ico": ("PBM", (85, 87, 83)),
    "form_ppm.ico": ("PPM", (143, 89, 2)),
    "form_pgm.ico": ("PGM", (46, 52, 54)),
    "form_xbm.ico": ("XBM", (32, 74, 135)),
    "form_webp.ico": ("WEBP", (196, 140, 0)),
    "form_xpm.ico": ("XPM", (92, 53, 102)),
}

# 5x7 capitals, one string per row, '#' = ink.
GLYPHS = {
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "J": ["..###", "...#.", "...#.", "...#.", "#..#.", "#..#.", ".##.."],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
}

TRANSPARENT = (0, 0, 0, 0)
OUTLINE = (90, 90, 90, 255)
PAPER = (252, 252, 250, 255)
FOLD = (214, 214, 210, 255)
INK = (255, 255, 255, 255)

# Geometry in units of the icon's edge.
PAGE_LEFT, PAGE_RIGHT, PAGE_TOP, PAGE_BOTTOM = 0.16, 0.84, 0.05, 0.95
FOLD_SIZE = 0.22
BORDER = 0.035
BAND_LEFT, BAND_RIGHT, BAND_TOP, BAND_BOTTOM = 0.05, 0.95, 0.55, 0.85
TEXT_HEIGHT = 0.6  # of the band's height
TEXT_WIDTH = 0.84  # of the band's width at most


def in_page(x, y, inset):
    left, right = PAGE_LEFT + inset, PAGE_RIGHT - inset
    top, bottom = PAGE_TOP + inset, PAGE_BOTTOM - inset
    if not (left <= x <= right and top <= y <= bottom):
        return False
    # The folded corner cuts the top right along a diagonal.
    return (PAGE_RIGHT - x) + (y - PAGE_TOP) >= FOLD_SIZE + inset * 0.6


def in_fold(x, y):
    fold_left, fold_bottom = PAGE_RIGHT - FOLD_SIZE, PAGE_TOP + FOLD_SIZE
    return fold_left <= x <= PAGE_RIGHT and PAGE_TOP <= y <= fold_bottom and (x - fold_left) <= (y - PAGE_TOP)


def label_layout(label):
    """Cell size and origin so that the label is centred in the band."""
    columns = len(label) * 6 - 1  # one blank column between glyphs
    band_width = BAND_RIGHT - BAND_LEFT
    band_height = BAND_BOTTOM - BAND_TOP
    cell = min(band_height * TEXT_HEIGHT / 7, band_width * TEXT_WIDTH / columns)
    origin_x = BAND_LEFT + (band_width - columns * cell) / 2
    origin_y = BAND_TOP + (band_height - 7 * cell) / 2
    return cell, origin_x, origin_y


def in_label(x, y, label, layout):
    cell, origin_x, origin_y = layout
    column = int((x - origin_x) // cell)
    row = int((y - origin_y) // cell)
    if x < origin_x or y < origin_y or row >= 7:
        return False
    glyph_index, glyph_column = divmod(column, 6)
    if glyph_index >= len(label) or glyph_column == 5:
        return False
    return GLYPHS[label[glyph_index]][row][glyph_column] == "#"


def colour_at(x, y, label, colour, layout):
    if BAND_LEFT <= x <= BAND_RIGHT and BAND_TOP <= y <= BAND_BOTTOM:
        return INK if in_label(x, y, label, layout) else colour + (255,)
    if in_fold(x, y):
        return FOLD if in_page(x, y, 0) or (x - (PAGE_RIGHT - FOLD_SIZE)) < (y - PAGE_TOP) - BORDER else OUTLINE
    if in_page(x, y, BORDER):
        return PAPER
    if in_page(x, y, 0):
        return OUTLINE
    return TRANSPARENT


def render(size, label, colour):
    """RGBA rows, top row first, each pixel the average of SUPERSAMPLE^2 samples."""
    layout = label_layout(label)
    step = 1.0 / (size * SUPERSAMPLE)
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SUPERSAMPLE):
                y = (py * SUPERSAMPLE + sy + 0.5) * step
                for sx in range(SUPERSAMPLE):
                    x = (px * SUPERSAMPLE + sx + 0.5) * step
                    cr, cg, cb, ca = colour_at(x, y, label, colour, layout)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a == 0:
                row.append(TRANSPARENT)
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(a / SUPERSAMPLE ** 2)))
        rows.append(row)
    return rows


def bmp_entry(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4  # 1 bit per pixel, rows padded to 32 bits
    return header + pixels + bytes(mask_row * size)


def png_entry(rows):
    size = len(rows)
    raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(label, colour):
    images = []
    for size in SIZES:
        rows = render(size, label, colour)
        images.append((size, png_entry(rows) if size >= 256 else bmp_entry(rows)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, blob in images:
        edge = 0 if size >= 256 else size  # 0 means 256 in an icon directory
        directory += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return directory + data


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    out.mkdir(parents=True, exist_ok=True)
    for name, (label, colour) in ICONS.items():
        (out / name).write_bytes(ico(label, colour))
        print(name)


if __name__ == "__main__":
    main()
