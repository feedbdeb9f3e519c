/*
 * Picks one of three kernel tables by index. The widest set the processor reports is both the
 * starting choice and the limit for later ones, and the index is atomic because threads may switch
 * and read it concurrently.
 */
#include "effect/cabinet/kernels.h"

#include <atomic>

namespace cabinet {
namespace {

// The processor's features, read once when the program or module loads.
KernelSet Widest() noexcept {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return KernelSet::kAvx512;
    if (__builtin_cpu_supports("avx2")) return KernelSet::kAvx2;
#endif
    return KernelSet::kSse2;
}

// Stays above selected, which is initialised from it in order of definition.
const KernelSet kWidest = Widest();
std::atomic<int> selected{static_cast<int>(kWidest)};
// Indexed by KernelSet value, so the order must match the enum's.
const Kernels* const kSets[3] = {&kKernelsSse2, &kKernelsAvx2, &kKernelsAvx512};

}  // namespace

bool KernelSetAvailable(KernelSet set) noexcept { return static_cast<int>(set) <= static_cast<int>(kWidest); }

void SelectKernelSet(KernelSet set) noexcept {
    if (KernelSetAvailable(set)) selected.store(static_cast<int>(set), std::memory_order_relaxed);
}

KernelSet SelectedKernelSet() noexcept { return static_cast<KernelSet>(selected.load(std::memory_order_relaxed)); }

const Kernels& ActiveKernels() noexcept { return *kSets[selected.load(std::memory_order_relaxed)]; }

}  // namespace cabinet
