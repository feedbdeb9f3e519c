#!/usr/bin/env bash
# How this machine runs i386 programs: natively, where the kernel executes
# 32-bit x86 code, or else through qemu-user. The i386 trees of tools/test.sh
# ask it which path to take.
#
#   i386-run.sh mode              prints "native" or "qemu"
#   i386-run.sh wine COMMAND...   runs COMMAND where i386 programs run, for
#                                 Wine's 32-bit loader: as it is on the native
#                                 path; on the qemu path in a private user
#                                 namespace whose own binfmt_misc hands i386
#                                 programs to qemu-i386 (nothing outside the
#                                 namespace changes)
#
# BRUMHOLD_I386=native|qemu|auto (auto when unset) chooses the path; auto
# runs a tiny static i386 program to see whether the kernel can.
# BRUMHOLD_QEMU_I386 names the qemu-i386 to use (else the one on PATH).
# A path that cannot run here fails with its reason.
set -euo pipefail

# Wine's 32-bit loader needs a qemu-user of this major version or later (the
# 7.2 of Debian 12 cannot map Wine's shared user data).
wine_qemu_major=10

fail() {
    echo "i386-run.sh: $*" >&2
    exit 1
}

# Whether the kernel runs a static i386 program: one that only exits 0.
kernel_runs_i386() {
    local scratch status=0
    scratch=$(mktemp -d)
    printf '%s\n' 'void _start(void) { __asm__ volatile("movl $1, %eax\n\txorl %ebx, %ebx\n\tint $0x80"); }' \
        >"$scratch/probe.c"
    if ! "${CC:-gcc}" -m32 -static -nostdlib -ffreestanding -O1 -o "$scratch/probe" "$scratch/probe.c" \
        >"$scratch/log" 2>&1; then
        cat "$scratch/log" >&2
        rm -rf "$scratch"
        fail "cannot build the i386 probe (tools/setup.sh installs g++-multilib)"
    fi
    "$scratch/probe" >/dev/null 2>&1 || status=1
    rm -rf "$scratch"
    return "$status"
}

mode() {
    case ${BRUMHOLD_I386:-auto} in
        native) echo native ;;
        qemu) echo qemu ;;
        auto) if kernel_runs_i386; then echo native; else echo qemu; fi ;;
        *) fail "BRUMHOLD_I386 is '${BRUMHOLD_I386}'; choose native, qemu or auto" ;;
    esac
}

qemu_i386() {
    local qemu=${BRUMHOLD_QEMU_I386:-$(command -v qemu-i386 || true)}
    [[ -n $qemu && -x $qemu ]] || fail "no qemu-i386 found (tools/setup.sh installs qemu-user)"
    echo "$qemu"
}

# "qemu-i386 version 10.0.2 (Debian ...)" -> 10
qemu_major() {
    "$1" --version 2>/dev/null | sed -nE '1s/.*version ([0-9]+)\..*/\1/p'
}

# Linux 6.7 and later give each user namespace a binfmt_misc of its own.
kernel_has_private_binfmt() {
    local major minor
    IFS=. read -r major minor _ <<<"$(uname -r)"
    minor=${minor%%[!0-9]*}
    ((major > 6 || (major == 6 && minor >= 7)))
}

wine_path() {
    (($# > 0)) || fail "usage: i386-run.sh wine COMMAND..."
    local path
    path=$(mode)
    if [[ $path == native ]]; then
        kernel_runs_i386 || fail "BRUMHOLD_I386=native, but this kernel does not run i386 programs"
        exec "$@"
    fi
    local qemu major
    qemu=$(qemu_i386)
    major=$(qemu_major "$qemu")
    [[ -n $major ]] || fail "cannot read the version of $qemu"
    ((major >= wine_qemu_major)) ||
        fail "$qemu is version $major; Wine's 32-bit loader needs qemu-user $wine_qemu_major or later (tools/setup.sh installs the one of bookworm-backports)"
    kernel_has_private_binfmt ||
        fail "Linux $(uname -r) has no binfmt_misc per user namespace (6.7 or later has); i386 Windows programs cannot run here"
    command -v unshare >/dev/null 2>&1 || fail "no unshare (util-linux)"
    # ELF, 32-bit, little-endian, executable or shared object, machine 3 (i386);
    # F opens qemu now, so the namespace needs no path to it later.
    local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    BRUMHOLD_BINFMT_RULE=":brumhold-i386:M::$magic:$mask:$qemu:F" \
        exec unshare --user --map-root-user --mount -- bash -c '
            set -e
            mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc ||
                { echo "i386-run.sh: cannot mount a private binfmt_misc" >&2; exit 1; }
            printf "%s" "$BRUMHOLD_BINFMT_RULE" >/proc/sys/fs/binfmt_misc/register ||
                { echo "i386-run.sh: cannot register qemu-i386 for i386 programs" >&2; exit 1; }
            unset BRUMHOLD_BINFMT_RULE
            exec "$@"' bash "$@"
}

case ${1:-} in
    mode) mode ;;
    wine) shift; wine_path "$@" ;;
    *) echo "usage: i386-run.sh mode | wine COMMAND..." >&2; exit 2 ;;
esac
