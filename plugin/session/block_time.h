// The host's time record for the process call running on this thread, as
// the preamp asks for it (audioMasterGetTime) from its block prelude. A
// request from any other thread, or outside a process call, has none.
#pragma once

#include "platform/vst/aeffectx.h"

class BlockTime {
public:
    // [audio thread] The record of this thread's process call until the
    // scope ends (null: the host gave none); an outer one comes back then.
    // Allocates nothing, takes no lock.
    explicit BlockTime(const VstTimeInfo* info) noexcept;
    ~BlockTime();
    BlockTime(const BlockTime&) = delete;
    BlockTime& operator=(const BlockTime&) = delete;

    // [any thread] The record of the process call running on this thread;
    // null outside one, or when the host gave none.
    static const VstTimeInfo* Current() noexcept;

private:
    const VstTimeInfo* outer_;
};
