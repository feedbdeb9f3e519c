// Hands complete values from any number of writer threads to one reader
// without a lock and without allocating. A writer takes a ticket before it
// reads the inputs of its value, so the value with the highest ticket has
// seen every input written before any other ticket was taken: the reader
// adopts only values newer than the one it holds, and never a partial one.
//
// How many writers fit: a slot is busy while it is the waiting value, while
// the reader copies out of it, and while a writer fills it or is about to
// free the value it replaced; a writer inside Publish holds one slot apart
// from those two. So with W writers publishing at once, at most W + 1 slots
// are busy when one of them looks for a free slot, and it finds one at once
// while W <= kSlots - 2: six writers at the same moment with the default
// eight. Beyond that, a writer spins until another frees a slot (the reader
// never waits). Values are written by the threads a host sets parameters
// on, the editor and state restore, a handful at most, so eight is enough.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

template <class T, int kSlots = 8>
class Handover {
public:
    // [any thread] A ticket for a value about to be computed.
    std::uint64_t TakeTicket() noexcept { return tickets_.fetch_add(1, std::memory_order_acq_rel) + 1; }

    // [any thread] Publishes a value computed after TakeTicket. A value older
    // than one already waiting is dropped.
    void Publish(std::uint64_t ticket, const T& value) noexcept {
        int mine = AcquireSlot();
        slots_[mine].value = value;
        slots_[mine].ticket.store(ticket, std::memory_order_relaxed);
        int waiting = latest_.load(std::memory_order_acquire);
        for (;;) {
            if (waiting >= 0 && slots_[waiting].ticket.load(std::memory_order_relaxed) > ticket) {
                Release(mine);
                return;
            }
            if (latest_.compare_exchange_weak(waiting, mine, std::memory_order_acq_rel, std::memory_order_acquire))
                break;
        }
        if (waiting >= 0) Release(waiting);  // replaced before the reader took it
    }

    // [reader thread] Copies the newest waiting value into out when it is
    // newer than the last one adopted; true when out changed.
    bool Adopt(T& out) noexcept {
        int slot = latest_.exchange(kNone, std::memory_order_acq_rel);
        if (slot < 0) return false;
        std::uint64_t ticket = slots_[slot].ticket.load(std::memory_order_relaxed);
        bool newer = ticket > adopted_;
        if (newer) {
            out = slots_[slot].value;
            adopted_ = ticket;
        }
        Release(slot);
        return newer;
    }

private:
    static constexpr int kNone = -1;
    enum : int { kFree = 0, kBusy = 1 };

    struct Slot {
        T value{};
        std::atomic<std::uint64_t> ticket{0};
        std::atomic<int> state{kFree};
    };

    int AcquireSlot() noexcept {
        for (;;) {
            for (int i = 0; i < kSlots; ++i) {
                int expected = kFree;
                if (slots_[i].state.compare_exchange_strong(expected, kBusy, std::memory_order_acquire))
                    return i;
            }
        }
    }
    void Release(int slot) noexcept { slots_[slot].state.store(kFree, std::memory_order_release); }

    std::array<Slot, kSlots> slots_{};
    std::atomic<int> latest_{kNone};
    std::atomic<std::uint64_t> tickets_{0};
    std::uint64_t adopted_ = 0;  // reader only
};
