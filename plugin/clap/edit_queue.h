// The editor's edits on their way to the host: the user-interface thread
// adds them, and whoever hands events to the host takes them, in order
// (the audio thread in a process call, or the thread of a parameter flush,
// which the host never runs beside a process call). Neither side waits or
// allocates; an edit that finds the queue full is dropped (the instance
// then resends every value).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

struct ClapEdit {
    enum Kind : std::uint8_t { kBegin, kValue, kEnd };
    Kind kind = kValue;
    std::uint32_t paramId = 0;
    double value = 0;  // the plain value, for kValue
};

class EditQueue {
public:
    // [ui thread] False, nothing kept, when the queue is full.
    bool push(const ClapEdit& edit) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t next = (tail + 1) % kCapacity;
        if (next == head_.load(std::memory_order_acquire)) return false;
        edits_[tail] = edit;
        tail_.store(next, std::memory_order_release);
        return true;
    }
    // [ui thread] How many edits push() takes for certain (the taker only
    // makes more room).
    std::size_t room() const noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t head = head_.load(std::memory_order_acquire);
        return kCapacity - 1 - (tail + kCapacity - head) % kCapacity;
    }
    // [the taker] The oldest edit, left in the queue; false when empty.
    bool peek(ClapEdit& edit) const noexcept {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        edit = edits_[head];
        return true;
    }
    // [the taker] Drops the edit peek() gave.
    void pop() noexcept {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return;
        head_.store((head + 1) % kCapacity, std::memory_order_release);
    }
    bool empty() const noexcept { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }

private:
    // A drag sends a value per pointer move; a host takes them every block.
    static constexpr std::size_t kCapacity = 1024;
    std::array<ClapEdit, kCapacity> edits_{};
    std::atomic<std::size_t> head_{0};  // written by the taker
    std::atomic<std::size_t> tail_{0};  // written by the ui thread
};
