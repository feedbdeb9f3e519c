// The audio thread processes while a user-interface thread sets parameters
// and saves and restores state: every block runs on one complete coefficient
// set. Run under ThreadSanitizer by the sanitizer build.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include "effect/zandrel_effect.h"
#include "support/test_effects.h"

namespace {

using namespace testing_support;

// Checks, at the start of every block, that the set in use is exactly the
// one its own inputs give: a set mixed from two updates would not be.
class CheckedPreamp : public TZandrelEffect {
public:
    void OnBlock() override {
        TZandrelEffect::OnBlock();
        const Coefficients& active = ActiveCoefficients();
        if (active.source.sample_rate == 0) return;  // before the first set
        Coefficients expected = ComputeCoefficients(active.source);
        ++checked;
        if (std::memcmp(&expected, &active, sizeof expected) != 0) ++torn;
    }
    std::atomic<long> checked{0}, torn{0};
};

TEST(Concurrency, ProcessingSeesOnlyCompleteCoefficientSets) {
    Instance<CheckedPreamp> instance;
    ASSERT_TRUE(instance.plugin);
    instance->Open();
    instance->SetSampleRate(48000.0f);
    instance->SetBlockSize(64);
    instance->Resume();

    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> left(64), right(64);
        float* io[2] = {left.data(), right.data()};
        // Until the other thread is done, within a bounded number of blocks.
        for (int block = 0; block < 1000000 && (block < 500 || !done.load()); ++block) {
            for (int i = 0; i < 64; ++i) left[i] = right[i] = 0.3f * static_cast<float>((block + i) % 17) / 17.0f;
            instance->ProcessReplacing(io, io, 64);
            for (float v : left) ASSERT_LE(std::fabs(v), 0.99f);
        }
    });
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<unsigned char> saved = instance->GetChunk(false);
    for (int round = 0; round < 400; ++round) {
        instance->SetParameter(static_cast<VstInt32>(random() % 10), unit(random));
        if (round % 10 == 0) saved = instance->GetChunk(false);
        if (round % 25 == 0) instance->SetChunk(saved, false);
        instance->Text(effGetParamDisplay, static_cast<VstInt32>(random() % 10));
    }
    done = true;
    audio.join();
    EXPECT_GT(instance.effect->checked.load(), 0);
    EXPECT_EQ(instance.effect->torn.load(), 0);
}

TEST(Concurrency, ParameterSetsFromBothThreadsEndOnTheNewestValues) {
    Instance<CheckedPreamp> instance;
    instance->Open();
    instance->Resume();
    std::thread audio([&] {
        std::vector<double> l(16), r(16);
        double* io[2] = {l.data(), r.data()};
        for (int i = 0; i < 500; ++i) {
            instance->SetParameter(8, (i % 2) ? 0.25f : 0.75f);  // hosts may automate from the audio thread
            instance->ProcessDoubleReplacing(io, io, 16);
        }
    });
    for (int i = 0; i < 500; ++i) instance->SetParameter(0, (i % 2) ? 0.2f : 0.8f);
    audio.join();
    instance->SetParameter(2, 0.5f);
    std::vector<double> l(1), r(1);
    double* io[2] = {l.data(), r.data()};
    instance->ProcessDoubleReplacing(io, io, 1);
    const Coefficients& active = instance.effect->ActiveCoefficients();
    EXPECT_EQ(active.source.cutoff, instance.effect->slider_values[1].load());
    EXPECT_EQ(active.source.output_db, instance.effect->slider_values[16].load());
    EXPECT_EQ(active.source.gain, instance.effect->slider_values[3].load());
}

}  // namespace
