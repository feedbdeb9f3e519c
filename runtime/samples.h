// Runtime layer of sample variables: one double per audio channel, moved
// between the host's buffers and the sample section frame by frame.
#pragma once

#include <array>

#include "runtime/sliders.h"

constexpr int kMaxChannels = 64;

class CZandrelSamples : public CZandrelSliders {
public:
    // [audio thread] The block section, once per processing call.
    virtual void OnBlock() {}
    // [audio thread] The sample section, once per frame.
    virtual void OnSample() {}

    std::array<double, kMaxChannels> sample_vars{};

protected:
    CZandrelSamples() = default;
    ~CZandrelSamples() = default;
};
