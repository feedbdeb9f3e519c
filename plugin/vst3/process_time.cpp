#include "plugin/vst3/process_time.h"

#include <cmath>

namespace process_time {

namespace {

double FiniteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

}  // namespace

VstTimeInfo FromContext(const vst3::ProcessContext& context, double sampleRate) noexcept {
    using Context = vst3::ProcessContext;
    VstTimeInfo info{};
    const vst3::uint32 state = context.state;
    info.sampleRate = context.sampleRate > 0.0 && std::isfinite(context.sampleRate) ? context.sampleRate : sampleRate;
    info.samplePos = static_cast<double>(context.projectTimeSamples);
    if (state & Context::kTempoValid) {
        info.tempo = FiniteOrZero(context.tempo);
        info.flags |= kVstTempoValid;
    }
    if (state & Context::kTimeSigValid) {
        info.timeSigNumerator = context.timeSigNumerator;
        info.timeSigDenominator = context.timeSigDenominator;
        info.flags |= kVstTimeSigValid;
    }
    if (state & Context::kProjectTimeMusicValid) {
        info.ppqPos = FiniteOrZero(context.projectTimeMusic);
        info.flags |= kVstPpqPosValid;
    }
    if (state & Context::kPlaying) info.flags |= kVstTransportPlaying;
    if (state & Context::kRecording) info.flags |= kVstTransportRecording;
    return info;
}

}  // namespace process_time
