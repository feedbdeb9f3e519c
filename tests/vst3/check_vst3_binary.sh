#!/usr/bin/env bash
# Checks the VST 3 bundle's binary without running it: it sits where hosts
# look (Contents/<architecture>/), exports exactly GetPluginFactory and the
# system's module entry and exit (ModuleEntry and ModuleExit on Linux,
# InitDll and ExitDll on Windows) under plain names, and needs only the
# system's own libraries.
#
#   check_vst3_binary.sh BUNDLE ARCHITECTURE [OBJDUMP]   (OBJDUMP for a Windows binary)
set -uo pipefail

bundle=${1:?usage: check_vst3_binary.sh BUNDLE ARCHITECTURE [OBJDUMP]}
architecture=${2:?usage: check_vst3_binary.sh BUNDLE ARCHITECTURE [OBJDUMP]}
objdump=${3:-}
failures=0
fail() {
    echo "check_vst3_binary: $*" >&2
    failures=$((failures + 1))
}

case $architecture in
    *-win) binary=$bundle/Contents/$architecture/brumhold.vst3; expected="ExitDll GetPluginFactory InitDll" ;;
    *) binary=$bundle/Contents/$architecture/brumhold.so; expected="GetPluginFactory ModuleEntry ModuleExit" ;;
esac
[[ -f $binary ]] || { echo "check_vst3_binary: no binary at $binary" >&2; exit 1; }
others=$(find "$bundle" -type f ! -path "$binary")
[[ -z $others ]] || fail "the bundle holds more than its binary: $others"

if [[ $architecture == *-win ]]; then
    details=$("$objdump" -p "$binary") || { echo "check_vst3_binary: $objdump cannot read $binary" >&2; exit 1; }
    exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$details" |
              sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' | sort | tr '\n' ' ')
    while read -r library; do
        [[ -n $library ]] || continue
        case ${library,,} in
            kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | advapi32.dll | ntdll.dll) ;;
            *) fail "imports $library; only Windows' own libraries may be imported" ;;
        esac
    done < <(sed -n 's/^\s*DLL Name: //p' <<<"$details")
else
    exports=$(nm -D --defined-only "$binary" | awk '$2 == "T" { print $3 } $2 != "T" { print "?" $3 }' | sort | tr '\n' ' ')
    needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p')
    if ! grep -Eq '^lib(asan|tsan|ubsan|lsan)\.so' <<<"$needed"; then
        while read -r library; do
            [[ -n $library ]] || continue
            case $library in
                libc.so.* | libm.so.* | libdl.so.* | libpthread.so.* | librt.so.* | ld-linux*.so.*) ;;
                libX11.so.* | libfontconfig.so.*) ;;
                *) fail "needs $library; only the system's own libraries may be needed" ;;
            esac
        done <<<"$needed"
    fi
fi
[[ $exports == "$expected " ]] || fail "exports '$exports', expected '$expected '"

if ((failures > 0)); then
    echo "check_vst3_binary: $binary: $failures problem(s)" >&2
    exit 1
fi
echo "VST 3 binary ok ($architecture): exports $expected"
