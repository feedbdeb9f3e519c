// The component's audio processor: arrangements, set-up, the process call.
#include <algorithm>
#include <cmath>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include "plugin/vst3/component.h"
#include "plugin/vst3/process_time.h"

namespace {

// The calling thread, never 0. Read without thread-local storage: the
// first use of a loaded module's thread-local variable on a new thread (a
// host's audio thread) may allocate.
std::uintptr_t ThisThread() noexcept {
#ifdef _WIN32
    return static_cast<std::uintptr_t>(GetCurrentThreadId());
#else
    return static_cast<std::uintptr_t>(pthread_self());
#endif
}

std::int32_t ChannelsOf(vst3::SpeakerArrangement arrangement) {
    if (arrangement == vst3::kArrangementMono) return 1;
    if (arrangement == vst3::kArrangementStereo) return 2;
    return 0;
}

vst3::SpeakerArrangement ArrangementOf(std::int32_t channels) {
    return channels == 1 ? vst3::kArrangementMono : vst3::kArrangementStereo;
}

// The preamp's output falls silent within a second of silence.
constexpr double kTailSeconds = 1.0;

}  // namespace

// Requests the wrapper makes from inside the process call come from the
// audio thread.
bool OnAudioThreadOf(const Component* component) {
    return component && component->processingThread_.load(std::memory_order_relaxed) == ThisThread();
}

// A mono or stereo bus on each side; anything else is refused and the
// arrangement stays as it was.
vst3::tresult V3_API Component::setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                                   vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) {
    if (active_) return vst3::kResultFalse;
    if (numIns != 1 || numOuts != 1 || !inputs || !outputs) return vst3::kResultFalse;
    const std::int32_t in = ChannelsOf(inputs[0]), out = ChannelsOf(outputs[0]);
    if (in == 0 || out == 0) return vst3::kResultFalse;
    inputChannels_ = in;
    outputChannels_ = out;
    return vst3::kResultTrue;
}

vst3::tresult V3_API Component::getBusArrangement(vst3::int32 direction, vst3::int32 index,
                                                  vst3::SpeakerArrangement& arrangement) {
    if (index != 0 || (direction != vst3::kInput && direction != vst3::kOutput)) return vst3::kInvalidArgument;
    arrangement = ArrangementOf(direction == vst3::kInput ? inputChannels_ : outputChannels_);
    return vst3::kResultOk;
}

vst3::tresult V3_API Component::canProcessSampleSize(vst3::int32 symbolicSampleSize) {
    return symbolicSampleSize == vst3::kSample32 || symbolicSampleSize == vst3::kSample64 ? vst3::kResultTrue
                                                                                          : vst3::kResultFalse;
}

vst3::uint32 V3_API Component::getLatencySamples() {
    return static_cast<vst3::uint32>(std::max(preamp_.Latency(), 0));
}

vst3::tresult V3_API Component::setupProcessing(vst3::ProcessSetup& setup) {
    if (!preamp_.record()) return vst3::kNotInitialized;
    if (!std::isfinite(setup.sampleRate) || setup.sampleRate <= 0.0 || setup.maxSamplesPerBlock < 0)
        return vst3::kInvalidArgument;
    if (setup.symbolicSampleSize != vst3::kSample32 && setup.symbolicSampleSize != vst3::kSample64)
        return vst3::kResultFalse;
    const bool wasActive = active_;
    if (wasActive) setActive(0);
    sampleRate_ = setup.sampleRate;
    maxFrames_ = setup.maxSamplesPerBlock;
    vst3::tresult result = vst3::kResultOk;
    try {
        audio_.prepare(maxFrames_, sampleRate_);
    } catch (...) {
        result = vst3::kOutOfMemory;
    }
    preamp_.Configure(static_cast<float>(sampleRate_), std::max<VstInt32>(maxFrames_, 1));
    if (wasActive) setActive(1);
    return result;
}

vst3::tresult V3_API Component::setProcessing(vst3::TBool) { return vst3::kResultOk; }

vst3::tresult V3_API Component::process(vst3::ProcessData& data) {
    processingThread_.store(ThisThread(), std::memory_order_relaxed);
    const vst3::tresult result = audio_.process(data, preamp_);
    processingThread_.store(0, std::memory_order_relaxed);
    return result;
}

vst3::uint32 V3_API Component::getTailSamples() {
    return static_cast<vst3::uint32>(std::lround(kTailSeconds * sampleRate_)) + getLatencySamples();
}

vst3::uint32 V3_API Component::getProcessContextRequirements() { return process_time::kRequirements; }
