#!/usr/bin/env bash
# Checks a built Windows module without running it: its machine type, that
# it exports exactly VSTPluginMain, main (at the same address) and MAIN under
# undecorated names, that it imports from Windows' own libraries only, that
# it carries the four panel images as resources of type "DATA" numbered 0
# to 3 and their 2x variants numbered 1000 to 1003, and that no
# link timestamp was written into it.
#
#   check_pe_module.sh OBJDUMP x86-64|i386 path/to/brumhold.dll
set -uo pipefail

objdump=${1:?usage: check_pe_module.sh OBJDUMP MACHINE MODULE}
machine=${2:?usage: check_pe_module.sh OBJDUMP MACHINE MODULE}
module=${3:?usage: check_pe_module.sh OBJDUMP MACHINE MODULE}
res=$(dirname "$0")/../../res
declare -A images=([0]=$res/skin2.png [1]=$res/knob2.png [2]=$res/switch.png [3]=$res/rig.png
                   [1000]=$res/skin2_2x.png [1001]=$res/knob2_2x.png [1002]=$res/switch_2x.png
                   [1003]=$res/rig_2x.png)
failures=0

fail() {
    echo "check_pe_module: $*" >&2
    failures=$((failures + 1))
}

if [[ ! -f $module ]]; then
    echo "check_pe_module: no module at $module" >&2
    exit 1
fi
if ! header=$("$objdump" -f "$module") || ! details=$("$objdump" -p "$module"); then
    echo "check_pe_module: $objdump cannot read $module" >&2
    exit 1
fi

# Machine type.
grep -q "file format pei-$machine\$" <<<"$header" ||
    fail "not a $machine module: $(sed -n 's/.*file format //p' <<<"$header")"
grep -q '^\s*DLL$' <<<"$details" || fail "not marked as a DLL"

# Exports: the address table by index, then the names pointing into it.
declare -A rva=()
mapfile -t addresses < <(sed -n '/^Export Address Table -- Ordinal Base/,/^$/p' <<<"$details" |
                         sed -n 's/^\s*\[ *\([0-9]*\)\] +base\[ *[0-9]*\] *\([0-9a-f]*\) Export RVA$/\1 \2/p')
declare -A address_at=()
for entry in "${addresses[@]}"; do address_at[${entry% *}]=${entry#* }; done
count=0
while read -r index name; do
    [[ -n ${name:-} ]] || continue
    count=$((count + 1))
    case $name in
        VSTPluginMain | main | MAIN) rva[$name]=${address_at[$index]:-} ;;
        *) fail "unexpected export: $name" ;;
    esac
done < <(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$details" |
         sed -n 's/^\s*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p')
for name in VSTPluginMain main MAIN; do
    [[ -n ${rva[$name]:-} ]] || fail "$name is not exported under its plain name"
done
((count == 3)) || fail "exports $count names, expected 3"
((${#addresses[@]} == 2 || ${#addresses[@]} == 3)) || fail "${#addresses[@]} exported addresses"
if [[ -n ${rva[main]:-} && ${rva[main]:-} != "${rva[VSTPluginMain]:-}" ]]; then
    fail "main (${rva[main]}) is not the same function as VSTPluginMain (${rva[VSTPluginMain]:-})"
fi
if [[ -n ${rva[MAIN]:-} && ${rva[MAIN]} == "${rva[VSTPluginMain]:-}" ]]; then
    fail "MAIN is an alias; it is meant to be a function of its own"
fi

# Imports: Windows' own libraries only, none of the compiler's runtime DLLs.
while read -r library; do
    [[ -n $library ]] || continue
    case ${library,,} in
        kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | advapi32.dll | ntdll.dll) ;;
        *) fail "imports $library; only Windows' own libraries may be imported" ;;
    esac
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$details")

# Resources of type "DATA": numbers 0 to 3 and 1000 to 1003 with the
# images' sizes.
declare -A resource_size=()
in_data=0
id=
while IFS= read -r line; do
    if [[ $line =~ ^[0-9a-f]+\ {3}Entry:\  ]]; then  # a type
        [[ $line == *": DATA, Value:"* ]] && in_data=1 || in_data=0
    elif ((in_data)) && [[ $line =~ ^[0-9a-f]+\ {5}Entry:\ ID:\ (0x)?([0-9a-fA-F]+), ]]; then  # a number
        id=$((16#${BASH_REMATCH[2]}))
    elif ((in_data)) && [[ -n $id && $line =~ Leaf:.*Size:\ 0x([0-9a-fA-F]+), ]]; then
        resource_size[$id]=$((16#${BASH_REMATCH[1]}))
    fi
done < <(sed -n '/The .rsrc Resource Directory section/,/^$/p' <<<"$details")
for number in 0 1 2 3 1000 1001 1002 1003; do
    image=${images[$number]}
    expected=$(stat -c %s "$image" 2>/dev/null || echo missing)
    if [[ -z ${resource_size[$number]:-} ]]; then
        fail "no resource of type DATA numbered $number"
    elif [[ ${resource_size[$number]} != "$expected" ]]; then
        fail "DATA resource $number has ${resource_size[$number]} bytes; $(basename "$image") has $expected"
    fi
done
((${#resource_size[@]} == ${#images[@]})) || fail "${#resource_size[@]} DATA resources, expected ${#images[@]}"

# Reproducible: the COFF header's timestamp is zero.
pe_offset=$(od -An -t u4 -j 60 -N 4 "$module" | tr -d ' ')
stamp=$(od -An -t u4 -j $((pe_offset + 8)) -N 4 "$module" | tr -d ' ')
[[ $stamp == 0 ]] || fail "the link timestamp is $stamp, expected 0"

if ((failures > 0)); then
    echo "check_pe_module: $module: $failures problem(s)" >&2
    exit 1
fi
echo "module exports, imports and resources ok ($machine)"
