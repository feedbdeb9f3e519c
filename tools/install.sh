#!/usr/bin/env bash
# Installs Brumhold for the user running it, where Debian's hosts look
# without being told: every plug-in format in its per-user folder, the two
# programs in ~/.local/bin and the factory preset files in
# ~/.local/share/brumhold/factory-presets. Builds build/release first when it
# is missing or out of date.
#
#   tools/install.sh              build if needed, then install
#   tools/install.sh --from DIR   install what the built tree DIR holds, without building
#   tools/install.sh --uninstall  remove what an install put in place (the user's
#                                 own presets and the standalone's settings stay)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
usage="usage: tools/install.sh [--from BUILD_DIR | --uninstall]"
home=${HOME:?tools/install.sh: HOME is not set}

from="" uninstall=false
while (($# > 0)); do
    case $1 in
        --from) from=${2:?$usage}; shift 2 ;;
        --uninstall) uninstall=true; shift ;;
        -h | --help) echo "$usage"; exit 0 ;;
        *) echo "tools/install.sh: unknown argument '$1'" >&2; echo "$usage" >&2; exit 2 ;;
    esac
done

# Where each piece goes. Ardour 7 scans no VST 2 folder in the home, other
# hosts ~/.vst; the render tool looks for the module there too.
vst2=$home/.vst/brumhold.so
vst3=$home/.vst3/brumhold.vst3
lv2=$home/.lv2/brumhold.lv2
clap=$home/.clap/brumhold.clap
bin=$home/.local/bin
presets=$home/.local/share/brumhold/factory-presets
installed=("$vst2" "$vst3" "$lv2" "$clap" "$bin/brumhold-render" "$bin/brumhold-standalone" "$presets")

if $uninstall; then
    for path in "${installed[@]}"; do
        [[ -e $path || -L $path ]] && rm -rf "$path" && echo "removed $path"
    done
    rmdir "$home/.local/share/brumhold" 2>/dev/null || true  # only when nothing of the user's is left in it
    exit 0
fi

if [[ -z $from ]]; then
    from=$root/build/release
    if ! command -v cmake >/dev/null || ! command -v g++ >/dev/null; then
        echo "tools/install.sh: cmake and g++ are missing: run tools/setup.sh first" >&2
        exit 1
    fi
    if [[ ! -f $from/CMakeCache.txt ]]; then
        generator=()
        command -v ninja >/dev/null && generator=(-G Ninja)
        cmake -S "$root" -B "$from" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBRUMHOLD_TESTS=OFF >/dev/null ||
            { echo "tools/install.sh: the build cannot be set up (tools/setup.sh installs what it needs)" >&2; exit 1; }
    fi
    cmake --build "$from" -j"$(nproc)" --target brumhold brumhold_lv2_bundle brumhold_clap brumhold_vst3 \
        brumhold-render brumhold-standalone
fi

sources=("$from/brumhold.so" "$from/vst3/brumhold.vst3" "$from/lv2/brumhold.lv2" "$from/clap/brumhold.clap"
         "$from/brumhold-render" "$from/brumhold-standalone")
for source in "${sources[@]}"; do
    [[ -e $source ]] || { echo "tools/install.sh: $source is missing: is $from a built Linux tree?" >&2; exit 1; }
done

# Each piece is copied beside its place under a temporary name, then moved
# in, so a host never sees half a bundle.
place() {
    local source=$1 target=$2 temporary
    mkdir -p "$(dirname "$target")"
    temporary=$(dirname "$target")/.$(basename "$target").installing
    rm -rf "$temporary"
    cp -R "$source" "$temporary"
    rm -rf "$target"
    mv "$temporary" "$target"
    echo "installed $target"
}
place "$from/brumhold.so" "$vst2"
place "$from/vst3/brumhold.vst3" "$vst3"
place "$from/lv2/brumhold.lv2" "$lv2"
place "$from/clap/brumhold.clap" "$clap"
place "$from/brumhold-render" "$bin/brumhold-render"
place "$from/brumhold-standalone" "$bin/brumhold-standalone"
mkdir -p "$(dirname "$presets")"
rm -rf "$presets.installing"
mkdir "$presets.installing"
cp "$root"/presets/*.fxp "$presets.installing/"
rm -rf "$presets"
mv "$presets.installing" "$presets"
echo "installed $presets"

echo
echo "Ardour 7 scans no VST 2 folder in the home: add $home/.vst to its Linux VST2 path"
echo "(Preferences > Plugins > VST), or use the VST 3 or LV2 plug-in, which it finds as they are."
case :$PATH: in
    *:"$bin":*) ;;
    *) echo "$bin is not on your PATH: add it to run brumhold-render and brumhold-standalone by name." ;;
esac
