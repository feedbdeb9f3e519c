#!/usr/bin/env bash
# The LV2 bundle in Debian's Ardour 7 as a user meets it: in a headless
# session (ardour7-lua, the dummy audio backend) added to a track, three
# controls set while the transport rolls, the latency change taken, a
# factory preset listed, the session saved and loaded again, a factory
# preset loaded (tests/lv2/ardour/session.lua). Runs in a home folder of its
# own, so the user's Ardour settings stay as they are.
#
#   ardour_session_test.sh BUNDLE_FOLDER ARDOUR_LUA
set -uo pipefail

folder=${1:?usage: ardour_session_test.sh BUNDLE_FOLDER ARDOUR_LUA}
lua=${2:?usage: ardour_session_test.sh BUNDLE_FOLDER ARDOUR_LUA}
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache LV2_PATH=$folder

output=$(timeout 300 "$lua" "$here/ardour/session.lua" "$home/session" 2>&1)
status=$?
checks=$(grep '^check ' <<<"$output")
if ((status != 0)) || [[ $checks != "$(cat "$here/ardour/expected.txt")" ]]; then
    echo "ardour_session_test: the session did not go as expected (status $status):" >&2
    diff <(cat "$here/ardour/expected.txt") <(echo "$checks") >&2
    echo "$output" | tail -n 20 >&2
    exit 1
fi
echo "Ardour hosted, saved and restored the LV2 plug-in and loaded a factory preset"
