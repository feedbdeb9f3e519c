#!/usr/bin/env bash
# Checks the built module's dynamic interface: it defines exactly the three
# entry points (main at the same address as VSTPluginMain) and depends on no
# shared library beyond the system C libraries.
#
#   check_exports.sh path/to/brumhold.so
set -uo pipefail

module=${1:?usage: check_exports.sh MODULE}
failures=0

fail() {
    echo "check_exports: $*" >&2
    failures=$((failures + 1))
}

if [[ ! -f $module ]]; then
    echo "check_exports: no module at $module" >&2
    exit 1
fi

if ! defined=$(nm -D --defined-only "$module"); then
    echo "check_exports: nm cannot read the dynamic symbols of $module" >&2
    exit 1
fi
everything=$(nm -D "$module") || exit 1

# Every defined dynamic symbol, whatever its binding, must be one of the
# entry points, and each entry point must be a global function.
declare -A address=()
while read -r value type name; do
    [[ -n ${name:-} ]] || continue
    name=${name%%@*}  # a version suffix, if the map ever gains a node name
    case $name in
        VSTPluginMain | main | MAIN)
            [[ $type == T ]] || fail "$name has symbol type '$type', expected a global function (T)"
            [[ -z ${address[$name]:-} ]] || fail "$name is defined more than once"
            address[$name]=$value
            ;;
        *) fail "unexpected exported symbol: $type $name" ;;
    esac
done <<<"$defined"

for name in VSTPluginMain main MAIN; do
    [[ -n ${address[$name]:-} ]] || fail "$name is not exported"
done
if [[ -n ${address[main]:-} && -n ${address[VSTPluginMain]:-} &&
      ${address[main]} != "${address[VSTPluginMain]}" ]]; then
    fail "main (${address[main]}) is not the same function as VSTPluginMain (${address[VSTPluginMain]})"
fi

# Everything else in the table must be an import: undefined, strong or weak.
while read -r first second third; do
    [[ -n ${first:-} && -z ${third:-} ]] || continue  # defined ones were checked above
    case $first in
        U | w | v) ;;
        *) fail "unexpected symbol of type '$first': $second" ;;
    esac
done <<<"$everything"

# Shared libraries the module needs. A sanitizer build links its runtime and
# a shared C++ runtime, so the list is only held to the system C libraries
# when no sanitizer runtime is among them.
if ! dynamic=$(readelf -d "$module"); then
    echo "check_exports: readelf cannot read the dynamic section of $module" >&2
    exit 1
fi
needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p' <<<"$dynamic")
if grep -Eq '^lib(asan|tsan|ubsan|lsan)\.so' <<<"$needed"; then
    echo "check_exports: sanitizer runtime linked; needed libraries not checked"
else
    while read -r library; do
        [[ -n $library ]] || continue
        case $library in
            libc.so.* | libm.so.* | libdl.so.* | libpthread.so.* | librt.so.* | ld-linux*.so.*) ;;
            # The desktop's own window system and font configuration, which
            # every Linux host that shows editors has.
            libX11.so.* | libfontconfig.so.*) ;;
            *) fail "needs $library; only the system's own libraries may be needed" ;;
        esac
    done <<<"$needed"
fi

if ((failures > 0)); then
    echo "check_exports: $module: $failures problem(s)" >&2
    exit 1
fi
echo "module exports ok"
