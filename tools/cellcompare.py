#!/usr/bin/env python3
"""Compare two PNG renderings of a text-mode picture cell by cell.

Python 3 standard library only. The PNG decoder below handles colour types
0, 2, 3, 4 and 6, bit depths 1/2/4/8/16, all five row filters, Adam7
interlacing and tRNS transparency; non-interlaced images are decoded one
pixel row at a time, so tall pictures do not need much memory.

Usage:
  cellcompare.py [--cell WxH] [--max N] A.png B.png
      Compare A and B cell by cell (default cell 8x16). Prints both sizes in
      pixels and cells, the number of differing cells and the first N
      (default 20) differing cells as (row, col) counted from 1. Rows or
      columns present in only one image count as differing cells and are
      reported as missing. Exit status 0 when the images are identical
      pixel for pixel, 1 when they differ, 2 on a usage or decoding error.

  cellcompare.py --cells [--cell WxH] [--rows R1-R2] A.png
      Print one line per cell: "row col {colours} pattern", where colours
      lists the distinct colours in the cell as #rrggbb (most frequent
      first) and pattern is an 8-hex-digit CRC32 of the cell's shape (each
      pixel replaced by the rank of its colour), so the same glyph drawn in
      other colours gets the same pattern.

Pixels are compared as RGBA values, so a palette PNG and a truecolour PNG
(or two palettes in a different order) showing the same colours compare
equal. Fully transparent pixels compare equal whatever their colour.
"""

import struct
import sys
import zlib

PNG_SIG = b"\x89PNG\r\n\x1a\n"


class PNGError(Exception):
    pass


def _paeth(a, b, c):
    p = a + b - c
    pa = abs(p - a)
    pb = abs(p - b)
    pc = abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    if pb <= pc:
        return b
    return c


def _unfilter_line(ftype, line, prev, bpp):
    """Undo one row filter in place (line is a bytearray)."""
    n = len(line)
    if ftype == 0:
        return line
    if ftype == 1:  # Sub
        for i in range(bpp, n):
            line[i] = (line[i] + line[i - bpp]) & 0xFF
    elif ftype == 2:  # Up
        for i in range(n):
            line[i] = (line[i] + prev[i]) & 0xFF
    elif ftype == 3:  # Average
        for i in range(n):
            left = line[i - bpp] if i >= bpp else 0
            line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
    elif ftype == 4:  # Paeth
        for i in range(n):
            left = line[i - bpp] if i >= bpp else 0
            upleft = prev[i - bpp] if i >= bpp else 0
            line[i] = (line[i] + _paeth(left, prev[i], upleft)) & 0xFF
    else:
        raise PNGError("bad filter type %d" % ftype)
    return line


class PNGImage:
    """A PNG file. width, height; rows() yields each pixel row as bytes of
    RGBA quadruples (4 * width bytes)."""

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            data = f.read()
        if data[:8] != PNG_SIG:
            raise PNGError("%s: not a PNG file" % path)
        pos = 8
        ihdr = None
        self.palette = []
        self.trns = None
        self._idat = []
        while pos + 8 <= len(data):
            length, ctype = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            pos += 12 + length
            if ctype == b"IHDR":
                ihdr = struct.unpack(">IIBBBBB", body)
            elif ctype == b"PLTE":
                self.palette = [bytes(body[i:i + 3]) for i in range(0, len(body) - 2, 3)]
            elif ctype == b"tRNS":
                self.trns = body
            elif ctype == b"IDAT":
                self._idat.append(body)
            elif ctype == b"IEND":
                break
        if ihdr is None:
            raise PNGError("%s: no IHDR chunk" % path)
        (self.width, self.height, self.depth, self.colour, _c, _f, self.interlace) = ihdr
        self.channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(self.colour)
        if self.channels is None:
            raise PNGError("%s: bad colour type %d" % (path, self.colour))
        allowed = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
        if self.depth not in allowed[self.colour]:
            raise PNGError("%s: bit depth %d not allowed for colour type %d"
                           % (path, self.depth, self.colour))
        if self.colour == 3 and not self.palette:
            raise PNGError("%s: palette image without PLTE" % path)
        if self.interlace not in (0, 1):
            raise PNGError("%s: bad interlace method %d" % (path, self.interlace))
        self.bits_pp = self.channels * self.depth
        self.bpp = max(1, self.bits_pp // 8)
        self._make_converter()

    # --- sample conversion -------------------------------------------------
    def _make_converter(self):
        depth, colour = self.depth, self.colour
        if colour == 3:
            pal = []
            for i in range(256):
                rgb = self.palette[i] if i < len(self.palette) else None
                if rgb is None:
                    pal.append(None)
                    continue
                a = self.trns[i] if self.trns is not None and i < len(self.trns) else 255
                pal.append(rgb + bytes([a]))
            self._pal = pal
        maxval = (1 << depth) - 1
        self._scale8 = (lambda v: v >> 8) if depth == 16 else (lambda v: (v * 255) // maxval)
        self._key = None
        if self.trns is not None and colour == 0 and len(self.trns) >= 2:
            self._key = (struct.unpack(">H", self.trns[:2])[0],)
        elif self.trns is not None and colour == 2 and len(self.trns) >= 6:
            self._key = struct.unpack(">HHH", self.trns[:6])
        if depth < 8:
            per = 8 // depth
            mask = maxval
            self._unpack_table = [
                tuple((byte >> (8 - depth * (k + 1))) & mask for k in range(per)) for byte in range(256)]

    def _samples(self, line, count):
        depth = self.depth
        if depth == 8:
            return line[:count]
        if depth == 16:
            return struct.unpack(">%dH" % count, bytes(line[:2 * count]))
        table = self._unpack_table
        out = []
        for byte in line:
            out.extend(table[byte])
        return out[:count]

    def _to_rgba(self, line, count):
        colour = self.colour
        if colour == 3:
            pal = self._pal
            if self.depth == 8:
                idx = line[:count]
            else:
                idx = self._samples(line, count)
            try:
                return b"".join([pal[i] for i in idx])
            except TypeError:
                bad = next(i for i in idx if pal[i] is None)
                raise PNGError("%s: palette index %d out of range" % (self.path, bad))
        s = self._samples(line, count * self.channels)
        sc = self._scale8
        out = bytearray()
        if colour == 0:
            for v in s:
                g = sc(v)
                a = 0 if self._key is not None and (v,) == self._key else 255
                out += bytes((g, g, g, a))
        elif colour == 4:
            for i in range(0, len(s), 2):
                g = sc(s[i])
                out += bytes((g, g, g, sc(s[i + 1])))
        elif colour == 2:
            for i in range(0, len(s), 3):
                key = (s[i], s[i + 1], s[i + 2])
                a = 0 if self._key is not None and key == self._key else 255
                out += bytes((sc(key[0]), sc(key[1]), sc(key[2]), a))
        else:
            for i in range(0, len(s), 4):
                out += bytes((sc(s[i]), sc(s[i + 1]), sc(s[i + 2]), sc(s[i + 3])))
        return bytes(out)

    # --- row access --------------------------------------------------------
    def _raw_stream(self):
        d = zlib.decompressobj()
        for chunk in self._idat:
            yield d.decompress(chunk)
        yield d.flush()

    def rows(self):
        if self.interlace:
            yield from self._interlaced_rows()
            return
        stride = (self.width * self.bits_pp + 7) // 8
        need = stride + 1
        buf = bytearray()
        prev = bytearray(stride)
        produced = 0
        for piece in self._raw_stream():
            buf += piece
            while len(buf) >= need and produced < self.height:
                ftype = buf[0]
                line = _unfilter_line(ftype, bytearray(buf[1:need]), prev, self.bpp)
                del buf[:need]
                prev = line
                produced += 1
                yield self._to_rgba(line, self.width)
        if produced < self.height:
            raise PNGError("%s: image data too short (%d of %d rows)"
                           % (self.path, produced, self.height))

    def _interlaced_rows(self):
        raw = b"".join(self._raw_stream())
        w, h = self.width, self.height
        img = [bytearray(4 * w) for _ in range(h)]
        passes = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
                  (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))
        pos = 0
        for x0, y0, dx, dy in passes:
            pw = (w - x0 + dx - 1) // dx if w > x0 else 0
            ph = (h - y0 + dy - 1) // dy if h > y0 else 0
            if pw == 0 or ph == 0:
                continue
            stride = (pw * self.bits_pp + 7) // 8
            prev = bytearray(stride)
            for j in range(ph):
                if pos + stride + 1 > len(raw):
                    raise PNGError("%s: image data too short" % self.path)
                line = _unfilter_line(raw[pos], bytearray(raw[pos + 1:pos + 1 + stride]),
                                      prev, self.bpp)
                pos += stride + 1
                prev = line
                px = self._to_rgba(line, pw)
                y = y0 + j * dy
                for i in range(pw):
                    x = x0 + i * dx
                    img[y][4 * x:4 * x + 4] = px[4 * i:4 * i + 4]
        for r in img:
            yield bytes(r)


def decode_png(path):
    """Whole image as (width, height, rows) with each pixel a 0xRRGGBBAA int."""
    im = PNGImage(path)
    rows = []
    for r in im.rows():
        rows.append([int.from_bytes(r[i:i + 4], "big") for i in range(0, len(r), 4)])
    return im.width, im.height, rows


# --- cells --------------------------------------------------------------------

def _normalise(px):
    """Make fully transparent pixels compare equal."""
    if b"\x00" not in px[3::4]:
        return px
    out = bytearray(px)
    for i in range(3, len(out), 4):
        if out[i] == 0:
            out[i - 3:i] = b"\0\0\0"
    return bytes(out)


class CellImage:
    def __init__(self, path, cw, ch):
        self.im = PNGImage(path)
        self.path = path
        self.width, self.height = self.im.width, self.im.height
        self.cw, self.ch = cw, ch
        self.cols = (self.width + cw - 1) // cw
        self.rows = (self.height + ch - 1) // ch
        self.partial = self.width % cw != 0 or self.height % ch != 0

    def bands(self):
        """Yield, per cell row, a list of ch pixel rows (RGBA bytes); a short
        last band is padded with empty rows."""
        band = []
        for r in self.im.rows():
            band.append(_normalise(r))
            if len(band) == self.ch:
                yield band
                band = []
        if band:
            band += [b""] * (self.ch - len(band))
            yield band

    def describe(self):
        return "%s: %dx%d px = %d cols x %d rows of %dx%d cells%s" % (
            self.path, self.width, self.height, self.cols, self.rows, self.cw, self.ch,
            " (last cells partial)" if self.partial else "")


def cell_pixels(band, c, cw):
    return tuple(r[4 * c * cw:4 * (c + 1) * cw] for r in band)


def signature(pixels):
    """({colours}, pattern) for a cell given as a tuple of RGBA byte rows."""
    flat = []
    for r in pixels:
        flat.extend(r[i:i + 4] for i in range(0, len(r), 4))
    counts = {}
    for v in flat:
        counts[v] = counts.get(v, 0) + 1
    order = sorted(counts, key=lambda v: (-counts[v], v))
    rank = {v: i for i, v in enumerate(order)}
    shape = bytes(rank[v] & 0xFF for v in flat)
    names = []
    for v in order:
        s = "#%02x%02x%02x" % (v[0], v[1], v[2])
        if v[3] != 255:
            s += "/a%02x" % v[3]
        names.append(s)
    return "{" + ",".join(names) + "}", "%08x" % zlib.crc32(shape)


def parse_cell(arg):
    try:
        w, h = arg.lower().split("x")
        w, h = int(w), int(h)
        if w <= 0 or h <= 0:
            raise ValueError
        return w, h
    except ValueError:
        print("cellcompare: bad --cell value %r (want WxH, e.g. 8x16)" % arg, file=sys.stderr)
        sys.exit(2)


def compare(a, b, maxlist, out=sys.stdout):
    print("A " + a.describe(), file=out)
    print("B " + b.describe(), file=out)
    common_cols = min(a.cols, b.cols)
    cols = max(a.cols, b.cols)
    listed = []
    ndiff = 0
    nrows = 0
    cw = a.cw
    ia, ib = a.bands(), b.bands()
    r = 0
    while True:
        ba = next(ia, None)
        bb = next(ib, None)
        if ba is None or bb is None:
            rest_a = ba is not None
            rest_b = bb is not None
            break
        nrows += 1
        if ba != bb or a.cols != b.cols:
            for c in range(common_cols):
                pa, pb = cell_pixels(ba, c, cw), cell_pixels(bb, c, cw)
                if pa != pb:
                    ndiff += 1
                    if len(listed) < maxlist:
                        listed.append((r, c, pa, pb))
            for c in range(common_cols, cols):
                ndiff += 1
                if len(listed) < maxlist:
                    listed.append((r, c, None if c >= a.cols else (), None if c >= b.cols else ()))
        r += 1
    # rows only one image has
    extra = 0
    longer = None
    if rest_a or rest_b:
        longer, it = ("A", ia) if rest_a else ("B", ib)
        extra = 1 + sum(1 for _ in it)
    ndiff_rows_only = extra * cols
    total = ndiff + ndiff_rows_only
    identical = total == 0 and a.width == b.width and a.height == b.height
    print("cells compared: %d rows x %d cols; differing cells: %d%s" % (
        max(a.rows, b.rows), cols, total,
        " (%d of them in rows that only %s has)" % (ndiff_rows_only, longer) if extra else ""),
        file=out)
    for r, c, pa, pb in listed:
        if pa is None or pb is None:
            print("  (%d, %d): column missing in %s" % (r + 1, c + 1, "A" if pa is None else "B"),
                  file=out)
            continue
        sa, ha = signature(pa)
        sb, hb = signature(pb)
        npix = sum(1 for ra, rb in zip(pa, pb) for i in range(0, max(len(ra), len(rb)), 4)
                   if ra[i:i + 4] != rb[i:i + 4])
        what = []
        if sa != sb:
            what.append("colours A%s B%s" % (sa, sb))
        if ha != hb:
            what.append("shape A:%s B:%s" % (ha, hb))
        print("  (%d, %d): %d px differ; %s" % (r + 1, c + 1, npix, "; ".join(what) or "?"),
              file=out)
    if ndiff > len(listed):
        print("  ... and %d more differing cells in the common rows" % (ndiff - len(listed)),
              file=out)
    if extra:
        first = nrows + 1
        print("  rows %d-%d: only in %s (missing in %s)" % (
            first, first + extra - 1, longer, "B" if longer == "A" else "A"), file=out)
    if (a.width, a.height) != (b.width, b.height):
        print("sizes differ: A %dx%d px, B %dx%d px" % (a.width, a.height, b.width, b.height),
              file=out)
    print("identical" if identical else "different", file=out)
    return 0 if identical else 1


def dump_cells(a, row_range, out=sys.stdout):
    print(a.describe(), file=out)
    r1, r2 = 1, a.rows
    if row_range:
        try:
            lo, _, hi = row_range.partition("-")
            r1 = int(lo)
            r2 = int(hi) if hi else r1
        except ValueError:
            print("cellcompare: bad --rows value %r (want R1-R2)" % row_range, file=sys.stderr)
            sys.exit(2)
    for r, band in enumerate(a.bands()):
        if r + 1 < r1:
            continue
        if r + 1 > r2:
            break
        for c in range(a.cols):
            cols_sig, pat = signature(cell_pixels(band, c, a.cw))
            print("%d %d %s %s" % (r + 1, c + 1, cols_sig, pat), file=out)
    return 0


def main(argv):
    cw, ch = 8, 16
    cells_mode = False
    maxlist = 20
    row_range = None
    files = []
    i = 0
    try:
        while i < len(argv):
            arg = argv[i]
            if arg == "--cell":
                i += 1
                cw, ch = parse_cell(argv[i])
            elif arg.startswith("--cell="):
                cw, ch = parse_cell(arg.split("=", 1)[1])
            elif arg == "--cells":
                cells_mode = True
            elif arg == "--max":
                i += 1
                maxlist = int(argv[i])
            elif arg == "--rows":
                i += 1
                row_range = argv[i]
            elif arg in ("-h", "--help"):
                print(__doc__)
                return 0
            elif arg.startswith("--"):
                print("cellcompare: unknown option %s" % arg, file=sys.stderr)
                return 2
            else:
                files.append(arg)
            i += 1
    except (IndexError, ValueError):
        print("cellcompare: option %s needs a value" % argv[i - 1 if i >= len(argv) else i],
              file=sys.stderr)
        return 2
    try:
        if cells_mode:
            if len(files) != 1:
                print("usage: cellcompare.py --cells [--cell WxH] [--rows R1-R2] A.png",
                      file=sys.stderr)
                return 2
            return dump_cells(CellImage(files[0], cw, ch), row_range)
        if len(files) != 2:
            print("usage: cellcompare.py [--cell WxH] [--max N] A.png B.png", file=sys.stderr)
            return 2
        return compare(CellImage(files[0], cw, ch), CellImage(files[1], cw, ch), maxlist)
    except (OSError, PNGError, zlib.error) as e:
        print("cellcompare: %s" % e, file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
