#!/usr/bin/env bash
# The per-user install as a newcomer meets it: tools/install.sh into a fresh
# home, with nothing set but HOME and a plain PATH. Then Debian's hosts find
# the plug-ins where they look by default: lv2ls the LV2 bundle, Ardour 7 the
# LV2 and VST 3 plug-ins (its first start notes the VST 3 bundle for its
# scanner, which indexes it). Ardour scans no VST 2 folder in the home:
# with ~/.vst added to its Linux VST2 path, as the install says, it notes
# and indexes the VST 2 module too. Qtractor's scanner loads the CLAP
# plug-in from ~/.clap; the programs run from ~/.local/bin, the render tool
# with the installed module and a factory preset file. Uninstalling removes
# all of it and keeps the user's own presets and settings.
#
#   install_test.sh SOURCE_DIR BUILD_DIR ARDOUR_LIB_DIR ARDOUR_LUA QTRACTOR_SCANNER
set -uo pipefail

usage="usage: install_test.sh SOURCE_DIR BUILD_DIR ARDOUR_LIB_DIR ARDOUR_LUA QTRACTOR_SCANNER"
src=${1:?$usage}
build=${2:?$usage}
libdir=${3:?$usage}
lua=${4:?$usage}
qtractor=${5:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
failures=0
fail() {
    echo "install_test: $*" >&2
    failures=$((failures + 1))
}
# A new login's environment: no plug-in paths, no XDG folders.
run() { env -i HOME="$home" PATH="$home/.local/bin:/usr/bin:/bin" "$@"; }

if ! run "$src/tools/install.sh" --from "$build" >"$home/install.log" 2>&1; then
    cat "$home/install.log" >&2
    echo "install_test: tools/install.sh failed" >&2
    exit 1
fi
installed=("$home/.vst/brumhold.so" "$home/.vst3/brumhold.vst3/Contents/x86_64-linux/brumhold.so"
           "$home/.lv2/brumhold.lv2/manifest.ttl" "$home/.clap/brumhold.clap"
           "$home/.local/bin/brumhold-render" "$home/.local/bin/brumhold-standalone"
           "$home/.local/share/brumhold/factory-presets/lead.fxp")
for path in "${installed[@]}"; do [[ -e $path ]] || fail "$path is not installed"; done
grep -q "add $home/.vst to its Linux VST2 path" "$home/install.log" ||
    fail "the install does not say how Ardour finds the VST 2 module: $(cat "$home/install.log")"

# LV2: found with LV2_PATH unset.
run lv2ls | grep -qx 'urn:brumhold:preamp' || fail "lv2ls does not list the plug-in from ~/.lv2"

# The programs by name, the render tool with the module and a preset file it was installed with.
info=$(run brumhold-render --info --preset "$home/.local/share/brumhold/factory-presets/lead.fxp" 2>&1) ||
    fail "brumhold-render --info fails: $info"
grep -qx "Module: *$home/.vst/brumhold.so" <<<"$info" || fail "brumhold-render does not use ~/.vst/brumhold.so: $info"
run brumhold-standalone --help >/dev/null 2>&1 || fail "brumhold-standalone does not run from ~/.local/bin"

# Ardour: what it finds on its first start, in its own default folders.
ardour() { run "$@" 2>&1; }
ardour_start() { ardour timeout 120 "$lua" "$here/ardour_plugins.lua" "$home/session-$1"; }
noted() { grep -o "type=\"$1\" path=\"$home/[^\"]*\"" "$home/.config/ardour7/plugin_metadata/scan_log" | sed 's/.*path="//;s/"$//'; }
first=$(ardour_start 1)
grep -qx "plugin LV2 /NOPATH" <<<"$first" || fail "Ardour does not find the LV2 plug-in: $first"
[[ $(noted VST3) == "$home/.vst3/brumhold.vst3" ]] || fail "Ardour does not note ~/.vst3/brumhold.vst3: $(noted VST3)"
[[ -z $(noted LXVST) ]] || fail "Ardour now scans a VST 2 folder in the home: $(noted LXVST); the install's note is out of date"
lxvst=$(sed -n 's/^lxvst-path //p' <<<"$first")
[[ -n $lxvst && :$lxvst: != *":$home"* ]] || fail "Ardour's default Linux VST2 path is '$lxvst'"

# ~/.vst added to the Linux VST2 path, as Ardour's preferences store it.
cat >"$home/.config/ardour7/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="plugin-path-lxvst" value="$lxvst:$home/.vst"/>
  </Config>
</Ardour>
EOF
ardour_start 2 >/dev/null
[[ $(noted LXVST) == "$home/.vst/brumhold.so" ]] || fail "Ardour does not note ~/.vst/brumhold.so: $(noted LXVST)"
# Its scanners index what it noted, as Ardour runs them.
for file in $(noted LXVST); do
    ardour env LD_LIBRARY_PATH="$libdir" "$libdir/ardour-vst-scanner" "$file" >/dev/null || fail "the VST 2 scanner fails on $file"
done
for file in $(noted VST3); do
    ardour env LD_LIBRARY_PATH="$libdir" "$libdir/ardour-vst3-scanner" "$file" >/dev/null || fail "the VST 3 scanner fails on $file"
done
found=$(ardour_start 3 | grep '^plugin ' | sort)
expected=$(printf '%s\n' "plugin LV2 /NOPATH" "plugin VST2 $home/.vst/brumhold.so" \
    "plugin VST3 $home/.vst3/brumhold.vst3/Contents/x86_64-linux/brumhold.so")
[[ $found == "$expected" ]] || fail "Ardour's plug-ins after the scan:"$'\n'"$found"$'\n'"expected:"$'\n'"$expected"

# CLAP: Qtractor's scanner loads it from ~/.clap.
run "$src/tests/clap/qtractor_scan.sh" "$qtractor" "$home/.clap/brumhold.clap" >/dev/null ||
    fail "Qtractor's scanner does not load ~/.clap/brumhold.clap"

# Uninstalling leaves the user's own presets and the standalone's settings.
mkdir -p "$home/.local/share/brumhold/presets" "$home/.config/brumhold"
cp "$src/presets/crunch.fxp" "$home/.local/share/brumhold/presets/Mine.fxp"
echo state >"$home/.config/brumhold/state.bin"
run "$src/tools/install.sh" --uninstall >/dev/null || fail "tools/install.sh --uninstall failed"
for path in "${installed[@]}"; do [[ ! -e $path ]] || fail "$path is left after uninstalling"; done
[[ ! -e $home/.vst3/brumhold.vst3 && ! -e $home/.lv2/brumhold.lv2 ]] || fail "a bundle is left after uninstalling"
[[ -f $home/.local/share/brumhold/presets/Mine.fxp && -f $home/.config/brumhold/state.bin ]] ||
    fail "uninstalling removed the user's presets or settings"
run lv2ls | grep -q 'urn:brumhold:preamp' && fail "lv2ls still lists the plug-in after uninstalling"

((failures == 0)) || exit 1
echo "installed for one user, found by lv2ls, Ardour and Qtractor's scanner, and uninstalled"
