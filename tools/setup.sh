#!/usr/bin/env bash
# Installs what building and testing need, from Debian packages, when any of
# it is missing. Quick when everything is there already.
set -euo pipefail

packages=(cmake g++ ninja-build libgtest-dev pkg-config binutils file
          libx11-dev libxtst-dev libfontconfig-dev libstb-dev xvfb xauth fonts-dejavu-core fonts-liberation
          libsndfile1-dev
          libebur128-dev  # the voicing tool and tests: integrated loudness (EBU R 128)
          lv2-dev lilv-utils sordi  # the LV2 plug-in: headers; lv2info, lv2apply and the validator for its tests
          jalv xdotool  # an LV2 host with a GTK window, for the LV2 editor's test; a file picked in it
          dpf-source  # the CLAP plug-in: the CLAP interface's C headers
          locales  # a locale writing a decimal comma, for the parameter text tests
          qtractor  # a CLAP host whose plug-in scanner the CLAP tests run
          ardour  # a VST 3 and LV2 host: its VST 3 scanner and headless sessions, for the hosts' tests
          # the standalone program and its tests' private servers (installed without
          # questions: no realtime-priority change for the audio group)
          libjack-jackd2-dev jackd2
          clang libclang-rt-14-dev llvm-14  # the fuzz tree: clang, libFuzzer, llvm-symbolizer
          g++-multilib qemu-user libx11-dev:i386 libfontconfig-dev:i386 libgtest-dev:i386  # Linux i386
          # the Windows trees: MinGW-w64 with the C++ thread library, googletest's
          # sources to build for Windows, and Wine for x86-64 and i386 programs
          g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine64 wine32:i386)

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

as_root=()
((EUID == 0)) || as_root=(sudo)
need_root() {
    ((EUID == 0)) || command -v sudo >/dev/null 2>&1 || {
        echo "tools/setup.sh: need root or sudo to install: $*" >&2
        return 1
    }
}
apt=(${as_root[@]+"${as_root[@]}"} env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)

if ((${#missing[@]} == 0 && ${#add_architecture[@]} == 0)); then
    echo "build and test dependencies present"
else
    need_root "${missing[*]}" || exit 1
    if ((${#add_architecture[@]} > 0)); then
        echo "adding the i386 package architecture"
        ${as_root[@]+"${as_root[@]}"} dpkg --add-architecture i386
    fi
    echo "installing: ${missing[*]}"
    "${apt[@]}" update
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
fi

# Where the kernel runs no i386 code, Wine's 32-bit loader runs under a
# qemu-user of version 10 or later (tools/i386-run.sh), which Debian 12 has
# in bookworm-backports. The suite is added, from the mirror that serves
# bookworm, only then; a machine that cannot get it is told why, and its
# Windows i386 tree fails with that reason.
wine_qemu() {
    local qemu major mirror list=/etc/apt/sources.list.d/brumhold-bookworm-backports.list
    [[ $("$(dirname "${BASH_SOURCE[0]}")/i386-run.sh" mode) == qemu ]] || return 0
    qemu=${BRUMHOLD_QEMU_I386:-$(command -v qemu-i386 || true)}
    major=$([[ -z $qemu ]] || "$qemu" --version | sed -nE '1s/.*version ([0-9]+)\..*/\1/p')
    ((${major:-0} >= 10)) && return 0
    echo "i386 programs run under qemu here: installing the qemu-user of bookworm-backports for Wine's 32-bit loader"
    need_root qemu-user || return 1
    if [[ ! -f $list ]]; then
        mirror=$(apt-cache policy | sed -nE 's#^ +[0-9]+ ([a-z]+://[^ ]+) bookworm/main .*#\1#p' | head -n 1)
        [[ -n $mirror ]] || { echo "tools/setup.sh: no apt source serves bookworm; cannot add bookworm-backports" >&2; return 1; }
        echo "deb $mirror bookworm-backports main" | ${as_root[@]+"${as_root[@]}"} tee "$list" >/dev/null
    fi
    "${apt[@]}" update || true
    "${apt[@]}" install -y --no-install-recommends -t bookworm-backports qemu-user || {
        echo "tools/setup.sh: qemu-user of bookworm-backports cannot be installed (is the suite reachable from this machine's apt mirror?)" >&2
        return 1
    }
}
wine_qemu || echo "tools/setup.sh: i386 Windows programs will not run here (see above)" >&2

# Parameter texts are tested under a locale that writes a decimal comma.
locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8' ||
    ${as_root[@]+"${as_root[@]}"} localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "tools/setup.sh: no de_DE.UTF-8 locale; the locale text test is skipped" >&2
