#!/usr/bin/env bash
# Makes one archive per build into dist/, each holding that build's plug-in
# module (and, for Linux x86-64, the LV2 bundle; for every build,
# brumhold.clap and the VST 3 bundle brumhold.vst3), the factory presets, the
# README and docs/, named with the version:
#
#   brumhold-VERSION-linux-x86_64.tar.gz    build/default
#   brumhold-VERSION-linux-i386.tar.gz      build/linux32
#   brumhold-VERSION-windows-x86_64.zip     build/win64
#   brumhold-VERSION-windows-i386.zip       build/win32
#
#   tools/package.sh                  all four
#   tools/package.sh default win64    just those builds
#
# A build tree that is missing is configured and its modules are built; an
# existing one (as tools/test.sh leaves them) is brought up to date. The
# version is the project's (CMakeLists.txt), the one the plug-in reports as
# its vendor version (1.0.0 reports 1000).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dist=${BRUMHOLD_DIST_DIR:-$root/dist}

platform_of() {
    case $1 in
        default) echo linux-x86_64 ;;
        linux32) echo linux-i386 ;;
        win64) echo windows-x86_64 ;;
        win32) echo windows-i386 ;;
        *) return 1 ;;
    esac
}

configure_options() {
    case $1 in
        default) ;;
        linux32) echo "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/toolchain-linux-i386.cmake -DBRUMHOLD_TOOLS=OFF" ;;
        win64) echo "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/toolchain-mingw-x86_64.cmake" ;;
        win32) echo "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/toolchain-mingw-i686.cmake" ;;
    esac
}

builds=("$@")
((${#builds[@]} > 0)) || builds=(default linux32 win64 win32)
for build in "${builds[@]}"; do
    platform_of "$build" >/dev/null || {
        echo "tools/package.sh: unknown build '$build' (choose from default, linux32, win64, win32)" >&2
        exit 2
    }
done

mkdir -p "$dist"
for build in "${builds[@]}"; do
    dir=$root/build/$build
    if [[ ! -f $dir/CMakeCache.txt ]]; then
        # shellcheck disable=SC2046
        cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRUMHOLD_TESTS=OFF $(configure_options "$build")
    fi
    targets=(brumhold)
    # The LV2 bundle, where the tree builds one (the native Linux tree).
    # (The whole list is read: a reader stopping at the first match would cut
    # the build tool off, which pipefail counts as a failure.)
    [[ $'\n'$(cmake --build "$dir" --target help) == *$'\nbrumhold_lv2_bundle:'* ]] && targets+=(brumhold_lv2_bundle)
    # The CLAP plug-in, where the tree builds one (every tree but a tree
    # configured with -DBRUMHOLD_CLAP=OFF).
    [[ $'\n'$(cmake --build "$dir" --target help) == *$'\nbrumhold_clap:'* ]] && targets+=(brumhold_clap)
    # The VST 3 bundle, which every tree builds.
    [[ $'\n'$(cmake --build "$dir" --target help) == *$'\nbrumhold_vst3:'* ]] && targets+=(brumhold_vst3)
    cmake --build "$dir" --target "${targets[@]}"

    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
    [[ -n $version ]] || { echo "tools/package.sh: no project version in $dir" >&2; exit 1; }
    name=brumhold-$version-$(platform_of "$build")
    stage=$(mktemp -d)
    mkdir -p "$stage/$name/presets"
    case $build in
        win64 | win32) module=$dir/brumhold.dll ;;
        *) module=$dir/brumhold.so ;;
    esac
    cp "$module" "$stage/$name/"
    # What ships carries no debugging sections.
    case $build in
        win64) strip_tool=x86_64-w64-mingw32-strip ;;
        win32) strip_tool=i686-w64-mingw32-strip ;;
        *) strip_tool=strip ;;
    esac
    "$strip_tool" --strip-debug "$stage/$name/$(basename "$module")"
    if [[ " ${targets[*]} " == *" brumhold_lv2_bundle "* ]]; then
        cp -R "$dir/lv2/brumhold.lv2" "$stage/$name/"
        strip --strip-debug "$stage/$name/brumhold.lv2/brumhold.so"
    fi
    if [[ " ${targets[*]} " == *" brumhold_clap "* ]]; then
        cp "$dir/clap/brumhold.clap" "$stage/$name/"
        "$strip_tool" --strip-debug "$stage/$name/brumhold.clap"
    fi
    if [[ " ${targets[*]} " == *" brumhold_vst3 "* ]]; then
        cp -R "$dir/vst3/brumhold.vst3" "$stage/$name/"
        for binary in "$stage/$name/brumhold.vst3"/Contents/*/*; do "$strip_tool" --strip-debug "$binary"; done
    fi
    cp "$root"/presets/*.fxp "$stage/$name/presets/"
    cp "$root/README.md" "$stage/$name/"
    cp -R "$root/docs" "$stage/$name/"
    case $build in
        win64 | win32)
            rm -f "$dist/$name.zip"
            (cd "$stage" && cmake -E tar cf "$dist/$name.zip" --format=zip "$name") ;;
        *)
            rm -f "$dist/$name.tar.gz"
            (cd "$stage" && cmake -E tar czf "$dist/$name.tar.gz" "$name") ;;
    esac
    rm -rf "$stage"
    echo "packaged $dist/$name.$([[ $build == win* ]] && echo zip || echo tar.gz)"
done
