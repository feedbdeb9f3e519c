// The VST 3 process call: the host's buses and parameter queues turned into
// the wrapper's process calls and parameter sets, with the bypass around
// them.
//
// Parameter changes are sample-accurate at the queues' points: the block is
// processed in runs between the points, each point's value set (through the
// runtime's parameter path, which keeps its no-click behaviour) before the
// run that starts at its offset. Points at or beyond the block's end are set
// after it. Without points a block is one process call of the wrapper, so a
// VST 3 render equals the VST module's at the same block sizes.
//
// Bypass passes the input through delayed by the latency the plug-in
// reports, so it lines up with the processed signal, and fades between the
// two over 10 ms. The preamp keeps running while bypassed, so its filters
// are current when the bypass ends.
//
// Once the silence has settled (plugin/session/settled_silence.h) a block of
// silent input with no parameter points, no fade and no change from the
// host's thread since is not processed: its outputs are exact zeros,
// flagged silent. The filters keep their memories for the next block that
// is processed.
//
// The host's process context becomes the wrapper's time record for the
// block (plugin/vst3/process_time.h, plugin/session/block_time.h).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/vst/aeffectx.h"
#include "platform/vst3/processing.h"
#include "plugin/session/settled_silence.h"
#include "plugin/session/preamp_session.h"

class ProgramList;

class AudioPath {
public:
    // Enough history for the longest latency the preamp reports (16 samples).
    static constexpr std::int32_t kMostDelay = 64;

    // [ui thread, inactive; before the first process call] Buffers for runs
    // of up to maxFrames (0: a default; longer
    // blocks are processed in pieces), at the rate given; allocates.
    void prepare(std::int32_t maxFrames, double sampleRate);
    // [ui thread, on activation] Forgets the dry history and ends any fade.
    void reset();

    // [ui thread, before the first process call] The programs the
    // program-change parameter's points choose among (none: ignored).
    void setPrograms(ProgramList* programs) { programs_ = programs; }

    // [any thread] The bypass parameter, 0 or 1 (normalised).
    void setBypass(double normalized) { bypass_.store(normalized >= 0.5, std::memory_order_relaxed); }
    double bypass() const { return bypass_.load(std::memory_order_relaxed) ? 1.0 : 0.0; }

    // [any thread] Something may sound differently from the next block on
    // (a setting, a state, a program): the preamp runs again until the
    // silence settles anew.
    void wake() { wake_.store(true, std::memory_order_relaxed); }

    // [audio thread] One process call; allocates nothing, takes no lock.
    // Gives kResultOk also for a block it cannot use (no buffers): the
    // outputs it can reach are silent then.
    vst3::tresult process(vst3::ProcessData& data, PreampSession& preamp) noexcept;

private:
    class QueuePoints;
    template <typename T>
    void run(vst3::ProcessData& data, PreampSession& preamp, std::int32_t from, std::int32_t frames) noexcept;
    template <typename T>
    void mixBypass(T* const* outputs, std::int32_t frames, std::int32_t delay) noexcept;
    void applyPoint(PreampSession& preamp, vst3::ParamID id, double value) noexcept;
    void shiftHistory(std::int32_t frames) noexcept;
    template <typename T>
    bool silentInput(const vst3::ProcessData& data, std::int32_t frames) const noexcept;
    template <typename T>
    bool quietOutput(const vst3::ProcessData& data, std::int32_t frames) const noexcept;
    template <typename T>
    void writeSilence(vst3::ProcessData& data, std::int32_t frames) noexcept;
    template <typename T>
    std::vector<T>& scratch(int channel);
    template <typename T>
    std::vector<T>& spare(int channel);

    ProgramList* programs_ = nullptr;
    std::int32_t capacity_ = 0;
    double fadeStep_ = 1.0 / 441.0;
    double rate_ = 44100.0;
    std::atomic<bool> bypass_{false};
    std::atomic<bool> wake_{false};
    SettledSilence silence_;  // audio thread only
    VstTimeInfo time_{};
    double mix_ = 0.0;  // 0: the preamp; 1: the delayed input. Audio thread only.
    std::array<std::vector<float>, 2> in32_, spare32_;
    std::array<std::vector<double>, 2> in64_, spare64_;
    // Per channel: the last kMostDelay input samples, then the current run's.
    std::array<std::vector<double>, 2> dry_;
};
