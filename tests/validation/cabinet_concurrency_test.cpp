// The cabinet's editor side working while the audio thread plays it: the
// user IR replaced (mono, stereo, none) and the voices prepared again at
// other rates on the user-interface thread, the choice and Mix moved there
// too, while a cabinet plays and fades. In-process, so
// ThreadSanitizer (the tsan tree) sees both threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "effect/zandrel_effect.h"
#include "support/test_effects.h"

namespace {

using namespace testing_support;

constexpr VstInt32 kCabinetParam = 15, kMixParam = 16;

std::shared_ptr<const cabinet::UserImpulse> Impulse(double rate, std::size_t length, bool stereo) {
    auto ir = std::make_shared<cabinet::UserImpulse>();
    ir->name = "test.wav";
    ir->sample_rate = rate;
    for (std::size_t n = 0; n < length; ++n) ir->left.push_back(static_cast<float>(std::pow(0.995, n) * (n % 2 ? -0.5 : 1)));
    if (stereo) ir->right.assign(ir->left.rbegin(), ir->left.rend());
    return ir;
}

TEST(CabinetConcurrency, TheEditorSideReplacesTheVoicesWhileTheAudioThreadPlaysThem) {
    Instance<TZandrelEffect> instance;
    ASSERT_TRUE(instance.plugin);
    instance->Open();
    instance->SetSampleRate(48000.0f);
    instance->SetBlockSize(256);
    instance->SetParameter(kCabinetParam, 1.0f);  // User
    instance->Resume();
    cabinet::Stage& stage = instance.effect->cabinet_stage;

    std::atomic<bool> done{false};
    std::atomic<long> blocks{0}, bad{0};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* io[2] = {left.data(), right.data()};
        for (int block = 0; block < 1000000 && (block < 300 || !done.load()); ++block) {
            for (int i = 0; i < 256; ++i)
                left[i] = right[i] = 0.5f * static_cast<float>(std::sin(0.05 * (block * 256 + i)));
            instance->ProcessReplacing(io, io, block % 9 == 8 ? 37 : 256);
            for (int i = 0; i < 256; ++i)
                if (!std::isfinite(left[i]) || std::fabs(left[i]) > 0.99f || std::fabs(right[i]) > 0.99f) ++bad;
            ++blocks;
        }
    });

    const std::shared_ptr<const cabinet::UserImpulse> irs[] = {
        Impulse(48000, 2048, false), Impulse(44100, 700, true), nullptr, Impulse(96000, 9000, false)};
    for (int round = 0; round < 60; ++round) {
        stage.SetUserImpulse(irs[round % 4]);
        if (round % 5 == 4) stage.Prepare(round % 10 == 4 ? 44100 : 48000);
        stage.Collect();
        EXPECT_GT(stage.UserNormalisingGain(), 0.0);
        if (round % 3 == 0) instance->SetParameter(kMixParam, static_cast<float>(round % 4) / 3);
        if (round % 2 == 0) instance->SetParameter(kCabinetParam, static_cast<float>(round / 2 % 6) / 5);
        std::this_thread::yield();
    }
    stage.Prepare(48000);
    done = true;
    audio.join();
    stage.Collect();
    EXPECT_GE(blocks.load(), 300);
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(stage.UserImpulseInUse(), irs[59 % 4]);
}

}  // namespace
