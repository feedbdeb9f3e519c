// --cabinet: a built-in by name is the Cabinet parameter set to it; a file
// is played as the User cabinet, goes into saved presets with its samples,
// and is refused, before anything is written, when it cannot be used.
#include <gtest/gtest.h>

#include <cmath>

#include "render_support.h"

namespace render_test {
namespace {

constexpr int kRate = 48000;
constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

class Cabinet : public ::testing::Test {
protected:
    void SetUp() override { WriteAudio(input_, Tone(kRate, 1, 0.4, SF_FORMAT_WAV | SF_FORMAT_PCM_24)); }

    // The input rendered with the options given; the test fails when the tool does.
    std::vector<double> Render(const std::vector<std::string>& options) {
        const fs::path out = dir_ / ("out" + std::to_string(++renders_) + ".wav");
        std::vector<std::string> args = {input_.string(), "-q", "--tail", "0.1", "-o", out.string()};
        args.insert(args.end(), options.begin(), options.end());
        RunResult run = RunTool(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return fs::exists(out) ? ReadAudio(out).samples : std::vector<double>{};
    }

    // An impulse response at the input's rate: a decaying, ringing tail.
    fs::path WriteIr(const std::string& name, int channels = 1, double seconds = 0.05) {
        Audio ir;
        ir.format = kFloatWav;
        ir.rate = kRate;
        ir.channels = channels;
        const auto frames = static_cast<std::size_t>(seconds * kRate);
        for (std::size_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                ir.samples.push_back(std::exp(-0.002 * static_cast<double>(i)) *
                                     std::cos(0.3 * static_cast<double>(i) + c));
        WriteAudio(dir_ / name, ir);
        return dir_ / name;
    }

    TempDir dir_;
    fs::path input_ = dir_ / "take.wav";
    int renders_ = 0;
};

double LargestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return INFINITY;
    double largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

TEST_F(Cabinet, ABuiltinByNameIsTheParameterSetToIt) {
    const std::vector<double> off = Render({});
    ASSERT_FALSE(off.empty());
    EXPECT_EQ(Render({"--cabinet", "OFF"}), off);
    for (const char* name : {"1x12 Open Back", "2x12 Combo", "4x12 Closed", "Small Combo"}) {
        SCOPED_TRACE(name);
        std::string shouted = name;
        for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::vector<double> named = Render({"--cabinet", shouted});
        EXPECT_GT(LargestDifference(named, off), 1e-3);
        EXPECT_EQ(named, Render({"-p", std::string("Cabinet=@") + name}));
    }
}

TEST_F(Cabinet, TheCabinetComesAfterThePresetAndBeforeTheSettings) {
    const fs::path preset = dir_ / "closed.fxp";
    ASSERT_EQ(RunTool({"--save-preset", preset.string(), "--cabinet", "4x12 Closed"}).status, 0);
    const std::vector<double> combo = Render({"--cabinet", "2x12 Combo"});
    EXPECT_EQ(Render({"--preset", preset.string(), "--cabinet", "2x12 Combo"}), combo);
    EXPECT_EQ(Render({"--cabinet", "4x12 Closed", "-p", "Cabinet=@2x12 Combo"}), combo);
    RunResult info = RunTool({"--info", "--cabinet", "small combo"});
    EXPECT_NE(info.out.find("Cabinet:        Small Combo\n"), std::string::npos) << info.out;
}

// A unit impulse at the session's rate, unscaled, leaves the sound as it
// is, but for the rounding of the convolution.
TEST_F(Cabinet, AUnitImpulseFilePlaysTheDrySound) {
    Audio unit;
    unit.format = kFloatWav;
    unit.rate = kRate;
    unit.samples.assign(64, 0.0);
    unit.samples[0] = 1.0;
    WriteAudio(dir_ / "unit.wav", unit);
    const std::vector<double> off = Render({});
    const std::vector<double> user =
        Render({"--cabinet", (dir_ / "unit.wav").string(), "-p", "Cabinet Normalize=@Off"});
    EXPECT_LE(LargestDifference(user, off), 1.0 / (1 << 23));
    EXPECT_GT(LargestDifference(Render({"--cabinet", WriteIr("ring.wav").string()}), off), 1e-3);
}

// Each parallel job's instance takes the IR through its own chunk.
TEST_F(Cabinet, ParallelJobsEachPlayTheFile) {
    const fs::path ir = WriteIr("ring.wav", 2);
    const std::vector<double> one = Render({"--cabinet", ir.string()});
    std::vector<std::string> args = {
        "-q", "-j", "3", "--tail", "0.1", "--cabinet", ir.string(), "-o", (dir_ / "jobs").string() + "/"};
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        fs::copy_file(input_, dir_ / name);
        args.push_back((dir_ / name).string());
    }
    RunResult run = RunTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(ReadAudio(dir_ / "jobs" / (std::string(name) + ".brumhold.wav")).samples, one) << name;
}

TEST_F(Cabinet, WhatLoadingAFileChangedIsNotedUnlessQuiet) {
    const fs::path ir = WriteIr("long.wav", 3, 2.5);
    RunResult run = RunTool({"--info", "--cabinet", ir.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.ErrLines(),
              (std::vector<std::string>{
                  "brumhold-render: --cabinet " + ir.string() + ": note: 3 channels: the first two are used",
                  "brumhold-render: --cabinet " + ir.string() +
                      ": note: the impulse response is cut at 2 s (it is 2.50 s long)",
              }));
    EXPECT_NE(run.out.find("Cabinet:        User (long.wav)\n"), std::string::npos) << run.out;
    EXPECT_EQ(RunTool({"--info", "-q", "--cabinet", ir.string()}).err, "");
}

TEST_F(Cabinet, AFileThatCannotBeUsedStopsTheToolBeforeItWrites) {
    fs::create_directory(dir_ / "folder");
    WriteBytes(dir_ / "damaged.wav",
               {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 2, 0, 0, 0, 1, 0});
    const struct {
        std::string file, reason;
    } cases[] = {
        {"missing.wav",
         "no such file, nor a built-in cabinet (Off, 1x12 Open Back, 2x12 Combo, 4x12 Closed, Small Combo)"},
        {"damaged.wav", "the fmt chunk is too short"},
        {"folder", "a folder, not an impulse-response file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir_ / c.file).string();
        RunResult run = RunTool({input_.string(), "-o", (dir_ / "out").string(), "--save-preset",
                                 (dir_ / "p.fxp").string(), "--cabinet", path});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"brumhold-render: --cabinet " + path + ": " + c.reason});
        EXPECT_FALSE(fs::exists(dir_ / "out"));
        EXPECT_FALSE(fs::exists(dir_ / "p.fxp"));
    }
}

// A preset saved with a file's cabinet plays it with the file gone.
TEST_F(Cabinet, ASavedPresetCarriesTheFilesImpulse) {
    const fs::path ir = WriteIr("room.wav", 2);
    const fs::path preset = dir_ / "room.fxp";
    const std::vector<double> played = Render({"--cabinet", ir.string()});
    ASSERT_EQ(RunTool({"--save-preset", preset.string(), "--cabinet", ir.string()}).status, 0);
    fs::remove(ir);
    EXPECT_EQ(Render({"--preset", preset.string()}), played);
    RunResult info = RunTool({"--info", "--preset", preset.string()});
    EXPECT_NE(info.out.find("Cabinet:        User (room.wav)\n"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace render_test
