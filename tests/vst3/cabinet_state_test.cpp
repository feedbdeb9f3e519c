// The player's IR travels in the saved state of every format, each driven
// through its built binary: the VST module, the VST 3 plug-in (its bypass
// tail after the record), and where they are built the CLAP and LV2
// plug-ins. A state with a user IR restores in a fresh instance to the
// same sound, a 260-byte state clears the cabinet, a damaged record is
// refused whole while the settings restore; a preset that carries a
// cabinet sets it, one without keeps it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effect/cabinet/cabinet_record.h"
#include "host/plugin_instance.h"
#include "host/vst_module.h"
#include "plugin/session/saved_state.h"
#include "presets/preset_codec.h"
#include "tests/support/guitar_phrase.h"
#include "tests/support/loaded_module.h"
#include "vst3_test_host.h"
#ifdef BRUMHOLD_CLAP_PATH
#include "clap/clap_test_host.h"
#endif
#ifdef BRUMHOLD_LV2_BINARY
#include "lv2/lv2_test_host.h"
#endif

namespace {

using Bytes = std::vector<unsigned char>;
constexpr double kRate = 48000;
constexpr std::size_t kBlock = 256;
// Indices for SetParameter, not positions in the saved chunk: the preset test at the end reads the
// same controls from float slots 3, 26 and 27.
constexpr VstInt32 kGain = 2, kCabinet = 15, kCabinetMix = 16;
// One input shared by every format, so that their outputs can be compared sample for sample.
const testing_support::GuitarPhrase<float> kPhrase(9000);

// A short stereo room at 44.1 kHz, so the cabinet also resamples it.
std::shared_ptr<const cabinet::UserImpulse> Impulse(double decay, std::string name) {
    // The seed is fixed, so equal arguments give the same samples on every run and a different
    // decay gives a different tail. Over the 3000 samples (about 68 ms) a decay of 30 falls to
    // exp(-2.04), about 0.13, and one of 80 to about 0.004.
    auto ir = std::make_shared<cabinet::UserImpulse>();
    ir->name = std::move(name);
    ir->sample_rate = 44100;
    std::uint32_t noise = 12345;
    for (int i = 0; i < 3000; ++i) {
        // Unsigned arithmetic wraps modulo 2^32 by definition; read as a signed value and divided
        // by 2^31, the result lies in -1..1.
        noise = noise * 1664525u + 1013904223u;
        const float e = static_cast<float>(std::exp(-decay * i / 44100.0));
        const float n = static_cast<float>(static_cast<std::int32_t>(noise)) / 2147483648.0f;
        // The channels have their peaks at different samples (0 on the left, 3 on the right) and
        // tails of opposite sign, so swapping or merging them would change the sound.
        ir->left.push_back(i == 0 ? 0.8f : 0.3f * e * n);
        ir->right.push_back(i == 3 ? 0.7f : -0.25f * e * n);
    }
    return ir;
}

// One instance of one format, as its host saves, restores and runs it. The
// state is the chunk and the record; the VST 3 plug-in's tail is added on
// restore and taken off on save.
struct Instance {
    // Tests hold the formats through unique_ptr<Instance>, so destruction has to be virtual to
    // reach the plug-in's own members.
    virtual ~Instance() = default;
    // True when the plug-in accepts the state. A damaged record still counts as accepted, because
    // the settings before it are restored.
    virtual bool Restore(const Bytes& state) = 0;
    // Gives the same layout in every format, so a test can compare the result directly with the
    // bytes it restored or pass it to another instance.
    virtual Bytes Save() = 0;
    virtual std::vector<float> Run() = 0;  // the phrase, interleaved
};

// Opens the plug-in and sets its rate and block size at once, but leaves the resume to Run, so a
// state restored before Run arrives while the plug-in is not yet processing.
class Vst2Instance final : public Instance {
public:
    explicit Vst2Instance(host::Module& module) : plugin_(host::PluginInstance::Create(module.Entry())) {
        plugin_->Open();
        plugin_->SetSampleRate(static_cast<float>(kRate));
        plugin_->SetBlockSize(static_cast<VstInt32>(kBlock));
    }
    bool Restore(const Bytes& state) override {
        // The call has to report the full length, record included; a module that took only the
        // 260-byte chunk would fail here. Save passes the same flag, so both directions use the
        // same kind of chunk.
        return plugin_->SetChunk(state, false) == static_cast<VstIntPtr>(state.size());
    }
    Bytes Save() override { return plugin_->GetChunk(false); }
    std::vector<float> Run() override {
        plugin_->Resume();
        std::vector<float> out;
        std::vector<float> l(kBlock), r(kBlock), ol(kBlock), orr(kBlock);
        for (std::size_t start = 0; start < kPhrase.left.size(); start += kBlock) {
            // The last block may be shorter than kBlock. Only n frames are copied, processed and
            // appended, so stale samples from the previous block never reach the output.
            const std::size_t n = std::min(kBlock, kPhrase.left.size() - start);
            std::copy_n(kPhrase.left.begin() + static_cast<long>(start), n, l.begin());
            std::copy_n(kPhrase.right.begin() + static_cast<long>(start), n, r.begin());
            float* in[2] = {l.data(), r.data()};
            float* o[2] = {ol.data(), orr.data()};
            plugin_->ProcessReplacing(in, o, static_cast<VstInt32>(n));
            for (std::size_t i = 0; i < n; ++i) out.insert(out.end(), {ol[i], orr[i]});
        }
        return out;
    }
    host::PluginInstance& Plugin() { return *plugin_; }

private:
    std::unique_ptr<host::PluginInstance> plugin_;
};

// Translates between the shared layout and the plug-in's own: Restore appends a tail with bypass
// off, and Save checks that tail and strips it, so the tests above this class never see it.
class Vst3Instance final : public Instance {
public:
    bool Restore(const Bytes& state) override {
        Bytes bytes = state;
        unsigned char tail[saved_state::kTailSize];
        saved_state::WriteTail(tail, false);
        bytes.insert(bytes.end(), tail, tail + sizeof tail);
        return plugin_.Restore(bytes) == vst3::kResultOk;
    }
    Bytes Save() override {
        Bytes bytes = plugin_.State();
        // Starts as true, the opposite of what Restore wrote, so the check below passes only if
        // ReadTail really stores a value.
        bool bypass = true;
        EXPECT_GE(bytes.size(), saved_state::kTailSize);
        // EXPECT_GE records a failure but does not stop, and a shorter state would make the size
        // subtraction below wrap around.
        if (bytes.size() < saved_state::kTailSize) return bytes;
        EXPECT_TRUE(saved_state::ReadTail(bytes.data() + bytes.size() - saved_state::kTailSize, saved_state::kTailSize,
                                          bypass));
        EXPECT_FALSE(bypass);
        bytes.resize(bytes.size() - saved_state::kTailSize);
        return bytes;
    }
    std::vector<float> Run() override {
        plugin_.Start();
        // Widening float to double is exact, so this format hears the same phrase as the others.
        const std::vector<double> l(kPhrase.left.begin(), kPhrase.left.end()), r(kPhrase.right.begin(), kPhrase.right.end());
        const vst3test::Output out = plugin_.Run(l, r, kBlock);
        plugin_.Stop();
        return std::vector<float>(out.begin(), out.end());
    }

private:
    vst3test::Vst3Plugin plugin_{kRate, static_cast<vst3::int32>(kBlock)};
};

#ifdef BRUMHOLD_CLAP_PATH
class ClapInstance final : public Instance {
public:
    bool Restore(const Bytes& state) override {
        claptest::ByteStreams in;
        in.bytes = state;
        // A loader that stops after one read would miss most of a large state: the 12 MB one takes
        // about 3000 pieces of this size.
        in.chunk = 4096;  // the host gives the state in pieces
        return plugin_.State()->load(plugin_.Plugin(), in.In());
    }
    Bytes Save() override { return plugin_.SavedState(); }
    std::vector<float> Run() override {
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this
        // method has to return one.
        EXPECT_TRUE(plugin_.Activate(kRate, kBlock));
        std::vector<float> out = plugin_.Run(kPhrase.left, kPhrase.right, kBlock);
        plugin_.Deactivate();
        return out;
    }
    claptest::ClapPlugin& Plugin() { return plugin_; }

private:
    // Declared before plugin_, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the host outlives the plug-in.
    claptest::TestHost host_;
    claptest::ClapPlugin plugin_{host_};
};
#endif

#ifdef BRUMHOLD_LV2_BINARY
class Lv2Instance final : public Instance {
public:
    bool Restore(const Bytes& state) override {
        lv2test::SavedProperty property;
        // Saves first only to have the plug-in fill in the property's description, then swaps in
        // the bytes to restore. If that save fails, the restore counts as failed.
        if (plugin_.Save(property) != LV2_STATE_SUCCESS) return false;  // for the property's type
        property.bytes = state;
        return plugin_.Restore(property) == LV2_STATE_SUCCESS;
    }
    Bytes Save() override {
        lv2test::SavedProperty property;
        EXPECT_EQ(plugin_.Save(property), LV2_STATE_SUCCESS);
        return property.bytes;
    }
    std::vector<float> Run() override { return plugin_.Run(kPhrase.left, kPhrase.right, kBlock); }

private:
    lv2test::Lv2Plugin plugin_{kRate};
};
#endif

// Fixture shared by all the tests below. The module is reached from static functions and from
// lambdas without captures, so it has to be loaded before any of them is called.
struct CabinetState : testing_support::LoadedModule<CabinetState> {

    struct Format {
        const char* name;
        // A factory rather than an instance, so a test can make a second, fresh plug-in of the
        // same format and nothing is created before it is needed.
        std::function<std::unique_ptr<Instance>()> make;
    };
    static std::vector<Format> Formats() {
        std::vector<Format> formats = {
            {"VST", [] { return std::make_unique<Vst2Instance>(*module); }},
            {"VST 3", [] { return std::make_unique<Vst3Instance>(); }},
        };
#ifdef BRUMHOLD_CLAP_PATH
        formats.push_back({"CLAP", [] { return std::make_unique<ClapInstance>(); }});
#endif
#ifdef BRUMHOLD_LV2_BINARY
        formats.push_back({"LV2", [] { return std::make_unique<Lv2Instance>(); }});
#endif
        return formats;
    }

    // The 260-byte chunk of settings made through the VST module's
    // parameters.
    static Bytes Chunk(std::vector<std::pair<VstInt32, float>> settings) {
        // Settings that are not listed keep the values of a new instance, so Chunk({}) is the
        // default state. No IR is ever loaded here, hence no record after the 260 bytes.
        Vst2Instance vst(*module);
        for (auto [index, value] : settings) vst.Plugin().SetParameter(index, value);
        Bytes chunk = vst.Save();
        EXPECT_EQ(chunk.size(), 260u);
        return chunk;
    }
    // Takes the chunk by value, so the caller's copy stays as it was and can be combined with
    // several records.
    static Bytes With(Bytes chunk, const Bytes& record) {
        chunk.insert(chunk.end(), record.begin(), record.end());
        return chunk;
    }
};

// The VST module's output is the reference for every format, itself included; each format then has
// to save the state unchanged and play it alike from a second instance.
TEST_F(CabinetState, AUserIrRestoresInAFreshInstanceToTheSameSoundInEveryFormat) {
    const Bytes chunk = Chunk({{kGain, 0.5f}, {kCabinet, 1.0f}, {kCabinetMix, 0.8f}});  // User, 80 %
    const Bytes record = cabinet::EncodeCabinetRecord({Impulse(30, "room.wav")});
    const Bytes state = With(chunk, record);
    Vst2Instance reference(*module);
    ASSERT_TRUE(reference.Restore(state));
    const std::vector<float> expected = reference.Run();
    Vst2Instance dry(*module);  // the same settings without the IR: User plays nothing but the dry signal
    ASSERT_TRUE(dry.Restore(chunk));
    // Proves that the IR is audible in this phrase. Without it, formats that all ignored the
    // record would still match the reference.
    ASSERT_NE(dry.Run(), expected);
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.name);
        auto saving = format.make();
        ASSERT_TRUE(saving->Restore(state));
        const Bytes saved = saving->Save();
        EXPECT_EQ(saved, state);  // the record comes back byte for byte
        // The first instance is gone before the second is made, so the second can get the IR only
        // from the saved bytes.
        saving.reset();
        auto fresh = format.make();
        ASSERT_TRUE(fresh->Restore(saved));
        EXPECT_TRUE(fresh->Run() == expected);  // bit-identical
    }
}

// No format caps a state below the largest: 2 s of stereo at 768 kHz with
// the longest name, about 12 MB.
TEST_F(CabinetState, TheLargestStateTravelsInEveryFormat) {
    auto ir = std::make_shared<cabinet::UserImpulse>();
    ir->name = std::string(cabinet::kRecordMaxNameBytes, 'n');
    ir->sample_rate = 768000;
    ir->left.assign(1536000, 0.0f);
    ir->right.assign(1536000, 0.0f);
    // Each nonzero sample has its own value, 1 at index 0, 1/998 at 997, 1/1995 at 1994, so a
    // piece lost or moved in transit changes the comparison.
    for (std::size_t i = 0; i < ir->left.size(); i += 997) ir->left[i] = ir->right[i] = 1.0f / static_cast<float>(1 + i);
    const Bytes state = With(Chunk({{kCabinet, 1.0f}}), cabinet::EncodeCabinetRecord({ir}));
    // Pins the test to the real limit: with its tail the VST 3 state is exactly the largest one,
    // and the other formats come within the tail's size of it.
    ASSERT_EQ(state.size() + saved_state::kTailSize, saved_state::kLargestState);
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.name);
        auto instance = format.make();
        ASSERT_TRUE(instance->Restore(state));
        EXPECT_TRUE(instance->Save() == state);
    }
}

TEST_F(CabinetState, AChunkAloneRestoresWithTheCabinetOffAndNoUserIr) {
    const Bytes defaults = Chunk({});
    const Bytes state = With(Chunk({{kCabinet, 1.0f}}), cabinet::EncodeCabinetRecord({Impulse(30, "room.wav")}));
    // Never restored at all, so this is the sound of a new instance, which the cleared ones have
    // to match.
    Vst2Instance reference(*module);
    const std::vector<float> expected = reference.Run();
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.name);
        auto instance = format.make();
        ASSERT_TRUE(instance->Restore(state));
        // Restored over a state with a user IR in the same instance, so the chunk has to remove an
        // IR that is present, not merely leave a new instance empty.
        ASSERT_TRUE(instance->Restore(defaults));
        EXPECT_EQ(instance->Save(), defaults);  // the design's 260 bytes: no record
        EXPECT_TRUE(instance->Run() == expected);
    }
}

TEST_F(CabinetState, ADamagedRecordIsRefusedWholeWhileTheSettingsRestore) {
    // Three sets of data keep the outcomes apart: the IR already loaded, the new settings sent
    // with the damaged record, and a different IR that must leave no trace.
    const Bytes kept = cabinet::EncodeCabinetRecord({Impulse(30, "kept.wav")});
    const Bytes first = With(Chunk({{kCabinet, 1.0f}}), kept);
    const Bytes second = Chunk({{kGain, 0.9f}, {kCabinet, 1.0f}, {kCabinetMix, 0.5f}});
    const Bytes other = cabinet::EncodeCabinetRecord({Impulse(80, "other.wav")});
    // Recomputes the checksum over all but the last four bytes and stores it there lowest byte
    // first: 0x12345678 becomes 78 56 34 12.
    auto reseal = [](Bytes& r) {
        const std::uint32_t crc = cabinet::Crc32(r.data(), r.size() - 4);
        for (int i = 0; i < 4; ++i) r[r.size() - 4 + i] = static_cast<unsigned char>(crc >> (8 * i));
    };
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"a flipped sample byte", [](Bytes& r) { r[r.size() / 2] ^= 0x04; }},
        {"cut by one byte", [](Bytes& r) { r.pop_back(); }},
        {"cut in half", [](Bytes& r) { r.resize(r.size() / 2); }},
        {"a newer version", [&](Bytes& r) { r[4] = 2; reseal(r); }},
    };
    for (const Format& format : Formats()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(format.name) + ", " + c.what);
            auto instance = format.make();
            ASSERT_TRUE(instance->Restore(first));
            // Each case damages its own copy, so the damage never adds up from one case to the
            // next.
            Bytes damaged = other;
            c.damage(damaged);
            EXPECT_TRUE(instance->Restore(With(second, damaged)));
            // Comparing the whole state checks both halves at once: every setting from the second
            // chunk, and the first IR byte for byte.
            EXPECT_EQ(instance->Save(), With(second, kept));  // the new settings, the IR as it was
        }
    }
}

#ifdef BRUMHOLD_CLAP_PATH
// Presets through the CLAP plug-in's preset loading from a file: one that
// carries a cabinet sets the cabinet's controls and IR (the rig kept), one
// without keeps them as they are.
TEST_F(CabinetState, APresetWithACabinetSetsItOneWithoutKeepsIt) {
    constexpr VstInt32 kOversample = 9;  // a rig control, which every preset keeps
    const Bytes ours = cabinet::EncodeCabinetRecord({Impulse(30, "ours.wav")});
    const Bytes start = With(Chunk({{kCabinet, 0.2f}, {kOversample, 1.0f}}), ours);  // 1x12, 2x
    const Bytes presetRecord = cabinet::EncodeCabinetRecord({Impulse(80, "preset.wav")});
    const Bytes presetChunk = Chunk({{kGain, 0.7f}, {kCabinet, 1.0f}, {kCabinetMix, 0.4f}});
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "cabinet_state_presets";
    std::filesystem::create_directories(folder);
    // All the preset files hold the same settings and differ only in what follows them, so any
    // difference between the loads comes from the record.
    auto write = [&](const char* file, const Bytes& record) {
        presets::Program program{"p", {}, record};
        std::copy(presetChunk.begin(), presetChunk.end(), program.state.begin());
        const Bytes bytes = presets::EncodeProgram(program);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the plug-in opens it.
        std::ofstream(folder / file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                             static_cast<std::streamsize>(bytes.size()));
        return (folder / file).string();
    };
    const std::string carries = write("carries.fxp", presetRecord), none = write("none.fxp", {});
    // Not the same as the empty bytes in none.fxp: this preset does carry a cabinet record, one
    // that holds no IR, so it clears the IR instead of keeping it.
    const std::string noUserIr = write("no_user_ir.fxp", cabinet::EncodeCabinetRecord({}));

    // Reads the float at byte 4 * s, so slot 26 is bytes 104 to 107. The copy avoids reading a
    // float through a pointer that may not be aligned for it.
    auto slot = [](const Bytes& state, int s) {
        float v;
        std::memcpy(&v, state.data() + 4 * s, 4);
        return v;
    };
    // Slots do not follow the parameter indices at a fixed distance: gain is parameter 2 in slot
    // 3, the cabinet parameter 15 in slot 26.
    constexpr int kGainSlot = 3, kOversampleSlot = 20, kCabinetSlot = 26, kMixSlot = 27;
    // Every load begins from a new instance restored to the same start, so the three presets
    // cannot affect each other.
    auto load = [&](const std::string& path) {
        ClapInstance clap;
        EXPECT_TRUE(clap.Restore(start));
        EXPECT_TRUE(clap.Plugin().PresetLoad()->from_location(clap.Plugin().Plugin(), CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                                                path.c_str(), nullptr));
        return clap.Save();
    };
    const Bytes withCabinet = load(carries);
    // Whatever follows the 260 bytes of settings is the record, here the preset's in place of the
    // one loaded at the start.
    EXPECT_EQ(Bytes(withCabinet.begin() + 260, withCabinet.end()), presetRecord);
    EXPECT_EQ(slot(withCabinet, kCabinetSlot), slot(presetChunk, kCabinetSlot));
    EXPECT_EQ(slot(withCabinet, kMixSlot), slot(presetChunk, kMixSlot));
    EXPECT_EQ(slot(withCabinet, kGainSlot), slot(presetChunk, kGainSlot));
    EXPECT_EQ(slot(withCabinet, kOversampleSlot), slot(start, kOversampleSlot));

    const Bytes keeping = load(none);
    EXPECT_EQ(Bytes(keeping.begin() + 260, keeping.end()), ours);
    EXPECT_EQ(slot(keeping, kCabinetSlot), slot(start, kCabinetSlot));
    EXPECT_EQ(slot(keeping, kMixSlot), slot(start, kMixSlot));
    // The gain still comes from the preset, which shows that the file was applied and only the
    // cabinet's controls were held back.
    EXPECT_EQ(slot(keeping, kGainSlot), slot(presetChunk, kGainSlot));

    const Bytes cleared = load(noUserIr);  // a cabinet of no user IR clears it
    EXPECT_EQ(cleared.size(), 260u);
    EXPECT_EQ(slot(cleared, kCabinetSlot), slot(presetChunk, kCabinetSlot));
    std::filesystem::remove_all(folder);
}
#endif

}  // namespace
