#!/usr/bin/env bash
# tools/i386-run.sh as the i386 trees use it: the path it names for each
# setting of BRUMHOLD_I386, the reason it gives where a path cannot run, and,
# where a qemu-i386 able to run Wine is installed and the kernel allows
# private binfmt_misc, an i386 program run through that qemu inside the
# namespace.
#
#   i386_run_test.sh tools/i386-run.sh
set -uo pipefail

run=${1:?usage: i386_run_test.sh tools/i386-run.sh}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A qemu-i386 that only tells its version.
fake_qemu() {
    printf '#!/bin/sh\necho "qemu-i386 version %s (test)"\n' "$1" >"$scratch/qemu-$1"
    chmod +x "$scratch/qemu-$1"
    echo "$scratch/qemu-$1"
}
old_qemu=$(fake_qemu 7.2.0)

# i386 setting | qemu-i386 | command | expected exit | expected output (a part of it)
cases=(
    "native||mode|0|native"
    "qemu||mode|0|qemu"
    "sideways||mode|1|choose native, qemu or auto"
    "qemu|$old_qemu|wine true|1|needs qemu-user 10 or later"
    "qemu|$scratch/none|wine true|1|no qemu-i386 found"
    "auto||frobnicate|2|usage:"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r setting qemu command status expected <<<"$entry"
    # shellcheck disable=SC2086
    output=$(BRUMHOLD_I386=$setting BRUMHOLD_QEMU_I386=$qemu "$run" $command 2>&1)
    got=$?
    if [[ $got != "$status" || $output != *"$expected"* ]]; then
        echo "BRUMHOLD_I386=$setting $command: exit $got, '$output'; expected exit $status, '$expected'" >&2
        failures=$((failures + 1))
    fi
done

# auto takes the native path exactly where the kernel runs i386 code.
printf '%s\n' 'void _start(void) { __asm__ volatile("movl $1, %eax\n\txorl %ebx, %ebx\n\tint $0x80"); }' >"$scratch/exit.c"
gcc -m32 -static -nostdlib -ffreestanding -o "$scratch/exit" "$scratch/exit.c" || exit 1
if "$scratch/exit" 2>/dev/null; then expected=native; else expected=qemu; fi
[[ $(BRUMHOLD_I386=auto "$run" mode) == "$expected" ]] || {
    echo "auto: not $expected" >&2
    failures=$((failures + 1))
}

# The qemu path end to end, where it can run: inside the namespace i386
# programs go to qemu, and run.
qemu=$(command -v qemu-i386 || true)
major=$([[ -z $qemu ]] || "$qemu" --version | sed -nE '1s/.*version ([0-9]+)\..*/\1/p')
if ((${major:-0} >= 10)) && BRUMHOLD_I386=qemu "$run" wine true 2>/dev/null; then
    rule=$(BRUMHOLD_I386=qemu "$run" wine cat /proc/sys/fs/binfmt_misc/brumhold-i386)
    [[ $rule == *enabled*"interpreter $qemu"* ]] || {
        echo "qemu path: no binfmt rule for qemu-i386 in the namespace: '$rule'" >&2
        failures=$((failures + 1))
    }
    BRUMHOLD_I386=qemu "$run" wine "$scratch/exit" || {
        echo "qemu path: an i386 program did not run" >&2
        failures=$((failures + 1))
    }
    [[ ! -e /proc/sys/fs/binfmt_misc/brumhold-i386 ]] || {
        echo "qemu path: the binfmt rule is visible outside the namespace" >&2
        failures=$((failures + 1))
    }
else
    echo "i386_run_test: no qemu-i386 10 or later with private binfmt_misc here; its path is not run"
fi

((failures == 0)) || exit 1
echo "i386_run_test: ok"
