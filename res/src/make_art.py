#!/usr/bin/env python3
"""Generates Brumhold's front-panel artwork.

Writes four SVG files (the panel, the rig page, the knob film strip and the
toggle-switch film strip) into a work folder and renders each one with rsvg-convert twice,
at the editor's own density and at twice that for high-density screens, into
8-bit RGBA PNGs of exact size in res/:

    res/skin2.png      736 x 312   the front panel
    res/knob2.png       64 x 2048  32 knob frames of 64 x 64, frame 0 at the top
    res/switch.png      40 x 80    2 toggle frames of 40 x 40, lever up first
    res/rig.png        736 x 312   the rig page: the same cabinet and grille
                                   with the rig's faceplate, and the
                                   cabinet's plate on the grille
    res/skin2_2x.png  1472 x 624   the same images at twice the density:
    res/knob2_2x.png   128 x 4096  frame k of a strip is at 2 * k times the
    res/switch_2x.png   80 x 160   frame edge, exactly over its 1x frame
    res/rig_2x.png    1472 x 624

A 2x image is the same SVG rendered at twice the size: shapes, lines and
text are drawn at twice the density, and the filter noise (tolex grain,
brushing, cloth) is computed by rsvg-convert at the 2x pixel grid from the
same coordinates and seeds, so it is sharp and shows the same pattern.

Everything is computed from fixed numbers (noise uses fixed seeds), so the
same inputs give byte-identical PNGs.

    python3 res/src/make_art.py [--svg-dir DIR] [--out-dir DIR]

Standard library only; needs rsvg-convert on PATH and the DejaVu and
Liberation font families installed.
"""

import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

# --------------------------------------------------------------------------
# Geometry shared with the editor's control layout.

PANEL_W, PANEL_H = 736, 312
KNOB = 64            # knob frame edge
KNOB_FRAMES = 32
KNOB_TOP = 192       # knob frame top edge on the panel
SWITCH = 40          # switch frame edge
SWITCH_FRAMES = 2
SWITCH_X, SWITCH_Y = 622, 198
HIDPI = 2            # density of the high-density images ("_2x")

# (label, rectangle left edge); every knob rectangle is 64 wide, y 184..264.
KNOBS = [
    ("HP CUT", 104), ("HP RES", 168), ("GAIN", 232), ("STAGES", 296),
    ("BASS", 360), ("MIDDLE", 424), ("TREBLE", 488), ("OUTPUT", 552),
]
SWITCH_RECT = (616, 668)   # the switch's control rectangle, x range
LABEL_BASELINE = 180       # control labels sit above the rectangles (y 184)

SWEEP = 150.0              # pointer travels from -150 to +150 degrees


def knob_angle(frame):
    """Pointer angle in degrees clockwise from straight up for one frame.

    Frames 0..16 cover -150..0 and frames 16..31 cover 0..+150, so frame 16
    points exactly straight up, frame 0 at the minimum and frame 31 at the
    maximum.
    """
    half = KNOB_FRAMES // 2
    if frame <= half:
        return -SWEEP + SWEEP * frame / half
    return SWEEP * (frame - half) / (KNOB_FRAMES - 1 - half)


# Fonts: installed Debian families (fonts-liberation, fonts-dejavu).
LOGO_FONT = "font-family=\"Liberation Serif\" font-weight=\"bold\" font-style=\"italic\""
LABEL_FONT = "font-family=\"DejaVu Sans Condensed\" font-weight=\"bold\""
SMALL_FONT = "font-family=\"DejaVu Sans Condensed\" font-weight=\"bold\""

LIGHT = (-0.70710678, -0.70710678)  # light arrives from the upper left


def f(x):
    """Compact, stable number formatting for SVG attributes."""
    s = f"{x:.3f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def polar(cx, cy, r, deg):
    """Point at radius r, angle deg clockwise from straight up."""
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


def grey(v):
    v = max(0.0, min(1.0, v))
    c = round(v * 255)
    return f"#{c:02x}{c:02x}{c:02x}"


def lit(deg):
    """How much a surface facing outward at deg faces the light, -1..1."""
    a = math.radians(deg)
    return math.sin(a) * LIGHT[0] + -math.cos(a) * LIGHT[1]


def hash01(i, salt=0):
    """Deterministic pseudo-random number in [0, 1)."""
    x = (i * 2654435761 + salt * 40503 + 12345) & 0xFFFFFFFF
    x ^= x >> 13
    x = (x * 1274126177) & 0xFFFFFFFF
    x ^= x >> 16
    return x / 4294967296.0


def svg_doc(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n<defs>\n{defs}</defs>\n{body}</svg>\n')


# --------------------------------------------------------------------------
# Panel pieces


def screw(cx, cy, slot_deg, r=4.6):
    """A Phillips-head screw with a soft shadow."""
    out = [f'<circle cx="{f(cx + 0.8)}" cy="{f(cy + 1.2)}" r="{f(r + 0.6)}" '
           f'fill="#000" opacity="0.45" filter="url(#blur1)"/>',
           f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r + 0.5)}" fill="#3a3328"/>',
           f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="url(#screwHead)"/>']
    for d in (slot_deg, slot_deg + 90):
        x1, y1 = polar(cx, cy, r * 0.72, d)
        x2, y2 = polar(cx, cy, r * 0.72, d + 180)
        out.append(f'<line x1="{f(x1 + 0.35)}" y1="{f(y1 + 0.35)}" x2="{f(x2 + 0.35)}" '
                   f'y2="{f(y2 + 0.35)}" stroke="#fff" stroke-opacity="0.35" '
                   f'stroke-width="1.3" stroke-linecap="round"/>')
        out.append(f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" '
                   f'stroke="#2a2620" stroke-width="1.3" stroke-linecap="round"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="none" '
               f'stroke="#000" stroke-opacity="0.35" stroke-width="0.6"/>')
    return "\n".join(out)


def tick_ring(cx, cy):
    """Scale marks around a knob: 11 positions over the 300-degree sweep."""
    out = []
    for i in range(11):
        d = -SWEEP + 2 * SWEEP * i / 10
        major = i in (0, 5, 10)
        r1, r2 = (25.4, 29.6) if major else (26.2, 29.0)
        width = 1.7 if major else 1.15
        x1, y1 = polar(cx, cy, r1, d)
        x2, y2 = polar(cx, cy, r2, d)
        out.append(f'<line x1="{f(x1)}" y1="{f(y1 + 0.6)}" x2="{f(x2)}" y2="{f(y2 + 0.6)}" '
                   f'stroke="#fff6dc" stroke-opacity="0.45" stroke-width="{f(width)}" '
                   f'stroke-linecap="round"/>')
        out.append(f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" '
                   f'stroke="#1d170d" stroke-width="{f(width)}" stroke-linecap="round"/>')
    return "\n".join(out)


def printed_text(x, y, text, size, font, anchor="middle", spacing=0.0, fill="#1d170d"):
    """Silk-screened lettering with a faint light edge below (slight emboss)."""
    attrs = (f'{font} font-size="{f(size)}" text-anchor="{anchor}" '
             f'letter-spacing="{f(spacing)}"')
    return (f'<text x="{f(x)}" y="{f(y + 0.7)}" {attrs} fill="#fff6dc" '
            f'fill-opacity="0.5">{text}</text>\n'
            f'<text x="{f(x)}" y="{f(y)}" {attrs} fill="{fill}">{text}</text>')


def centred_label(cx, text):
    return printed_text(cx, LABEL_BASELINE, text, 10.5, LABEL_FONT, spacing=0.9)


def group_caption(x0, x1, y, text):
    """A thin rule with a caption over a group of controls."""
    cx = (x0 + x1) / 2
    gap = 6 + len(text) * 3.6
    out = []
    for (a, b) in ((x0, cx - gap), (cx + gap, x1)):
        out.append(f'<line x1="{f(a)}" y1="{f(y + 0.7)}" x2="{f(b)}" y2="{f(y + 0.7)}" '
                   f'stroke="#fff6dc" stroke-opacity="0.45" stroke-width="1"/>')
        out.append(f'<line x1="{f(a)}" y1="{f(y)}" x2="{f(b)}" y2="{f(y)}" '
                   f'stroke="#1d170d" stroke-width="1"/>')
    for x in (x0, x1):
        out.append(f'<line x1="{f(x)}" y1="{f(y)}" x2="{f(x)}" y2="{f(y + 4)}" '
                   f'stroke="#1d170d" stroke-width="1"/>')
    out.append(printed_text(cx, y + 3.0, text, 8, SMALL_FONT, spacing=1.4))
    return "\n".join(out)


def switch_legend(frame_x, frame_y, up_text, down_text):
    """What a toggle's lever up and down mean, right of its frame."""
    b = []
    hint_x = frame_x + SWITCH + 5
    b.append(printed_text(hint_x, frame_y + 11, up_text, 8, SMALL_FONT, anchor="start", spacing=0.6))
    b.append(printed_text(hint_x, frame_y + SWITCH - 5, down_text, 8, SMALL_FONT, anchor="start", spacing=0.6))
    for (y, up) in ((frame_y + 17, True), (frame_y + 23, False)):
        tip = y - 2.4 if up else y + 2.4
        base = y + 1.6 if up else y - 1.6
        b.append(f'<path d="M {f(hint_x + 1)} {f(base)} L {f(hint_x + 4)} {f(tip)} '
                 f'L {f(hint_x + 7)} {f(base)} Z" fill="#1d170d"/>')
    return b


def logo_art(lx, ly):
    """The name in cream metal lettering on the grille, and what it is under it."""
    b = []
    logo = "Brumhold"
    b.append(f'<text x="{lx + 2}" y="{ly + 3}" {LOGO_FONT} font-size="56" fill="#000" '
             f'fill-opacity="0.75" filter="url(#blur2)">{logo}</text>')
    b.append(f'<text x="{lx}" y="{ly + 1}" {LOGO_FONT} font-size="56" fill="#3a2f1c">{logo}</text>')
    b.append(f'<text x="{lx}" y="{ly}" {LOGO_FONT} font-size="56" fill="url(#logoFill)" '
             f'stroke="#5a4a2a" stroke-width="0.6">{logo}</text>')
    b.append(f'<text x="{lx + 4}" y="{ly + 24}" {SMALL_FONT} font-size="11" letter-spacing="4.2" '
             f'fill="#000" fill-opacity="0.6" filter="url(#blur1)">GUITAR PREAMP</text>')
    b.append(f'<text x="{lx + 3}" y="{ly + 23}" {SMALL_FONT} font-size="11" letter-spacing="4.2" '
             f'fill="#e8dab2">GUITAR PREAMP</text>')
    return b


def panel_svg(details, extra_defs=(), logo=True):
    """The cabinet, the grille with the logo (unless told not to) and the
    brushed faceplate with its screws, with the faceplate's details
    (lettering, scales, fittings) drawn on it."""
    W, H = PANEL_W, PANEL_H
    # Faceplate and grille rectangles.
    fx0, fy0, fx1, fy1 = 12, 146, W - 12, 290
    gx0, gy0, gx1, gy1 = 14, 14, W - 14, 136

    defs = []
    # Tolex: pebble grain from lit noise.
    defs.append(f'''<filter id="tolex" filterUnits="userSpaceOnUse" x="0" y="0" width="{W}" height="{H}" color-interpolation-filters="sRGB">
  <feTurbulence type="fractalNoise" baseFrequency="0.55" numOctaves="3" seed="7" result="n"/>
  <feDiffuseLighting in="n" surfaceScale="2.2" diffuseConstant="1" lighting-color="#ffffff" result="l">
    <feDistantLight azimuth="225" elevation="55"/>
  </feDiffuseLighting>
  <feColorMatrix in="l" type="matrix" values="0.16 0 0 0 0.0  0 0.155 0 0 0.0  0 0 0.15 0 0.0  0 0 0 0 1"/>
</filter>''')
    # Grille cloth: a woven tile with a little noise so it is not too regular.
    tile = []
    thread_hi, thread_lo, gap = "#6e4634", "#3a2219", "#120a07"
    tile.append(f'<rect width="6" height="6" fill="{gap}"/>')
    for (ox, oy, horiz) in ((0, 0, True), (3, 0, False), (0, 3, False), (3, 3, True)):
        for t in range(2):
            if horiz:
                tile.append(f'<rect x="{ox}" y="{oy + t * 1.5 + 0.15}" width="3" height="1.2" '
                            f'rx="0.5" fill="url(#threadH)"/>')
            else:
                tile.append(f'<rect x="{ox + t * 1.5 + 0.15}" y="{oy}" width="1.2" height="3" '
                            f'rx="0.5" fill="url(#threadV)"/>')
    defs.append(f'''<linearGradient id="threadH" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="{thread_lo}"/><stop offset="0.4" stop-color="{thread_hi}"/><stop offset="1" stop-color="{thread_lo}"/>
</linearGradient>
<linearGradient id="threadV" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="{thread_lo}"/><stop offset="0.4" stop-color="{thread_hi}"/><stop offset="1" stop-color="{thread_lo}"/>
</linearGradient>
<pattern id="weave" patternUnits="userSpaceOnUse" width="6" height="6">
{chr(10).join(tile)}
</pattern>
<filter id="clothNoise" filterUnits="userSpaceOnUse" x="{gx0}" y="{gy0}" width="{gx1 - gx0}" height="{gy1 - gy0}" color-interpolation-filters="sRGB">
  <feTurbulence type="fractalNoise" baseFrequency="0.035 0.06" numOctaves="2" seed="3" result="n"/>
  <feColorMatrix in="n" type="matrix" values="0 0 0 0 0  0 0 0 0 0  0 0 0 0 0  0.5 0 0 0 -0.12" result="dark"/>
  <feComposite in="dark" in2="SourceGraphic" operator="in"/>
</filter>''')
    # Brushed champagne faceplate.
    defs.append(f'''<linearGradient id="plate" x1="0" y1="{fy0}" x2="0" y2="{fy1}" gradientUnits="userSpaceOnUse">
  <stop offset="0" stop-color="#e6d3a0"/><stop offset="0.08" stop-color="#d8c28a"/>
  <stop offset="0.55" stop-color="#c8ad72"/><stop offset="1" stop-color="#a98f58"/>
</linearGradient>
<linearGradient id="plateSheen" x1="{fx0}" y1="0" x2="{fx1}" y2="0" gradientUnits="userSpaceOnUse">
  <stop offset="0" stop-color="#fff" stop-opacity="0.10"/><stop offset="0.3" stop-color="#fff" stop-opacity="0.22"/>
  <stop offset="0.55" stop-color="#fff" stop-opacity="0.0"/><stop offset="0.8" stop-color="#000" stop-opacity="0.06"/>
  <stop offset="1" stop-color="#000" stop-opacity="0.12"/>
</linearGradient>
<filter id="brushed" filterUnits="userSpaceOnUse" x="{fx0}" y="{fy0}" width="{fx1 - fx0}" height="{fy1 - fy0}" color-interpolation-filters="sRGB">
  <feTurbulence type="fractalNoise" baseFrequency="0.003 0.75" numOctaves="3" seed="11" result="n"/>
  <feColorMatrix in="n" type="matrix" values="0 0 0 0 1  0 0 0 0 1  0 0 0 0 1  0.9 0 0 0 -0.43" result="hi"/>
  <feColorMatrix in="n" type="matrix" values="0 0 0 0 0.2  0 0 0 0 0.14  0 0 0 0 0.05  -0.9 0 0 0 0.38" result="lo"/>
  <feMerge><feMergeNode in="lo"/><feMergeNode in="hi"/></feMerge>
</filter>''')
    defs.append('''<filter id="blur1" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1"/></filter>
<filter id="blur2" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="2"/></filter>
<filter id="blur4" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="4"/></filter>
<radialGradient id="screwHead" cx="0.5" cy="0.5" r="0.5" fx="0.32" fy="0.28">
  <stop offset="0" stop-color="#fbf7ea"/><stop offset="0.45" stop-color="#c9c2ae"/><stop offset="1" stop-color="#6e6656"/>
</radialGradient>''')
    # Logo: cream metal lettering.
    defs.append('''<linearGradient id="logoFill" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#fffbe8"/><stop offset="0.45" stop-color="#f0dfae"/>
  <stop offset="0.55" stop-color="#cdb57a"/><stop offset="1" stop-color="#efe0b4"/>
</linearGradient>
<linearGradient id="piping" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#efe6c8"/><stop offset="1" stop-color="#a89a74"/>
</linearGradient>
<radialGradient id="vignette" cx="0.35" cy="0.25" r="0.85">
  <stop offset="0" stop-color="#000" stop-opacity="0"/><stop offset="0.6" stop-color="#000" stop-opacity="0.08"/>
  <stop offset="1" stop-color="#000" stop-opacity="0.42"/>
</radialGradient>
<radialGradient id="jewel" cx="0.5" cy="0.5" r="0.5" fx="0.38" fy="0.34">
  <stop offset="0" stop-color="#ffe2a8"/><stop offset="0.25" stop-color="#ff7a2a"/>
  <stop offset="0.7" stop-color="#b8200c"/><stop offset="1" stop-color="#4a0a04"/>
</radialGradient>
<radialGradient id="jewelGlow" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0" stop-color="#ff6a20" stop-opacity="0.45"/><stop offset="1" stop-color="#ff6a20" stop-opacity="0"/>
</radialGradient>
<radialGradient id="chromeRing" cx="0.5" cy="0.5" r="0.5" fx="0.3" fy="0.25">
  <stop offset="0" stop-color="#ffffff"/><stop offset="0.5" stop-color="#b9b9b9"/>
  <stop offset="0.8" stop-color="#5d5d5d"/><stop offset="1" stop-color="#d0d0d0"/>
</radialGradient>''')

    defs.extend(extra_defs)

    b = []
    # Body: tolex everywhere.
    b.append(f'<rect width="{W}" height="{H}" fill="#151412"/>')
    b.append(f'<rect width="{W}" height="{H}" filter="url(#tolex)"/>')

    # Grille cloth with piping.
    b.append(f'<rect x="{gx0}" y="{gy0}" width="{gx1 - gx0}" height="{gy1 - gy0}" rx="5" '
             f'fill="url(#weave)"/>')
    b.append(f'<rect x="{gx0}" y="{gy0}" width="{gx1 - gx0}" height="{gy1 - gy0}" rx="5" '
             f'fill="#000" filter="url(#clothNoise)"/>')
    # inner shadow of the grille opening
    b.append(f'<rect x="{gx0 + 1.5}" y="{gy0 + 1.5}" width="{gx1 - gx0 - 3}" height="{gy1 - gy0 - 3}" '
             f'rx="4" fill="none" stroke="#000" stroke-opacity="0.55" stroke-width="5" filter="url(#blur2)"/>')
    # piping (welt) around the grille
    b.append(f'<rect x="{gx0 + 0.6}" y="{gy0 + 1.6}" width="{gx1 - gx0 - 1.2}" height="{gy1 - gy0 - 1.2}" '
             f'rx="5" fill="none" stroke="#000" stroke-opacity="0.6" stroke-width="2.6"/>')
    b.append(f'<rect x="{gx0}" y="{gy0}" width="{gx1 - gx0}" height="{gy1 - gy0}" rx="5" '
             f'fill="none" stroke="url(#piping)" stroke-width="2.4"/>')
    b.append(f'<rect x="{gx0 - 0.6}" y="{gy0 - 0.6}" width="{gx1 - gx0 + 1.2}" height="{gy1 - gy0 + 1.2}" '
             f'rx="5.6" fill="none" stroke="#fff" stroke-opacity="0.35" stroke-width="0.6"/>')

    # Logo.
    lx, ly = 38, 82
    if logo:
        b.extend(logo_art(lx, ly))

    # Faceplate: drop shadow, plate, brushing, bevel.
    b.append(f'<rect x="{fx0 + 1}" y="{fy0 + 3}" width="{fx1 - fx0}" height="{fy1 - fy0}" rx="4" '
             f'fill="#000" opacity="0.7" filter="url(#blur4)"/>')
    b.append(f'<rect x="{fx0}" y="{fy0}" width="{fx1 - fx0}" height="{fy1 - fy0}" rx="3.5" fill="url(#plate)"/>')
    b.append(f'<rect x="{fx0}" y="{fy0}" width="{fx1 - fx0}" height="{fy1 - fy0}" rx="3.5" '
             f'fill="#000" filter="url(#brushed)" opacity="0.9"/>')
    b.append(f'<rect x="{fx0}" y="{fy0}" width="{fx1 - fx0}" height="{fy1 - fy0}" rx="3.5" fill="url(#plateSheen)"/>')
    b.append(f'<rect x="{fx0 + 0.5}" y="{fy0 + 0.5}" width="{fx1 - fx0 - 1}" height="{fy1 - fy0 - 1}" rx="3.2" '
             f'fill="none" stroke="#fffaf0" stroke-opacity="0.75" stroke-width="1"/>')
    b.append(f'<path d="M {fx0 + 1} {fy1 - 0.5} H {fx1 - 1} M {fx1 - 0.5} {fy0 + 2} V {fy1 - 1}" '
             f'fill="none" stroke="#3b2f18" stroke-opacity="0.6" stroke-width="1"/>')
    b.append(f'<rect x="{fx0}" y="{fy0}" width="{fx1 - fx0}" height="{fy1 - fy0}" rx="3.5" '
             f'fill="none" stroke="#1a150c" stroke-opacity="0.8" stroke-width="0.8"/>')

    # Screws in the faceplate corners.
    for i, (sx, sy) in enumerate(((fx0 + 11, fy0 + 11), (fx1 - 11, fy0 + 11),
                                  (fx0 + 11, fy1 - 11), (fx1 - 11, fy1 - 11))):
        b.append(screw(sx, sy, (17, 62, 104, 151)[i]))

    b.extend(details)

    b.append(printed_text(W - 36, fy1 - 10.5, "BRUMHOLD", 7, SMALL_FONT, anchor="end", spacing=1.6))

    # Overall lighting.
    b.append(f'<rect width="{W}" height="{H}" fill="url(#vignette)"/>')
    b.append(f'<rect x="0.5" y="0.5" width="{W - 1}" height="{H - 1}" fill="none" stroke="#000" '
             f'stroke-width="1"/>')
    return svg_doc(W, H, "\n".join(b) + "\n", "\n".join(defs) + "\n")


def amp_details():
    """The amp's faceplate: the pilot lamp, the group captions, the knob
    scales and labels, and the stereo switch's legend."""
    b = []
    # Pilot lamp on the left of the controls.
    jx, jy = 58, 224
    b.append(f'<circle cx="{jx}" cy="{jy}" r="20" fill="url(#jewelGlow)"/>')
    b.append(f'<circle cx="{jx + 1}" cy="{jy + 2}" r="11.5" fill="#000" opacity="0.5" filter="url(#blur2)"/>')
    b.append(f'<circle cx="{jx}" cy="{jy}" r="11" fill="url(#chromeRing)"/>')
    b.append(f'<circle cx="{jx}" cy="{jy}" r="11" fill="none" stroke="#2a2a2a" stroke-width="0.7"/>')
    b.append(f'<circle cx="{jx}" cy="{jy}" r="7.6" fill="#2a0502"/>')
    b.append(f'<circle cx="{jx}" cy="{jy}" r="7" fill="url(#jewel)"/>')
    facets = []
    for i in range(8):
        x1, y1 = polar(jx, jy, 3.2, i * 45 + 22.5)
        x2, y2 = polar(jx, jy, 7, i * 45 + 22.5)
        facets.append(f'M {f(x1)} {f(y1)} L {f(x2)} {f(y2)}')
    hexa = " ".join(("M" if i == 0 else "L") + " {} {}".format(*map(f, polar(jx, jy, 3.2, i * 45 + 22.5)))
                    for i in range(8)) + " Z"
    b.append(f'<path d="{" ".join(facets)} {hexa}" fill="none" stroke="#5a0d04" '
             f'stroke-opacity="0.55" stroke-width="0.6"/>')
    b.append(f'<ellipse cx="{jx - 2.4}" cy="{jy - 2.8}" rx="2.2" ry="1.4" fill="#fff" opacity="0.8" '
             f'transform="rotate(-35 {jx - 2.4} {jy - 2.8})"/>')
    b.append(printed_text(jx, LABEL_BASELINE, "POWER", 8, SMALL_FONT, spacing=1.0))

    # Group captions over the controls.
    cap_y = 160
    b.append(group_caption(108, 228, cap_y, "FILTER"))
    b.append(group_caption(236, 356, cap_y, "DRIVE"))
    b.append(group_caption(364, 548, cap_y, "TONE"))
    b.append(group_caption(556, 674, cap_y, "MASTER"))

    # Knob scales and labels.
    for label, left in KNOBS:
        cx, cy = left + KNOB / 2, KNOB_TOP + KNOB / 2
        b.append(tick_ring(cx, cy))
        b.append(centred_label(cx, label))

    # The stereo switch: label, and what up and down mean.
    scx = (SWITCH_RECT[0] + SWITCH_RECT[1]) / 2
    b.append(centred_label(scx, "ST"))
    b.extend(switch_legend(SWITCH_X, SWITCH_Y, "ON", "OFF"))
    return b


def skin_svg():
    return panel_svg(amp_details())


# The rig page's faceplate, at the places of rig_layout in effect/controls.h,
# with the meter scale of effect/peak_meter.h.
RIG_KNOBS = [("INPUT", 40), ("GATE", 156), ("RELEASE", 220)]
# (label, control rectangle left, lever up, lever down): 52 wide, y 184..252,
# the frame drawn 6 in from the left at y 198.
RIG_SWITCHES = [("MUTE", 440, "OFF", "ON"), ("QUALITY", 516, "STD", "HIGH")]
RIG_SELECTOR = (596, 186, 632, 262)
RIG_METERS = [(112, 186, 122, 262), (660, 186, 670, 262)]
RIG_TUNER = (292, 170, 436, 264)
MUTE_LAMP = (466, 256)
# The cabinet's plate in the grille, where the amp page has the logo, at the
# places of rig_layout and effect/cabinet_bar.h: the list's row (previous,
# the name, next) on top, under it the Mix and Level knobs (64 x 64, frame
# and rectangle alike) and the Normalize switch (a 52 x 68 rectangle).
CAB_PLATE = (24, 20, 306, 130)
CAB_ROW = (34, 28, 296, 50)
CAB_KNOBS = [("MIX", 44, 66), ("LEVEL", 108, 66)]
CAB_SWITCH = ("NORMALIZE", 180, 64, "OFF", "ON")
CAB_LABEL_BASELINE = 62
# The meters' scale: dBFS against the depth down the well, in straight
# pieces between these points; the nominal DI level's mark at -6.
METER_SCALE = [(0, 0.0), (-6, 0.25), (-12, 0.5), (-24, 0.75), (-60, 1.0)]
METER_MINOR = [-3, -9, -18, -36]
NOMINAL_DB = -6


def meter_depth(db):
    """Depth down a meter's well, 0..1, of a level in dBFS."""
    for (d0, f0), (d1, f1) in zip(METER_SCALE, METER_SCALE[1:]):
        if d1 <= db <= d0:
            return f0 + (f1 - f0) * (d0 - db) / (d0 - d1)
    return 0.0 if db > 0 else 1.0


def meter_art(x0, y0, x1, y1):
    """A meter's recessed well, its scale to the right and the nominal mark
    to the left."""
    b = [f'<rect x="{f(x0 - 1.5)}" y="{f(y0 - 1.5)}" width="{f(x1 - x0 + 3)}" height="{f(y1 - y0 + 3)}" '
         f'rx="1.5" fill="#fffaf0" fill-opacity="0.55"/>',
         f'<rect x="{f(x0 - 1.5)}" y="{f(y0 - 1.5)}" width="{f(x1 - x0 + 2)}" height="{f(y1 - y0 + 2)}" '
         f'rx="1.5" fill="#2a2114"/>',
         f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="#0d0a07"/>']
    span = y1 - y0
    for db, _ in METER_SCALE:
        y = y0 + span * meter_depth(db)
        b.append(f'<line x1="{f(x1 + 1.5)}" y1="{f(y)}" x2="{x1 + 5}" y2="{f(y)}" stroke="#1d170d" '
                 f'stroke-width="1"/>')
        b.append(printed_text(x1 + 7, y + 2.6, str(-db), 7, SMALL_FONT, anchor="start", spacing=0.2))
    for db in METER_MINOR:
        y = y0 + span * meter_depth(db)
        b.append(f'<line x1="{f(x1 + 1.5)}" y1="{f(y)}" x2="{f(x1 + 3.5)}" y2="{f(y)}" stroke="#1d170d" '
                 f'stroke-width="0.8"/>')
    y = y0 + span * meter_depth(NOMINAL_DB)
    b.append(f'<path d="M {f(x0 - 7)} {f(y - 3)} L {f(x0 - 2.5)} {f(y)} L {f(x0 - 7)} {f(y + 3)} Z" '
             f'fill="#8a1a0a"/>')
    b.append(printed_text((x0 + x1) / 2 + 4, LABEL_BASELINE, "PEAK", 8, SMALL_FONT, spacing=1.0))
    return b


def rig_details():
    """The rig's faceplate: captions, the knobs' scales and labels, the
    switches' legends, the meters' wells and scales, the tuner's window and
    the mute lamp's bezel. What changes (the bars, the lamp, the readings,
    the oversampling boxes) the editor draws over it."""
    b = []
    cap_y = 160
    for text, x0, x1 in (("DI", 36, 148), ("NOISE GATE", 156, 284), ("TUNER", 290, 510),
                         ("ENGINE", 516, 640), ("OUT", 648, 700)):
        b.append(group_caption(x0, x1, cap_y, text))
    for label, left in RIG_KNOBS:
        cx, cy = left + KNOB / 2, KNOB_TOP + KNOB / 2
        b.append(tick_ring(cx, cy))
        b.append(centred_label(cx, label))
    gx, gy = polar(156 + KNOB / 2, KNOB_TOP + KNOB / 2, 31, -SWEEP)
    b.append(printed_text(gx - 3, gy + 10, "OFF", 7, SMALL_FONT, spacing=0.4))
    for label, left, up_text, down_text in RIG_SWITCHES:
        b.append(centred_label(left + 26, label))
        b.extend(switch_legend(left + 6, SWITCH_Y, up_text, down_text))
    x0, y0, x1, y1 = RIG_SELECTOR
    b.append(printed_text((x0 + x1) / 2, LABEL_BASELINE, "OVERSAMPLE", 7, SMALL_FONT, spacing=0.3))
    for meter in RIG_METERS:
        b.extend(meter_art(*meter))
    # The tuner's window: dark glass set into the plate.
    x0, y0, x1, y1 = RIG_TUNER
    w, h = x1 - x0, y1 - y0
    b.append(f'<rect x="{x0 - 2}" y="{y0 - 2}" width="{w + 4}" height="{h + 4}" rx="4" fill="#fffaf0" '
             f'fill-opacity="0.55"/>')
    b.append(f'<rect x="{x0 - 2}" y="{y0 - 2}" width="{w + 3}" height="{h + 3}" rx="4" fill="#2a2114"/>')
    b.append(f'<rect x="{x0}" y="{y0}" width="{w}" height="{h}" rx="2.5" fill="url(#tunerGlass)"/>')
    # The mute lamp's chrome bezel.
    lx, ly = MUTE_LAMP
    b.append(f'<circle cx="{f(lx + 0.6)}" cy="{ly + 1}" r="6.6" fill="#000" opacity="0.5" filter="url(#blur1)"/>')
    b.append(f'<circle cx="{lx}" cy="{ly}" r="6.4" fill="url(#chromeRing)"/>')
    b.append(f'<circle cx="{lx}" cy="{ly}" r="6.4" fill="none" stroke="#2a2a2a" stroke-width="0.6"/>')
    b.append(f'<circle cx="{lx}" cy="{ly}" r="4.6" fill="#1a0402"/>')
    b.extend(cabinet_plate())
    return b


def cabinet_plate():
    """The cabinet's plate: brushed as the faceplate, set on the grille with
    a shadow, the list's row in a dark recess, the knobs' scales and the
    labels, the switch's legend, and its name in the corner."""
    x0, y0, x1, y1 = CAB_PLATE
    w, h = x1 - x0, y1 - y0
    b = [f'<rect x="{x0 + 1}" y="{y0 + 3}" width="{w}" height="{h}" rx="4" fill="#000" opacity="0.7" '
         f'filter="url(#blur4)"/>',
         f'<rect x="{x0}" y="{y0}" width="{w}" height="{h}" rx="3.5" fill="url(#cabPlate)"/>',
         f'<rect x="{x0}" y="{y0}" width="{w}" height="{h}" rx="3.5" fill="#000" filter="url(#cabBrushed)" '
         f'opacity="0.9"/>',
         f'<rect x="{x0}" y="{y0}" width="{w}" height="{h}" rx="3.5" fill="url(#plateSheen)"/>',
         f'<rect x="{x0 + 0.5}" y="{y0 + 0.5}" width="{w - 1}" height="{h - 1}" rx="3.2" fill="none" '
         f'stroke="#fffaf0" stroke-opacity="0.75" stroke-width="1"/>',
         f'<path d="M {x0 + 1} {y1 - 0.5} H {x1 - 1} M {x1 - 0.5} {y0 + 2} V {y1 - 1}" fill="none" '
         f'stroke="#3b2f18" stroke-opacity="0.6" stroke-width="1"/>',
         f'<rect x="{x0}" y="{y0}" width="{w}" height="{h}" rx="3.5" fill="none" stroke="#1a150c" '
         f'stroke-opacity="0.8" stroke-width="0.8"/>']
    rx0, ry0, rx1, ry1 = CAB_ROW
    b.append(f'<rect x="{rx0 - 3}" y="{ry0 - 3}" width="{rx1 - rx0 + 6}" height="{ry1 - ry0 + 6}" rx="3" '
             f'fill="#fffaf0" fill-opacity="0.55"/>')
    b.append(f'<rect x="{rx0 - 3}" y="{ry0 - 3}" width="{rx1 - rx0 + 5}" height="{ry1 - ry0 + 5}" rx="3" '
             f'fill="#2a2114"/>')
    for label, left, top in CAB_KNOBS:
        cx, cy = left + KNOB / 2, top + KNOB / 2
        b.append(tick_ring(cx, cy))
        b.append(printed_text(cx, CAB_LABEL_BASELINE, label, 10.5, LABEL_FONT, spacing=0.9))
    label, left, top, up_text, down_text = CAB_SWITCH
    b.append(printed_text(left + 26, CAB_LABEL_BASELINE, label, 10.5, LABEL_FONT, spacing=0.9))
    b.extend(switch_legend(left + 6, top + 14, up_text, down_text))
    b.append(printed_text(x1 - 10, y1 - 8.5, "CABINET", 8, SMALL_FONT, anchor="end", spacing=1.4))
    return b


def cabinet_plate_defs():
    """The cabinet plate's own gradient and brushing, over its rectangle."""
    x0, y0, x1, y1 = CAB_PLATE
    return [f'''<linearGradient id="cabPlate" x1="0" y1="{y0}" x2="0" y2="{y1}" gradientUnits="userSpaceOnUse">
  <stop offset="0" stop-color="#e6d3a0"/><stop offset="0.08" stop-color="#d8c28a"/>
  <stop offset="0.55" stop-color="#c8ad72"/><stop offset="1" stop-color="#a98f58"/>
</linearGradient>
<filter id="cabBrushed" filterUnits="userSpaceOnUse" x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" color-interpolation-filters="sRGB">
  <feTurbulence type="fractalNoise" baseFrequency="0.003 0.75" numOctaves="3" seed="13" result="n"/>
  <feColorMatrix in="n" type="matrix" values="0 0 0 0 1  0 0 0 0 1  0 0 0 0 1  0.9 0 0 0 -0.43" result="hi"/>
  <feColorMatrix in="n" type="matrix" values="0 0 0 0 0.2  0 0 0 0 0.14  0 0 0 0 0.05  -0.9 0 0 0 0.38" result="lo"/>
  <feMerge><feMergeNode in="lo"/><feMergeNode in="hi"/></feMerge>
</filter>''']


RIG_DEFS = ['<linearGradient id="tunerGlass" x1="0" y1="0" x2="0" y2="1">\n'
            '  <stop offset="0" stop-color="#1c1610"/><stop offset="0.5" stop-color="#0e0b08"/>'
            '<stop offset="1" stop-color="#080604"/>\n</linearGradient>']


def rig_svg():
    return panel_svg(rig_details(), RIG_DEFS + cabinet_plate_defs(), logo=False)


# --------------------------------------------------------------------------
# Knob


# Knob radii: skirt, knurled cap, cap top, spun-metal insert.
R_SKIRT, R_CAP, R_TOP, R_INSERT = 22.5, 15.6, 12.7, 11.4


def knob_frame(angle, oy):
    """One 64 x 64 knob frame at vertical offset oy, pointer at angle."""
    cx, cy = KNOB / 2, oy + KNOB / 2
    out = ['<g>']
    # drop shadow: a soft one plus a tight contact shadow
    out.append(f'<circle cx="{f(cx + 1.8)}" cy="{f(cy + 2.8)}" r="{R_SKIRT}" fill="#000" '
               f'opacity="0.55" filter="url(#kshadow)"/>')
    out.append(f'<circle cx="{f(cx + 0.4)}" cy="{f(cy + 0.9)}" r="{R_SKIRT + 0.2}" fill="#000" '
               f'opacity="0.5" filter="url(#kblur)"/>')
    # skirt: sloping flange lit from the upper left
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{R_SKIRT}" fill="url(#skirt{oy})"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{R_SKIRT}" fill="url(#skirtLight{oy})"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{R_SKIRT - 0.4}" fill="none" stroke="#000" '
               f'stroke-opacity="0.8" stroke-width="0.8"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{R_SKIRT - 1.3}" fill="none" stroke="url(#rim{oy})" '
               f'stroke-width="1"/>')
    # sheen on the upper-left slope of the skirt
    for (r, width, opacity) in ((R_SKIRT - 2.6, 2.2, 0.16), (R_SKIRT - 1.4, 0.9, 0.3)):
        xa, ya = polar(cx, cy, r, -100)
        xb, yb = polar(cx, cy, r, 10)
        out.append(f'<path d="M {f(xa)} {f(ya)} A {r} {r} 0 0 1 {f(xb)} {f(yb)}" fill="none" '
                   f'stroke="#fff" stroke-opacity="{opacity}" stroke-width="{width}" '
                   f'stroke-linecap="round" filter="url(#ksoft)"/>')
    # skirt pointer (cream)
    x1, y1 = polar(cx, cy, R_CAP + 0.8, angle)
    x2, y2 = polar(cx, cy, R_SKIRT - 1.0, angle)
    out.append(f'<line x1="{f(x1 + 0.4)}" y1="{f(y1 + 0.5)}" x2="{f(x2 + 0.4)}" y2="{f(y2 + 0.5)}" '
               f'stroke="#000" stroke-opacity="0.6" stroke-width="2.6" stroke-linecap="round"/>')
    out.append(f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" stroke="#f6edd2" '
               f'stroke-width="2.4" stroke-linecap="round"/>')
    # cap: shadow on the skirt, then the knurled side wall
    out.append(f'<circle cx="{f(cx + 0.9)}" cy="{f(cy + 1.4)}" r="{R_CAP + 0.2}" fill="#000" '
               f'opacity="0.6" filter="url(#kblur)"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{R_CAP}" fill="#0e0e0e"/>')
    ridges = 36
    for i in range(ridges):
        d = angle + 360.0 * i / ridges
        light = lit(d)
        v = 0.13 + 0.30 * max(0.0, light) + 0.06 * (light + 1)
        xa, ya = polar(cx, cy, R_TOP + 0.1, d)
        xb, yb = polar(cx, cy, R_CAP - 0.35, d)
        out.append(f'<line x1="{f(xa)}" y1="{f(ya)}" x2="{f(xb)}" y2="{f(yb)}" stroke="{grey(v)}" '
                   f'stroke-width="1.25" stroke-linecap="round"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{R_CAP}" fill="url(#capShade)"/>')
    # top: dark rim and spun-metal insert
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{R_TOP}" fill="#0b0b0b"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{R_TOP - 0.5}" fill="none" stroke="url(#rim{oy})" '
               f'stroke-width="0.7"/>')
    out.append(f'<use href="#spun" x="0" y="{oy}"/>')
    # engraved pointer on the insert
    x1, y1 = polar(cx, cy, 2.6, angle)
    x2, y2 = polar(cx, cy, R_INSERT - 0.8, angle)
    out.append(f'<line x1="{f(x1 + 0.35)}" y1="{f(y1 + 0.45)}" x2="{f(x2 + 0.35)}" y2="{f(y2 + 0.45)}" '
               f'stroke="#fff" stroke-opacity="0.6" stroke-width="1.5" stroke-linecap="round"/>')
    out.append(f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" stroke="#121212" '
               f'stroke-width="1.6" stroke-linecap="round"/>')
    out.append('</g>')
    return "\n".join(out)


def spun_insert():
    """Spun aluminium: the bright lobes stay put as the knob turns."""
    cx = cy = KNOB / 2
    r = R_INSERT
    wedges = 120
    parts = ['<g id="spun">']
    for i in range(wedges):
        a0 = 360.0 * i / wedges
        a1 = 360.0 * (i + 1.35) / wedges
        mid = a0 + 180.0 / wedges
        lobe = math.cos(math.radians(2 * (mid + 45)))   # bright across the light axis
        v = 0.60 + 0.24 * lobe + 0.07 * (hash01(i, 5) - 0.5)
        xa, ya = polar(cx, cy, r, a0)
        xb, yb = polar(cx, cy, r, a1)
        parts.append(f'<path d="M {f(cx)} {f(cy)} L {f(xa)} {f(ya)} A {r} {r} 0 0 1 {f(xb)} {f(yb)} Z" '
                     f'fill="{grey(v)}"/>')
    for i, rr in enumerate((2.3, 4.1, 5.7, 7.2, 8.7, 10.2)):
        o = 0.08 + 0.06 * hash01(i, 9)
        parts.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{rr}" fill="none" stroke="#000" '
                     f'stroke-opacity="{f(o)}" stroke-width="0.5"/>')
    parts.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{r}" fill="url(#insertShade)"/>')
    parts.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{r - 0.35}" fill="none" stroke="url(#insertEdge)" '
                 f'stroke-width="0.7"/>')
    parts.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="1.2" fill="#7a7a7a"/>')
    parts.append('</g>')
    return "\n".join(parts)


def knob_svg():
    defs = ['<filter id="kshadow" x="-40%" y="-40%" width="180%" height="180%"><feGaussianBlur stdDeviation="2"/></filter>',
            '<filter id="ksoft" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="0.6"/></filter>',
            '<filter id="kblur" x="-40%" y="-40%" width="180%" height="180%"><feGaussianBlur stdDeviation="1"/></filter>',
            '''<radialGradient id="capShade" cx="0.5" cy="0.5" r="0.5" fx="0.3" fy="0.25">
  <stop offset="0.7" stop-color="#fff" stop-opacity="0.10"/><stop offset="1" stop-color="#000" stop-opacity="0.35"/>
</radialGradient>
<radialGradient id="insertShade" cx="0.5" cy="0.5" r="0.5" fx="0.3" fy="0.28">
  <stop offset="0" stop-color="#fff" stop-opacity="0.18"/><stop offset="0.7" stop-color="#fff" stop-opacity="0"/>
  <stop offset="1" stop-color="#000" stop-opacity="0.28"/>
</radialGradient>
<linearGradient id="insertEdge" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0" stop-color="#fff" stop-opacity="0.7"/><stop offset="0.5" stop-color="#fff" stop-opacity="0.1"/>
  <stop offset="1" stop-color="#000" stop-opacity="0.4"/>
</linearGradient>''']
    # Per-frame skirt gradients in user space so the light is fixed per frame.
    for k in range(KNOB_FRAMES):
        oy = k * KNOB
        cx, cy = KNOB / 2, oy + KNOB / 2
        defs.append(f'''<radialGradient id="skirt{oy}" gradientUnits="userSpaceOnUse" cx="{f(cx)}" cy="{f(cy)}" r="{R_SKIRT}" fx="{f(cx - 5)}" fy="{f(cy - 6)}">
  <stop offset="0" stop-color="#3a3a39"/><stop offset="0.6" stop-color="#262625"/><stop offset="0.9" stop-color="#161616"/><stop offset="1" stop-color="#070707"/>
</radialGradient>
<linearGradient id="skirtLight{oy}" gradientUnits="userSpaceOnUse" x1="{f(cx - 16)}" y1="{f(cy - 16)}" x2="{f(cx + 16)}" y2="{f(cy + 16)}">
  <stop offset="0" stop-color="#fff" stop-opacity="0.22"/><stop offset="0.45" stop-color="#fff" stop-opacity="0.03"/>
  <stop offset="0.7" stop-color="#000" stop-opacity="0.1"/><stop offset="1" stop-color="#000" stop-opacity="0.35"/>
</linearGradient>
<linearGradient id="rim{oy}" gradientUnits="userSpaceOnUse" x1="{f(cx - 16)}" y1="{f(cy - 16)}" x2="{f(cx + 16)}" y2="{f(cy + 16)}">
  <stop offset="0" stop-color="#fff" stop-opacity="0.45"/><stop offset="0.5" stop-color="#fff" stop-opacity="0.05"/><stop offset="1" stop-color="#fff" stop-opacity="0"/>
</linearGradient>''')
    defs.append(spun_insert())
    body = [knob_frame(knob_angle(k), k * KNOB) for k in range(KNOB_FRAMES)]
    return svg_doc(KNOB, KNOB * KNOB_FRAMES, "\n".join(body) + "\n", "\n".join(defs) + "\n")


# --------------------------------------------------------------------------
# Toggle switch


# Toggle radii: washer, hex nut (corner), bushing; lever length from centre
# to the end of the bat.
R_WASHER, R_NUT, R_BUSH, LEVER = 13.0, 10.2, 5.4, 16.8


def hex_nut(cx, cy, r):
    """Chrome hex nut: shaded chamfer facets around a flat top face."""
    out = []
    pts = [polar(cx, cy, r, 30 + 60 * i) for i in range(6)]
    for i in range(6):
        a, c = pts[i], pts[(i + 1) % 6]
        v = 0.50 + 0.46 * lit(60 + 60 * i)
        out.append(f'<path d="M {f(cx)} {f(cy)} L {f(a[0])} {f(a[1])} L {f(c[0])} {f(c[1])} Z" '
                   f'fill="{grey(v)}" stroke="{grey(v)}" stroke-width="0.3"/>')
    d = " ".join(("M" if i == 0 else "L") + f" {f(p[0])} {f(p[1])}" for i, p in enumerate(pts)) + " Z"
    out.append(f'<path d="{d}" fill="none" stroke="#1a1a1a" stroke-width="0.7" stroke-linejoin="round"/>')
    top = r * 0.866 - 2.3
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(top)}" fill="url(#nutTop)"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(top)}" fill="none" stroke="#fff" '
               f'stroke-opacity="0.5" stroke-width="0.4"/>')
    return "\n".join(out)


def lever_shapes(cx, base_y, tip_y):
    """Bat handle: a shaft that flares from the bushing into a rounded bat.

    Returns (shaft path, bat ellipse centre y, bat radii)."""
    s = -1 if tip_y < base_y else 1
    rx, ry = 3.9, 4.3
    bat_y = tip_y - s * ry
    w0, w1 = 1.5, 3.0
    shaft = (f"M {f(cx - w0)} {f(base_y)} L {f(cx - w1)} {f(bat_y)} "
             f"L {f(cx + w1)} {f(bat_y)} L {f(cx + w0)} {f(base_y)} Z")
    return shaft, bat_y, (rx, ry)


def switch_frame(up, oy):
    cx, cy = SWITCH / 2, oy + SWITCH / 2
    key = f"{oy}"
    out = ['<g>']
    # washer shadow and washer
    out.append(f'<circle cx="{f(cx + 1.2)}" cy="{f(cy + 1.8)}" r="{R_WASHER}" fill="#000" opacity="0.55" '
               f'filter="url(#sblur2)"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{R_WASHER}" fill="url(#washer{key})"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{R_WASHER}" fill="none" stroke="#1e1e1e" stroke-width="0.6"/>')
    for rr in (R_WASHER - 1.2, R_WASHER - 2.1):
        out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{rr}" fill="none" stroke="#000" '
                   f'stroke-opacity="0.14" stroke-width="0.4"/>')
    # hex nut
    out.append(f'<circle cx="{f(cx + 0.7)}" cy="{f(cy + 1.1)}" r="{R_NUT - 0.6}" fill="#000" '
               f'opacity="0.55" filter="url(#sblur1)"/>')
    out.append(hex_nut(cx, cy, R_NUT))
    # threaded bushing and its opening
    out.append(f'<circle cx="{f(cx + 0.4)}" cy="{f(cy + 0.6)}" r="{R_BUSH}" fill="#000" opacity="0.5" '
               f'filter="url(#sblur05)"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{R_BUSH}" fill="url(#bush{key})"/>')
    for rr in (R_BUSH - 0.6, R_BUSH - 1.2):
        out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{rr}" fill="none" stroke="#000" '
                   f'stroke-opacity="0.3" stroke-width="0.35"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{R_BUSH - 2.0}" fill="#0a0a0a"/>')
    # lever
    tip = cy - LEVER if up else cy + LEVER
    shaft, bat_y, (rx, ry) = lever_shapes(cx, cy, tip)
    sx, sy = (2.2, 3.2) if up else (1.6, 1.6)
    out.append(f'<g transform="translate({sx} {sy})" opacity="0.55" filter="url(#sblur1)">'
               f'<path d="{shaft}" fill="#000"/>'
               f'<ellipse cx="{f(cx)}" cy="{f(bat_y)}" rx="{rx}" ry="{ry}" fill="#000"/></g>')
    out.append(f'<path d="{shaft}" fill="url(#lever{key})" stroke="#262626" stroke-width="0.45"/>')
    out.append(f'<path d="{shaft}" fill="url(#leverLen{key})"/>')
    out.append(f'<ellipse cx="{f(cx)}" cy="{f(bat_y)}" rx="{rx}" ry="{ry}" fill="url(#bat{key})" '
               f'stroke="#262626" stroke-width="0.45"/>')
    # glints of light
    out.append(f'<ellipse cx="{f(cx - 1.3)}" cy="{f(bat_y - 1.4)}" rx="1.2" ry="1.6" fill="#fff" '
               f'opacity="0.95"/>')
    y_a = cy - 2.5 if up else cy + 2.5
    y_b = bat_y + (3.5 if up else -3.5)
    out.append(f'<line x1="{f(cx - 0.9)}" y1="{f(y_a)}" x2="{f(cx - 1.6)}" y2="{f(y_b)}" stroke="#fff" '
               f'stroke-opacity="0.8" stroke-width="0.7" stroke-linecap="round"/>')
    # collar where the lever leaves the bushing
    out.append(f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="2.4" ry="1.8" fill="url(#lever{key})" '
               f'stroke="#1e1e1e" stroke-width="0.4"/>')
    out.append('</g>')
    return "\n".join(out)


def switch_svg():
    defs = ['<filter id="sblur05" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="0.5"/></filter>',
            '<filter id="sblur1" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1"/></filter>',
            '<filter id="sblur2" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1.6"/></filter>',
            '''<linearGradient id="nutTop" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0" stop-color="#f4f4f4"/><stop offset="0.45" stop-color="#a9a9a9"/>
  <stop offset="0.7" stop-color="#6d6d6d"/><stop offset="1" stop-color="#c4c4c4"/>
</linearGradient>''']
    body = []
    for k in range(SWITCH_FRAMES):
        oy = k * SWITCH
        up = k == 0
        cx, cy = SWITCH / 2, oy + SWITCH / 2
        tip = cy - LEVER if up else cy + LEVER
        defs.append(f'''<radialGradient id="washer{oy}" gradientUnits="userSpaceOnUse" cx="{f(cx)}" cy="{f(cy)}" r="{R_WASHER}" fx="{f(cx - 5)}" fy="{f(cy - 6)}">
  <stop offset="0" stop-color="#c8c8c8"/><stop offset="0.6" stop-color="#7a7a7a"/><stop offset="0.86" stop-color="#404040"/><stop offset="1" stop-color="#a8a8a8"/>
</radialGradient>
<radialGradient id="bush{oy}" gradientUnits="userSpaceOnUse" cx="{f(cx)}" cy="{f(cy)}" r="{R_BUSH}" fx="{f(cx - 2)}" fy="{f(cy - 2.5)}">
  <stop offset="0" stop-color="#ffffff"/><stop offset="0.55" stop-color="#b0b0b0"/><stop offset="1" stop-color="#3c3c3c"/>
</radialGradient>
<linearGradient id="lever{oy}" gradientUnits="userSpaceOnUse" x1="{f(cx - 3.2)}" y1="0" x2="{f(cx + 3.2)}" y2="0">
  <stop offset="0" stop-color="#3c3c3c"/><stop offset="0.2" stop-color="#d8d8d8"/><stop offset="0.34" stop-color="#ffffff"/>
  <stop offset="0.58" stop-color="#7c7c7c"/><stop offset="0.8" stop-color="#d2d2d2"/><stop offset="1" stop-color="#343434"/>
</linearGradient>
<radialGradient id="bat{oy}" gradientUnits="userSpaceOnUse" cx="{f(cx)}" cy="{f(tip - (-1 if up else 1) * 4.3)}" r="4.6" fx="{f(cx - 1.4)}" fy="{f(tip - (-1 if up else 1) * 4.3 - 1.6)}">
  <stop offset="0" stop-color="#ffffff"/><stop offset="0.45" stop-color="#cfcfcf"/><stop offset="0.8" stop-color="#6e6e6e"/><stop offset="1" stop-color="#3a3a3a"/>
</radialGradient>
<linearGradient id="leverLen{oy}" gradientUnits="userSpaceOnUse" x1="0" y1="{f(cy)}" x2="0" y2="{f(tip)}">
  <stop offset="0" stop-color="#000" stop-opacity="{'0.4' if up else '0.15'}"/><stop offset="0.5" stop-color="#000" stop-opacity="0"/>
  <stop offset="1" stop-color="#fff" stop-opacity="{'0.1' if up else '0'}"/>
</linearGradient>''')
        body.append(switch_frame(up, oy))
    return svg_doc(SWITCH, SWITCH * SWITCH_FRAMES, "\n".join(body) + "\n", "\n".join(defs) + "\n")


# --------------------------------------------------------------------------
# Rendering and checks


def png_header(path):
    """(width, height, bit depth, colour type) from a PNG's IHDR chunk."""
    with open(path, "rb") as fh:
        head = fh.read(33)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError(f"{path}: not a PNG")
    width, height, depth, colour = struct.unpack(">IIBB", head[16:26])
    return width, height, depth, colour


def png_pixels(path):
    """Decodes an 8-bit RGB or RGBA, non-interlaced PNG into RGBA rows."""
    with open(path, "rb") as fh:
        data = fh.read()
    pos, idat = 8, b""
    width = height = 0
    channels = 4
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", chunk[:8])
            depth, colour, _, _, interlace = chunk[8:13]
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: not 8-bit RGB(A) non-interlaced")
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    bpp = channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        if kind == 2:
            line = bytearray((x + y) & 255 for x, y in zip(line, prev))
        elif kind in (1, 3, 4):
            for x in range(stride):
                a = line[x - bpp] if x >= bpp else 0
                b = prev[x]
                if kind == 1:
                    line[x] = (line[x] + a) & 255
                elif kind == 3:
                    line[x] = (line[x] + (a + b) // 2) & 255
                else:
                    c = prev[x - bpp] if x >= bpp else 0
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                    line[x] = (line[x] + pred) & 255
        prev = line
        if channels == 3:
            rgba = bytearray(width * 4)
            rgba[0::4], rgba[1::4], rgba[2::4] = line[0::3], line[1::3], line[2::3]
            rgba[3::4] = b"\xff" * width
            line = rgba
        rows.append(bytes(line))
    return width, height, rows


def write_rgba_png(path, width, height, rows):
    """Writes 8-bit RGBA rows as a PNG with no metadata (reproducible)."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = bytearray()
    prev = bytes(width * 4)
    for line in rows:
        # Filter "up" for every row after the first: simple and compresses
        # the smooth artwork well.
        if raw:
            raw.append(2)
            raw += bytes((x - y) & 255 for x, y in zip(line, prev))
        else:
            raw.append(0)
            raw += line
        prev = line
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as fh:
        fh.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
                 + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def check_frames_transparent(path, frame_w, frame_h, frames):
    """Every frame's four corner pixels must be fully transparent."""
    _, _, rows = png_pixels(path)
    for k in range(frames):
        for (x, y) in ((0, 0), (frame_w - 1, 0), (0, frame_h - 1), (frame_w - 1, frame_h - 1)):
            alpha = rows[k * frame_h + y][x * 4 + 3]
            if alpha != 0:
                raise ValueError(f"{path}: frame {k} corner ({x},{y}) alpha {alpha}")


def check_knob_pointers(path, knob=KNOB):
    """The cream pointer of every knob frame must point at knob_angle(frame).

    Catches a reversed sweep, a wrong frame order or a pointer drawn off its
    angle: the direction from the knob centre to the centroid of the cream
    pixels is compared with the intended angle. knob is the frame edge in
    the image's own pixels."""
    _, _, rows = png_pixels(path)
    for k in range(KNOB_FRAMES):
        sx = sy = count = 0
        for y in range(knob):
            row = rows[k * knob + y]
            for x in range(knob):
                r, _, b, a = row[x * 4:x * 4 + 4]
                if a > 200 and r > 200 and r - b > 25:
                    sx += x + 0.5 - knob / 2
                    sy += y + 0.5 - knob / 2
                    count += 1
        if count == 0:
            raise ValueError(f"{path}: frame {k} has no visible pointer")
        seen = math.degrees(math.atan2(sx, -sy))
        if abs(seen - knob_angle(k)) > 3.0:
            raise ValueError(f"{path}: frame {k} points at {seen:.1f} degrees, "
                             f"wanted {knob_angle(k):.1f}")


def check_over_1x(path_1x, path_2x):
    """The 2x image must lie exactly over the 1x one.

    Averaging each 2 x 2 block of the 2x image gives an image of the 1x size
    that differs from the 1x render only where the finer grid shows finer
    detail. Sampling the blocks one 2x pixel off in any direction, which is
    what a 2x image drawn half a pixel off (or a strip frame out of step)
    looks like, must differ clearly more. Compared over all four channels,
    leaving out a one-pixel border."""
    w1, h1, one = png_pixels(path_1x)
    w2, h2, two = png_pixels(path_2x)
    if (w2, h2) != (2 * w1, 2 * h1):
        raise ValueError(f"{path_2x}: {w2}x{h2} is not twice {path_1x}'s {w1}x{h1}")

    def difference(ox, oy):
        total = 0
        for y in range(1, h1 - 1):
            a, b, ref = two[2 * y + oy], two[2 * y + 1 + oy], one[y]
            for x in range(1, w1 - 1):
                i, j = 4 * x, 8 * x + 4 * ox
                for c in range(4):
                    block = a[j + c] + a[j + c + 4] + b[j + c] + b[j + c + 4]
                    total += abs(4 * ref[i + c] - block)
        return total / (4 * 4 * (w1 - 2) * (h1 - 2))   # in levels per channel

    here = difference(0, 0)
    if here > 4.0:
        raise ValueError(f"{path_2x}: differs from {path_1x} by {here:.2f} levels on average")
    for (ox, oy) in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        off = difference(ox, oy)
        if off < 1.5 * here:
            raise ValueError(f"{path_2x}: shifted by ({ox},{oy}) it matches {path_1x} about as well "
                             f"({off:.2f} against {here:.2f} levels)")


def render(svg_path, name, width, height, out_dir):
    """Renders svg_path at width x height into out_dir/name.png.

    The SVG's viewBox is its 1x size, so twice its size renders the same
    drawing at twice the density."""
    png_path = os.path.join(out_dir, name + ".png")
    tmp = os.path.join(os.path.dirname(svg_path), name + ".rsvg.png")
    subprocess.run(["rsvg-convert", "--format=png", f"--width={width}", f"--height={height}",
                    "--dpi-x=96", "--dpi-y=96", f"--output={tmp}", svg_path], check=True)
    # rsvg-convert drops the alpha channel from fully opaque images and may
    # add metadata; re-encode as plain 8-bit RGBA.
    w, h, rows = png_pixels(tmp)
    os.remove(tmp)
    if (w, h) != (width, height):
        raise ValueError(f"{name}: rendered {w}x{h}, wanted {width}x{height}")
    write_rgba_png(png_path, w, h, rows)
    if png_header(png_path) != (width, height, 8, 6):
        raise ValueError(f"{name}: not written as {width}x{height} 8-bit RGBA")
    return png_path


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out-dir", default=os.path.normpath(os.path.join(here, "..")),
                        help="where the PNGs go (default: res/)")
    parser.add_argument("--svg-dir", default=None,
                        help="keep the generated SVGs here (default: a temporary folder)")
    args = parser.parse_args()

    if shutil.which("rsvg-convert") is None:
        sys.exit("make_art.py: rsvg-convert not found (Debian package librsvg2-bin)")

    os.makedirs(args.out_dir, exist_ok=True)
    jobs = [(skin_svg(), "skin2", PANEL_W, PANEL_H),
            (rig_svg(), "rig", PANEL_W, PANEL_H),
            (knob_svg(), "knob2", KNOB, KNOB * KNOB_FRAMES),
            (switch_svg(), "switch", SWITCH, SWITCH * SWITCH_FRAMES)]

    def run(svg_dir):
        for text, name, w, h in jobs:
            svg_path = os.path.join(svg_dir, name + ".svg")
            with open(svg_path, "w", encoding="utf-8") as fh:
                fh.write(text)
            for (suffix, scale) in (("", 1), ("_2x", HIDPI)):
                path = render(svg_path, name + suffix, scale * w, scale * h, args.out_dir)
                print(f"wrote {path} ({scale * w}x{scale * h} RGBA)")

    if args.svg_dir:
        os.makedirs(args.svg_dir, exist_ok=True)
        run(args.svg_dir)
    else:
        with tempfile.TemporaryDirectory(prefix="brumhold-art-") as tmp:
            run(tmp)

    def out(name):
        return os.path.join(args.out_dir, name + ".png")

    for (suffix, scale) in (("", 1), ("_2x", HIDPI)):
        knob, switch = scale * KNOB, scale * SWITCH
        check_frames_transparent(out("knob2" + suffix), knob, knob, KNOB_FRAMES)
        check_knob_pointers(out("knob2" + suffix), knob)
        check_frames_transparent(out("switch" + suffix), switch, switch, SWITCH_FRAMES)
    for name in ("skin2", "rig", "knob2", "switch"):
        check_over_1x(out(name), out(name + "_2x"))


if __name__ == "__main__":
    main()
