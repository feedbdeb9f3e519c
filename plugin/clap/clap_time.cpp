#include "plugin/clap/clap_time.h"

namespace clap_time {

namespace {

thread_local const VstTimeInfo* current = nullptr;

double Beats(clap_beattime time) { return static_cast<double>(time) / static_cast<double>(CLAP_BEATTIME_FACTOR); }

}  // namespace

Scope::Scope(const clap_event_transport_t* transport, double sampleRate, std::int64_t steadyTime) noexcept
    : outer_(current) {
    if (!transport) return;
    const std::uint32_t flags = transport->flags;
    info_.sampleRate = sampleRate;
    info_.samplePos = steadyTime >= 0 ? static_cast<double>(steadyTime) : 0.0;
    if (flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE)
        info_.samplePos = static_cast<double>(transport->song_pos_seconds) /
                          static_cast<double>(CLAP_SECTIME_FACTOR) * sampleRate;
    if (flags & CLAP_TRANSPORT_HAS_TEMPO) {
        info_.tempo = transport->tempo;
        info_.flags |= kVstTempoValid;
    }
    if (flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) {
        info_.ppqPos = Beats(transport->song_pos_beats);
        info_.barStartPos = Beats(transport->bar_start);
        info_.cycleStartPos = Beats(transport->loop_start_beats);
        info_.cycleEndPos = Beats(transport->loop_end_beats);
        info_.flags |= kVstPpqPosValid | kVstBarsValid | kVstCyclePosValid;
    }
    if (flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) {
        info_.timeSigNumerator = transport->tsig_num;
        info_.timeSigDenominator = transport->tsig_denom;
        info_.flags |= kVstTimeSigValid;
    }
    if (flags & CLAP_TRANSPORT_IS_PLAYING) info_.flags |= kVstTransportPlaying;
    if (flags & CLAP_TRANSPORT_IS_RECORDING) info_.flags |= kVstTransportRecording;
    if (flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) info_.flags |= kVstTransportCycleActive;
    current = &info_;
}

Scope::~Scope() { current = outer_; }

const VstTimeInfo* Current() noexcept { return current; }

}  // namespace clap_time
