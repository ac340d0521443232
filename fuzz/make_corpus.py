#!/usr/bin/env python3
"""Writes the seed corpus of the bitmap fuzz target: tiny bitmaps of every depth, compression and
header, and cut-off, early-ending, oversized ones and ones with forbidden bit-field masks. Run from
the repository root; the output is committed."""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "bitmap")


def bmp(width, height, bits, pixels, compression=0, palette=(), header=40, masks=(), colors_used=None):
    if header == 12:
        head = struct.pack("<IHHHH", 12, width, height, 1, bits)
        pal = b"".join(struct.pack("<BBB", b, g, r) for r, g, b in palette)
    elif header == 16:  # OS/2 2.x cut short after the depth
        head = struct.pack("<IIIHH", 16, width, height, 1, bits)
        pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    else:
        used = len(palette) if colors_used is None else colors_used
        head = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression, len(pixels),
                           3780, 3780, used, 0)
        mask_bytes = b"".join(struct.pack("<I", m) for m in masks)
        if header == 40:
            head += mask_bytes
        else:
            head += mask_bytes[: header - 40]
            head += b"\0" * (header - len(head))
        pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + len(head) + len(pal)
    return b"BM" + struct.pack("<III", offset + len(pixels), 0, offset) + head + pal + pixels


def rows(width, height, bits, value):
    """Uncompressed rows, bottom-up, each pixel from value(x, y), padded to four bytes."""
    out = b""
    for y in range(height):
        bitsrow = ""
        row = b""
        for x in range(width):
            v = value(x, y)
            if bits < 8:
                bitsrow += format(v, "0%db" % bits)
            elif bits == 8:
                row += bytes([v])
            elif bits == 16:
                row += struct.pack("<H", v)
            elif bits == 24:
                row += struct.pack("<I", v)[:3]
            else:
                row += struct.pack("<I", v)
        if bits < 8:
            bitsrow += "0" * (-len(bitsrow) % 8)
            row = bytes(int(bitsrow[i:i + 8], 2) for i in range(0, len(bitsrow), 8))
        out += row + b"\0" * (-len(row) % 4)
    return out


GREYS16 = [(i * 17, i * 17, 255 - i * 17) for i in range(16)]
PAL256 = [(i, 255 - i, (i * 7) & 255) for i in range(256)]
TWO = [(0, 0, 0), (255, 255, 255)]

# Run-length data: runs, an absolute run, a line end, a delta and the end code.
RLE8 = bytes([3, 1, 0, 3, 4, 5, 6, 0, 0, 0, 2, 7, 0, 0, 2, 2, 1, 9, 0, 1])
RLE4 = bytes([5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 1, 0, 4, 0x9a, 0, 1])

CASES = {
    "1bit-core.bmp": bmp(9, 3, 1, rows(9, 3, 1, lambda x, y: (x + y) & 1), palette=TWO, header=12),
    "1bit-info.bmp": bmp(9, 3, 1, rows(9, 3, 1, lambda x, y: (x * y) & 1), palette=TWO),
    "4bit-palette16.bmp": bmp(5, 3, 4, rows(5, 3, 4, lambda x, y: (x + 5 * y) & 15), palette=GREYS16),
    "8bit-partial-palette-topdown.bmp": bmp(5, -3, 8, rows(5, 3, 8, lambda x, y: (x * 3 + y) % 20),
                                            palette=PAL256[:12]),
    "8bit-core.bmp": bmp(3, 2, 8, rows(3, 2, 8, lambda x, y: x * 80 + y), palette=PAL256, header=12),
    "16bit-555.bmp": bmp(5, 3, 16, rows(5, 3, 16, lambda x, y: (x * 6 << 10) | (y * 9 << 5) | x)),
    "16bit-565-bitfields.bmp": bmp(5, 3, 16, rows(5, 3, 16, lambda x, y: (x * 6 << 11) | (y * 20 << 5) | 31),
                                   compression=3, masks=(0xF800, 0x07E0, 0x001F)),
    "24bit.bmp": bmp(5, 3, 24, rows(5, 3, 24, lambda x, y: x * 0x330000 + y * 0x5500 + 0x11)),
    "24bit-v4-topdown.bmp": bmp(5, -3, 24, rows(5, 3, 24, lambda x, y: (x + y) * 0x102030), header=108),
    "32bit.bmp": bmp(4, 2, 32, rows(4, 2, 32, lambda x, y: 0x80000000 | (x * 0x404040) | y)),
    "32bit-v5-bitfields.bmp": bmp(4, 2, 32, rows(4, 2, 32, lambda x, y: (x << 24) | (y << 8)), compression=3,
                                  header=124, masks=(0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF)),
    "rle8.bmp": bmp(6, 3, 8, RLE8, compression=1, palette=PAL256[:16]),
    "rle4.bmp": bmp(7, 3, 4, RLE4, compression=2, palette=GREYS16),
    "rle8-ends-early.bmp": bmp(6, 3, 8, RLE8[:9], compression=1, palette=PAL256[:16]),
    "rle8-delta-past-top.bmp": bmp(6, 3, 8, bytes([2, 1, 0, 2, 3, 200, 4, 4, 0, 1]), compression=1,
                                   palette=PAL256[:16]),
    "rle8-run-past-edge.bmp": bmp(6, 3, 8, bytes([255, 3, 0, 0, 0, 9] + list(range(9)) + [0, 0, 1]),
                                  compression=1, palette=PAL256[:16]),
    "rle4-absolute-cut-off.bmp": bmp(7, 3, 4, bytes([0, 9, 0x12, 0x34]), compression=2, palette=GREYS16),
    "24bit-cut-off.bmp": bmp(5, 3, 24, rows(5, 3, 24, lambda x, y: 0x808080))[:-20],
    "8bit-palette-cut-off.bmp": bmp(3, 2, 8, b"", palette=PAL256[:4], colors_used=200),
    "rle8-too-large.bmp": bmp(30000, 30000, 8, bytes([0, 1]), compression=1, palette=PAL256[:2]),
    # OS/2 2.x: the 64-byte header is read; the 16-byte one, Huffman 1D (3) and RLE24 (4) are not.
    "os2-8bit.bmp": bmp(5, 3, 8, rows(5, 3, 8, lambda x, y: (x * 5 + y) % 12), palette=PAL256[:12], header=64),
    "os2-24bit.bmp": bmp(5, 3, 24, rows(5, 3, 24, lambda x, y: x * 0x203040 + y * 0x10), header=64),
    "os2-rle4.bmp": bmp(7, 3, 4, RLE4, compression=2, palette=GREYS16, header=64),
    "os2-short-header.bmp": bmp(9, 3, 1, rows(9, 3, 1, lambda x, y: (x + y) & 1), palette=TWO, header=16),
    "os2-huffman.bmp": bmp(9, 3, 1, rows(9, 3, 1, lambda x, y: x & 1), compression=3, palette=TWO, header=64),
    "os2-rle24.bmp": bmp(5, 3, 24, bytes([2, 0, 0, 255, 0, 1]), compression=4, header=64),
    # Bit-field masks: an empty alpha mask is allowed; all-ones, gaps, overlaps, an empty colour
    # and bits past the pixel are not.
    "16bit-v5-565-no-alpha.bmp": bmp(5, 3, 16, rows(5, 3, 16, lambda x, y: (x * 7 << 11) | (y * 21 << 5) | x),
                                     compression=3, header=124, masks=(0xF800, 0x07E0, 0x001F, 0)),
    "32bit-bitfields-red-all-ones.bmp": bmp(4, 2, 32, rows(4, 2, 32, lambda x, y: x * 0x10203 + y), compression=3,
                                            masks=(0xFFFFFFFF, 0x0000FF00, 0x000000FF)),
    "32bit-bitfields-red-gap.bmp": bmp(4, 2, 32, rows(4, 2, 32, lambda x, y: x * 0x10203 + y), compression=3,
                                       masks=(0x00F0F000, 0x000000F0, 0x0000000F)),
    "32bit-bitfields-overlap.bmp": bmp(4, 2, 32, rows(4, 2, 32, lambda x, y: x * 0x10203 + y), compression=3,
                                       masks=(0x00FF0000, 0x0001FF00, 0x000000FF)),
    "16bit-bitfields-green-empty.bmp": bmp(5, 3, 16, rows(5, 3, 16, lambda x, y: x * 0x1111 + y), compression=3,
                                           masks=(0xF800, 0, 0x001F)),
    "16bit-bitfields-past-pixel.bmp": bmp(5, 3, 16, rows(5, 3, 16, lambda x, y: x * 0x1111 + y), compression=3,
                                          masks=(0x001F0000, 0x07E0, 0x001F)),
    "32bit-v5-alpha-overlap.bmp": bmp(4, 2, 32, rows(4, 2, 32, lambda x, y: x * 0x10203 + y), compression=3,
                                      header=124, masks=(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFFFF0000)),
    "32bit-v4-alpha-gap.bmp": bmp(4, 2, 32, rows(4, 2, 32, lambda x, y: x * 0x10203 + y), compression=3,
                                  header=108, masks=(0x00FF0000, 0x0000FF00, 0x000000FF, 0x81000000)),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in sorted(CASES.items()):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
