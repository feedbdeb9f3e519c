// The host's transport as the wrapper's time record, for the process call
// running on this thread (the wrapper asks for it from its block prelude).
#pragma once

#include <cstdint>

#include "platform/clap/clap.h"
#include "platform/vst/aeffectx.h"

namespace clap_time {

// [audio thread] Makes the record for one process call from its transport
// (none without one) and withdraws it when the call ends.
class Scope {
public:
    Scope(const clap_event_transport_t* transport, double sampleRate, std::int64_t steadyTime) noexcept;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    VstTimeInfo info_{};
    const VstTimeInfo* outer_;
};

// [audio thread] The record of the process call running on this thread;
// null outside one, or when the host gave no transport.
const VstTimeInfo* Current() noexcept;

}  // namespace clap_time
