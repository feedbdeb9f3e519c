#!/usr/bin/env bash
# Checks the built Windows CLAP plug-in without running it: its machine
# type, that it is a DLL exporting exactly clap_entry under its plain name,
# that it imports from Windows' own libraries only, and that it carries the
# eight panel images, 1x and 2x (type "DATA"), and no link timestamp.
#
#   check_pe_clap.sh OBJDUMP x86-64|i386 path/to/brumhold.clap
set -uo pipefail

objdump=${1:?usage: check_pe_clap.sh OBJDUMP MACHINE MODULE}
machine=${2:?usage: check_pe_clap.sh OBJDUMP MACHINE MODULE}
module=${3:?usage: check_pe_clap.sh OBJDUMP MACHINE MODULE}
failures=0
fail() {
    echo "check_pe_clap: $*" >&2
    failures=$((failures + 1))
}

[[ -f $module ]] || { echo "check_pe_clap: no module at $module" >&2; exit 1; }
if ! header=$("$objdump" -f "$module") || ! details=$("$objdump" -p "$module"); then
    echo "check_pe_clap: $objdump cannot read $module" >&2
    exit 1
fi
grep -q "file format pei-$machine\$" <<<"$header" ||
    fail "not a $machine module: $(sed -n 's/.*file format //p' <<<"$header")"
grep -q '^\s*DLL$' <<<"$details" || fail "not marked as a DLL"

mapfile -t names < <(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$details" |
                     sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p')
[[ ${#names[@]} == 1 && ${names[0]} == clap_entry ]] || fail "exports '${names[*]}', expected clap_entry alone"

while read -r library; do
    [[ -n $library ]] || continue
    case ${library,,} in
        kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | advapi32.dll | ntdll.dll) ;;
        *) fail "imports $library; only Windows' own libraries may be imported" ;;
    esac
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$details")

count=$(sed -n '/The .rsrc Resource Directory section/,/^$/p' <<<"$details" | grep -c 'Leaf:')
((count == 8)) || fail "$count resources, expected the eight panel images"

pe_offset=$(od -An -t u4 -j 60 -N 4 "$module" | tr -d ' ')
stamp=$(od -An -t u4 -j $((pe_offset + 8)) -N 4 "$module" | tr -d ' ')
[[ $stamp == 0 ]] || fail "the link timestamp is $stamp, expected 0"

((failures == 0)) || exit 1
echo "CLAP module exports, imports and resources ok ($machine)"
