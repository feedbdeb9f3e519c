// The processing loops: the block section once per call, then the sample
// section once per frame, moving audio between the host's buffers and the
// sample variables. Nothing here allocates, locks or blocks.
#include <atomic>
#include <limits>

#include "plugin/hostex_services.h"
#include "runtime/sample_run.h"
#include "runtime/zandrel.h"

namespace {

constexpr std::int32_t kUnread = std::numeric_limits<std::int32_t>::min();

// Each routine reads the channel count once for the life of the module; every
// instance then uses that value. The first reader wins; no lock is taken.
std::int32_t ModuleChannelCount(std::atomic<std::int32_t>& cell, CHostex* wrapper) noexcept {
    std::int32_t count = cell.load(std::memory_order_acquire);
    if (count != kUnread) return count;
    std::int32_t read = HostexGetNumInputs(wrapper);
    if (read < 0) read = 0;
    if (read > kMaxChannels) read = kMaxChannels;
    cell.compare_exchange_strong(count, read, std::memory_order_acq_rel, std::memory_order_acquire);
    return cell.load(std::memory_order_acquire);
}

template <class Sample>
bool BuffersPresent(Sample** inputs, Sample** outputs, std::int32_t channels) noexcept {
    if (channels == 0) return true;
    if (!inputs || !outputs) return false;
    for (std::int32_t c = 0; c < channels; ++c)
        if (!inputs[c] || !outputs[c]) return false;
    return true;
}

// Two channels through the effect's block form, a run of kSampleRunFrames
// frames of the buffers at a time. Each run is read whole before any of it
// is written, as the frame loop reads a frame before writing it. The sample
// variables end as the frame loop leaves them. False, with nothing done,
// when the effect has no block form.
template <class Sample>
bool RunInSampleRuns(TZandrel& runtime, Sample** inputs, Sample** outputs, std::int32_t frames) noexcept {
    double left[kSampleRunFrames], right[kSampleRunFrames];
    for (std::int32_t start = 0; start < frames; start += kSampleRunFrames) {
        const std::int32_t n = frames - start < kSampleRunFrames ? frames - start : kSampleRunFrames;
        const Sample* in0 = inputs[0] + start;
        const Sample* in1 = inputs[1] + start;
        for (std::int32_t i = 0; i < n; ++i) {
            left[i] = static_cast<double>(in0[i]);
            right[i] = static_cast<double>(in1[i]);
        }
        if (!runtime.RunSampleRun(left, right, n)) return false;
        Sample* out0 = outputs[0] + start;
        Sample* out1 = outputs[1] + start;
        for (std::int32_t i = 0; i < n; ++i) {
            out0[i] = static_cast<Sample>(left[i]);
            out1[i] = static_cast<Sample>(right[i]);
        }
        runtime.sample_vars[0] = left[n - 1];
        runtime.sample_vars[1] = right[n - 1];
    }
    return true;
}

template <class Sample>
void Process(TZandrel& runtime, std::atomic<std::int32_t>& countCell, Sample** inputs, Sample** outputs,
             std::int32_t frames) noexcept {
    const std::int32_t channels = ModuleChannelCount(countCell, runtime.wrapper);
    runtime.RunBlock();
    // A host that hands over missing buffers gets the block section only.
    if (frames <= 0 || !BuffersPresent(inputs, outputs, channels)) return;
    double* vars = runtime.sample_vars.data();
    if (channels == 2 && RunInSampleRuns(runtime, inputs, outputs, frames)) return;
    if (channels == 2) {
        const Sample* in0 = inputs[0];
        const Sample* in1 = inputs[1];
        Sample* out0 = outputs[0];
        Sample* out1 = outputs[1];
        for (std::int32_t i = 0; i < frames; ++i) {
            vars[0] = static_cast<double>(in0[i]);
            vars[1] = static_cast<double>(in1[i]);
            runtime.RunSample();
            out0[i] = static_cast<Sample>(vars[0]);
            out1[i] = static_cast<Sample>(vars[1]);
        }
        return;
    }
    for (std::int32_t i = 0; i < frames; ++i) {
        for (std::int32_t c = channels - 1; c >= 0; --c) vars[c] = static_cast<double>(inputs[c][i]);
        runtime.RunSample();
        for (std::int32_t c = channels - 1; c >= 0; --c) outputs[c][i] = static_cast<Sample>(vars[c]);
    }
}

std::atomic<std::int32_t> floatChannels{kUnread};
std::atomic<std::int32_t> doubleChannels{kUnread};

}  // namespace

void TZandrel::ProcessReplacing(float** inputs, float** outputs, std::int32_t frames) noexcept {
    Process(*this, floatChannels, inputs, outputs, frames);
}

void TZandrel::ProcessDoubleReplacing(double** inputs, double** outputs, std::int32_t frames) noexcept {
    Process(*this, doubleChannels, inputs, outputs, frames);
}
