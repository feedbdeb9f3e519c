#!/usr/bin/env bash
# Installs what building and testing need, from Debian packages, when any of
# it is missing. Quick when everything is there already.
set -euo pipefail

packages=(cmake g++ ninja-build libgtest-dev pkg-config binutils file
          libx11-dev libxtst-dev libfontconfig-dev libstb-dev xvfb xauth fonts-dejavu-core fonts-liberation
          libsndfile1-dev
          libebur128-dev  # the voicing tool and tests: integrated loudness (EBU R 128)
          lv2-dev lilv-utils sordi  # the LV2 plug-in: headers; lv2info, lv2apply and the validator for its tests
          jalv  # an LV2 host with a GTK window, for the LV2 editor's test
          dpf-source  # the CLAP plug-in: the CLAP interface's C headers
          qtractor  # a CLAP host whose plug-in scanner the CLAP tests run
          ardour  # a VST 3 and LV2 host: its VST 3 scanner and headless sessions, for the hosts' tests
          # the standalone program and its tests' private servers (installed without
          # questions: no realtime-priority change for the audio group)
          libjack-jackd2-dev jackd2
          clang libclang-rt-14-dev llvm-14  # the fuzz tree: clang, libFuzzer, llvm-symbolizer
          g++-multilib qemu-user libx11-dev:i386 libfontconfig-dev:i386 libgtest-dev:i386  # Linux i386
          # the Windows trees: MinGW-w64 with the C++ thread library, googletest's
          # sources to build for Windows, and Wine for x86-64 programs
          g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine64)

# The Linux i386 tree takes its libraries from the i386 architecture.
add_architecture=()
dpkg --print-foreign-architectures | grep -qx i386 || add_architecture=(i386)

missing=()
native=$(dpkg --print-architecture)
# Installed for the architecture asked for: the one after a colon, else the
# machine's own (or none, for architecture-independent packages).
installed() {
    local name=${1%%:*} arch=${1#*:}
    [[ $1 == *:* ]] || arch=$native
    dpkg-query -W -f='${Architecture} ${Status}\n' "$name" 2>/dev/null |
        grep -Eq "^($arch|all) install ok installed$"
}
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done

if ((${#missing[@]} == 0 && ${#add_architecture[@]} == 0)); then
    echo "build and test dependencies present"
    exit 0
fi

apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
if ((EUID != 0)); then
    command -v sudo >/dev/null 2>&1 || {
        echo "tools/setup.sh: need root or sudo to install: ${missing[*]}" >&2
        exit 1
    }
    apt=(sudo "${apt[@]}")
fi

if ((${#add_architecture[@]} > 0)); then
    echo "adding the i386 package architecture"
    if ((EUID == 0)); then dpkg --add-architecture i386; else sudo dpkg --add-architecture i386; fi
fi
echo "installing: ${missing[*]}"
"${apt[@]}" update
"${apt[@]}" install -y --no-install-recommends "${missing[@]}"
