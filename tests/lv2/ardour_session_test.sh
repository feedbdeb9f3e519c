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

# shellcheck source=../support/ardour_checks.sh
source "$here/../support/ardour_checks.sh"
ardour_checks "$lua" "$here/ardour/session.lua" "$home/session" "$here/ardour/expected.txt" || exit 1
echo "Ardour hosted, saved and restored the LV2 plug-in and loaded a factory preset"
