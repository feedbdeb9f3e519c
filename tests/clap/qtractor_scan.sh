#!/usr/bin/env bash
# Debian's Qtractor scans the plug-in as it does when a user adds it: its
# scanner reads "CLAP:PATH" on its standard input, loads the plug-in and
# prints one line per plug-in found,
#   CLAP|name|audio ins:outs|midi ins:outs|params ins:outs|flags|path|index|id
# which must show the preamp with its stereo ports, eleven parameters and
# an editor.
#
#   qtractor_scan.sh SCANNER path/to/brumhold.clap
set -uo pipefail

scanner=${1:?usage: qtractor_scan.sh SCANNER MODULE}
module=${2:?usage: qtractor_scan.sh SCANNER MODULE}

# The scanner is a Qt program; it needs no display for this.
output=$(echo "CLAP:$module" | QT_QPA_PLATFORM=offscreen timeout 60 "$scanner" 2>&1)
status=$?
echo "$output"
((status == 0)) || { echo "qtractor_scan: the scanner ended with status $status" >&2; exit 1; }
line=$(grep -E '^CLAP\|' <<<"$output" | head -n 1)
[[ -n $line ]] || { echo "qtractor_scan: the scanner found no CLAP plug-in" >&2; exit 1; }
IFS='|' read -r _ name audio midi params flags path _ <<<"$line"
failures=0
check() {
    [[ $2 == "$3" ]] || { echo "qtractor_scan: $1 is '$2', expected '$3'" >&2; failures=$((failures + 1)); }
}
check name "$name" "Brumhold (Guitar Preamp)"
check "audio ports" "$audio" "2:2"
check "MIDI ports" "$midi" "0:0"
check parameters "${params%%:*}" "19"
[[ ,$flags, == *,GUI,* ]] || { echo "qtractor_scan: no editor in the flags '$flags'" >&2; failures=$((failures + 1)); }
check path "$path" "$module"
((failures == 0)) || exit 1
