#!/usr/bin/env bash
# Regenerates the factory presets in presets/ with the render tool, from the
# settings below. Builds the tool first.
#
#   tools/make_presets.sh [BUILD_DIR]     (default build/default)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/default}

if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target brumhold brumhold-render
tool=$build/brumhold-render
mkdir -p "$root/presets"

preset() {
    local name=$1 title=$2
    shift 2
    local settings=()
    for setting in "$@"; do settings+=(-p "$setting"); done
    "$tool" --force --save-preset "$root/presets/$name.fxp" --name "$title" "${settings[@]}"
    echo "presets/$name.fxp"
}

# Clean: little drive through the fewest stages, a lower high-pass that
# keeps the body, a touch of treble, and the level brought well up to make
# up for the low gain.
preset clean Clean \
    "Gain=@0.18" "Stages=@5" "Input HP Cutoff=@30" \
    "Bass=@0.55" "Midddle=@0.5" "Treble=@0.6" "Output=+18dB" "Oversample=8x"

# Crunch: middle drive through nine stages, the tone stack near the middle,
# the level matched to the clean sound.
preset crunch Crunch \
    "Gain=@0.5" "Stages=@9" "Input HP Cutoff=@50" \
    "Bass=@0.5" "Midddle=@0.55" "Treble=@0.55" "Output=+6dB" "Oversample=8x"

# Lead: full drive through all ten stages, more middle, and a slightly
# higher high-pass to keep the low end tight; the level matched as well.
preset lead Lead \
    "Gain=@1" "Stages=@10" "Input HP Cutoff=@55" \
    "Bass=@0.45" "Midddle=@0.7" "Treble=@0.5" "Output=+5dB" "Oversample=8x"
