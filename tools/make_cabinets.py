#!/usr/bin/env python3
"""Makes the built-in cabinets' impulse responses from a physical model.

Each cabinet is a product of a few analog responses, evaluated on a fine
frequency grid and turned into a minimum-phase impulse response:

  speaker   the cone's mass on its suspension: a second-order high-pass at
            the resonance fs with the total Q, Qts. In a closed box the air
            inside stiffens the suspension: the resonance and Q rise by
            sqrt(1 + alpha), alpha = Vas / Vbox, to the box's fc and Qtc.
  open back the back wave cancels the front one at low frequencies (a
            dipole: a first-order low cut at c / (2 pi D), D the path round
            the baffle), and the part of it that reaches the microphone,
            g times as strong, inverted and tau later, combs the low mids:
            1 - g e^(-j w tau).
  break-up  the cone stops moving as one piece between 1 and 5 kHz: a few
            resonant peaks and dips (peaking sections: frequency, gain in
            dB, Q).
  roll-off  beyond break-up the cone's mass and the voice coil's inductance
            take the top away: three second-order low-pass sections at one
            corner (36 dB an octave).
  microphone off the cone's axis a gentle first-order low-pass; the floor
            (or the baffle's edge) reflects a second path: with the
            microphone d from the grille and the speaker's centre h above
            the floor, that path is sqrt(d^2 + 4 h^2) long, arrives
            (its length - d) / c later and d / length as strong, times the
            floor's reflectance r: 1 + r (d / length) e^(-j w delay).

The magnitude (floored at -120 dB) goes through the real cepstrum to its
minimum-phase response, whose onset is at t = 0; the first 8192 samples at
48 kHz (170 ms) are kept, with a 10 ms half-cosine fade at the end. Each IR
is scaled so that its gain, weighted by a guitar amplifier's output
spectrum and the K-weighting of loudness meters, is one: the cabinets then
measure equally loud on the same playing.

Writes res/cabinets/<name>.wav (32-bit float mono, 48 kHz) and
effect/cabinet/builtin_cabinets_data.cpp (the same float samples as
literals that read back exactly). Pure Python, fixed numbers: running it
again writes the same bytes.

    python3 tools/make_cabinets.py [--out-dir ROOT]
"""
import argparse
import cmath
import math
import os
import struct

RATE = 48000
LENGTH = 8192
GRID = 65536  # the frequency grid the cepstrum is taken on (8 x LENGTH: little time aliasing)
FADE = 480  # samples, 10 ms
FLOOR_DB = -120.0
C = 343.0  # speed of sound, m/s

# Each cabinet's numbers, with what they stand for.
CABINETS = [
    {
        "name": "1x12 Open Back",
        "file": "1x12_open_back",
        # A light-coned 12" with a lively resonance, in a small open-backed
        # cabinet.
        "fs": 95.0, "qts": 1.10,
        "closed": None,
        # D: 0.40 m round the baffle; the back wave off the wall behind:
        # a third as strong, 1.1 ms later.
        "open": {"d": 0.40, "g": 0.33, "tau": 0.0011},
        # (Hz, dB, Q)
        "breakup": [(1400.0, 3.0, 2.0), (2500.0, 5.0, 3.0), (3600.0, -5.0, 3.0), (4600.0, 3.0, 4.0)],
        "rolloff": 5200.0,
        # Close on the cap's edge, on axis: bright.
        "mic": {"offaxis": None, "d": 0.025, "h": 0.35, "r": 0.6},
    },
    {
        "name": "2x12 Combo",
        "file": "2x12_combo",
        # Two heavier 12"s in a wide open-backed combo, the microphone a
        # foot back between them: darker, with the floor's comb.
        "fs": 82.0, "qts": 0.95,
        "closed": None,
        "open": {"d": 0.60, "g": 0.25, "tau": 0.0016},
        "breakup": [(1200.0, 2.0, 2.0), (2100.0, 4.0, 2.5), (3000.0, -6.0, 2.5), (4000.0, 4.0, 3.0)],
        "rolloff": 4600.0,
        "mic": {"offaxis": 4000.0, "d": 0.30, "h": 0.45, "r": 0.7},
    },
    {
        "name": "4x12 Closed",
        "file": "4x12_closed",
        # Four 12"s in a sealed box: alpha = Vas / Vbox = 0.9 raises 75 Hz
        # to about 103 Hz; the microphone close and on axis.
        "fs": 75.0, "qts": 0.85,
        "closed": {"alpha": 0.9},
        "open": None,
        "breakup": [(1800.0, 4.0, 2.5), (2800.0, 3.0, 3.0), (3400.0, -7.0, 3.5), (4400.0, 2.0, 3.0)],
        "rolloff": 4800.0,
        "mic": {"offaxis": None, "d": 0.03, "h": 0.55, "r": 0.5},
    },
    {
        "name": "Small Combo",
        "file": "small_combo",
        # A 10" in a small open-backed practice combo: little bass, a
        # forward upper-mid honk, a slightly off-axis microphone.
        "fs": 120.0, "qts": 1.30,
        "closed": None,
        "open": {"d": 0.24, "g": 0.40, "tau": 0.0007},
        "breakup": [(1000.0, 3.0, 1.5), (2000.0, 5.0, 2.5), (3200.0, 4.0, 3.0), (4200.0, -5.0, 3.0)],
        "rolloff": 6000.0,
        "mic": {"offaxis": 7000.0, "d": 0.05, "h": 0.25, "r": 0.6},
    },
]


def high_pass2(s, f0, q):
    w = 2 * math.pi * f0
    return s * s / (s * s + s * w / q + w * w)


def low_pass2(s, f0, q):
    w = 2 * math.pi * f0
    return w * w / (s * s + s * w / q + w * w)


def high_pass1(s, f0):
    w = 2 * math.pi * f0
    return s / (s + w)


def low_pass1(s, f0):
    w = 2 * math.pi * f0
    return w / (s + w)


def peaking(s, f0, db, q):
    w = 2 * math.pi * f0
    a = 10 ** (db / 40)
    return (s * s + s * w * a / q + w * w) / (s * s + s * w / (a * q) + w * w)


def response(cab, f):
    """The cabinet's analog response at f Hz."""
    s = 2j * math.pi * f
    w = 2 * math.pi * f
    fs, qts = cab["fs"], cab["qts"]
    if cab["closed"]:
        k = math.sqrt(1 + cab["closed"]["alpha"])
        fs, qts = fs * k, qts * k
    h = high_pass2(s, fs, qts)
    if cab["open"]:
        o = cab["open"]
        h *= high_pass1(s, C / (2 * math.pi * o["d"]))
        h *= 1 - o["g"] * cmath.exp(-1j * w * o["tau"])
    for f0, db, q in cab["breakup"]:
        h *= peaking(s, f0, db, q)
    for _ in range(3):
        h *= low_pass2(s, cab["rolloff"], 0.707)
    m = cab["mic"]
    if m["offaxis"]:
        h *= low_pass1(s, m["offaxis"])
    path = math.sqrt(m["d"] ** 2 + 4 * m["h"] ** 2)
    h *= 1 + m["r"] * (m["d"] / path) * cmath.exp(-1j * w * (path - m["d"]) / C)
    return h


def fft(x, inverse=False):
    """Radix-2 FFT of a list of complex numbers (length a power of two)."""
    n = len(x)
    a = list(x)
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j |= bit
        if i < j:
            a[i], a[j] = a[j], a[i]
    sign = 1 if inverse else -1
    size = 2
    while size <= n:
        half = size // 2
        step = sign * 2 * math.pi / size
        tw = [complex(math.cos(step * k), math.sin(step * k)) for k in range(half)]
        for start in range(0, n, size):
            for k in range(half):
                u = a[start + k]
                v = a[start + k + half] * tw[k]
                a[start + k] = u + v
                a[start + k + half] = u - v
        size *= 2
    if inverse:
        a = [v / n for v in a]
    return a


def minimum_phase(magnitude):
    """The minimum-phase impulse response of a magnitude on the full grid."""
    n = len(magnitude)
    floor = 10 ** (FLOOR_DB / 20)
    cep = fft([complex(math.log(max(m, floor)), 0) for m in magnitude], inverse=True)
    folded = [0j] * n
    folded[0] = cep[0].real
    for k in range(1, n // 2):
        folded[k] = 2 * cep[k].real
    folded[n // 2] = cep[n // 2].real
    spectrum = [cmath.exp(v) for v in fft(folded)]
    return [v.real for v in fft(spectrum, inverse=True)]


def loudness_weight(f):
    """Squared weight of a frequency: a guitar amplifier's output spectrum
    (falling 6 dB an octave above 1 kHz, little below 80 Hz) times the
    K-weighting's shelf (+4 dB above 2 kHz) and high-pass (38 Hz)."""
    if f <= 0:
        return 0.0
    s = 2j * math.pi * f
    amp = high_pass2(s, 80.0, 0.707) * low_pass1(s, 1000.0)
    shelf = 1 + (10 ** (4 / 20) - 1) * abs(high_pass2(s, 1700.0, 0.707))
    k = shelf * abs(high_pass2(s, 38.0, 0.5))
    return abs(amp) ** 2 * k * k


def make(cab):
    bins = [abs(response(cab, k * RATE / GRID)) if k else 0.0 for k in range(GRID // 2 + 1)]
    magnitude = bins + bins[GRID // 2 - 1:0:-1]
    h = minimum_phase(magnitude)[:LENGTH]
    for i in range(FADE):
        h[LENGTH - FADE + i] *= 0.5 * (1 + math.cos(math.pi * (i + 1) / FADE))
    # Gain: the weighted power of the kept response, on its own grid.
    spectrum = fft([complex(v, 0) for v in h] + [0j] * (GRID - LENGTH))
    num = den = 0.0
    for k in range(1, GRID // 2):
        wgt = loudness_weight(k * RATE / GRID)
        num += wgt * abs(spectrum[k]) ** 2
        den += wgt
    gain = math.sqrt(den / num)
    return [struct.unpack("<f", struct.pack("<f", v * gain))[0] for v in h]


def wav(samples):
    data = b"".join(struct.pack("<f", v) for v in samples)
    fmt = struct.pack("<HHIIHH", 3, 1, RATE, RATE * 4, 4, 32)
    fact = struct.pack("<I", len(samples))
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<I", 4) + fact
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def literal(v):
    # Nine significant digits read back as the same float.
    text = "%.9g" % v
    if "e" not in text and "." not in text:
        text += ".0"
    return text + "f"


def source(irs):
    out = ["// Generated by tools/make_cabinets.py from the cabinets' model; do not edit.",
           '#include "effect/cabinet/builtin_cabinets.h"', "", "namespace cabinet {", "namespace {", ""]
    for cab, h in zip(CABINETS, irs):
        out.append("// %s" % cab["name"])
        out.append("constexpr float k_%s[%d] = {" % (cab["file"], len(h)))
        for i in range(0, len(h), 8):
            out.append("    " + ", ".join(literal(v) for v in h[i:i + 8]) + ",")
        out.append("};")
        out.append("")
    out.append("constexpr BuiltinCabinet kTable[] = {")
    for cab, h in zip(CABINETS, irs):
        out.append('    {"%s", %d, k_%s, %d},' % (cab["name"], RATE, cab["file"], len(h)))
    out.append("};")
    out += ["", "}  // namespace", "",
            "const BuiltinCabinet* BuiltinCabinetTable(std::size_t& count) {",
            "    count = sizeof kTable / sizeof kTable[0];",
            "    return kTable;", "}", "", "}  // namespace cabinet", ""]
    return "\n".join(out).encode()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--out-dir", default=root, help="the tree to write res/ and effect/ into")
    args = parser.parse_args()
    irs = [make(cab) for cab in CABINETS]
    res = os.path.join(args.out_dir, "res", "cabinets")
    src = os.path.join(args.out_dir, "effect", "cabinet")
    os.makedirs(res, exist_ok=True)
    os.makedirs(src, exist_ok=True)
    for cab, h in zip(CABINETS, irs):
        with open(os.path.join(res, cab["file"] + ".wav"), "wb") as f:
            f.write(wav(h))
    with open(os.path.join(src, "builtin_cabinets_data.cpp"), "wb") as f:
        f.write(source(irs))


if __name__ == "__main__":
    main()
