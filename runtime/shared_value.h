// Shared<T> is a relaxed atomic T: a value that several threads read and
// write without a lock, each access one std::atomic load or store with
// memory_order_relaxed. A reader sees a whole value, never a torn one, but
// no ordering between different values is promised: to hand over several
// values together, use Handover (runtime/handover.h).
#pragma once

#include <atomic>

template <class T>
class Shared {
public:
    static_assert(std::atomic<T>::is_always_lock_free, "the audio path must not take a lock");

    constexpr Shared(T value = T()) noexcept : value_(value) {}
    Shared(const Shared& other) noexcept : value_(other.load()) {}
    Shared& operator=(const Shared& other) noexcept {
        store(other.load());
        return *this;
    }
    Shared& operator=(T value) noexcept {
        store(value);
        return *this;
    }
    operator T() const noexcept { return load(); }

    T load() const noexcept { return value_.load(std::memory_order_relaxed); }
    void store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};
