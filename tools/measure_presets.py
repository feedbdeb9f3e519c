#!/usr/bin/env python3
"""Renders the demo's DI phrase (tools/make_di.py) through each preset of
the factory library with the render tool and prints each one's peak and
RMS level, and how far its RMS lies from the library's middle.

    tools/measure_presets.py RENDER_TOOL PRESETS_DIR
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave


def levels(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 3:
            raise ValueError(f"{path}: expected 24-bit samples")
        frames = w.readframes(w.getnframes())
    peak = 0.0
    total = 0.0
    count = len(frames) // 3
    for i in range(count):
        b = frames[3 * i:3 * i + 3]
        v = struct.unpack("<i", b + (b"\xff" if b[2] & 0x80 else b"\x00"))[0] / 8388608.0
        peak = max(peak, abs(v))
        total += v * v
    return peak, math.sqrt(total / max(count, 1))


def db(v):
    return 20 * math.log10(v) if v > 0 else -math.inf


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    here = os.path.dirname(os.path.abspath(__file__))
    names = [line.strip() for line in open(os.path.join(folder, "library.txt")) if line.strip()]
    with tempfile.TemporaryDirectory() as tmp:
        di = os.path.join(tmp, "di.wav")
        subprocess.run([sys.executable, os.path.join(here, "make_di.py"), di], check=True, stdout=subprocess.DEVNULL)
        rows = []
        for name in names:
            out = os.path.join(tmp, name + ".wav")
            subprocess.run([tool, "--force", "--tail", "0", "--format", "pcm24", "--preset",
                            os.path.join(folder, name + ".fxp"), "-o", out, di],
                           check=True, stdout=subprocess.DEVNULL)
            peak, rms = levels(out)
            rows.append((name, peak, db(rms)))
    loud = sorted(r[2] for r in rows)
    middle = (loud[0] + loud[-1]) / 2
    print(f"{'preset':18} {'peak':>6} {'RMS dBFS':>9} {'from middle':>12}")
    for name, peak, rms_db in rows:
        print(f"{name:18} {peak:6.3f} {rms_db:9.2f} {rms_db - middle:+12.2f}")
    print(f"loudness spread {loud[-1] - loud[0]:.2f} dB")


if __name__ == "__main__":
    main()
