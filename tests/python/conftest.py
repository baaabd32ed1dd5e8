"""What the Python module's tests share: orvanta-gen as a user runs it, and a
reader of the PNG files it writes (8-bit RGB, as the texture export makes
them), so that arrays can be set against its files."""
import os
import pathlib
import subprocess
import zlib

import numpy as np
import pytest

ORVANTA_GEN = os.environ.get("ORVANTA_GEN", str(pathlib.Path(__file__).parents[2] / "build/tools/orvanta-gen"))


@pytest.fixture
def orvanta_gen(tmp_path):
    """Runs orvanta-gen with the given arguments in tmp_path; returns the completed process."""

    def run(*args, check=True):
        done = subprocess.run([ORVANTA_GEN, *map(str, args)], cwd=tmp_path, capture_output=True, text=True)
        if check and done.returncode != 0:
            raise AssertionError(f"orvanta-gen {' '.join(map(str, args))} failed: {done.stderr}")
        return done

    return run


def _unfilter(rows, width, channels):
    """PNG's per-row filters undone (the five of the standard), on bytes: channels bytes a pixel."""
    stride = width * channels
    out = np.zeros((len(rows), stride), dtype=np.uint8)
    previous = np.zeros(stride, dtype=np.int32)
    for y, row in enumerate(rows):
        kind, data = row[0], np.frombuffer(row[1:], dtype=np.uint8).astype(np.int32)
        line = np.zeros(stride, dtype=np.int32)
        if kind == 0:
            line = data
        elif kind == 2:
            line = (data + previous) & 0xFF
        else:
            for x in range(stride):
                left = line[x - channels] if x >= channels else 0
                up = previous[x]
                corner = previous[x - channels] if x >= channels else 0
                if kind == 1:
                    predicted = left
                elif kind == 3:
                    predicted = (left + up) // 2
                else:
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    predicted = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[x] = (data[x] + predicted) & 0xFF
        out[y] = line
        previous = line
    return out


def _png_samples(path, bit_depth, colour_type, pixel_bytes):
    """The unfiltered bytes of a PNG without interlace of the given kind, H x (W x pixel_bytes)."""
    data = pathlib.Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, header = 8, b"", None
    while at < len(data):
        length = int.from_bytes(data[at : at + 4], "big")
        kind, body = data[at + 4 : at + 8], data[at + 8 : at + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    assert (header[8], header[9], header[12]) == (bit_depth, colour_type, 0), f"{path}: not the PNG kind expected"
    raw = zlib.decompress(idat)
    stride = width * pixel_bytes + 1
    rows = [raw[y * stride : (y + 1) * stride] for y in range(height)]
    return _unfilter(rows, width, pixel_bytes)


def read_rgb_png(path):
    """The pixels of an 8-bit RGB PNG, H x W x 3."""
    samples = _png_samples(path, 8, 2, 3)
    return samples.reshape(samples.shape[0], -1, 3)


def read_grey16_png(path):
    """The samples of a 16-bit grey PNG, H x W."""
    return _png_samples(path, 16, 0, 2).view(">u2").astype(np.uint16)
