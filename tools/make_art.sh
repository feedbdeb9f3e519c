#!/usr/bin/env bash
# Rebuilds the panel artwork: res/skin2.png, res/knob2.png, res/switch.png and
# res/rig.png and their 2x variants (res/skin2_2x.png, res/knob2_2x.png,
# res/switch_2x.png, res/rig_2x.png) from res/src/make_art.py. Installs rsvg-convert (Debian
# package librsvg2-bin) first when it is missing. The build itself never runs
# this; the PNGs are committed.
#
#   tools/make_art.sh                     write the PNGs into res/
#   tools/make_art.sh --svg-dir DIR       also keep the generated SVGs in DIR
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if ! command -v rsvg-convert >/dev/null 2>&1; then
    apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
    if ((EUID != 0)); then
        command -v sudo >/dev/null 2>&1 || {
            echo "tools/make_art.sh: need root or sudo to install librsvg2-bin" >&2
            exit 1
        }
        apt=(sudo "${apt[@]}")
    fi
    echo "installing: librsvg2-bin"
    "${apt[@]}" update
    "${apt[@]}" install -y --no-install-recommends librsvg2-bin
fi

exec python3 "$root/res/src/make_art.py" "$@"
