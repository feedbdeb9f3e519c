#!/usr/bin/env bash
# The bundle in Debian's Ardour 7 as a user meets it: put in ~/.vst3, noted
# by Ardour at its first start, indexed by its VST 3 scanner, then in a headless session (ardour7-lua, the
# dummy audio backend) added to a track, its parameters listed, two set
# while the transport rolls, the latency change taken, the session saved and
# loaded again, a factory preset chosen from its preset list
# (tests/vst3/ardour/session.lua). Runs in a home folder of its
# own, so the user's Ardour settings and plug-in cache stay as they are.
#
#   ardour_session_test.sh BUNDLE ARDOUR_LIB_DIR ARDOUR_LUA
set -uo pipefail

bundle=${1:?usage: ardour_session_test.sh BUNDLE ARDOUR_LIB_DIR ARDOUR_LUA}
libdir=${2:?usage: ardour_session_test.sh BUNDLE ARDOUR_LIB_DIR ARDOUR_LUA}
lua=${3:?usage: ardour_session_test.sh BUNDLE ARDOUR_LIB_DIR ARDOUR_LUA}
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
mkdir -p "$home/.vst3"
cp -R "$bundle" "$home/.vst3/"

timeout 120 "$lua" "$here/ardour/discover.lua" "$home/discover" >/dev/null 2>&1 ||
    { echo "ardour_session_test: Ardour does not start" >&2; exit 1; }
scan=$(LD_LIBRARY_PATH=$libdir "$libdir/ardour-vst3-scanner" -v "$home/.vst3/brumhold.vst3" 2>&1)
if ! grep -q 'Found Plugin: Brumhold (Guitar Preamp)' <<<"$scan"; then
    echo "ardour_session_test: the scanner does not find the plug-in:" >&2
    echo "$scan" >&2
    exit 1
fi

# shellcheck source=../support/ardour_checks.sh
source "$here/../support/ardour_checks.sh"
ardour_checks "$lua" "$here/ardour/session.lua" "$home/session" "$here/ardour/expected.txt" || exit 1
echo "Ardour scanned, hosted, saved and restored the plug-in"
