// The cabinet file through the built LV2 binary as a host drives it: a
// patch:Set of the parameter loads the file in the host's worker (the audio
// thread only asks), the host is told the path in force, and the state
// keeps the path beside the chunk. Each render is compared with the preamp
// made in the test's own process, given the same file at the same block.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "effect/zandrel_effect.h"
#include "lv2_test_host.h"
#include "plugin/session/preamp_session.h"
#include "vst_reference.h"

namespace {

using namespace lv2test;
namespace fs = std::filesystem;

constexpr std::size_t kBlock = 256;

std::uint32_t IndexOf(const char* symbol) {
    for (std::uint32_t i = 0; i < kControls.size(); ++i)
        if (std::string(kControls[i].symbol) == symbol) return i;
    return 0;
}
const std::uint32_t kCabinet = IndexOf("cabinet");
constexpr float kUser = 5;

::testing::AssertionResult SameSamples(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "lengths " << a.size() << " and " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "sample " << i << ": " << a[i] << " and " << b[i];
    return ::testing::AssertionSuccess();
}

// A mono 32-bit float WAV of a decaying response, its colour set by seed.
void WriteImpulse(const fs::path& path, unsigned seed, std::size_t frames = 2400) {
    std::vector<float> samples(frames);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        const float noise = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        samples[i] = noise * std::pow(0.997f, static_cast<float>(i)) * (i == 0 ? 0.0f : 1.0f) + (i == 0 ? 0.8f : 0.0f);
    }
    auto u32 = [](std::ofstream& out, std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& out, std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto bytes = static_cast<std::uint32_t>(frames * 4);
    out.write("RIFF", 4);
    u32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(out, 16);
    u16(out, 3);  // float
    u16(out, 1);
    u32(out, 48000);
    u32(out, 48000 * 4);
    u16(out, 4);
    u16(out, 32);
    out.write("data", 4);
    u32(out, bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// A folder of the test's own holding two responses.
struct Files {
    fs::path folder, a, b;
    explicit Files(const char* name) : folder(fs::path(BRUMHOLD_TEST_WORK) / name) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        a = folder / "a.wav";
        b = folder / "b.wav";
        WriteImpulse(a, 1);
        WriteImpulse(b, 2, 900);
    }
    ~Files() { fs::remove_all(folder); }
};

// The preamp in the test's own process with the controls set, the file
// loaded (when given) ahead of the block numbered `loadAt`.
std::vector<float> Reference(const Controls& controls, const TestSignal& signal, const std::string& file,
                             std::size_t loadAt, const std::vector<unsigned char>* chunk = nullptr) {
    PreampSession session;
    if (!session.Open(PreampSession::QuietHost, nullptr, 48000.0f, PreampSession::kNominalBlock)) return {};
    session.Activate();
    for (std::uint32_t i = 0; i < controls.size(); ++i) session.SetPlain(static_cast<std::int32_t>(i), controls[i]);
    if (chunk) session.Restore(chunk->data(), chunk->size());
    std::vector<float> out, in0(kBlock), in1(kBlock), out0(kBlock), out1(kBlock);
    for (std::size_t start = 0, block = 0; start < signal.left.size(); start += kBlock, ++block) {
        std::string reason;
        if (block == loadAt && !file.empty()) {
            EXPECT_TRUE(session.effect()->load_cabinet_file(file, reason)) << reason;
        }
        const std::size_t n = std::min(kBlock, signal.left.size() - start);
        std::copy_n(signal.left.begin() + static_cast<long>(start), n, in0.begin());
        std::copy_n(signal.right.begin() + static_cast<long>(start), n, in1.begin());
        session.Process({in0.data(), in1.data()}, {out0.data(), out1.data()}, static_cast<VstInt32>(n));
        for (std::size_t i = 0; i < n; ++i) {
            out.push_back(out0[i]);
            out.push_back(out1[i]);
        }
    }
    return out;
}

Controls UserCabinet() {
    Controls controls = DefaultControls();
    controls[kCabinet] = kUser;
    return controls;
}

// Frames [from, to) of the signal, run in the host's blocks.
std::vector<float> RunPart(Lv2Plugin& lv2, const TestSignal& signal, std::size_t from, std::size_t to) {
    to = std::min(to, signal.left.size());
    const std::vector<float> left(signal.left.begin() + static_cast<long>(from), signal.left.begin() + static_cast<long>(to));
    const std::vector<float> right(signal.right.begin() + static_cast<long>(from),
                                   signal.right.begin() + static_cast<long>(to));
    return lv2.Run(left, right, kBlock);
}

void Append(std::vector<float>& to, const std::vector<float>& more) { to.insert(to.end(), more.begin(), more.end()); }

bool AnyErrorNaming(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.rfind("error: ", 0) == 0 && line.find(text) != std::string::npos) return true;
    return false;
}

// The block with the patch:Set plays as before (the audio thread only asks
// the worker); from the block after the work, the file plays, as it does in
// the preamp given it there, and the host is told its path once, then again
// on each patch:Get.
TEST(Lv2CabinetFile, APatchSetLoadsTheFileInTheWorkerAndTellsTheHost) {
    const Files files("set");
    const TestSignal signal(9600);
    Lv2Plugin lv2;
    ASSERT_TRUE(lv2.Ready());
    lv2.controls = UserCabinet();
    lv2.SetCabinetFile(files.a.string());
    std::vector<float> out = RunPart(lv2, signal, 0, kBlock);
    EXPECT_EQ(lv2.RequestsWaiting(), 1u);
    EXPECT_TRUE(lv2.notified.empty());
    lv2.RunWorker();
    EXPECT_EQ(lv2.AnswersWaiting(), 1u);
    Append(out, RunPart(lv2, signal, kBlock, signal.left.size()));

    const std::vector<float> expected = Reference(UserCabinet(), signal, files.a.string(), 1);
    EXPECT_TRUE(SameSamples(out, expected));
    EXPECT_FALSE(SameSamples(expected, Reference(UserCabinet(), signal, "", 0))) << "the file changed nothing";
    EXPECT_EQ(lv2.notified, std::vector<std::string>{files.a.string()});
    EXPECT_TRUE(lv2.logged.empty());

    lv2.GetCabinetFile();
    lv2.RunNothing();
    lv2.GetCabinetFile(true);
    lv2.RunNothing();
    EXPECT_EQ(lv2.notified, std::vector<std::string>(3, files.a.string()));
}

// Before any file, a patch:Get is answered with nothing, and a patch:Set
// whose value is no path asks for no work.
TEST(Lv2CabinetFile, NoFileNoAnswerAndAValueOfAnotherTypeIsIgnored) {
    Lv2Plugin lv2;
    ASSERT_TRUE(lv2.Ready());
    lv2.GetCabinetFile();
    lv2.RunNothing();
    lv2.SetCabinetFile("/tmp/x.wav", lv2.Map(LV2_ATOM__String));
    lv2.SetCabinetFile("");
    lv2.RunNothing();
    EXPECT_TRUE(lv2.notified.empty());
    EXPECT_EQ(lv2.RequestsWaiting(), 0u);
}

// A refused file is logged by the work and leaves the cabinet as it was:
// the render goes on as with the first file alone, and the host is told the
// path still in force.
TEST(Lv2CabinetFile, ARefusedFileIsLoggedAndLeavesTheCabinet) {
    const Files files("refused");
    const fs::path text = files.folder / "notes.wav";
    std::ofstream(text) << "not a sound\n";
    const fs::path empty = files.folder / "empty.wav";
    std::ofstream{empty};
    struct Refused {
        const char* what;
        std::string path;
        std::string logged;  // what the error line names
    };
    const std::string tooLong = "/" + std::string(lv2port::kMaxPathBytes + 10, 'x');
    const Refused refused[] = {
        {"a missing file", (files.folder / "missing.wav").string(), (files.folder / "missing.wav").string()},
        {"a text file", text.string(), text.string()},
        {"an empty file", empty.string(), empty.string()},
        {"a folder", files.folder.string(), files.folder.string()},
        {"a path too long", tooLong, "longer than " + std::to_string(lv2port::kMaxPathBytes) + " bytes"},
    };
    const TestSignal signal(static_cast<std::size_t>(kBlock * (std::size(refused) + 4)));
    Lv2Plugin lv2;
    ASSERT_TRUE(lv2.Ready());
    lv2.controls = UserCabinet();
    lv2.SetCabinetFile(files.a.string());
    std::vector<float> out = RunPart(lv2, signal, 0, kBlock);
    lv2.RunWorker();
    std::size_t block = 1;
    for (const Refused& r : refused) {
        lv2.SetCabinetFile(r.path);
        lv2.logged.clear();
        Append(out, RunPart(lv2, signal, block * kBlock, (block + 1) * kBlock));
        ++block;
        lv2.RunWorker();
        EXPECT_TRUE(AnyErrorNaming(lv2.logged, r.logged)) << r.what << ": " << ::testing::PrintToString(lv2.logged);
    }
    Append(out, RunPart(lv2, signal, block * kBlock, signal.left.size()));
    EXPECT_TRUE(SameSamples(out, Reference(UserCabinet(), signal, files.a.string(), 1)));
    EXPECT_EQ(lv2.notified, std::vector<std::string>(std::size(refused) + 1, files.a.string()));
    std::map<std::string, SavedProperty> saved;
    ASSERT_EQ(lv2.Save(saved), LV2_STATE_SUCCESS);
    const SavedProperty& path = saved[lv2port::kCabinetFileUri];
    EXPECT_EQ(std::string(path.bytes.begin(), path.bytes.end()), files.a.string() + '\0');
}

// The state holds the path (relative to the session's folder where the host
// maps paths, else as it is) beside the chunk, of type atom:Path; a session
// reopened with the file in place loads it in the restore, plays it and
// tells the host its path. A state without a path, as a preset's, leaves
// the file as it is.
TEST(Lv2CabinetFile, TheStateKeepsThePathAndARestoreLoadsTheFile) {
    const Files files("state");
    const TestSignal signal(4800);
    for (bool mapsPaths : {true, false}) {
        Lv2Plugin source;
        ASSERT_TRUE(source.Ready());
        if (mapsPaths) source.sessionFolder = files.folder.string();
        source.controls = UserCabinet();
        source.SetCabinetFile(files.a.string());
        source.RunNothing();
        source.RunWorker();
        std::map<std::string, SavedProperty> saved;
        ASSERT_EQ(source.Save(saved), LV2_STATE_SUCCESS);
        const SavedProperty& path = saved[lv2port::kCabinetFileUri];
        ASSERT_TRUE(path.present) << "maps paths: " << mapsPaths;
        EXPECT_EQ(path.type, source.Map(LV2_ATOM__Path));
        EXPECT_EQ(std::string(path.bytes.begin(), path.bytes.end()),
                  (mapsPaths ? std::string("a.wav") : files.a.string()) + '\0');
        EXPECT_EQ(source.pathsFreed, mapsPaths ? 1 : 0) << "the mapped path goes back through freePath";

        Lv2Plugin restored;
        ASSERT_TRUE(restored.Ready());
        if (mapsPaths) restored.sessionFolder = files.folder.string();
        ASSERT_EQ(restored.Restore(saved), LV2_STATE_SUCCESS);
        const std::vector<unsigned char>& chunk = saved[lv2port::kStateKeyUri].bytes;
        EXPECT_TRUE(SameSamples(restored.Run(signal.left, signal.right, kBlock),
                                Reference(DefaultControls(), signal, files.a.string(), 0, &chunk)))
            << "maps paths: " << mapsPaths;
        EXPECT_EQ(restored.notified, std::vector<std::string>{files.a.string()});
        EXPECT_TRUE(restored.logged.empty());

        // A preset: the chunk alone.
        ASSERT_EQ(restored.Restore(saved[lv2port::kStateKeyUri]), LV2_STATE_SUCCESS);
        std::map<std::string, SavedProperty> after;
        ASSERT_EQ(restored.Save(after), LV2_STATE_SUCCESS);
        EXPECT_EQ(after[lv2port::kCabinetFileUri].bytes, path.bytes);
    }
}

// A session reopened after its file was deleted: where the chunk carries the
// IR's samples they play, the path only shown; a chunk without them (a
// session saved before the chunk carried them) can only name the file, and
// the restore takes the settings, logs the missing file and plays no IR.
// Either way the path is shown and saved again, so the file is found once
// it is back.
TEST(Lv2CabinetFile, ASessionReopenedAfterItsFileWasDeleted) {
    const TestSignal signal(4800);
    std::map<std::string, SavedProperty> saved;
    std::string file;
    std::vector<float> played;
    {
        const Files files("deleted");
        file = files.a.string();
        Lv2Plugin source;
        ASSERT_TRUE(source.Ready());
        source.controls = UserCabinet();
        source.SetCabinetFile(file);
        source.RunNothing();
        source.RunWorker();
        source.RunNothing();
        ASSERT_EQ(source.Save(saved), LV2_STATE_SUCCESS);
        const std::vector<unsigned char>& chunk = saved[lv2port::kStateKeyUri].bytes;
        played = Reference(DefaultControls(), signal, file, 0, &chunk);
    }
    ASSERT_FALSE(fs::exists(file));
    const std::vector<unsigned char>& chunk = saved[lv2port::kStateKeyUri].bytes;
    const bool carriesSamples = chunk.size() > 260;
    Lv2Plugin restored;
    ASSERT_TRUE(restored.Ready());
    ASSERT_EQ(restored.Restore(saved), LV2_STATE_SUCCESS);
    const std::vector<float> out = restored.Run(signal.left, signal.right, kBlock);
    if (carriesSamples) {
        EXPECT_TRUE(SameSamples(out, played));
        EXPECT_EQ(restored.notified, std::vector<std::string>{file});
        EXPECT_TRUE(restored.logged.empty());
    } else {
        EXPECT_TRUE(SameSamples(out, Reference(DefaultControls(), signal, "", 0, &chunk)));
        EXPECT_TRUE(AnyErrorNaming(restored.logged, file));
        EXPECT_EQ(restored.notified, std::vector<std::string>{file});
    }
    std::map<std::string, SavedProperty> again;
    ASSERT_EQ(restored.Save(again), LV2_STATE_SUCCESS);
    EXPECT_EQ(again[lv2port::kCabinetFileUri].bytes, saved[lv2port::kCabinetFileUri].bytes);
}

// Loads beside running cycles, as in a host: the audio thread asks for a
// file every few blocks and takes the answers, a worker thread of its own
// loads them, and saves go on from a third; the last path told and saved is
// the last file asked for.
TEST(Lv2CabinetFile, LoadsBesideRunningCycles) {
    const Files files("threads");
    const TestSignal signal(kBlock);
    Lv2Plugin lv2;
    ASSERT_TRUE(lv2.Ready());
    lv2.controls = UserCabinet();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        while (!done.load(std::memory_order_acquire)) {
            lv2.DoWork();
            std::this_thread::yield();
        }
        lv2.DoWork();
    });
    std::thread saver([&] {
        while (!done.load(std::memory_order_acquire)) {
            std::map<std::string, SavedProperty> saved;
            EXPECT_EQ(lv2.Save(saved), LV2_STATE_SUCCESS);
            std::this_thread::yield();
        }
    });
    constexpr int kLoads = 24;
    for (int i = 0; i < kLoads; ++i) {
        lv2.SetCabinetFile((i % 2 ? files.b : files.a).string());
        for (int k = 0; k < 4; ++k) lv2.Run(signal.left, signal.right, 64);
    }
    while (lv2.RequestsWaiting() > 0) std::this_thread::yield();
    done.store(true, std::memory_order_release);
    worker.join();
    saver.join();
    lv2.RunNothing();  // the last answers
    lv2.RunNothing();  // and their notices
    ASSERT_FALSE(lv2.notified.empty());
    EXPECT_EQ(lv2.notified.back(), files.b.string());
    std::map<std::string, SavedProperty> saved;
    ASSERT_EQ(lv2.Save(saved), LV2_STATE_SUCCESS);
    const SavedProperty& path = saved[lv2port::kCabinetFileUri];
    EXPECT_EQ(std::string(path.bytes.begin(), path.bytes.end()), files.b.string() + '\0');
}

}  // namespace
