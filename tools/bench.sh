#!/usr/bin/env bash
# The benchmarks: installs what they need (Debian's libbenchmark-dev and, for
# the peer comparison, zam-plugins), builds a Release tree with
# -DBRUMHOLD_BENCH=ON in build/bench and runs them in turn:
#
#   chain_bench   plain and block sample chain side by side for every
#                 oversampling setting, stage count and channel mode, the
#                 sequential filters alone, and a summary against the goals
#   plugin_bench  instantiation, state save and restore, a full editor paint
#   peer_bench    the module beside a peer tube preamp, 60 s of guitar each
#   paint_bench   the canvas's blits and text alone
#   tuner_bench   the tuner's pitch search and an editor pass's update
#   cabinet_bench the convolver at IRs of 8192, 96000 and 384000 taps beside
#                 Standard 8x, the whole rig with a built-in cabinet, and a
#                 summary against the goals
#
#   tools/bench.sh                      everything
#   tools/bench.sh chain_bench          just those
#   BENCH_ARGS=--benchmark_min_time=1 tools/bench.sh   options for each run
#
# Times are the running thread's processor time where the benchmark says
# so; on a busy machine ratios from one run are what to compare.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build/bench}

"$root/tools/setup.sh"
missing=()
for package in libbenchmark-dev zam-plugins; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
if ((${#missing[@]} > 0)); then
    apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
    ((EUID == 0)) || apt=(sudo "${apt[@]}")
    echo "installing: ${missing[*]}"
    "${apt[@]}" update
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
fi

generator=()
command -v ninja >/dev/null 2>&1 && [[ ! -f $build/CMakeCache.txt ]] && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBRUMHOLD_TESTS=OFF \
    -DBRUMHOLD_BENCH=ON >/dev/null
targets=("$@")
((${#targets[@]} > 0)) || targets=(chain_bench plugin_bench peer_bench paint_bench tuner_bench cabinet_bench)
cmake --build "$build" -j"${BENCH_JOBS:-2}" --target "${targets[@]}"

for target in "${targets[@]}"; do
    echo
    echo "== $target"
    # shellcheck disable=SC2086
    "$build/bench/$target" ${BENCH_ARGS:-}
done
