#include "plugin/clap/clap_time.h"

namespace clap_time {

namespace {

double Beats(clap_beattime time) { return static_cast<double>(time) / static_cast<double>(CLAP_BEATTIME_FACTOR); }

}  // namespace

bool FromTransport(const clap_event_transport_t* transport, double sampleRate, std::int64_t steadyTime,
                   VstTimeInfo& info) noexcept {
    if (!transport) return false;
    const std::uint32_t flags = transport->flags;
    info.sampleRate = sampleRate;
    info.samplePos = steadyTime >= 0 ? static_cast<double>(steadyTime) : 0.0;
    if (flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE)
        info.samplePos = static_cast<double>(transport->song_pos_seconds) /
                         static_cast<double>(CLAP_SECTIME_FACTOR) * sampleRate;
    if (flags & CLAP_TRANSPORT_HAS_TEMPO) {
        info.tempo = transport->tempo;
        info.flags |= kVstTempoValid;
    }
    if (flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) {
        info.ppqPos = Beats(transport->song_pos_beats);
        info.barStartPos = Beats(transport->bar_start);
        info.cycleStartPos = Beats(transport->loop_start_beats);
        info.cycleEndPos = Beats(transport->loop_end_beats);
        info.flags |= kVstPpqPosValid | kVstBarsValid | kVstCyclePosValid;
    }
    if (flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) {
        info.timeSigNumerator = transport->tsig_num;
        info.timeSigDenominator = transport->tsig_denom;
        info.flags |= kVstTimeSigValid;
    }
    if (flags & CLAP_TRANSPORT_IS_PLAYING) info.flags |= kVstTransportPlaying;
    if (flags & CLAP_TRANSPORT_IS_RECORDING) info.flags |= kVstTransportRecording;
    if (flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) info.flags |= kVstTransportCycleActive;
    return true;
}

}  // namespace clap_time
