#include "effect/cabinet/convolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "cabinet/test_signals.h"
#include "effect/cabinet/kernels.h"

namespace {

using cabinet::Convolver;
using cabinet::ConvolverIr;
using cabinet_test::DecayingIr;
using cabinet_test::Noise;

// Runs a signal through a convolver in calls of the given sizes, in turn.
std::vector<double> Convolve(Convolver& c, std::vector<double> x, const std::vector<int>& blocks) {
    std::size_t at = 0;
    for (std::size_t b = 0; at < x.size(); ++b) {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(blocks[b % blocks.size()]),
                                                             x.size() - at));
        c.Process(x.data() + at, x.data() + at, n);  // in place, as the effect runs it
        at += static_cast<std::size_t>(n);
    }
    return x;
}

std::vector<double> Convolve(const std::vector<double>& ir, const std::vector<double>& x, const std::vector<int>& blocks) {
    Convolver c;
    c.Bind(ConvolverIr::Make(ir));
    return Convolve(c, x, blocks);
}

double DirectAt(const std::vector<double>& h, const std::vector<double>& x, std::size_t t) {
    double y = 0;
    for (std::size_t m = 0; m < h.size() && m <= t; ++m) y += h[m] * x[t - m];
    return y;
}

const std::vector<std::vector<int>> kBlockPatterns = {{1}, {37}, {64}, {4096}, {1, 37, 500, 64, 4096, 3, 1023, 2}};

// Every tap length from a single tap to 2 s at 192 kHz, through every
// pattern of host blocks: within 1e-9 of the direct form (relative to the
// output's peak), and the same doubles whatever the blocks.
TEST(CabinetConvolver, MatchesDirectFormAndIgnoresBlockSizes) {
    for (std::size_t taps : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{600},
                             std::size_t{8192}, std::size_t{96000}, std::size_t{384000}}) {
        const std::vector<double> h = DecayingIr(taps);
        const std::vector<double> x = Noise(taps + 20000, 5);
        // All of the start, then a stride prime to the ticks, so every
        // phase of every partition size is compared.
        std::vector<std::size_t> checked;
        const std::size_t stride = 2 * (taps / 2000) + 1;
        for (std::size_t t = 0; t < x.size(); t += t < 5000 ? 1 : stride) checked.push_back(t);
        std::vector<double> direct;
        double peak = 0;
        for (std::size_t t : checked) {
            direct.push_back(DirectAt(h, x, t));
            peak = std::max(peak, std::abs(direct.back()));
        }
        std::vector<double> first;
        for (const std::vector<int>& blocks : kBlockPatterns) {
            const std::vector<double> y = Convolve(h, x, blocks);
            double worst = 0;
            for (std::size_t i = 0; i < checked.size(); ++i)
                worst = std::max(worst, std::abs(y[checked[i]] - direct[i]));
            EXPECT_LE(worst, 1e-9 * peak) << taps << " taps, blocks of " << blocks[0];
            if (first.empty())
                first = y;
            else
                EXPECT_EQ(0, std::memcmp(first.data(), y.data(), y.size() * sizeof(double)))
                    << taps << " taps, blocks of " << blocks[0];
        }
    }
}

// A unit impulse, undelayed or delayed into each partition size, gives the
// signal back.
TEST(CabinetConvolver, UnitImpulseGivesTheSignalBack) {
    for (std::size_t delay : {std::size_t{0}, std::size_t{100}, std::size_t{5000}, std::size_t{40000}}) {
        std::vector<double> h(delay + 1, 0.0);
        h[delay] = 1.0;
        const std::vector<double> x = Noise(delay + 30000, 9);
        const std::vector<double> y = Convolve(h, x, {37});
        double worst = 0;
        for (std::size_t t = 0; t < x.size(); ++t) worst = std::max(worst, std::abs(y[t] - (t < delay ? 0 : x[t - delay])));
        EXPECT_LE(worst, 1e-12) << "delay " << delay;
    }
}

// Silence in: exact zeros once the tail has played out, and not before the
// IR's length is over.
TEST(CabinetConvolver, SilenceAfterTheTailIsExactlyZero) {
    for (std::size_t taps : {std::size_t{50}, std::size_t{8192}, std::size_t{96000}}) {
        const auto ir = ConvolverIr::Make(DecayingIr(taps));
        ASSERT_GE(ir->TailFrames(), taps);
        std::vector<double> x = Noise(3000, 1);
        x.resize(3000 + ir->TailFrames() + 10000, 0.0);
        Convolver c;
        c.Bind(ir);
        const std::vector<double> y = Convolve(c, x, {256});
        std::size_t lastNonzero = 0;
        for (std::size_t t = 0; t < y.size(); ++t)
            if (y[t] != 0) lastNonzero = t;
        EXPECT_LT(lastNonzero, 2999 + ir->TailFrames()) << taps << " taps";
        EXPECT_GE(lastNonzero, 2999 + taps - 1) << taps << " taps";
    }
}

// Input the convolver is not given an IR for, or is given nothing of use
// in: silence, and no crash.
TEST(CabinetConvolver, WithoutAUsableIrTheOutputIsSilence) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<double> taps;
        bool bind;
    } cases[] = {{"unbound", {}, false}, {"empty", {}, true}, {"zeros", std::vector<double>(5000, 0.0), true},
                 {"not finite", {nan, inf, -inf}, true}};
    for (const Case& k : cases) {
        Convolver c;
        if (k.bind) c.Bind(ConvolverIr::Make(k.taps));
        const std::vector<double> y = Convolve(c, Noise(10000, 2), {100});
        EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](double v) { return v == 0; })) << k.what;
        c.Process(nullptr, nullptr, 64);  // a defined no-op
    }
    // Non-finite taps among good ones count as zero.
    std::vector<double> h = {0.5, nan, 0.25};
    const std::vector<double> x = Noise(200, 3), y = Convolve(h, x, {7});
    for (std::size_t t = 2; t < x.size(); ++t) EXPECT_EQ(y[t], 0.5 * x[t] + 0.25 * x[t - 2]);
}

// Reset forgets the signal: the same input gives the same output again.
TEST(CabinetConvolver, ResetStartsAfresh) {
    Convolver c;
    c.Bind(ConvolverIr::Make(DecayingIr(8192)));
    const std::vector<double> x = Noise(20000, 4);
    const std::vector<double> a = Convolve(c, x, {37});
    c.Reset();
    const std::vector<double> b = Convolve(c, x, {37});
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(double)));
}

// One convolver runs on its thread while another is bound to a new IR on
// this one and then takes over: the way a player cross-fades from one IR
// to the next. (ThreadSanitizer's tree checks that they share nothing.)
TEST(CabinetConvolver, ASecondConvolverIsBoundWhileTheFirstRuns) {
    const auto first = ConvolverIr::Make(DecayingIr(8192, 1)), second = ConvolverIr::Make(DecayingIr(20000, 2));
    const std::vector<double> x = Noise(48000, 6);
    Convolver running, waiting;
    running.Bind(first);
    std::vector<double> ranOn;
    std::thread audio([&] { ranOn = Convolve(running, x, {128}); });
    waiting.Bind(second);
    waiting.Bind(first);  // rebound to the IR the other one is using
    audio.join();
    EXPECT_EQ(ranOn, Convolve(waiting, x, {128}));
}

// The same doubles on every build and instruction set: the checksum of two
// renders is a constant, here, under Wine and on i386.
TEST(CabinetConvolver, RendersTheSameDoublesOnEveryBuild) {
    const cabinet::KernelSet chosen = cabinet::SelectedKernelSet();
    for (cabinet::KernelSet set : {cabinet::KernelSet::kSse2, cabinet::KernelSet::kAvx2, cabinet::KernelSet::kAvx512}) {
        if (!cabinet::KernelSetAvailable(set)) continue;
        cabinet::SelectKernelSet(set);
        std::uint64_t hash = 14695981039346656037ull;
        for (std::size_t taps : {std::size_t{8192}, std::size_t{96000}}) {
            const std::vector<double> y = Convolve(DecayingIr(taps, 3), Noise(120000, 8), {37, 512});
            for (double v : y) {
                std::uint64_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                for (int b = 0; b < 8; ++b) hash = (hash ^ ((bits >> (8 * b)) & 0xff)) * 1099511628211ull;
            }
        }
        std::printf("render checksum with kernel set %d: %016llx\n", static_cast<int>(set),
                    static_cast<unsigned long long>(hash));
        EXPECT_EQ(hash, 0xd4b11b7a0bedcdfaull) << "kernel set " << static_cast<int>(set);
    }
    cabinet::SelectKernelSet(chosen);
}

}  // namespace
