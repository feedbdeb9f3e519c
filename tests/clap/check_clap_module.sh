#!/usr/bin/env bash
# Checks the built CLAP plug-in's dynamic interface: it defines exactly one
# symbol, the data object clap_entry, and needs no shared library beyond
# the system's own (the C libraries, X11 and fontconfig).
#
#   check_clap_module.sh path/to/brumhold.clap
set -uo pipefail

module=${1:?usage: check_clap_module.sh MODULE}
failures=0
fail() {
    echo "check_clap_module: $*" >&2
    failures=$((failures + 1))
}

[[ -f $module ]] || { echo "check_clap_module: no module at $module" >&2; exit 1; }
defined=$(nm -D --defined-only "$module") || { echo "check_clap_module: nm cannot read $module" >&2; exit 1; }

found=0
while read -r _ type name; do
    [[ -n ${name:-} ]] || continue
    if [[ ${name%%@*} == clap_entry ]]; then
        [[ $type == D || $type == R ]] || fail "clap_entry has symbol type '$type', expected a data object"
        found=$((found + 1))
    else
        fail "unexpected exported symbol: $type $name"
    fi
done <<<"$defined"
((found == 1)) || fail "clap_entry is defined $found times"

needed=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p')
if grep -Eq '^lib(asan|tsan|ubsan|lsan)\.so' <<<"$needed"; then
    echo "check_clap_module: sanitizer runtime linked; needed libraries not checked"
else
    while read -r library; do
        [[ -n $library ]] || continue
        case $library in
            libc.so.* | libm.so.* | libdl.so.* | libpthread.so.* | librt.so.* | ld-linux*.so.*) ;;
            libX11.so.* | libfontconfig.so.*) ;;
            *) fail "needs $library; only the system's own libraries may be needed" ;;
        esac
    done <<<"$needed"
fi

((failures == 0)) || exit 1
echo "check_clap_module: $module exports clap_entry only"
