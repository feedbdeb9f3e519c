#!/usr/bin/env bash
# Regenerates the factory library in presets/ with the render tool, from the
# settings below: one .fxp per preset and presets/library.txt, the browsing
# order (clean to high gain) that every build embeds. Builds the tool first.
# Then prints the voicing figures the levels below were set by
# (brumhold-voicing): every preset's integrated loudness on the synthesised
# DI phrases at the nominal DI level and around it, and its peaks.
#
#   tools/make_presets.sh [BUILD_DIR]     (default build/default)
#
# Every preset runs at 8x, Standard quality. Output is set per preset so
# that, with the DI at the nominal level (peaks at -6 dBFS), every preset's
# integrated loudness lands near -30.5 LUFS (-31.5 on the palm mutes):
# stepping through the library stays even, and a DI 6 dB hotter still peaks
# 6 dB below the 0.99 ceiling (the clean presets, which round off nothing,
# set how loud the library can be).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/default}

if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target brumhold brumhold-render brumhold-voicing
tool=$build/brumhold-render
mkdir -p "$root/presets"
order=()

preset() {
    local name=$1 title=$2
    shift 2
    local settings=()
    for setting in "$@"; do settings+=(-p "$setting"); done
    "$tool" --force --save-preset "$root/presets/$name.fxp" --name "$title" \
        "${settings[@]}" -p "Oversample=8x" -p "Quality=Standard" -p "Stereo=OFF"
    order+=("$name")
}

# Glass Clean: the least drive through the fewest stages, the low end kept,
# the middle scooped a little and the treble open for sparkle.
preset glass_clean "Glass Clean" \
    "Gain=@0.14" "Stages=@5" "Input HP Cutoff=@22" "Input HP Resonance=@0" \
    "Bass=@0.5" "Midddle=@0.35" "Treble=@0.8" "Output=@7"

# Jazz Clean: a round, dark clean; the treble well down.
preset jazz_clean "Jazz Clean" \
    "Gain=@0.17" "Stages=@5" "Input HP Cutoff=@14" "Input HP Resonance=@0" \
    "Bass=@0.65" "Midddle=@0.55" "Treble=@0.15" "Output=@10.5"

# Clean: a little drive, a lower high-pass that keeps the body, a touch of
# treble.
preset clean "Clean" \
    "Gain=@0.18" "Stages=@5" "Input HP Cutoff=@30" "Input HP Resonance=@0" \
    "Bass=@0.55" "Midddle=@0.5" "Treble=@0.6" "Output=@6"

# Edge of Breakup: six stages just starting to round the peaks off, warm
# and round: the middle forward, the treble held back.
preset edge_of_breakup "Edge of Breakup" \
    "Gain=@0.3" "Stages=@6" "Input HP Cutoff=@26" "Input HP Resonance=@1" \
    "Bass=@0.4" "Midddle=@0.75" "Treble=@0.35" "Output=@-2"

# Blues Drive: a vocal drive through eight stages, the middle and the
# presence up.
preset blues_drive "Blues Drive" \
    "Gain=@0.45" "Stages=@8" "Input HP Cutoff=@36" "Input HP Resonance=@3" \
    "Bass=@0.45" "Midddle=@0.65" "Treble=@0.55" "Output=@-16"

# Crunch: middle drive through nine stages, the tone stack near the middle.
preset crunch "Crunch" \
    "Gain=@0.5" "Stages=@9" "Input HP Cutoff=@50" "Input HP Resonance=@0" \
    "Bass=@0.5" "Midddle=@0.55" "Treble=@0.55" "Output=@-18.5"

# Classic Crunch: eight stages, brighter, a fuller low end.
preset classic_crunch "Classic Crunch" \
    "Gain=@0.62" "Stages=@8" "Input HP Cutoff=@40" "Input HP Resonance=@2" \
    "Bass=@0.6" "Midddle=@0.45" "Treble=@0.7" "Output=@-18.5"

# Tight Rhythm: a high-pass with a resonant bump for a tight, punchy low
# end, the middle pulled back.
preset tight_rhythm "Tight Rhythm" \
    "Gain=@0.78" "Stages=@9" "Input HP Cutoff=@56" "Input HP Resonance=@6" \
    "Bass=@0.6" "Midddle=@0.3" "Treble=@0.6" "Output=@-17.5"

# Singing Lead: nine stages, a strong middle, soft treble, for sustain.
preset singing_lead "Singing Lead" \
    "Gain=@0.88" "Stages=@9" "Input HP Cutoff=@44" "Input HP Resonance=@2" \
    "Bass=@0.5" "Midddle=@0.85" "Treble=@0.4" "Output=@-16.5"

# Lead: full drive through all ten stages, more middle, a slightly higher
# high-pass to keep the low end tight.
preset lead "Lead" \
    "Gain=@1" "Stages=@10" "Input HP Cutoff=@55" "Input HP Resonance=@0" \
    "Bass=@0.45" "Midddle=@0.7" "Treble=@0.5" "Output=@-16.5"

# Dark Fuzz: full drive through seven stages with the whole low end let in
# and the treble rolled off: thick and woolly.
preset dark_fuzz "Dark Fuzz" \
    "Gain=@1" "Stages=@7" "Input HP Cutoff=@16" "Input HP Resonance=@0" \
    "Bass=@0.75" "Midddle=@0.5" "Treble=@0.15" "Output=@-11.5"

# High Gain: ten stages, a resonant high-pass for a tight attack, bright.
preset high_gain "High Gain" \
    "Gain=@1" "Stages=@10" "Input HP Cutoff=@62" "Input HP Resonance=@6" \
    "Bass=@0.55" "Midddle=@0.4" "Treble=@0.7" "Output=@-18"

# Modern Metal: the most drive, a deep middle scoop, the high-pass high and
# resonant for a hard, tight low end.
preset modern_metal "Modern Metal" \
    "Gain=@1" "Stages=@10" "Input HP Cutoff=@68" "Input HP Resonance=@10" \
    "Bass=@0.7" "Midddle=@0.15" "Treble=@0.75" "Output=@-18.5"

printf '%s\n' "${order[@]}" >"$root/presets/library.txt"
echo "presets/library.txt: ${#order[@]} presets"

"$build/brumhold-voicing" "$root/presets"
