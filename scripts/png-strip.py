#!/usr/bin/env python3
# Lays PNG screenshots side by side in one PNG, each scaled (area average) to one height, on a
# plain background; only the standard library (zlib), so it runs wherever the game builds.
# Usage: scripts/png-strip.py OUT.png HEIGHT IN.png [IN.png ...]
import struct, sys, zlib

GAP = 12
BACKGROUND = (246, 239, 226)


def read_png(path):
    """Returns (width, height, rows of RGB bytes) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('%s: not a PNG file (bad signature)' % path)
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat.append(body)
        elif kind == b'IEND':
            break
        pos += 12 + length
    if header is None:
        raise ValueError('%s: no IHDR chunk' % path)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError('%s: expected 8-bit non-interlaced RGB or RGBA, got depth %d, colour type %d, interlace %d'
                         % (path, depth, colour, interlace))
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(b''.join(idat))
    stride = width * bpp
    if len(raw) != height * (stride + 1):
        raise ValueError('%s: image data holds %d bytes, expected %d' % (path, len(raw), height * (stride + 1)))
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride): line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            for i in range(stride): line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif f != 0:
            raise ValueError('%s: row %d has unknown filter type %d' % (path, y, f))
        prev = line
        # Screenshots are opaque; the alpha byte is dropped (from a copy: the next row filters against this one).
        rows.append(line[:] if bpp == 3 else bytearray(b for i, b in enumerate(line) if i % 4 != 3))
    return width, height, rows


def spans(src, dst):
    """For each destination pixel, the (source index, weight) pairs of its area average."""
    scale = src / dst
    out = []
    for d in range(dst):
        a, b = d * scale, (d + 1) * scale
        s, parts = int(a), []
        while s < b and s < src:
            w = min(b, s + 1) - max(a, s)
            if w > 1e-9: parts.append((s, w / scale))
            s += 1
        out.append(parts)
    return out


def scaled(width, height, rows, new_height):
    new_width = max(1, round(width * new_height / height))
    xs, ys = spans(width, new_width), spans(height, new_height)
    # Columns first, then rows: two passes of weighted sums.
    narrow = []
    for line in rows:
        out = bytearray(new_width * 3)
        for x, parts in enumerate(xs):
            for c in range(3):
                out[x * 3 + c] = min(255, int(sum(line[s * 3 + c] * w for s, w in parts) + 0.5))
        narrow.append(out)
    result = []
    for parts in ys:
        out = bytearray(new_width * 3)
        for i in range(new_width * 3):
            out[i] = min(255, int(sum(narrow[s][i] * w for s, w in parts) + 0.5))
        result.append(out)
    return new_width, result


def write_png(path, width, height, rows):
    """RGB, each row under the filter (none, sub, up) that leaves the smallest sum: small files."""
    out = bytearray()
    prev = bytearray(width * 3)
    for line in rows:
        sub = bytearray((line[i] - (line[i - 3] if i >= 3 else 0)) & 255 for i in range(len(line)))
        up = bytearray((line[i] - prev[i]) & 255 for i in range(len(line)))
        cost = lambda r: sum(v if v < 128 else 256 - v for v in r)
        f, best = min(((0, line), (1, sub), (2, up)), key=lambda fb: cost(fb[1]))
        out.append(f)
        out += best
        prev = line

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(bytes(out), 9)))
        f.write(chunk(b'IEND', b''))


def main(argv):
    if len(argv) < 4:
        sys.exit('usage: png-strip.py OUT.png HEIGHT IN.png [IN.png ...]')
    out, height = argv[1], int(argv[2])
    pictures = [scaled(*read_png(p), height) for p in argv[3:]]
    width = GAP + sum(w + GAP for w, _ in pictures)
    total = height + 2 * GAP
    rows = [bytearray(bytes(BACKGROUND) * width) for _ in range(total)]
    x = GAP
    for w, picture in pictures:
        for y, line in enumerate(picture):
            rows[GAP + y][x * 3:(x + w) * 3] = line
        x += w + GAP
    write_png(out, width, total, rows)


if __name__ == '__main__':
    main(sys.argv)
