#!/usr/bin/env bash
# Installs what building and testing need, from Debian packages, when any of
# it is missing. Quick when everything is there already.
set -euo pipefail

packages=(cmake g++ ninja-build libgtest-dev pkg-config binutils file
          libx11-dev libxtst-dev libfontconfig-dev libstb-dev xvfb xauth fonts-dejavu-core fonts-liberation
          libsndfile1-dev
          clang libclang-rt-14-dev llvm-14  # the fuzz tree: clang, libFuzzer, llvm-symbolizer
          # the Windows trees: MinGW-w64 with the C++ thread library, googletest's
          # sources to build for Windows, and Wine for x86-64 programs
          g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine64)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
    echo "build and test dependencies present"
    exit 0
fi

apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
if ((EUID != 0)); then
    command -v sudo >/dev/null 2>&1 || {
        echo "tools/setup.sh: need root or sudo to install: ${missing[*]}" >&2
        exit 1
    }
    apt=(sudo "${apt[@]}")
fi

echo "installing: ${missing[*]}"
"${apt[@]}" update
"${apt[@]}" install -y --no-install-recommends "${missing[@]}"
