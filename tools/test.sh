#!/usr/bin/env bash
# The project's test command: builds and tests every tree, stopping at the
# first one that fails.
#
#   tools/test.sh               every tree below, in this order
#   tools/test.sh default tsan  just those
#   tools/test.sh quick         the default tree's unit, module and format
#                               tests, in parallel, without the package setup
#
#   default  build/default  no sanitizer
#   asan     build/asan     AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan     build/tsan     ThreadSanitizer
#   linux32  build/linux32  Linux i386 (g++ -m32); tests run natively where the
#                           kernel runs i386 code, else under qemu-i386;
#                           compares its module with the default tree's
#   win64    build/win64    Windows x86-64 (MinGW-w64), tests run under Wine
#                           on a virtual display, in a Wine prefix made afresh
#                           by each run; compares its module with the default
#                           tree's, so default runs first when not named
#   win32    build/win32    Windows i386 (MinGW-w64), tested as win64 is, through
#                           Wine's 32-bit loader: natively where the kernel
#                           runs i386 code, else through qemu-user 10 or later
#                           in a private user namespace (tools/i386-run.sh)
#   fuzz     build/fuzz     a short libFuzzer run of every target (tools/fuzz.sh)
#   package  dist/          the archives of tools/package.sh from the default,
#                           linux32, win64 and win32 trees, each unpacked and
#                           its module loaded (so it runs after those trees)
#
# BRUMHOLD_I386=native|qemu|auto chooses how the i386 trees run their tests
# (auto: natively where the kernel can). Every tree is RelWithDebInfo. In
# the fuzz tree each target counts as one test, in the package step each
# archive; in the Windows trees each test program does.
#
# Ends with one line "N passed, M failed" over every tree run; a tree that
# does not configure or build counts as one failure.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[[ ${1-} == quick ]] || "$root/tools/setup.sh"  # what building and testing need, when missing
jobs=$(nproc)
passed=0
failed=0

summary() {
    echo "$passed passed, $failed failed"
}

sanitizer_of() {
    case $1 in
        default) echo "" ;;
        asan) echo address ;;
        tsan) echo thread ;;
        linux32) echo "" ;;
        fuzz) echo fuzz ;;
        package) echo package ;;
        win64 | win32) echo "" ;;
        *) return 1 ;;
    esac
}

toolchain_of() {
    case $1 in
        linux32) echo "$root/cmake/toolchain-linux-i386.cmake" ;;
        win64) echo "$root/cmake/toolchain-mingw-x86_64.cmake" ;;
        win32) echo "$root/cmake/toolchain-mingw-i686.cmake" ;;
        *) echo "" ;;
    esac
}

trees=("$@")
((${#trees[@]} > 0)) || trees=(default asan tsan linux32 win64 win32 fuzz package)
# The quick loop: the labels that need no window, real host or emulator
# (tests/CMakeLists.txt labels every test), in parallel.
quick_labels=()
if [[ ${trees[0]} == quick ]]; then
    if ((${#trees[@]} != 1)); then
        echo "tools/test.sh: quick runs alone" >&2
        exit 2
    fi
    trees=(default)
    quick_labels=(-L '^(unit|cabinet|module|format)$')
fi
for tree in "${trees[@]}"; do
    if ! sanitizer_of "$tree" >/dev/null; then
        echo "tools/test.sh: unknown tree '$tree' (choose from default, asan, tsan, linux32, win64, win32, fuzz, package; or quick alone)" >&2
        exit 2
    fi
done
# linux32, win64 and win32 compare their modules with the one the default tree builds.
if [[ " ${trees[*]} " =~ " "(linux32|win64|win32)" " && " ${trees[*]} " != *" default "* ]]; then
    echo "tools/test.sh: linux32, win64 and win32 compare with the default tree's module; running default first"
    trees=(default "${trees[@]}")
fi

# An existing tree keeps the generator it was made with.
generator_for() {
    local cache=$1/CMakeCache.txt
    if [[ -f $cache ]]; then
        sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache"
    elif command -v ninja >/dev/null 2>&1; then
        echo Ninja
    else
        echo "Unix Makefiles"
    fi
}

# ThreadSanitizer refuses to start on kernels whose address-space layout
# randomisation overlaps its shadow memory ("unexpected memory mapping"); run
# without randomisation there.
tsan_wrapper=()
detect_tsan_wrapper() {
    local compiler=$1 scratch
    scratch=$(mktemp -d)
    printf 'int main() { return 0; }\n' >"$scratch/probe.cpp"
    if ! "$compiler" -fsanitize=thread "$scratch/probe.cpp" -o "$scratch/probe" 2>"$scratch/log"; then
        cat "$scratch/log" >&2
        rm -rf "$scratch"
        return 1
    fi
    if ! "$scratch/probe" >"$scratch/log" 2>&1; then
        if setarch "$(uname -m)" -R "$scratch/probe" >/dev/null 2>&1; then
            echo "ThreadSanitizer needs address randomisation off here; running tests under setarch -R"
            tsan_wrapper=(setarch "$(uname -m)" -R)
        else
            echo "ThreadSanitizer cannot run on this machine:" >&2
            cat "$scratch/log" >&2
            rm -rf "$scratch"
            return 1
        fi
    fi
    rm -rf "$scratch"
}

run_tree() {
    local tree=$1 dir=$root/build/$1 sanitizer log status
    sanitizer=$(sanitizer_of "$tree")
    echo "=== $tree: build/$tree"

    # Trees for another processor build the module and the tests (not the
    # tools); ctest runs their programs under the emulator named here.
    local options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRUMHOLD_TESTS=ON -DBRUMHOLD_SANITIZE="$sanitizer")
    local toolchain prefix=$dir/wineprefix ctest_jobs=1 i386_path=
    ((${#quick_labels[@]} == 0)) || ctest_jobs=$jobs
    toolchain=$(toolchain_of "$tree")
    [[ -z $toolchain ]] || options+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
    if [[ $tree == linux32 || $tree == win32 ]]; then
        i386_path=$("$root/tools/i386-run.sh" mode) || return 1
        echo "i386 programs run $([[ $i386_path == native ]] && echo natively || echo "under qemu-i386")"
        # Before building: a machine where Wine's 32-bit loader cannot run says why.
        [[ $tree != win32 ]] || "$root/tools/i386-run.sh" wine true || return 1
    fi
    case $tree in
        linux32) options+=(-DBRUMHOLD_TOOLS=OFF -DBRUMHOLD_REFERENCE_REPORT="$root/build/default/platform_report.txt")
                 ctest_jobs=$jobs ;;  # emulated tests are bound by the processor, not shared state
        win64 | win32) options+=("-DCMAKE_CROSSCOMPILING_EMULATOR=$root/tools/wine-run.sh;$prefix"
                                 -DBRUMHOLD_REFERENCE_REPORT="$root/build/default/platform_report.txt") ;;
    esac
    cmake -S "$root" -B "$dir" -G "$(generator_for "$dir")" "${options[@]}" || return 1
    cmake --build "$dir" -j"$jobs" || return 1

    # Wine's 32-bit loader runs where i386 programs run (for the qemu path,
    # inside the namespace that hands them to qemu), prefix and server too.
    local wine_runner=()
    [[ $tree != win32 ]] || wine_runner=("$root/tools/i386-run.sh" wine)
    local wrapper=()
    if [[ $tree == tsan ]]; then
        detect_tsan_wrapper "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")" || return 1
        wrapper=("${tsan_wrapper[@]}")
    fi
    if [[ $tree == win64 || $tree == win32 ]]; then
        # A fresh prefix for this run, made once and used by every test;
        # one virtual display for the whole run, so the Wine desktop the
        # first program starts serves the window tests too.
        "$root/tools/wine-run.sh" "$prefix" --stop
        rm -rf "$prefix" "$prefix.lock" "$prefix.log"
        echo "creating the Wine prefix build/$tree/wineprefix"
        ${wine_runner[@]+"${wine_runner[@]}"} bash -c '"$1" "$2" --init && "$1" "$2" --stop' bash \
            "$root/tools/wine-run.sh" "$prefix" || return 1  # its desktop had no display
        wrapper=(${wine_runner[@]+"${wine_runner[@]}"} xvfb-run -a -s "-screen 0 1920x1200x24")
    fi

    log=$(mktemp)
    status=0
    (
        cd "$dir"
        export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
        [[ $tree != asan ]] || export ASAN_OPTIONS=detect_leaks=1
        [[ $tree != tsan ]] || export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
        ${wrapper[@]+"${wrapper[@]}"} ctest --output-on-failure --no-tests=error -j"$ctest_jobs" \
            ${quick_labels[@]+"${quick_labels[@]}"}
    ) 2>&1 | tee "$log" || status=$?
    [[ $tree != win64 && $tree != win32 ]] || "$root/tools/wine-run.sh" "$prefix" --stop

    # "100% tests passed, 0 tests failed out of 12"
    local line total fails
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
    rm -f "$log"
    if [[ -n $line ]]; then
        fails=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
        total=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
        passed=$((passed + total - fails))
        failed=$((failed + fails))
    elif ((status != 0)); then
        failed=$((failed + 1))  # ctest failed before reporting
    fi
    return "$status"
}

# The fuzz tree: a short run of each fuzz target; "fuzz <target>: ok" or
# "fuzz <target>: FAILED" lines count as one test each.
fuzz_budget=15
run_fuzz_tree() {
    local log status=0 ok bad
    echo "=== fuzz: build/fuzz, $fuzz_budget s per target"
    log=$(mktemp)
    FUZZ_BUILD_DIR=$root/build/fuzz FUZZ_JOBS=$jobs "$root/tools/fuzz.sh" "$fuzz_budget" 2>&1 | tee "$log" || status=$?
    ok=$(grep -cE '^fuzz [a-z_]+: ok' "$log" || true)
    bad=$(grep -cE '^fuzz [a-z_]+: FAILED' "$log" || true)
    rm -f "$log"
    passed=$((passed + ok))
    failed=$((failed + bad))
    ((status == 0 || bad > 0)) || failed=$((failed + 1))  # stopped before running a target
    return "$status"
}

# The packages: one archive per build (tools/package.sh, from the default,
# linux32, win64 and win32 trees), each unpacked and its module loaded;
# "archive <name>: ok" or "archive <name>: FAILED" lines count as one test each.
run_package_step() {
    local log status=0 ok bad
    echo "=== package: dist/"
    log=$(mktemp)
    { "$root/tools/package.sh" && "$root/tests/package/check_archives.sh"; } 2>&1 | tee "$log" || status=$?
    ok=$(grep -cE '^archive [^ ]+: ok' "$log" || true)
    bad=$(grep -cE '^archive [^ ]+: FAILED' "$log" || true)
    rm -f "$log"
    passed=$((passed + ok))
    failed=$((failed + bad))
    ((status == 0 || bad > 0)) || failed=$((failed + 1))  # stopped before checking an archive
    return "$status"
}

for tree in "${trees[@]}"; do
    if [[ $tree == package ]]; then
        if ! run_package_step; then
            echo "=== package failed"
            summary
            exit 1
        fi
        continue
    fi
    if [[ $tree == fuzz ]]; then
        if ! run_fuzz_tree; then
            echo "=== fuzz failed"
            summary
            exit 1
        fi
        continue
    fi
    if ! run_tree "$tree"; then
        # A tree that stopped before ctest's report is still one failure.
        [[ $failed -gt 0 ]] || failed=1
        echo "=== $tree failed"
        summary
        exit 1
    fi
done
summary
