// A hand on a knob, through the built module: one parameter moved a little
// before every block for three seconds, as automation or a slow turn does.
// The output must follow the change smoothly: no more off its steady course
// than the whole change moves it, and no sharper corners than the steady
// signal has (a step at a block edge is a click).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/plugin_instance.h"
#include "host/vst_module.h"
#include "support/loaded_module.h"

namespace {

constexpr double kRate = 48000;
constexpr int kFrames = 3 * 48000;

struct Ramp {
    const char* name;
    VstInt32 index;
    double from, to;  // normalised
};

// Bass, Middle, Treble 0.50 to 0.55; Output 0 to +1 dB; Gain 0.8 to 0.85;
// Input HP Cutoff 50 to 55; Input HP Resonance 0 to +2 dB.
const Ramp kRamps[] = {
    {"Bass", 5, 0.50, 0.55},
    {"Middle", 6, 0.50, 0.55},
    {"Treble", 7, 0.50, 0.55},
    {"Output", 8, 0.5, 25.0 / 48},
    {"Gain", 2, (0.8 - 0.1) / 0.9, (0.85 - 0.1) / 0.9},
    {"Input HP Cutoff", 0, 0.50, 0.55},
    {"Input HP Resonance", 1, 0.5, 18.0 / 32},
};

struct ParameterRamp : testing_support::LoadedModule<ParameterRamp> {
    // A 220 Hz sine at -10 dBFS through a fresh instance in blocks of
    // `block` frames; the parameter goes from `from` to `to` across the
    // render, set before every block.
    static std::vector<double> Render(VstInt32 index, double from, double to, int block, bool doubles) {
        auto plugin = host::PluginInstance::Create(module->Entry());
        EXPECT_NE(plugin, nullptr);
        if (!plugin) return {};
        plugin->Open();
        plugin->SetSampleRate(static_cast<float>(kRate));
        plugin->SetBlockSize(block);
        plugin->SetParameter(index, static_cast<float>(from));
        plugin->Resume();
        std::vector<double> out(kFrames);
        std::vector<double> dl(static_cast<std::size_t>(block)), dr(dl.size());
        std::vector<float> fl(dl.size()), fr(dl.size());
        const double amplitude = std::pow(10.0, -10.0 / 20);
        for (int start = 0; start < kFrames; start += block) {
            const int n = std::min(block, kFrames - start);
            plugin->SetParameter(index, static_cast<float>(from + (to - from) * start / kFrames));
            for (int i = 0; i < n; ++i) {
                double x = amplitude * std::sin(2 * 3.141592653589793 * 220 * (start + i) / kRate);
                dl[i] = dr[i] = x;
                fl[i] = fr[i] = static_cast<float>(x);
            }
            if (doubles) {
                double* io[2] = {dl.data(), dr.data()};
                plugin->ProcessDoubleReplacing(io, io, n);
                for (int i = 0; i < n; ++i) out[start + i] = dl[i];
            } else {
                float* io[2] = {fl.data(), fr.data()};
                plugin->ProcessReplacing(io, io, n);
                for (int i = 0; i < n; ++i) out[start + i] = fl[i];
            }
        }
        return out;
    }

    static double LargestDifference(const std::vector<double>& a, const std::vector<double>& b) {
        double largest = 0;
        for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::fabs(a[i] - b[i]));
        return largest;
    }
    static double LargestSecondDifference(const std::vector<double>& y) {
        double largest = 0;
        for (std::size_t n = 2; n < y.size(); ++n) largest = std::max(largest, std::fabs(y[n] - 2 * y[n - 1] + y[n - 2]));
        return largest;
    }

};

TEST_F(ParameterRamp, EveryContinuousParameterFollowsAHandWithoutClicks) {
    for (const Ramp& ramp : kRamps) {
        for (bool doubles : {false, true}) {
            const std::vector<double> start = Render(ramp.index, ramp.from, ramp.from, 512, doubles);
            const std::vector<double> end = Render(ramp.index, ramp.to, ramp.to, 512, doubles);
            const double whole = LargestDifference(end, start);
            const double corners = std::max(LargestSecondDifference(start), LargestSecondDifference(end));
            for (int block : {32, 64, 512}) {
                const std::vector<double> ramped = Render(ramp.index, ramp.from, ramp.to, block, doubles);
                SCOPED_TRACE(std::string(ramp.name) + (doubles ? ", doubles" : ", floats") + ", blocks of " +
                             std::to_string(block));
                EXPECT_LE(LargestDifference(ramped, start), 1.25 * whole + 0.01);
                EXPECT_LE(LargestSecondDifference(ramped), 1.25 * corners + 0.01);
            }
        }
    }
}

// Big jumps in one block, while loud: the output stays finite and within
// the clip, and it comes back: no channel stays stuck at the rail or silent.
TEST_F(ParameterRamp, BigJumpsWhileLoudStaySafe) {
    const struct {
        const char* name;
        std::vector<std::pair<VstInt32, float>> before, after;
    } jumps[] = {
        {"cutoff 0 to 100 at +16 dB resonance", {{0, 0.0f}, {1, 1.0f}}, {{0, 1.0f}}},
        {"cutoff 100 to 0 at +16 dB resonance", {{0, 1.0f}, {1, 1.0f}}, {{0, 0.0f}}},
        {"gain 0.1 to 1", {{2, 0.0f}}, {{2, 1.0f}}},
        {"tone stack end to end", {{5, 0.0f}, {6, 0.0f}, {7, 0.0f}}, {{5, 1.0f}, {6, 1.0f}, {7, 1.0f}}},
        {"tone stack back", {{5, 1.0f}, {6, 1.0f}, {7, 1.0f}}, {{5, 0.0f}, {6, 0.0f}, {7, 0.0f}}},
        {"output -24 to +24 dB", {{8, 0.0f}}, {{8, 1.0f}}},
        {"stages and oversampling", {{3, 0.0f}, {9, 1.0f}}, {{3, 1.0f}, {9, 0.0f}}},
        {"stereo on, oversampling up", {{4, 1.0f}, {9, 0.0f}}, {{4, 0.0f}, {9, 1.0f}}},
    };
    for (const auto& jump : jumps) {
        auto plugin = host::PluginInstance::Create(module->Entry());
        ASSERT_NE(plugin, nullptr);
        plugin->Open();
        plugin->SetSampleRate(static_cast<float>(kRate));
        for (auto [index, value] : jump.before) plugin->SetParameter(index, value);
        plugin->Resume();
        constexpr int kBlock = 256, kBlocks = 200;  // about a second
        std::vector<double> l(kBlock), r(kBlock), tail;
        for (int b = 0; b < kBlocks; ++b) {
            if (b == 40)
                for (auto [index, value] : jump.after) plugin->SetParameter(index, value);
            for (int i = 0; i < kBlock; ++i) {
                double t = (b * kBlock + i) / kRate;
                l[i] = 0.9 * std::sin(2 * 3.141592653589793 * 110 * t);
                r[i] = 0.9 * std::sin(2 * 3.141592653589793 * 165 * t);
            }
            double* io[2] = {l.data(), r.data()};
            plugin->ProcessDoubleReplacing(io, io, kBlock);
            for (int i = 0; i < kBlock; ++i) {
                ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << jump.name;
                ASSERT_LE(std::fabs(l[i]), 0.99) << jump.name;
                ASSERT_LE(std::fabs(r[i]), 0.99) << jump.name;
            }
            if (b >= kBlocks - 20) tail.insert(tail.end(), l.begin(), l.end());
        }
        // The last 0.1 s still carries the 110 Hz signal: it swings both ways
        // and crosses zero, neither latched to a rail nor cleared to silence.
        double highest = 0, lowest = 0;
        int crossings = 0;
        for (std::size_t i = 0; i < tail.size(); ++i) {
            highest = std::max(highest, tail[i]);
            lowest = std::min(lowest, tail[i]);
            if (i > 0 && (tail[i - 1] < 0) != (tail[i] < 0)) ++crossings;
        }
        EXPECT_GT(highest, 1e-4) << jump.name;
        EXPECT_LT(lowest, -1e-4) << jump.name;
        EXPECT_GE(crossings, 15) << jump.name;
    }
}

}  // namespace
