/*
 * Turns one host process call into runs of the preamp, split at parameter points and at capacity_
 * frames. process gathers the queues into QueuePoints, decides whether the block can be answered
 * with zeros, and otherwise lets RunBetweenPoints alternate run and applyPoint. Within a run the
 * input is copied, processed, mixed with the delayed dry copy, and the dry history moved along, in
 * that order, since the outputs may overwrite the inputs. prepare has to come first: process does
 * nothing while capacity_ is 0. mix_ and dry_ carry the fade and the delay from one run to the
 * next.
 */
#include "plugin/vst3/audio_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugin/session/block_time.h"
#include "plugin/session/timed_points.h"
#include "plugin/vst3/parameter_table.h"
#include "plugin/vst3/process_time.h"
#include "plugin/vst3/program_list.h"
#include "runtime/parameters.h"

namespace {

constexpr std::int32_t kDefaultCapacity = 4096;
constexpr std::int32_t kMostCapacity = 1 << 16;
constexpr double kFadeSeconds = 0.010;
// Queues beyond this many that hold points are ignored, as the cursors live in a fixed array and
// the audio thread allocates nothing.
constexpr int kMostQueues = 32;  // more than the plug-in has parameters

// One parameter queue being walked through the block: its next point, at
// an offset within the block (one past its end counts as the end).
struct Cursor {
    vst3::IParamValueQueue* queue = nullptr;
    vst3::ParamID id = 0;
    vst3::int32 count = 0;
    vst3::int32 next = 0;
    vst3::int32 offset = 0;
    double value = 0.0;

    bool pending() const { return next < count; }
    // Reads point next (skipping points the queue will not give).
    void load(vst3::int32 frames) noexcept {
        // When no readable point is left, next ends equal to count, so pending() turns false and
        // the queue drops out.
        for (; next < count; ++next) {
            vst3::int32 at = 0;
            double read = 0.0;
            if (queue->getPoint(next, at, read) != vst3::kResultOk) continue;
            // In a block of 512 frames a point at 600 becomes 512, which RunBetweenPoints applies
            // after the last run; a negative offset becomes 0 and is due at once.
            offset = std::clamp(at, 0, frames);
            value = read;
            return;
        }
    }
};

// T has to match the block's symbolicSampleSize, as process makes sure; there is no general
// definition, so only float and double can be used.
template <typename T>
T** ChannelsOf(const vst3::AudioBusBuffers& bus);
template <>
float** ChannelsOf<float>(const vst3::AudioBusBuffers& bus) { return bus.channelBuffers32; }
template <>
double** ChannelsOf<double>(const vst3::AudioBusBuffers& bus) { return bus.channelBuffers64; }

template <typename T>
bool ChannelSilent(const vst3::AudioBusBuffers& bus, std::int32_t channel, std::int32_t frames) {
    T* const* channels = ChannelsOf<T>(bus);
    return !channels || !channels[channel] || ZeroSamples(channels[channel], static_cast<std::size_t>(frames));
}

// The channels of a bus the plug-in reads or writes: the first two.
std::int32_t UsedChannels(const vst3::AudioBusBuffers& bus) { return std::clamp(bus.numChannels, 0, 2); }

}  // namespace

// These four pick the buffers by sample type, so run can stay one template. They stand ahead of
// run and process because a specialisation must be declared before the first use that would
// instantiate it.
template <>
std::vector<float>& AudioPath::scratch<float>(int channel) { return in32_[static_cast<std::size_t>(channel)]; }
template <>
std::vector<double>& AudioPath::scratch<double>(int channel) { return in64_[static_cast<std::size_t>(channel)]; }
template <>
std::vector<float>& AudioPath::spare<float>(int channel) { return spare32_[static_cast<std::size_t>(channel)]; }
template <>
std::vector<double>& AudioPath::spare<double>(int channel) { return spare64_[static_cast<std::size_t>(channel)]; }

void AudioPath::prepare(std::int32_t maxFrames, double sampleRate) {
    // A longer block is no error: process cuts it into pieces of capacity_ frames.
    capacity_ = maxFrames > 0 ? std::min(maxFrames, kMostCapacity) : kDefaultCapacity;
    const auto frames = static_cast<std::size_t>(capacity_);
    for (int c = 0; c < 2; ++c) {
        in32_[c].assign(frames, 0.0f);
        spare32_[c].assign(frames, 0.0f);
        in64_[c].assign(frames, 0.0);
        spare64_[c].assign(frames, 0.0);
        // The extra kMostDelay entries at the front hold the history, so the current run's samples
        // start at index 64.
        dry_[c].assign(frames + kMostDelay, 0.0);
    }
    rate_ = std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
    // The mix moves by this much per sample: at 48000 Hz the fade takes 480 samples, a step of
    // 1/480. The inner max keeps the step at 1 or less for very low rates.
    fadeStep_ = 1.0 / std::max(1.0, kFadeSeconds * rate_);
}

void AudioPath::reset() {
    for (auto& line : dry_) std::fill(line.begin(), line.end(), 0.0);
    // Jumps straight to the bypass setting, so activation does not begin with a fade.
    mix_ = bypass();
    wake();
}

// A channel the host flags silent, or whose samples are all zero; a missing
// bus or channel is silence.
template <typename T>
bool AudioPath::silentInput(const vst3::ProcessData& data, std::int32_t frames) const noexcept {
    const vst3::AudioBusBuffers* in = data.numInputs > 0 ? data.inputs : nullptr;
    if (!in || !ChannelsOf<T>(*in)) return true;
    // A flagged channel is not scanned, in keeping with run, which reads such a channel as zeros
    // whatever its buffer holds.
    for (std::int32_t c = 0; c < UsedChannels(*in); ++c)
        if (!((in->silenceFlags >> c) & 1) && !ChannelSilent<T>(*in, c, frames)) return false;
    return true;
}

// Tests with QuietSamples, not for exact zeros as silentInput does. A missing output bus or
// channel counts as quiet, so it does not keep the silence from settling.
template <typename T>
bool AudioPath::quietOutput(const vst3::ProcessData& data, std::int32_t frames) const noexcept {
    const vst3::AudioBusBuffers* out = data.numOutputs > 0 ? data.outputs : nullptr;
    T* const* channels = out ? ChannelsOf<T>(*out) : nullptr;
    if (!channels) return true;
    for (std::int32_t c = 0; c < UsedChannels(*out); ++c)
        if (channels[c] && !QuietSamples(channels[c], static_cast<std::size_t>(frames))) return false;
    return true;
}

template <typename T>
void AudioPath::writeSilence(vst3::ProcessData& data, std::int32_t frames) noexcept {
    vst3::AudioBusBuffers* out = data.numOutputs > 0 ? data.outputs : nullptr;
    T* const* channels = out ? ChannelsOf<T>(*out) : nullptr;
    if (!channels) return;
    vst3::uint64 silent = 0;
    for (std::int32_t c = 0; c < UsedChannels(*out); ++c) {
        if (channels[c]) std::fill_n(channels[c], frames, T(0));
        // One bit per channel, so a stereo bus gets 3. A channel without a buffer is flagged too.
        silent |= vst3::uint64{1} << c;
    }
    out->silenceFlags = silent;
}

// The host's parameter queues as timed points: at a position, the due
// points queue by queue in the host's order; otherwise the earliest point.
class AudioPath::QueuePoints {
public:
    QueuePoints(AudioPath& path, PreampSession& preamp, vst3::IParameterChanges* changes, std::int32_t frames) noexcept
        : path_(path), preamp_(preamp), frames_(frames) {
        const vst3::int32 queues = changes ? changes->getParameterCount() : 0;
        for (vst3::int32 q = 0; q < queues && used_ < kMostQueues; ++q) {
            vst3::IParamValueQueue* queue = changes->getParameterData(q);
            if (!queue) continue;
            Cursor cursor;
            cursor.queue = queue;
            cursor.id = queue->getParameterId();
            cursor.count = queue->getPointCount();
            cursor.load(frames_);
            // Only queues with a readable point are kept, so any() means that there is something
            // to apply.
            if (cursor.pending()) cursors_[used_++] = cursor;
        }
    }

    bool any() const noexcept { return used_ > 0; }

    bool Next(std::int32_t position, std::int32_t& frame) noexcept {
        chosen_ = nullptr;
        for (int q = 0; q < used_; ++q) {
            Cursor& cursor = cursors_[q];
            if (!cursor.pending()) continue;
            // The first due queue wins and the search starts over at queue 0 each time. With two
            // queues both due at frame 64, all due points of the first are applied before those of
            // the second.
            if (cursor.offset <= position) {
                chosen_ = &cursor;
                break;
            }
            // The strict comparison leaves a tie with the earlier queue, which keeps the host's
            // order.
            if (!chosen_ || cursor.offset < chosen_->offset) chosen_ = &cursor;
        }
        if (chosen_) frame = chosen_->offset;
        return chosen_ != nullptr;
    }
    // Needs a Next that returned true just before, as chosen_ is null otherwise.
    void Apply() noexcept {
        path_.applyPoint(preamp_, chosen_->id, chosen_->value);
        // Steps past the applied point first, because load starts reading at next; this advance is
        // also what brings the loop in RunBetweenPoints to an end.
        ++chosen_->next;
        chosen_->load(frames_);
    }

private:
    AudioPath& path_;
    PreampSession& preamp_;
    std::int32_t frames_;
    Cursor cursors_[kMostQueues];
    int used_ = 0;
    Cursor* chosen_ = nullptr;
};

void AudioPath::applyPoint(PreampSession& preamp, vst3::ParamID id, double value) noexcept {
    // Clamping would let a NaN through, since comparisons with it are false, so such a point is
    // dropped. An id that matches no parameter is ignored further down.
    if (!std::isfinite(value)) return;
    value = std::clamp(value, 0.0, 1.0);
    if (id == vst3param::kBypassId) {
        setBypass(value);
    } else if (id == ProgramList::kParamId) {
        if (programs_) programs_->chooseOnAudioThread(*preamp.runtime(), value);
    } else if (auto index = vst3param::EffectIndex(*preamp.runtime(), id)) {
        vst3param::SetFromHost(*preamp.runtime(), *index, value);
    }
}

vst3::tresult AudioPath::process(vst3::ProcessData& data, PreampSession& preamp) noexcept {
    // With capacity_ at 0 the piece loop below would never advance.
    if (!preamp.record() || !preamp.runtime() || capacity_ == 0) return vst3::kResultOk;
    const std::int32_t frames = std::max(data.numSamples, 0);

    QueuePoints points(*this, preamp, data.inputParameterChanges, frames);
    const bool used = points.any();

    const bool doubles = data.symbolicSampleSize == vst3::kSample64;
    // A block of zero frames is not taken for silence. It can still carry points: their offsets
    // all clamp to 0, and they are applied without any run.
    const bool silentIn = frames > 0 && (doubles ? silentInput<double>(data, frames) : silentInput<float>(data, frames));
    // The exchange stands first so that it is evaluated in each block and clears the flag; a wake
    // that arrives later is kept for the next block. Points or an unfinished fade restart the
    // count, so that such a block is processed.
    if (wake_.exchange(false, std::memory_order_relaxed) || used || mix_ != bypass()) silence_.restart();
    if (silentIn && silence_.settled(rate_)) {
        if (doubles) {
            writeSilence<double>(data, frames);
        } else {
            writeSilence<float>(data, frames);
        }
        return vst3::kResultOk;
    }
    // The record lives in a member and the BlockTime in this scope, so both last through the runs
    // below.
    if (data.processContext) time_ = process_time::FromContext(*data.processContext, rate_);
    const BlockTime time(data.processContext ? &time_ : nullptr);

    RunBetweenPoints(frames, points, [&](std::int32_t from, std::int32_t count) {
        // With a capacity of 4096, a run of 10000 frames becomes pieces of 4096, 4096 and 1808,
        // none larger than the scratch, spare and dry buffers.
        for (std::int32_t end = from + count; from < end; from += std::min(end - from, capacity_)) {
            if (doubles) {
                run<double>(data, preamp, from, std::min(end - from, capacity_));
            } else {
                run<float>(data, preamp, from, std::min(end - from, capacity_));
            }
        }
    });

    // Counted after the runs, so the output judged includes the bypass mix. A block with sound on
    // either side passes false.
    silence_.count(silentIn && (doubles ? quietOutput<double>(data, frames) : quietOutput<float>(data, frames)),
                   static_cast<double>(frames));

    if (data.numOutputs > 0 && data.outputs) {
        vst3::AudioBusBuffers& bus = data.outputs[0];
        vst3::uint64 silent = 0;
        for (std::int32_t c = 0; c < UsedChannels(bus); ++c) {
            // The flag promises the host exact zeros, so this uses the strict test and not the
            // quiet one used for settling.
            const bool quiet = doubles ? ChannelSilent<double>(bus, c, frames) : ChannelSilent<float>(bus, c, frames);
            if (quiet) silent |= vst3::uint64{1} << c;
        }
        bus.silenceFlags = silent;
    }
    return vst3::kResultOk;
}

template <typename T>
void AudioPath::run(vst3::ProcessData& data, PreampSession& preamp, std::int32_t from,
                    std::int32_t frames) noexcept {
    const auto count = static_cast<std::size_t>(frames);
    // The input, copied first: the host may hand the same buffers out, and
    // the copy is also the bypass's dry signal. A silent or missing channel
    // reads as zeros; a mono bus feeds both sides.
    const vst3::AudioBusBuffers* in = data.numInputs > 0 ? data.inputs : nullptr;
    T* const* inChannels = in ? ChannelsOf<T>(*in) : nullptr;
    const std::int32_t inCount = inChannels ? std::min(in->numChannels, 2) : 0;
    for (int c = 0; c < 2; ++c) {
        T* copy = scratch<T>(c).data();
        // With one input channel, side 1 also reads channel 0. Without any, source is 0 as well,
        // but present is false.
        const int source = c < inCount ? c : 0;
        const bool present = inCount > 0 && inChannels[source] && !((in->silenceFlags >> source) & 1);
        if (present) {
            std::memcpy(copy, inChannels[source] + from, count * sizeof(T));
        } else {
            std::fill_n(copy, count, T(0));
        }
        double* line = dry_[static_cast<std::size_t>(c)].data() + kMostDelay;
        for (std::size_t i = 0; i < count; ++i) line[i] = static_cast<double>(copy[i]);
    }

    const vst3::AudioBusBuffers* out = data.numOutputs > 0 ? data.outputs : nullptr;
    T* const* outChannels = out ? ChannelsOf<T>(*out) : nullptr;
    const std::int32_t outCount = outChannels ? std::min(out->numChannels, 2) : 0;
    T* outputs[2];
    // The preamp is handed two outputs even for a mono or missing bus; a side the host gives no
    // buffer for goes to spare memory and is dropped.
    for (int c = 0; c < 2; ++c)
        outputs[c] = c < outCount && outChannels[c] ? outChannels[c] + from : spare<T>(c).data();
    T* inputs[2] = {scratch<T>(0).data(), scratch<T>(1).data()};

    preamp.Process(inputs, outputs, frames);
    // The clamp keeps the delayed read within the history stored ahead of the run.
    mixBypass<T>(outputs, frames, std::clamp(preamp.Latency(), 0, kMostDelay));
    shiftHistory(frames);
}

template <typename T>
void AudioPath::mixBypass(T* const* outputs, std::int32_t frames, std::int32_t delay) noexcept {
    const double target = bypass();
    if (mix_ == 0.0 && target == 0.0) return;
    // A delay of 16 starts reading at index 48, the input sample 16 before this run's first; a
    // delay of 0 starts at index 64, the run itself.
    const double* dry[2] = {dry_[0].data() + kMostDelay - delay, dry_[1].data() + kMostDelay - delay};
    for (std::int32_t i = 0; i < frames; ++i) {
        // Moves toward the target without passing it. A bypass switched back during a fade turns
        // around from the current mix, so the level does not jump.
        if (mix_ < target) mix_ = std::min(target, mix_ + fadeStep_);
        if (mix_ > target) mix_ = std::max(target, mix_ - fadeStep_);
        if (mix_ == 0.0) continue;  // the preamp's output as it is
        for (int c = 0; c < 2; ++c) {
            const double through = dry[c][i];
            const double processed = static_cast<double>(outputs[c][i]);
            // At a full mix the dry sample is written alone, so nothing of the processed signal
            // enters it. At a mix of 0.25 the output is 0.75 processed plus 0.25 dry.
            outputs[c][i] = static_cast<T>(mix_ >= 1.0 ? through : (1.0 - mix_) * processed + mix_ * through);
        }
    }
}

void AudioPath::shiftHistory(std::int32_t frames) noexcept {
    // Keeps the newest 64 samples. After a run of 10 frames, entries 10 to 73 move to 0 to 63,
    // which overlap, hence memmove and not memcpy.
    for (auto& line : dry_)
        std::memmove(line.data(), line.data() + frames, static_cast<std::size_t>(kMostDelay) * sizeof(double));
}
