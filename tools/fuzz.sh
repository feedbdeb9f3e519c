#!/usr/bin/env bash
# Builds the libFuzzer targets (a clang tree with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a time budget, starting from
# a copy of the committed seed corpora in fuzz/corpus/<target>/.
#
#   tools/fuzz.sh          20 seconds per target (the CI budget)
#   tools/fuzz.sh 600      ten minutes per target, by hand
#
# Environment: FUZZ_BUILD_DIR (default build/fuzz), FUZZ_JOBS (parallel
# build jobs), FUZZ_TIMEOUT (seconds one input may take before it counts as
# a failure; libFuzzer's own default when unset).
#
# Prints "fuzz <target>: ok|FAILED (<runs> runs, <rate> exec/s)" per target
# and keeps any crashing input under the build directory's artifacts/; exits
# non-zero if any target failed to build or found a crash.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
budget=${1:-20}
[[ $budget =~ ^[0-9]+$ ]] || { echo "tools/fuzz.sh: budget must be whole seconds" >&2; exit 2; }
dir=${FUZZ_BUILD_DIR:-$root/build/fuzz}
targets=(fuzz_chunk_restore fuzz_host_opcodes fuzz_image_decode fuzz_ir_file fuzz_cabinet_record)

generator=Ninja
if [[ -f $dir/CMakeCache.txt ]]; then
    generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$dir/CMakeCache.txt")
elif ! command -v ninja >/dev/null 2>&1; then
    generator="Unix Makefiles"
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRUMHOLD_FUZZ=ON -DBRUMHOLD_SANITIZE=address -DBRUMHOLD_TESTS=OFF >/dev/null
cmake --build "$dir" --target brumhold_fuzz -j"${FUZZ_JOBS:-$(nproc)}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$dir/artifacts
mkdir -p "$artifacts"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
timeout_flag=()
[[ -z ${FUZZ_TIMEOUT:-} ]] || timeout_flag=(-timeout="$FUZZ_TIMEOUT")

failures=0
for target in "${targets[@]}"; do
    corpus=$work/$target
    mkdir -p "$corpus"
    cp "$root/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null || true
    log=$work/$target.log
    status=0
    "$dir/fuzz/$target" -max_total_time="$budget" -print_final_stats=1 ${timeout_flag[@]+"${timeout_flag[@]}"} \
        -artifact_prefix="$artifacts/$target-" "$corpus" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    if ((status == 0)); then
        echo "fuzz $target: ok (${runs:-0} runs, ${rate:-0} exec/s)"
    else
        failures=$((failures + 1))
        echo "fuzz $target: FAILED (${runs:-?} runs, ${rate:-?} exec/s)"
        grep -E 'ERROR|SUMMARY|Test unit written|^    #[0-9]+ ' "$log" | head -n 40 || tail -n 40 "$log"
    fi
done
((failures == 0))
