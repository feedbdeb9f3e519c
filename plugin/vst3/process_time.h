// The host's process context as the wrapper's time record: what the effect
// reads from it (the tempo, the time signature, whether the transport plays
// or records, and the position in quarter notes), the same fields a VST
// host's time record gives it.
#pragma once

#include "platform/vst/aeffectx.h"
#include "platform/vst3/processing.h"

namespace process_time {

// The fields of the process context the record is made from, as the
// processor declares them to the host.
constexpr vst3::uint32 kRequirements =
    vst3::IProcessContextRequirements::kNeedTempo | vst3::IProcessContextRequirements::kNeedTimeSignature |
    vst3::IProcessContextRequirements::kNeedTransportState | vst3::IProcessContextRequirements::kNeedProjectTimeMusic;

// [audio thread] The record for one block: a field the context does not
// flag valid stays 0 and its record flag clear.
VstTimeInfo FromContext(const vst3::ProcessContext& context, double sampleRate) noexcept;

}  // namespace process_time
