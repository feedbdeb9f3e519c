#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_ir_file (fuzz/corpus/fuzz_ir_file/): small
impulse-response files of each container and sample coding the reader
knows, made here from their bytes.

    tools/make_ir_seeds.py [folder]
"""
import os
import struct
import sys


def chunk(tag, body, big=False):
    size = struct.pack(">I" if big else "<I", len(body))
    return tag + size + body + (b"\0" if len(body) % 2 else b"")


def wave(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt(code, channels, rate, bits, extra=b""):
    block = channels * ((bits + 7) // 8)
    return chunk(b"fmt ", struct.pack("<HHIIHH", code, channels, rate, rate * block, block, bits) + extra)


def extensible(valid, sub_format):
    guid = bytes([0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
    return struct.pack("<HHIH", 22, valid, 3, sub_format) + guid


def extended(rate):
    # An integer rate as an 80-bit extended float.
    exponent = rate.bit_length() - 1
    return struct.pack(">HQ", exponent + 16383, rate << (63 - exponent))


def aiff(channels, frames, bits, rate, sound, compression=None):
    comm = struct.pack(">hIh", channels, frames, bits) + extended(rate)
    if compression:
        comm += compression + b"\0\0"
    chunks = chunk(b"COMM", comm, True) + chunk(b"SSND", struct.pack(">II", 0, 0) + sound, True)
    body = (b"AIFC" if compression else b"AIFF") + chunks
    return b"FORM" + struct.pack(">I", len(body)) + body


def pulse(count):
    # A decaying click, as numbers -1..1.
    return [0.9 * (-0.6) ** i for i in range(count)]


def ints(values, bits, big=False):
    out = b""
    for v in values:
        n = int(round(v * (2 ** (bits - 1) - 1)))
        out += (n & ((1 << bits) - 1)).to_bytes(bits // 8, "big" if big else "little")
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "fuzz", "corpus",
                                                                  "fuzz_ir_file")
    os.makedirs(folder, exist_ok=True)
    p = pulse(6)
    stereo = [x for v in p for x in (v, -v)]
    seeds = {
        "pcm16_mono.wav": wave(fmt(1, 1, 48000, 16), chunk(b"fact", struct.pack("<I", 6)), chunk(b"data", ints(p, 16))),
        "pcm24_stereo_list.wav": wave(fmt(1, 2, 44100, 24, b"\0\0"), chunk(b"LIST", b"INFOabc"),
                                      chunk(b"data", ints(stereo, 24))),
        "pcm8_data_first.wav": wave(chunk(b"data", bytes(128 + int(v * 127) for v in p)), fmt(1, 1, 22050, 8)),
        "ext24in32.wav": wave(fmt(0xFFFE, 1, 96000, 32, extensible(24, 1)), chunk(b"data", ints(p, 32))),
        "ext_float.wav": wave(fmt(0xFFFE, 2, 48000, 32, extensible(32, 3)),
                              chunk(b"data", struct.pack("<%df" % len(stereo), *stereo))),
        "float64.wav": wave(fmt(3, 1, 384000, 64), chunk(b"data", struct.pack("<%dd" % len(p), *p))),
        "six_channels.wav": wave(fmt(1, 6, 48000, 16), chunk(b"data", ints([v for v in p for _ in range(6)], 16))),
        "longer_than_2s.wav": wave(fmt(1, 1, 8000, 8), chunk(b"data", bytes(128 + int(v * 127) for v in pulse(16800)))),
        "pcm16.aiff": aiff(2, len(p), 16, 44100, ints(stereo, 16, True)),
        "pcm24.aiff": aiff(1, len(p), 24, 48000, ints(p, 24, True)),
        "sowt.aifc": aiff(1, len(p), 16, 44100, ints(p, 16), b"sowt"),
        "fl32.aifc": aiff(1, len(p), 32, 96000, struct.pack(">%df" % len(p), *p), b"fl32"),
        "fl64.aifc": aiff(1, len(p), 64, 8000, struct.pack(">%dd" % len(p), *p), b"FL64"),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
