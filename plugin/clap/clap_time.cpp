#include "plugin/clap/clap_time.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace clap_time {

namespace {

// The record of this thread's process call. Neither form allocates when a
// thread first uses it, as the audio path must not: on ELF systems static
// thread-local storage (a dynamic model would allocate a loaded module's
// block lazily), on Windows a slot of the system's (the compiler's emulated
// thread-locals allocate).
#ifdef _WIN32
class Slot {
public:
    Slot() : index_(TlsAlloc()) {}
    ~Slot() {
        if (index_ != TLS_OUT_OF_INDEXES) TlsFree(index_);
    }
    const VstTimeInfo* get() const {
        return index_ != TLS_OUT_OF_INDEXES ? static_cast<const VstTimeInfo*>(TlsGetValue(index_)) : nullptr;
    }
    void set(const VstTimeInfo* info) const {
        if (index_ != TLS_OUT_OF_INDEXES) TlsSetValue(index_, const_cast<VstTimeInfo*>(info));
    }

private:
    DWORD index_;
};
const Slot current;  // made when the module loads
const VstTimeInfo* Get() { return current.get(); }
void Set(const VstTimeInfo* info) { current.set(info); }
#else
thread_local const VstTimeInfo* current __attribute__((tls_model("initial-exec"))) = nullptr;
const VstTimeInfo* Get() { return current; }
void Set(const VstTimeInfo* info) { current = info; }
#endif

double Beats(clap_beattime time) { return static_cast<double>(time) / static_cast<double>(CLAP_BEATTIME_FACTOR); }

}  // namespace

Scope::Scope(const clap_event_transport_t* transport, double sampleRate, std::int64_t steadyTime) noexcept
    : outer_(Get()) {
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
    Set(&info_);
}

Scope::~Scope() { Set(outer_); }

const VstTimeInfo* Current() noexcept { return Get(); }

}  // namespace clap_time
