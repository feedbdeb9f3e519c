// The built module, loaded by path and driven exactly as a host drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/plugin_instance.h"
#include "host/vst_module.h"
#include "support/loaded_module.h"

namespace {

struct Module : testing_support::LoadedModule<Module> {};

TEST_F(Module, EntryPointsAreOneFunctionAndATwin) {
    void* vstMain = module->Symbol("VSTPluginMain");
    ASSERT_NE(vstMain, nullptr);
    EXPECT_EQ(module->Symbol("main"), vstMain);
    ASSERT_NE(module->Symbol("MAIN"), nullptr);
    EXPECT_EQ(module->Symbol("TZandrel"), nullptr);
}

TEST_F(Module, HostVersionZeroGivesNoInstanceFromAnyEntry) {
    for (const char* name : {"VSTPluginMain", "main", "MAIN"}) {
        host::HostScript script;
        script.version = 0;
        auto entry = reinterpret_cast<host::EntryProc>(module->Symbol(name));
        EXPECT_EQ(host::PluginInstance::Create(entry, script), nullptr) << name;
    }
}

TEST_F(Module, EveryEntryMakesTheSameIndependentInstance) {
    for (const char* name : {"VSTPluginMain", "main", "MAIN"}) {
        auto plugin = host::PluginInstance::Create(reinterpret_cast<host::EntryProc>(module->Symbol(name)));
        ASSERT_NE(plugin, nullptr) << name;
        const AEffect* e = plugin->Effect();
        EXPECT_EQ(e->magic, kEffectMagic);
        EXPECT_EQ(e->version, 1);
        EXPECT_EQ(e->numPrograms, 1);
        EXPECT_EQ(e->numParams, 19);
        EXPECT_EQ(e->numInputs, 2);
        EXPECT_EQ(e->numOutputs, 2);
        EXPECT_EQ(e->flags, 0x1031);
        EXPECT_EQ(e->uniqueID, ('K' << 24) | ('Z' << 16) | ('4' << 8) | '7');
        EXPECT_EQ(e->initialDelay, 0);
        EXPECT_NE(e->processReplacing, nullptr);
        EXPECT_NE(e->processDoubleReplacing, nullptr);
    }
}

TEST_F(Module, IdentityAndParameterTexts) {
    auto plugin = host::PluginInstance::Create(module->Entry());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->Text(effGetEffectName), "Brumhold (Guitar Preamp)");
    EXPECT_EQ(plugin->Text(effGetProductString), "Brumhold");
    EXPECT_EQ(plugin->Text(effGetVendorString), "ostrik");
    EXPECT_EQ(plugin->Text(effGetProgramName), "Brumhold");
    EXPECT_EQ(plugin->Dispatch(effGetVendorVersion), 1000);
    EXPECT_EQ(plugin->Dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(plugin->CanDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(plugin->CanDo("sendVstMidiEvent"), -1);

    const char* names[] = {"Input HP Cutoff", "Input HP Resonance", "Gain",   "Stages",     "Stereo", "Bass",
                           "Midddle",         "Treble",             "Output", "Oversample", "Quality"};
    const char* labels[] = {"", "dB", "", "", "", "", "", "", "dB", "", ""};
    const char* displays[] = {"50.00", "0.00", "1.00", "9.00", "OFF", "0.50", "0.50", "0.50", "0.00", "8x", "Standard"};
    for (VstInt32 i = 0; i < 11; ++i) {
        EXPECT_EQ(plugin->Text(effGetParamName, i), names[i]);
        EXPECT_EQ(plugin->Text(effGetParamLabel, i), labels[i]);
        EXPECT_EQ(plugin->Text(effGetParamDisplay, i), displays[i]);
    }
    char renamed[] = "My Tone";
    plugin->Dispatch(effSetProgramName, 0, 0, renamed);
    EXPECT_EQ(plugin->Text(effGetProgramName), "My Tone");
}

TEST_F(Module, FullHostLifecycleInBothPrecisions) {
    host::HostScript script;
    VstTimeInfo time{};
    time.tempo = 120.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    time.flags = kVstTransportPlaying | kVstTempoValid | kVstTimeSigValid;
    script.timeInfo = time;
    auto plugin = host::PluginInstance::Create(module->Entry(), script);
    ASSERT_NE(plugin, nullptr);
    plugin->Open();
    plugin->SetSampleRate(48000.0f);
    plugin->SetBlockSize(64);
    plugin->Resume();
    EXPECT_EQ(plugin->Count(audioMasterWantMidi), 1);

    std::vector<float> left(64), right(64), outLeft(64, 7.0f), outRight(64, 7.0f);
    for (int i = 0; i < 64; ++i) left[i] = right[i] = 0.25f * std::sin(0.1f * static_cast<float>(i));
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    plugin->ProcessReplacing(in, out, 64);
    plugin->ProcessReplacing(in, in, 64);  // the same buffers in and out
    for (float v : outLeft) EXPECT_LE(std::fabs(v), 0.99f);
    EXPECT_EQ(outLeft, outRight);  // mono by default: both outputs carry the left channel

    std::vector<double> dl(64, 0.5), dr(64, -0.5);
    double* din[2] = {dl.data(), dr.data()};
    plugin->ProcessDoubleReplacing(din, din, 64);
    plugin->ProcessDoubleReplacing(din, din, 0);
    for (double v : dl) EXPECT_TRUE(std::isfinite(v));
    EXPECT_GE(plugin->Count(audioMasterGetTime), 16);  // four questions a block

    std::vector<unsigned char> chunk = plugin->GetChunk(false);
    EXPECT_EQ(chunk.size(), 260u);
    plugin->SetParameter(9, 0.0f);  // oversampling off: no latency
    EXPECT_EQ(plugin->SetChunk(chunk, false), 260);
    plugin->ProcessReplacing(in, out, 64);
    EXPECT_EQ(plugin->Effect()->initialDelay, 5);
    plugin->Suspend();
    plugin->Resume();
    plugin->Suspend();
    plugin->Close();
    EXPECT_TRUE(plugin->Closed());
}

// The latency a host reads from the record is the one the next block has,
// at every moment it may read it: after a resume, a parameter set, a state
// restore (before the first resume too, as a host loading a session does)
// and a suspend with a new sample rate, with no block processed in between.
// Each change is announced to the host once (a resume at the same setting
// announces nothing), so it compensates the new delay.
TEST_F(Module, TheReportedLatencyIsTheNextBlocksBeforeAnyBlock) {
    auto source = host::PluginInstance::Create(module->Entry());
    ASSERT_NE(source, nullptr);
    source->Open();
    source->SetSampleRate(48000.0f);
    source->Resume();
    source->SetParameter(9, 1.0f / 3);  // 2x: 3 samples
    const std::vector<unsigned char> twice = source->GetChunk(false);
    source->Close();

    auto plugin = host::PluginInstance::Create(module->Entry());
    ASSERT_NE(plugin, nullptr);
    plugin->Open();
    plugin->SetSampleRate(48000.0f);
    auto notices = [&] { return plugin->Count(audioMasterIOChanged); };
    plugin->SetChunk(twice, false);
    EXPECT_EQ(plugin->Effect()->initialDelay, 3) << "restored before the first resume";
    EXPECT_EQ(notices(), 1);
    plugin->Resume();
    EXPECT_EQ(plugin->Effect()->initialDelay, 3) << "resumed";
    EXPECT_EQ(notices(), 1) << "the same latency";
    plugin->SetParameter(9, 1.0f);  // 8x
    EXPECT_EQ(plugin->Effect()->initialDelay, 5) << "set";
    EXPECT_EQ(notices(), 2);
    plugin->SetChunk(twice, false);
    EXPECT_EQ(plugin->Effect()->initialDelay, 3) << "restored while resumed";
    EXPECT_EQ(notices(), 3);
    plugin->Suspend();
    plugin->SetSampleRate(44100.0f);
    plugin->SetParameter(9, 0.0f);  // off
    plugin->Resume();
    EXPECT_EQ(plugin->Effect()->initialDelay, 0) << "resumed at a new rate";
    EXPECT_EQ(notices(), 4);

    // And the blocks keep it.
    std::vector<float> buffer(64, 0.1f);
    float* io[2] = {buffer.data(), buffer.data()};
    plugin->ProcessReplacing(io, io, 64);
    EXPECT_EQ(plugin->Effect()->initialDelay, 0);
    plugin->SetParameter(9, 2.0f / 3);  // 4x
    plugin->ProcessReplacing(io, io, 64);
    EXPECT_EQ(plugin->Effect()->initialDelay, 4);
    EXPECT_EQ(notices(), 5);
}

TEST_F(Module, ScannersMayCloseWithoutOpeningOrResuming) {
    auto plugin = host::PluginInstance::Create(module->Entry());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->Dispatch(effGetParamName, 0, 0, nullptr), 0);
    plugin->Close();

    auto another = host::PluginInstance::Create(module->Entry());
    another->Suspend();
    EXPECT_EQ(another->Dispatch(effEditIdle), 0);
    float* none[2] = {nullptr, nullptr};
    another->ProcessReplacing(none, none, 16);  // missing buffers: nothing touched
}

// Sets (or, for null, removes) an environment variable of this process.
void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

// The editor's rectangle follows the scale: the environment variable first,
// then what the host says ('PreS' 'AeCs' with the scale), else the desktop.
TEST_F(Module, EditorRectangleFollowsTheScale) {
    struct Case {
        const char* environment;  // null: unset
        float hostScale;
        int width, height;
    } cases[] = {
        {nullptr, 2.0f, 1472, 624}, {nullptr, 1.75f, 1288, 546}, {nullptr, 1.5f, 1104, 468},
        {"1.5", 2.0f, 1104, 468},   {"2", 1.0f, 1472, 624},      {"1.25", 0.0f, 920, 390},
    };
    const char* saved = std::getenv("BRUMHOLD_SCALE");
    const std::string savedValue = saved ? saved : "";
    for (const Case& c : cases) {
        SetEnvironment("BRUMHOLD_SCALE", c.environment);
        auto plugin = host::PluginInstance::Create(module->Entry());
        ASSERT_NE(plugin, nullptr);
        plugin->Open();
        constexpr VstInt32 kScaleRequest = ('P' << 24) | ('r' << 16) | ('e' << 8) | 'S';
        constexpr VstIntPtr kContentScale = ('A' << 24) | ('e' << 16) | ('C' << 8) | 's';
        EXPECT_EQ(plugin->Dispatch(effVendorSpecific, kScaleRequest, kContentScale, nullptr, c.hostScale), 1);
        EXPECT_EQ(plugin->Dispatch(effVendorSpecific, kScaleRequest, 0, nullptr, 2.0f), 0);  // not ours
        ERect* rect = nullptr;
        ASSERT_EQ(plugin->Dispatch(effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->right - rect->left, c.width) << (c.environment ? c.environment : "-") << " " << c.hostScale;
        EXPECT_EQ(rect->bottom - rect->top, c.height) << (c.environment ? c.environment : "-") << " " << c.hostScale;
        plugin->Close();
    }
    SetEnvironment("BRUMHOLD_SCALE", saved ? savedValue.c_str() : nullptr);
}

}  // namespace
