// res/cabinets/ holds each built-in cabinet as a WAV file a player can look
// at: 32-bit float, mono, at the table's rate, holding the table's samples
// exactly.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "effect/cabinet/builtin_cabinets.h"

namespace {

TEST(BuiltinCabinetFiles, EachWavHoldsTheTablesSamplesExactly) {
    const char* files[] = {"1x12_open_back", "2x12_combo", "4x12_closed", "small_combo"};
    ASSERT_EQ(cabinet::BuiltinCabinetCount(), std::size(files));
    for (std::size_t i = 0; i < std::size(files); ++i) {
        const cabinet::BuiltinCabinet& c = *cabinet::BuiltinCabinetAt(i);
        const std::string path = std::string(BRUMHOLD_SOURCE_DIR) + "/res/cabinets/" + files[i] + ".wav";
        SCOPED_TRACE(path);
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        std::vector<float> samples(static_cast<std::size_t>(info.frames));
        const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
        sf_close(file);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.samplerate, c.sample_rate);
        ASSERT_EQ(static_cast<std::size_t>(read), c.length);
        for (std::size_t n = 0; n < c.length; ++n) ASSERT_EQ(samples[n], c.samples[n]) << "sample " << n;
    }
}

}  // namespace
