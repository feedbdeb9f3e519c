#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build tree's own,
# creating the prefix on first use. The Windows trees of tools/test.sh run
# their tests through this (CMake's cross-compiling emulator).
#
#   wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
#   wine-run.sh PREFIX --init    only makes sure the prefix exists
#   wine-run.sh PREFIX --stop    ends the prefix's Wine server and its processes
set -euo pipefail

prefix=${1:?usage: wine-run.sh PREFIX PROGRAM [ARGUMENTS...]}
shift
wine=
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
    if [[ -n $candidate && -x $candidate ]]; then
        wine=$candidate
        break
    fi
done
if [[ -z $wine ]]; then
    echo "wine-run.sh: no wine64 found (tools/setup.sh installs it)" >&2
    exit 127
fi

# The machine a Windows program is built for: the 16 bits after "PE\0\0",
# whose offset the DOS header holds at 0x3c. 14c is i386.
pe_machine() {
    local offset
    offset=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') || return 0
    [[ -n $offset ]] || return 0
    od -An -tx2 -j$((offset + 4)) -N2 "$1" 2>/dev/null | tr -d ' '
}

# i386 programs run in the same 64-bit prefix through the 32-bit loader
# (wine32:i386), the way a 64-bit Windows runs them.
if [[ ${1:-} != --* && -f ${1:-} && $(pe_machine "$1") == 014c ]]; then
    wine=/usr/lib/wine/wine
    if [[ ! -x $wine ]]; then
        echo "wine-run.sh: $1 is an i386 program and Wine's 32-bit loader is missing (tools/setup.sh installs wine32:i386)" >&2
        exit 127
    fi
fi

export WINEPREFIX=$prefix
if [[ ${1:-} == --stop ]]; then
    server=$(dirname "$wine")/wineserver
    [[ -x $server ]] || server=$(command -v wineserver || echo wineserver)
    [[ ! -d $prefix ]] || "$server" -k 2>/dev/null || true
    exit 0
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win64
# No desktop integration, and no offer to install Mono or Gecko.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

# The prefix is ready once wineboot has returned (the registry files follow
# when the server saves them).
ready=$prefix/.prefix-ready
if [[ ! -f $ready ]]; then
    mkdir -p "$prefix"
    (flock 9
     # Windows live on one virtual desktop: no window manager to wait for
     # when top-level windows come and go.
     if [[ ! -f $ready ]] && "$wine" wineboot --init >"$prefix.log" 2>&1 &&
        "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >>"$prefix.log" 2>&1 &&
        "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >>"$prefix.log" 2>&1; then
         touch "$ready"
     fi
    ) 9>"$prefix.lock"
    if [[ ! -f $ready ]]; then
        echo "wine-run.sh: could not create the Wine prefix $prefix (see $prefix.log)" >&2
        exit 1
    fi
fi

[[ ${1:-} != --init ]] || exit 0
exec "$wine" "$@"
