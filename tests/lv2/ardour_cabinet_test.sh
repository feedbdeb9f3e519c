#!/usr/bin/env bash
# The cabinet file in Debian's Ardour 7 (tests/lv2/ardour/cabinet.lua): a
# session whose plug-in state holds the file's path (as a host writes it
# once the file is picked in its generic controls, which needs a person)
# reopens and plays the IR: an IR of one sample at 1/8 lowers the level
# after the plug-in by 18 dB from the User choice without a file. Ardour
# keeps the path when it saves the session again, and reopens that too.
# With the file deleted, the session Ardour saved still plays the IR, from
# the samples the plug-in's state carries beside the path, with no error,
# and still names the file. Runs in a home folder of its own.
#
#   ardour_cabinet_test.sh BUNDLE_FOLDER ARDOUR_LUA
set -uo pipefail

folder=${1:?usage: ardour_cabinet_test.sh BUNDLE_FOLDER ARDOUR_LUA}
lua=${2:?usage: ardour_cabinet_test.sh BUNDLE_FOLDER ARDOUR_LUA}
script=$(cd "$(dirname "$0")" && pwd)/ardour/cabinet.lua
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache LV2_PATH=$folder
session=$home/session ir=$home/ir.wav
failures=0
fail() {
    echo "ardour_cabinet_test: $*" >&2
    failures=$((failures + 1))
}

# Runs a phase; its output in $output, its level in $level.
phase() {
    output=$(timeout 300 "$lua" "$script" "$session" "$1" 2>&1) || { echo "$output" | tail -n 20 >&2; return 1; }
    level=$(awk '/^level / { print $2 }' <<<"$output")
    [[ -n $level ]] || { echo "$output" | tail -n 20 >&2; return 1; }
}
# The plug-in's state Ardour loads: the state folder the session names.
state_file() {
    local dir
    dir=$(grep -o 'state-dir="[^"]*"' "$session/cabinet.ardour" | head -n 1 | cut -d'"' -f2)
    echo "$session"/plugins/*/"$dir"/state.ttl
}
drop() { awk -v a="$dry" -v b="$level" 'BEGIN { printf "%.0f", a - b }'; }

# A mono 16-bit WAV of one sample, 4096 / 32768 = 1/8 (-18 dB).
le() { local v=$1 n=$2; for ((i = 0; i < n; i++)); do printf "\\x$(printf %02x $(((v >> (8 * i)) & 255)))"; done; }
{ printf RIFF; le 38 4; printf 'WAVEfmt '; le 16 4; le 1 2; le 1 2; le 48000 4; le 96000 4; le 2 2; le 16 2
  printf data; le 2 4; le 4096 2; } >"$ir"

phase make || { echo "ardour_cabinet_test: the session could not be made" >&2; exit 1; }
dry=$level
state=$(state_file)
grep -q cabinet_file "$state" && fail "a new session names a cabinet file"
sed -i "s|^\tstate:state \[\$|\tstate:state [\n\t\t<urn:brumhold:preamp:cabinet_file> \"$ir\"^^<http://lv2plug.in/ns/ext/atom#Path> ;|" "$state"
grep -q cabinet_file "$state" || { echo "ardour_cabinet_test: the path could not be written into $state" >&2; exit 1; }

phase play || { echo "ardour_cabinet_test: the session with the file did not play" >&2; exit 1; }
[[ $(drop) == 18 ]] || fail "with the file the level is $level dB, the User choice without it $dry dB (not 18 dB lower)"
grep -q 'urn:brumhold:preamp:cabinet_file' "$(state_file)" || fail "Ardour saved the session again without the path"
grep -q 'ERROR' <<<"$output" && fail "errors while the file played: $(grep ERROR <<<"$output")"

phase play || { echo "ardour_cabinet_test: the session Ardour saved did not play" >&2; exit 1; }
[[ $(drop) == 18 ]] || fail "reopened from Ardour's own save, the level is $level dB, not 18 dB below $dry dB"

rm -f "$ir"
phase play || { echo "ardour_cabinet_test: the session without its file did not play" >&2; exit 1; }
grep -q 'ERROR' <<<"$output" && fail "errors without the file: $(grep ERROR <<<"$output")"
[[ $(drop) == 18 ]] || fail "without the file the level is $level dB, not 18 dB below $dry dB"
grep -q 'urn:brumhold:preamp:cabinet_file' "$(state_file)" || fail "the session saved without its file no longer names it"

if ((failures > 0)); then
    echo "ardour_cabinet_test: $failures failure(s)" >&2
    exit 1
fi
echo "Ardour reopened a session naming the cabinet file and played the IR, kept the path and the samples on saving, and played them with the file deleted"
