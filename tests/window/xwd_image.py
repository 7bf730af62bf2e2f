"""Reads the screenshots xwd writes (TrueColor, 24 or 32 bits per pixel, least significant
byte first, as Xvfb's 24-bit screens give) and writes them as PNG, so a test can compare
pictures and a person can look at them."""

import struct
import zlib


class XwdImage:
    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows  # list of bytes, 3 bytes per pixel: B, G, R

    @staticmethod
    def read(path):
        with open(path, "rb") as file:
            data = file.read()
        header_size, version, pixmap_format, depth, width, height = struct.unpack(">6I", data[:24])
        if version != 7 or pixmap_format != 2:
            raise ValueError(f"{path}: not a ZPixmap XWD file")
        byte_order = struct.unpack(">I", data[28:32])[0]
        bits_per_pixel, bytes_per_line = struct.unpack(">2I", data[44:52])
        if bits_per_pixel not in (24, 32) or byte_order != 0:
            raise ValueError(f"{path}: {bits_per_pixel} bits per pixel, byte order {byte_order}; expected 24 or 32, LSB first")
        step = bits_per_pixel // 8
        colours = struct.unpack(">I", data[76:80])[0]
        start = header_size + 12 * colours
        rows = []
        for y in range(height):
            line = data[start + y * bytes_per_line:start + y * bytes_per_line + step * width]
            rows.append(line if step == 3 else b"".join(line[i:i + 3] for i in range(0, len(line), 4)))
        return XwdImage(width, height, rows)

    def crop(self, x, y, width, height):
        return XwdImage(width, height, [row[3 * x:3 * (x + width)] for row in self.rows[y:y + height]])

    def differing_pixels(self, other):
        if (self.width, self.height) != (other.width, other.height):
            return self.width * self.height
        count = 0
        for mine, theirs in zip(self.rows, other.rows):
            if mine != theirs:
                count += sum(1 for i in range(0, len(mine), 3) if mine[i:i + 3] != theirs[i:i + 3])
        return count

    def pixel(self, x, y):
        b, g, r = self.rows[y][3 * x:3 * x + 3]
        return (r, g, b)

    def write_png(self, path):
        raw = bytearray()
        for row in self.rows:
            raw.append(0)
            for i in range(0, len(row), 3):
                raw += bytes((row[i + 2], row[i + 1], row[i]))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        with open(path, "wb") as file:
            file.write(b"\x89PNG\r\n\x1a\n")
            file.write(chunk(b"IHDR", struct.pack(">2I5B", self.width, self.height, 8, 2, 0, 0, 0)))
            file.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
            file.write(chunk(b"IEND", b""))
