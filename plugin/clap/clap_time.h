// The host's transport as the wrapper's time record for a process call
// (plugin/session/block_time.h holds it for the call).
#pragma once

#include <cstdint>

#include "platform/clap/clap.h"
#include "platform/vst/aeffectx.h"

namespace clap_time {

// [audio thread] The record for one process call from its transport; false,
// info untouched, without one.
bool FromTransport(const clap_event_transport_t* transport, double sampleRate, std::int64_t steadyTime,
                   VstTimeInfo& info) noexcept;

}  // namespace clap_time
