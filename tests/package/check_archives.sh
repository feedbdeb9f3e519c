#!/usr/bin/env bash
# Checks the archives tools/package.sh made: each unpacks to its module(s)
# (the Linux x86-64 one also to an LV2 bundle that lv2info reads; each to
# brumhold.clap, which Qtractor's scanner loads on Linux x86-64 and which is
# an i386 DLL in the Windows i386 archive; each to a VST 3 bundle with its
# system's binary), the factory presets, the README and docs/, and its module loads
# and reports the version in the archive's name (vendor version major x 1000
# + minor x 100 + patch). Modules load through the host library's report
# tool of their tree: the Linux i386 one natively or else under qemu-i386,
# the Windows ones under Wine (the i386 one where tools/i386-run.sh runs
# i386 programs).
# Prints one line per archive, "archive NAME: ok" or "archive NAME: FAILED ...".
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
dist=${BRUMHOLD_DIST_DIR:-$root/dist}
status=0

fail() {
    echo "archive $1: FAILED $2"
    status=1
}

expected_vendor_version() {
    local major minor patch
    IFS=. read -r major minor patch <<<"$1"
    echo $((major * 1000 + minor * 100 + patch))
}

# Reports a module through the report tool; prints the vendor version.
reported_version() {
    local platform=$1 module=$2 report
    report=$(mktemp)
    case $platform in
        linux-x86_64) "$root/build/default/brumhold-report" "$module" "$report" >/dev/null 2>&1 ;;
        linux-i386) "$root/build/linux32/brumhold-report" "$module" "$report" >/dev/null 2>&1 ||
                    qemu-i386 "$root/build/linux32/brumhold-report" "$module" "$report" >/dev/null 2>&1 ;;
        windows-x86_64) xvfb-run -a "$root/tools/wine-run.sh" "$root/build/win64/wineprefix" \
                            "$root/build/win64/brumhold-report.exe" "$module" "$report" >/dev/null 2>&1
                        "$root/tools/wine-run.sh" "$root/build/win64/wineprefix" --stop ;;
        windows-i386) "$root/tools/i386-run.sh" wine xvfb-run -a "$root/tools/wine-run.sh" "$root/build/win32/wineprefix" \
                          "$root/build/win32/brumhold-report.exe" "$module" "$report" >/dev/null 2>&1
                      "$root/tools/wine-run.sh" "$root/build/win32/wineprefix" --stop ;;
    esac
    sed -n 's/^vendor version: //p' "$report" | tr -d '\r'
    rm -f "$report"
}

# Debian's Qtractor, whose scanner loads the CLAP plug-in as a real host does.
qtractor_scan=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan

shopt -s nullglob
archives=("$dist"/brumhold-*.tar.gz "$dist"/brumhold-*.zip)
((${#archives[@]} > 0)) || { echo "archive none: FAILED no archives in $dist"; exit 1; }
for archive in "${archives[@]}"; do
    name=$(basename "$archive")
    name=${name%.tar.gz}
    name=${name%.zip}
    version=$(sed -E 's/^brumhold-([0-9]+\.[0-9]+\.[0-9]+)-.*/\1/' <<<"$name")
    platform=${name#brumhold-"$version"-}
    unpacked=$(mktemp -d)
    (cd "$unpacked" && cmake -E tar xf "$archive") || { fail "$name" "does not unpack"; continue; }
    top=$unpacked/$name
    case $platform in
        windows-*) module=$top/brumhold.dll ;;
        *) module=$top/brumhold.so ;;
    esac
    missing=""
    for file in "$module" "$top/README.md" "$top/docs/manual.md" "$top/presets/clean.fxp" "$top/presets/crunch.fxp" "$top/presets/lead.fxp"; do
        [[ -f $file ]] || missing+=" ${file#"$unpacked"/}"
    done
    [[ $platform != linux-x86_64 || -f $top/brumhold.lv2/manifest.ttl ]] || missing+=" brumhold.lv2"
    [[ -f $top/brumhold.clap ]] || missing+=" brumhold.clap"
    # The VST 3 bundle, with the binary for the archive's system.
    case $platform in
        linux-x86_64) vst3=brumhold.vst3/Contents/x86_64-linux/brumhold.so ;;
        linux-i386) vst3=brumhold.vst3/Contents/i386-linux/brumhold.so ;;
        windows-x86_64) vst3=brumhold.vst3/Contents/x86_64-win/brumhold.vst3 ;;
        windows-i386) vst3=brumhold.vst3/Contents/x86-win/brumhold.vst3 ;;
    esac
    [[ -f $top/$vst3 ]] || missing+=" $vst3"
    # Whole outputs are matched: a reader that stops at its first match cuts
    # the writer off, and pipefail counts that as a failure.
    if [[ -n $missing ]]; then
        fail "$name" "missing:$missing"
    elif [[ $platform == linux-x86_64 ]] &&
        [[ $(LV2_PATH=$top lv2info urn:brumhold:preamp 2>/dev/null) != *'Brumhold (Guitar Preamp)'* ]]; then
        fail "$name" "its LV2 bundle does not load in lv2info"
    elif [[ $platform == linux-x86_64 && -x $qtractor_scan ]] &&
        [[ $(echo "CLAP:$top/brumhold.clap" | QT_QPA_PLATFORM=offscreen "$qtractor_scan" 2>/dev/null) != *'CLAP|Brumhold (Guitar Preamp)|2:2|'* ]]; then
        fail "$name" "its CLAP plug-in does not load in Qtractor's scanner"
    elif [[ $platform == windows-i386 ]] && ! [[ $(file -b "$top/brumhold.clap") =~ PE32\ executable\ \(DLL\).*Intel\ 80386 ]]; then
        fail "$name" "its CLAP plug-in is not an i386 DLL: $(file -b "$top/brumhold.clap")"
    elif [[ $platform == windows-i386 ]] && ! [[ $(file -b "$module") =~ PE32\ executable\ \(DLL\).*Intel\ 80386 ]]; then
        fail "$name" "not an i386 DLL: $(file -b "$module")"
    else
        reported=$(reported_version "$platform" "$module")
        if [[ $reported == "$(expected_vendor_version "$version")" ]]; then
            echo "archive $name: ok (reports $reported)"
        else
            fail "$name" "reports vendor version '${reported}', the name says $version"
        fi
    fi
    rm -rf "$unpacked"
done
exit $status
