/*
 * Checks the FFT in layers, each resting on the one before. The sine and cosine helpers are held
 * against the standard library, the forward transform against the sum that defines it, and the
 * inverse against the signal that went in. The grouped form is then compared with the plain one
 * bit for bit, so it needs no tolerance of its own. The caller supplies the work arrays, sized by
 * WorkSize(), and both directions use them.
 */
#include "effect/cabinet/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "cabinet/test_signals.h"

namespace {

using cabinet::RealFft;

TEST(CabinetFft, TurnsMatchTheSystemSineAndCosineAndAreExactAtQuarters) {
    for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{8}, std::size_t{1024},
                          std::size_t{1} << 17}) {
        double worst = 0;
        for (std::size_t k = 0; k < n; ++k) {
            // The reference is worked out in long double, so where that type is wider than double
            // its own rounding hardly counts against the tight bound below.
            const long double angle =
                2 * std::numbers::pi_v<long double> * static_cast<long double>(k) / static_cast<long double>(n);
            worst = std::max(worst, static_cast<double>(std::abs(cabinet::CosTurn(k, n) - std::cos(angle))));
            worst = std::max(worst, static_cast<double>(std::abs(cabinet::SinTurn(k, n) - std::sin(angle))));
        }
        EXPECT_LE(worst, 2.5e-16) << "n " << n;
    }
    // Exactness needs its own checks: pi is rounded, so a library cosine of a quarter turn comes
    // out tiny rather than zero, and the bound above would let that pass. Here 16 of 64 is a
    // quarter turn.
    EXPECT_EQ(cabinet::CosTurn(0, 64), 1.0);
    EXPECT_EQ(cabinet::SinTurn(16, 64), 1.0);
    EXPECT_EQ(cabinet::CosTurn(16, 64), 0.0);
    EXPECT_EQ(cabinet::CosTurn(32, 64), -1.0);
    EXPECT_EQ(cabinet::SinTurn(32, 64), 0.0);
    EXPECT_EQ(cabinet::SinTurn(48, 64), -1.0);
}

TEST(CabinetFft, ForwardIsTheDiscreteTransform) {
    for (int log2n : {2, 3, 6, 9}) {
        RealFft fft(log2n);
        const std::size_t n = fft.Size(), bins = fft.Bins();
        const std::vector<double> x = cabinet_test::Noise(n, 3);
        std::vector<double> re(bins), im(bins), wr(fft.WorkSize()), wi(fft.WorkSize());
        fft.Forward(x.data(), re.data(), im.data(), wr.data(), wi.data());
        for (std::size_t k = 0; k < bins; ++k) {
            long double sr = 0, si = 0;
            for (std::size_t t = 0; t < n; ++t) {
                // Whole turns are dropped from k * t before the angle is formed, since a large
                // angle would lose digits in the reference.
                const long double a = 2 * std::numbers::pi_v<long double> * static_cast<long double>((k * t) % n) /
                                      static_cast<long double>(n);
                sr += x[t] * std::cos(a);
                // The minus sign sets the direction of the transform: a sine in the input gives a
                // negative imaginary part.
                si -= x[t] * std::sin(a);
            }
            EXPECT_NEAR(re[k], static_cast<double>(sr), 1e-13 * static_cast<double>(n)) << "n " << n << " bin " << k;
            EXPECT_NEAR(im[k], static_cast<double>(si), 1e-13 * static_cast<double>(n)) << "n " << n << " bin " << k;
        }
    }
}

TEST(CabinetFft, InverseOfForwardIsNTimesTheSignalAtEverySize) {
    for (int log2n = RealFft::kMinLog2; log2n <= RealFft::kMaxLog2; ++log2n) {
        RealFft fft(log2n);
        const std::size_t n = fft.Size();
        const std::vector<double> x = cabinet_test::Noise(n, 11);
        std::vector<double> re(fft.Bins()), im(fft.Bins()), wr(fft.WorkSize()), wi(fft.WorkSize()), y(n);
        fft.Forward(x.data(), re.data(), im.data(), wr.data(), wi.data());
        fft.Inverse(re.data(), im.data(), y.data(), wr.data(), wi.data());
        double worst = 0;
        // The inverse does not scale, so each sample is divided by n before it is compared.
        for (std::size_t t = 0; t < n; ++t) worst = std::max(worst, std::abs(y[t] / static_cast<double>(n) - x[t]));
        EXPECT_LE(worst, 1e-14) << "n " << n;
    }
}

// The grouped spectrum holds the very doubles of the plain one, bin by bin,
// at every size (the ones below a group too) and cut into parts done in
// reverse order; its inverse gives the plain inverse's second half.
TEST(CabinetFft, GroupedSpectrumHoldsThePlainOnesDoubles) {
    // Every step is finished in all its parts before the next begins, as the steps hand on their
    // results through wr and wi. Running the parts backwards shows that none relies on a
    // lower-numbered part of the same step.
    for (int log2n : {2, 5, 6, 7, 9, 12, 14}) {
        for (int parts : {1, 3}) {
            RealFft fft(log2n);
            const std::size_t n = fft.Size(), bins = fft.Bins(), stride = 96;  // a gap after each group
            const std::vector<double> x = cabinet_test::Noise(n, 5);
            std::vector<double> re(bins), im(bins), wr(fft.WorkSize()), wi(fft.WorkSize());
            std::vector<double> grouped(fft.Groups() * stride, 0.0), plain(n), half(n / 2);
            fft.Forward(x.data(), re.data(), im.data(), wr.data(), wi.data());
            for (int step = 0; step < fft.Steps(); ++step)
                for (int part = parts - 1; part >= 0; --part)
                    fft.ForwardStepGrouped(step, part, parts, x.data(), grouped.data(), stride, wr.data(), wi.data());
            for (std::size_t k = 0; k < bins; ++k) {
                // A group holds kGroupBins real parts followed by as many imaginary ones, and the
                // next group starts a stride later. Bin kGroupBins therefore has its real part at
                // 96 and its imaginary part at 96 + kGroupBins.
                const std::size_t at = (k / RealFft::kGroupBins) * stride + k % RealFft::kGroupBins;
                EXPECT_EQ(0, std::memcmp(&re[k], &grouped[at], sizeof(double))) << "n " << n << " bin " << k;
                EXPECT_EQ(0, std::memcmp(&im[k], &grouped[at + RealFft::kGroupBins], sizeof(double)))
                    << "n " << n << " bin " << k;
            }
            fft.Inverse(re.data(), im.data(), plain.data(), wr.data(), wi.data());
            for (int step = 0; step < fft.Steps(); ++step)
                for (int part = parts - 1; part >= 0; --part)
                    fft.InverseStepGroupedHalf(step, part, parts, grouped.data(), stride, half.data(), wr.data(),
                                               wi.data());
            // Only the later half of the output is produced, so half[0] answers to plain[n / 2].
            EXPECT_EQ(0, std::memcmp(plain.data() + n / 2, half.data(), n / 2 * sizeof(double))) << "n " << n;
        }
    }
}

}  // namespace
