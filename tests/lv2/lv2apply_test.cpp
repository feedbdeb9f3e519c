// A file rendered through the bundle by lv2apply, a host outside the
// project, equals the VST module's render of the same file with the same
// settings, sample for sample from the first frame: both outputs carry the
// same latency. lv2apply runs the plug-in a frame at a time and the VST side
// in blocks of 256; the preamp's output does not depend on the block size,
// and lv2apply hands over the file's own 32-bit floats, so nothing allows a
// difference.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "vst_reference.h"

namespace {

using namespace lv2test;

constexpr int kRate = 48000;

bool WriteWav(const std::string& path, const TestSignal& signal) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<float> frames;
    for (std::size_t i = 0; i < signal.left.size(); ++i) {
        frames.push_back(signal.left[i]);
        frames.push_back(signal.right[i]);
    }
    const auto count = static_cast<sf_count_t>(signal.left.size());
    const bool written = sf_writef_float(file, frames.data(), count) == count;
    return sf_close(file) == 0 && written;
}

std::vector<float> ReadWav(const std::string& path, int& channels) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    channels = info.channels;
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

TEST(Lv2Apply, RendersAFileAsTheVstModuleDoes) {
    const std::filesystem::path folder = std::filesystem::path(BRUMHOLD_TEST_OUTPUT) / "lv2apply";
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "in.wav").string(), out = (folder / "out.wav").string();
    const TestSignal signal(4000);
    ASSERT_TRUE(WriteWav(in, signal));
    std::filesystem::remove(out);

    Controls settings = DefaultControls();
    settings[2] = 0.4f;   // gain
    settings[4] = 0.0f;   // stereo ON
    settings[6] = 0.7f;   // middle
    settings[8] = -4.5f;  // output
    settings[9] = 2.0f;   // oversample 4x
    std::string command = std::string(BRUMHOLD_LV2APPLY) + " -i '" + in + "' -o '" + out + "'";
    for (std::size_t i = 0; i < settings.size(); ++i)
        command += std::string(" -c ") + lv2port::kControlSymbols[i] + " " + std::to_string(settings[i]);
    command += std::string(" ") + lv2port::kPluginUri;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    int channels = 0;
    const std::vector<float> rendered = ReadWav(out, channels);
    ASSERT_EQ(channels, 2);
    VstReference vst(static_cast<float>(kRate));
    ASSERT_TRUE(vst.Ready());
    vst.Set(settings);
    const std::vector<float> reference = vst.Run(signal.left, signal.right);
    ASSERT_EQ(rendered.size(), reference.size());
    EXPECT_EQ(vst.Latency(), 4);
    for (std::size_t i = 0; i < reference.size(); ++i)
        ASSERT_EQ(std::memcmp(&rendered[i], &reference[i], sizeof(float)), 0)
            << "sample " << i << ": " << rendered[i] << " and " << reference[i];
}

}  // namespace
