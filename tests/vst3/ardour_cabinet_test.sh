#!/usr/bin/env bash
# The player's IR in Debian's Ardour 7, VST 3 (tests/vst3/ardour/cabinet.lua):
# a VST 3 preset file holding the plug-in's state with an IR (the render
# tool's state of the IR file, put in the preset file format) lies where
# Ardour keeps the plug-in's user presets; chosen from Ardour's preset list
# in a session set to the User cabinet, it lowers the level after the
# plug-in by 18 dB (an IR of one sample at 1/8). Ardour saves the state
# with the IR in the session, which, reopened with the IR file deleted,
# plays the same, and saved again still holds it. Runs in a home folder of
# its own.
#
#   ardour_cabinet_test.sh BUNDLE ARDOUR_LIB_DIR ARDOUR_LUA RENDER_TOOL
set -uo pipefail

usage="usage: ardour_cabinet_test.sh BUNDLE ARDOUR_LIB_DIR ARDOUR_LUA RENDER_TOOL"
bundle=${1:?$usage}
libdir=${2:?$usage}
lua=${3:?$usage}
render=${4:?$usage}
script=$(cd "$(dirname "$0")" && pwd)/ardour/cabinet.lua
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
session=$home/session ir=$home/ir.wav
presets="$home/.vst3/presets/ostrik/Brumhold (Guitar Preamp)"
class=4272756D686F6C64565354334B5A3437
failures=0
fail() {
    echo "ardour_cabinet_test: $*" >&2
    failures=$((failures + 1))
}

# Runs a phase; its output in $output, its level in $level.
phase() {
    output=$(timeout 120 "$lua" "$script" "$session" "$@" 2>&1) || { echo "$output" | tail -n 20 >&2; return 1; }
    level=$(awk '/^level / { print $2 }' <<<"$output")
    [[ -n $level ]] || { echo "$output" | tail -n 20 >&2; return 1; }
}
# 18.06 dB (1/8) below the level without the IR, to the meter's 0.01 dB.
lowered() { awk -v a="$dry" -v b="$level" 'BEGIN { d = a - b - 18.06; exit !(d > -0.03 && d < 0.03) }'; }
# The plug-in's state in the session file, as hex: Ardour keeps it as a
# preset file's bytes in base64.
saved_state() {
    sed -n '/type="vst3"/,/<\/Processor>/p' "$session/cabinet.ardour" |
        sed -n '/<chunk>/,/<\/chunk>/p' | sed 's|</\?chunk>||g' | tr -d ' \t\n' | base64 -d 2>/dev/null | xxd -p |
        tr -d '\n'
}
le() { local v=$1 n=$2; for ((i = 0; i < n; i++)); do printf "\\x$(printf %02x $(((v >> (8 * i)) & 255)))"; done; }

# A mono 16-bit WAV of one sample, 4096 / 32768 = 1/8 (-18 dB).
{ printf RIFF; le 38 4; printf 'WAVEfmt '; le 16 4; le 1 2; le 1 2; le 48000 4; le 96000 4; le 2 2; le 16 2
  printf data; le 2 4; le 4096 2; } >"$ir"
# The state with the IR: the chunk of the render tool's program file (after
# its 60-byte header), the 260-byte settings then the IR's record.
"$render" -q --save-preset "$home/ir.fxp" --cabinet "$ir" -p "Cabinet Normalize=Off" ||
    { echo "ardour_cabinet_test: the render tool wrote no preset" >&2; exit 1; }
tail -c +61 "$home/ir.fxp" >"$home/state"
size=$(stat -c %s "$home/state")
((size > 260)) || { echo "ardour_cabinet_test: the render tool's preset holds no IR" >&2; exit 1; }
record=$(tail -c +261 "$home/state" | xxd -p | tr -d '\n')
# The preset file: header (tag, version, class ID, where the chunk list
# is), the component state, the list naming it.
mkdir -p "$presets"
{ printf VST3; le 1 4; printf %s "$class"; le $((48 + size)) 8; cat "$home/state"
  printf List; le 1 4; printf Comp; le 48 8; le "$size" 8; } >"$presets/Own IR.vstpreset"

mkdir -p "$home/.vst3"
cp -R "$bundle" "$home/.vst3/"
timeout 120 "$lua" "$(dirname "$script")/discover.lua" "$home/discover" >/dev/null 2>&1 ||
    { echo "ardour_cabinet_test: Ardour does not start" >&2; exit 1; }
LD_LIBRARY_PATH=$libdir "$libdir/ardour-vst3-scanner" "$home/.vst3/$(basename "$bundle")" >/dev/null 2>&1 ||
    { echo "ardour_cabinet_test: Ardour's scanner does not index the plug-in" >&2; exit 1; }

phase make || { echo "ardour_cabinet_test: the session could not be made" >&2; exit 1; }
phase play || { echo "ardour_cabinet_test: the session without an IR did not play" >&2; exit 1; }
dry=$level
state=$(saved_state)
[[ $state == 56535433* ]] || fail "no plug-in state in the session file Ardour saved"
[[ $state == *434162520100* ]] && fail "a session without an IR saved a record"

phase preset "Own IR" || { echo "ardour_cabinet_test: the preset did not load" >&2; exit 1; }
lowered || fail "with the preset the level is $level dB, without the IR $dry dB (not 18 dB lower)"
[[ $(saved_state) == *"$record"* ]] || fail "Ardour saved the session after the preset without the IR"
grep -q 'ERROR' <<<"$output" && fail "errors while the preset loaded: $(grep ERROR <<<"$output")"

rm -f "$ir" "$home/ir.fxp" "$home/state"
phase play || { echo "ardour_cabinet_test: the session without its IR file did not play" >&2; exit 1; }
grep -q 'ERROR' <<<"$output" && fail "errors without the IR file: $(grep ERROR <<<"$output")"
lowered || fail "reopened without the IR file, the level is $level dB, not 18 dB below $dry dB"
[[ $(saved_state) == *"$record"* ]] || fail "the session saved again without the IR file lost the IR"

phase play || { echo "ardour_cabinet_test: the session Ardour saved again did not play" >&2; exit 1; }
lowered || fail "reopened from Ardour's second save, the level is $level dB, not 18 dB below $dry dB"

if ((failures > 0)); then
    echo "ardour_cabinet_test: $failures failure(s)" >&2
    exit 1
fi
echo "Ardour played the IR from a VST 3 preset, kept it in the session, and played it with the file deleted"
