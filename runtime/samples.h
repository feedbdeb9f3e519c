// Runtime layer of sample variables: one double per audio channel, moved
// between the host's buffers and the sample section frame by frame.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/sample_run.h"
#include "runtime/sliders.h"

constexpr int kMaxChannels = 64;

class CZandrelSamples : public CZandrelSliders {
public:
    // [audio thread] The block section, once per processing call.
    virtual void OnBlock() {}
    // [audio thread] The sample section, once per frame.
    virtual void OnSample() {}
    // [audio thread] The sample section over a run of 1..kSampleRunFrames
    // frames of the first two channels, in place, with results identical to
    // OnSample frame by frame on sample_vars[0] and [1]. False when the
    // effect has no such form; the loops then run OnSample per frame.
    virtual bool ProcessSampleRun(double* /*left*/, double* /*right*/, std::int32_t /*frames*/) { return false; }

    std::array<double, kMaxChannels> sample_vars{};

protected:
    CZandrelSamples() = default;
    ~CZandrelSamples() = default;
};
