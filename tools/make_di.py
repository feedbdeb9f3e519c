#!/usr/bin/env python3
"""Synthesises a short, dry guitar phrase (a direct-input recording) as a
24-bit mono WAV file: plucked strings by the Karplus-Strong method, with a
fixed seed so every run writes the same bytes.

    tools/make_di.py OUTPUT.wav [--rate 48000]
"""
import argparse
import random
import struct
import wave

# (start in seconds, string frequency in hertz, duration in seconds, strength)
PHRASE = [
    (0.00, 82.41, 1.2, 0.9),   # low E
    (0.00, 123.47, 1.2, 0.6),  # B
    (0.00, 164.81, 1.2, 0.5),  # E
    (0.60, 110.00, 0.6, 0.7),  # A
    (0.90, 146.83, 0.5, 0.7),  # D
    (1.20, 196.00, 0.4, 0.8),  # G
    (1.45, 220.00, 0.4, 0.8),  # A
    (1.70, 246.94, 0.9, 0.9),  # B, held
    (2.40, 329.63, 0.3, 0.8),  # high E
    (2.60, 293.66, 0.3, 0.8),
    (2.80, 246.94, 1.4, 1.0),  # bend target, left ringing
]


def pluck(rate, frequency, seconds, strength, rng):
    period = max(2, int(round(rate / frequency)))
    line = [rng.uniform(-1.0, 1.0) * strength for _ in range(period)]
    out = []
    damping = 0.996
    for n in range(int(seconds * rate)):
        value = line[n % period]
        following = line[(n + 1) % period]
        line[n % period] = damping * 0.5 * (value + following)
        out.append(value)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--rate", type=int, default=48000)
    args = parser.parse_args()

    rng = random.Random(20261215)
    total = int(4.5 * args.rate)
    mix = [0.0] * total
    for start, frequency, seconds, strength in PHRASE:
        offset = int(start * args.rate)
        for i, value in enumerate(pluck(args.rate, frequency, seconds, strength, rng)):
            if offset + i < total:
                mix[offset + i] += value
    peak = max(abs(v) for v in mix) or 1.0
    scale = 0.5 / peak  # a DI track peaking at -6 dBFS
    frames = bytearray()
    for v in mix:
        sample = max(-8388608, min(8388607, int(round(v * scale * 8388607))))
        frames += struct.pack("<i", sample)[:3]
    with wave.open(args.output, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(3)
        out.setframerate(args.rate)
        out.writeframes(bytes(frames))
    print(args.output)


if __name__ == "__main__":
    main()
