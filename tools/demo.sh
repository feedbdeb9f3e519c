#!/usr/bin/env bash
# The first run for a new user: installs what is needed, builds the plug-in
# and its tools, synthesises a short DI guitar phrase, re-amps it with the
# default settings and with every factory preset, and saves a picture of the
# editor as a host window shows it. Everything lands in demo/.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
out="$root/demo"
build="$root/build/release"

tools/setup.sh
generator=()
command -v ninja >/dev/null 2>&1 && [[ ! -f $build/CMakeCache.txt ]] && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBRUMHOLD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target brumhold brumhold-render brumhold-snapshot

mkdir -p "$out"
python3 tools/make_di.py "$out/di.wav" >/dev/null
render="$build/brumhold-render"

echo
echo "== What the plug-in reports"
"$render" --info

echo
echo "== Re-amping $out/di.wav"
"$render" --force -o "$out" "$out/di.wav"
for preset in presets/*.fxp; do
    "$render" --force -o "$out" --preset "$preset" "$out/di.wav"
done

echo
echo "== The editor"
# At scale 1, and at scale 2 as a high-density screen shows it.
snapshot() {
    if [[ -n ${DISPLAY:-} ]]; then
        "$build/brumhold-snapshot" "$1"
    else
        xvfb-run -a -s "-screen 0 1920x1200x24" "$build/brumhold-snapshot" "$1"
    fi
}
BRUMHOLD_SCALE=1 snapshot "$out/editor.png"
BRUMHOLD_SCALE=2 snapshot "$out/editor_2x.png"

echo
echo "== Files"
ls -1 "$out"
