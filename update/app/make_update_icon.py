#!/usr/bin/env python3
"""Draws the updater's icon: a silver disc with a green arrow pointing down into
it, in the 16-colour palette, at 32 x 32 and 16 x 16 pixels.

Writes win32/update.ico (both images) and wx/update_icon.xpm (the 32 x 32
image). Run it again after changing the drawing; both outputs are committed.
"""
import os
import struct

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, GREEN, NAVY, SILVER, GREY, LIME, BLUE, AQUA, WHITE = 0, 2, 4, 7, 8, 10, 12, 14, 15
TRANSPARENT = None


def inside_arrow(u, v):
    """The arrow, in coordinates from 0 to 1 across the image."""
    if 0.60 <= u <= 0.80 and 0.40 <= v <= 0.70:
        return True
    half = (0.98 - v) * 0.75
    return 0.70 <= v <= 0.98 and abs(u - 0.70) <= half


def pixel(u, v):
    if inside_arrow(u, v):
        return LIME
    du, dv = u - 0.44, v - 0.44
    r = (du * du + dv * dv) ** 0.5
    if r <= 0.07:
        return TRANSPARENT
    if r <= 0.14:
        return AQUA
    if r <= 0.40:
        # A highlight on the upper left of the disc.
        return WHITE if (du < 0 and dv < 0 and 0.22 <= r <= 0.30) else SILVER
    if r <= 0.44:
        return GREY
    return TRANSPARENT


def draw(size):
    image = [[pixel((x + 0.5) / size, (y + 0.5) / size) for x in range(size)] for y in range(size)]
    # A dark outline around the arrow and the disc, so they read on any background.
    outlined = [row[:] for row in image]
    for y in range(size):
        for x in range(size):
            if image[y][x] is not TRANSPARENT:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < size and 0 <= ny < size and image[ny][nx] is not TRANSPARENT:
                    outlined[y][x] = GREEN if image[ny][nx] == LIME else NAVY
                    break
    return outlined


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def ico_image(size):
    image = draw(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    colours = b""
    mask = b""
    for y in reversed(range(size)):  # bottom-up rows
        row = image[y]
        nibbles = [0 if c is TRANSPARENT else c for c in row]
        colours += padded(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2)))
        bits = 0
        mask_row = b""
        for x in range(size):
            bits = (bits << 1) | (1 if row[x] is TRANSPARENT else 0)
            if x % 8 == 7:
                mask_row += bytes([bits])
                bits = 0
        mask += padded(mask_row)
    return header + palette + colours + mask


def write_ico(path):
    images = [(32, ico_image(32)), (16, ico_image(16))]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, blob in images:
        entries += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    with open(path, "wb") as out:
        out.write(data + entries + b"".join(blob for _, blob in images))


def write_xpm(path):
    size = 32
    image = draw(size)
    chars = "0123456789abcdef"
    used = sorted({c for row in image for c in row if c is not TRANSPARENT})
    lines = ['"%d %d %d 1",' % (size, size, len(used) + 1), '"  c None",']
    for c in used:
        lines.append('"%s c #%02X%02X%02X",' % ((chars[c],) + PALETTE[c]))
    for y, row in enumerate(image):
        text = "".join(" " if c is TRANSPARENT else chars[c] for c in row)
        lines.append('"%s"%s' % (text, "," if y < size - 1 else ""))
    with open(path, "w") as out:
        out.write("/* XPM */\n/* wxWidgets platform code: the window icon, made by make_update_icon.py; do not edit. */\n")
        out.write("static const char* const update_icon_xpm[] = {\n")
        out.write("\n".join(lines) + "\n};\n")


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_ico(os.path.join(here, "win32", "update.ico"))
    write_xpm(os.path.join(here, "wx", "update_icon.xpm"))
