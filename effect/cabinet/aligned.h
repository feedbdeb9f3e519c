// Arrays of doubles on 64-byte boundaries (a cache line, and the widest
// vector), for the convolver's spectra swept by its vector loops.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace cabinet {

template <typename T>
struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlign{64};
    CacheLineAllocator() = default;
    template <typename U>
    CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlign)); }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, kAlign); }
    template <typename U>
    bool operator==(const CacheLineAllocator<U>&) const noexcept {
        return true;
    }
};

using AlignedDoubles = std::vector<double, CacheLineAllocator<double>>;

}  // namespace cabinet
