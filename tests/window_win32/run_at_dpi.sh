#!/usr/bin/env bash
# Runs a Windows test program under Wine once per desktop density. The
# density is a setting of the Wine prefix (the desktop's LogPixels, read when
# a program starts), so the runs use a copy of the tree's prefix, which keeps
# its own setting; the copy is removed afterwards.
#
#   run_at_dpi.sh WINE_RUN PREFIX COPY PROGRAM.exe DPI=SCALE...
#
# WINE_RUN is tools/wine-run.sh; each program run is told the scale it should
# find in BRUMHOLD_EXPECTED_SCALE.
set -euo pipefail

wine_run=${1:?usage: run_at_dpi.sh WINE_RUN PREFIX COPY PROGRAM DPI=SCALE...}
prefix=${2:?} copy=${3:?} program=${4:?}
shift 4

remove_copy() {
    "$wine_run" "$copy" --stop
    rm -rf "$copy" "$copy.lock" "$copy.log"
}
"$wine_run" "$prefix" --init
remove_copy
trap remove_copy EXIT
cp -a "$prefix" "$copy"

status=0
for setting in "$@"; do
    dpi=${setting%%=*}
    scale=${setting#*=}
    echo "--- LogPixels $dpi: scale $scale"
    "$wine_run" "$copy" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    BRUMHOLD_EXPECTED_SCALE=$scale "$wine_run" "$copy" "$program" || status=1
done
exit "$status"
