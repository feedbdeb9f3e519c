// The orders in which hosts and scanners create, prepare and destroy
// instances, each ending on an instance that still processes sound.
#include <array>
#include <thread>

#include "validation_support.h"

namespace {

using namespace validation;

// One block of a sine through the instance: finite, bounded and not silent.
void ExpectProcesses(host::PluginInstance& plugin, VstInt32 frames = 256) {
    Stereo<float> input(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < input.Frames(); ++i)
        input.left[i] = input.right[i] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    Stereo<float> output = RunBlocks(plugin, input, frames);
    EXPECT_EQ(FirstBadSample(output.left), -1);
    EXPECT_EQ(FirstBadSample(output.right), -1);
    EXPECT_GT(Peak(output.left), 1e-4);
}

TEST(Lifecycle, ScannerAndHostOrdersLeaveAWorkingInstance) {
    // Each step: o open, r resume, s suspend, R rate change, B block change.
    const char* orders[] = {
        "orsr",        // scanner: open, resume, suspend, resume
        "oRBr",        // the usual host order
        "orsRBr",      // rate and block size change while suspended
        "orsRsRBr",    // suspend twice, change in between
        "osr",         // suspend without a prior resume
        "rr",          // resume twice without open
        "orrsr",       // resume twice
        "oRRRBBBr",    // repeated changes before the first resume
    };
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        auto plugin = NewInstance();
        ASSERT_NE(plugin, nullptr);
        float rates[] = {44100.0f, 96000.0f, 22050.0f};
        int changes = 0;
        for (const char* step = order; *step; ++step) {
            switch (*step) {
                case 'o': plugin->Open(); break;
                case 'r': plugin->Resume(); break;
                case 's': plugin->Suspend(); break;
                case 'R': plugin->SetSampleRate(rates[changes++ % 3]); break;
                case 'B': plugin->SetBlockSize(128 << (changes % 3)); break;
            }
        }
        ExpectProcesses(*plugin);
        plugin->Suspend();
        plugin->Close();
    }
}

// A host may set parameters as soon as the instance exists, before open or
// between open and the first resume: the values hold, and the first blocks
// run on them (2x oversampling reports a latency of 3).
TEST(Lifecycle, ParametersSetBeforeTheFirstResumeTakeEffect) {
    for (bool openFirst : {false, true}) {
        SCOPED_TRACE(openFirst ? "after open" : "before open");
        auto plugin = NewInstance();
        ASSERT_NE(plugin, nullptr);
        if (openFirst) plugin->Open();
        plugin->SetParameter(kOversampleParam, 1.0f / 3);
        EXPECT_FLOAT_EQ(plugin->GetParameter(kOversampleParam), 1.0f / 3);
        if (!openFirst) plugin->Open();
        plugin->SetSampleRate(48000.0f);
        plugin->Resume();
        EXPECT_FLOAT_EQ(plugin->GetParameter(kOversampleParam), 1.0f / 3);
        ExpectProcesses(*plugin);
        EXPECT_EQ(plugin->Effect()->initialDelay, 3);
        plugin->Suspend();
        plugin->Close();
    }
}

TEST(Lifecycle, CloseAfterAnyPrefixOfTheUsualOrder) {
    // Close straight after creation, after open, after resume, after suspend.
    for (int steps = 0; steps <= 4; ++steps) {
        SCOPED_TRACE(steps);
        auto plugin = NewInstance();
        ASSERT_NE(plugin, nullptr);
        if (steps >= 1) plugin->Open();
        if (steps >= 2) plugin->SetSampleRate(44100.0f);
        if (steps >= 3) plugin->Resume();
        if (steps >= 4) ExpectProcesses(*plugin);
        plugin->Close();  // closes while resumed for steps 3 and 4
        EXPECT_TRUE(plugin->Closed());
    }
}

TEST(Lifecycle, ManyInstancesRunSideBySideIndependently) {
    constexpr int kCount = 32;
    std::vector<std::unique_ptr<host::PluginInstance>> plugins;
    for (int i = 0; i < kCount; ++i) {
        plugins.push_back(Running(i % 2 ? 44100.0f : 96000.0f, 64));
        ASSERT_NE(plugins.back(), nullptr) << i;
        plugins.back()->SetParameter(kOutputParam, static_cast<float>(i) / kCount);
    }
    for (int i = 0; i < kCount; ++i) {
        EXPECT_FLOAT_EQ(plugins[i]->GetParameter(kOutputParam), static_cast<float>(i) / kCount) << i;
        ExpectProcesses(*plugins[i], 64);
    }
    // Closing every other one leaves the rest working.
    for (int i = 0; i < kCount; i += 2) plugins[i]->Close();
    for (int i = 1; i < kCount; i += 2) ExpectProcesses(*plugins[i], 64);
}

TEST(Lifecycle, InstancesMadeAndDestroyedOnDifferentThreads) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 8;
    std::array<std::vector<std::unique_ptr<host::PluginInstance>>, kThreads> made;
    std::vector<std::thread> makers;
    for (int t = 0; t < kThreads; ++t)
        makers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                auto plugin = Running(48000.0f, 128);
                if (plugin) ExpectProcesses(*plugin, 128);
                made[t].push_back(std::move(plugin));
            }
        });
    for (auto& thread : makers) thread.join();
    // Each thread closes the instances another thread made, all at once.
    std::vector<std::thread> closers;
    for (int t = 0; t < kThreads; ++t)
        closers.emplace_back([&, t] {
            for (auto& plugin : made[(t + 1) % kThreads]) {
                ASSERT_NE(plugin, nullptr);
                plugin->Suspend();
                plugin->Close();
            }
        });
    for (auto& thread : closers) thread.join();
}

}  // namespace
