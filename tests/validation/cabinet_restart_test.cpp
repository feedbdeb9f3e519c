// A cabinet fading between two of the player's IRs when the host suspends
// the plug-in and resumes it at another rate: the signal starts over there,
// so from the first frame the cabinet is the new rate's response, the
// convolution of what the chain gives (the same instance's history with the
// cabinet Off) with the IR resampled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "effect/cabinet/resample.h"
#include "effect/zandrel_effect.h"
#include "support/test_effects.h"

namespace {

using namespace testing_support;

constexpr VstInt32 kOutputParam = 8, kCabinetParam = 15, kNormalizeParam = 18;

std::vector<double> Taps(double decay) {
    std::vector<double> taps;
    for (int n = 0; n < 3000; ++n) taps.push_back(0.2 * std::pow(decay, n) * std::cos(0.3 * n));
    return taps;
}

std::shared_ptr<const cabinet::UserImpulse> Impulse(const std::vector<double>& taps) {
    auto ir = std::make_shared<cabinet::UserImpulse>();
    ir->name = "test.wav";
    ir->sample_rate = 48000;
    ir->left.assign(taps.begin(), taps.end());
    return ir;
}

std::vector<double> Play(Instance<TZandrelEffect>& instance, int blocks) {
    std::vector<double> out, left(256), right(256);
    for (int block = 0; block < blocks; ++block) {
        for (int i = 0; i < 256; ++i) left[i] = right[i] = 0.4 * std::sin(0.01 * (block * 256 + i) * (1 + i % 3));
        double* io[2] = {left.data(), right.data()};
        instance->ProcessDoubleReplacing(io, io, 256);
        out.insert(out.end(), left.begin(), left.end());
    }
    return out;
}

TEST(CabinetRestart, ANewRateTakesItsVoicesAtOnceEvenDuringAFade) {
    const std::vector<double> first = Taps(0.999), second = Taps(0.99);
    Instance<TZandrelEffect> chain, cab;  // the cabinet Off and User, with the same history
    ASSERT_TRUE(chain.plugin && cab.plugin);
    for (Instance<TZandrelEffect>* i : {&chain, &cab}) {
        (*i)->Open();
        (*i)->SetSampleRate(48000);
        (*i)->SetBlockSize(256);
        (*i)->SetParameter(kOutputParam, 0.25f);  // -12 dB
        (*i)->SetParameter(kNormalizeParam, 0.0f);
        i->effect->cabinet_stage.SetUserImpulse(Impulse(first));
        (*i)->Resume();
    }
    cab->SetParameter(kCabinetParam, 1.0f);  // User
    for (Instance<TZandrelEffect>* i : {&chain, &cab}) {
        Play(*i, 20);
        i->effect->cabinet_stage.SetUserImpulse(Impulse(second));
        Play(*i, 1);  // the fade from the first IR to the second begins
        (*i)->Suspend();
        (*i)->SetSampleRate(96000);
        (*i)->Resume();
    }
    const std::vector<double> x = Play(chain, 40), y = Play(cab, 40);
    std::vector<double> h = cabinet::Resample(second, 48000, 96000);
    for (double& t : h) t *= 0.5;
    double most = 0, peak = 0;
    for (std::size_t n = 0; n < y.size(); ++n) {
        double expected = 0;
        for (std::size_t k = 0; k < h.size() && k <= n; ++k) expected += h[k] * x[n - k];
        most = std::max(most, std::fabs(y[n] - expected));
        peak = std::max(peak, std::fabs(expected));
    }
    ASSERT_GT(peak, 0.01);
    ASSERT_LT(peak, 0.99);
    EXPECT_LE(most, 1e-6 * peak);
}

}  // namespace
