// The built brumhold.clap driven through clap_entry as a CLAP host drives
// it, against the VST module rendering the same input with the same
// settings and block sizes.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "clap_test_host.h"
#include "vst_reference.h"

namespace {

using namespace claptest;

constexpr std::size_t kCutoff = 0, kGain = 2, kStages = 3, kStereo = 4, kOutput = 8, kOversample = 9,
                      kQuality = 10, kGateThreshold = 12, kGateRelease = 13, kTunerMute = 14, kCabinet = 15,
                      kCabinetNormalize = 18;

clap_id Id(std::size_t index) { return static_cast<clap_id>(kControls[index].slider); }

::testing::AssertionResult SameSamples(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "lengths " << a.size() << " and " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "sample " << i << ": " << a[i] << " and " << b[i];
    return ::testing::AssertionSuccess();
}

// Plain values by host parameter index; the others stay at their defaults.
using Settings = std::vector<std::pair<std::size_t, double>>;

void Apply(ClapPlugin& clap, const Settings& settings) {
    InputEvents in;
    for (auto [index, value] : settings) in.Value(Id(index), value);
    clap.Flush(in);
}
void Apply(VstReference& vst, const Settings& settings) {
    for (auto [index, value] : settings) vst.Set(index, value);
}

std::string VstText(VstReference& vst, VstInt32 opcode, std::size_t index) {
    return vst.Plugin().Text(opcode, static_cast<VstInt32>(index), '\0');
}

const Settings kCases[] = {
    {},
    {{kGain, 0.55}, {kOversample, 0}, {kOutput, -6}},
    {{kGain, 0.3}, {kOversample, 1}, {kOutput, 3}, {kQuality, 1}, {kStages, 6}},
    {{kGain, 1.0}, {kStereo, 0}, {kOversample, 2}, {kOutput, 12}, {kCutoff, 20}},
};

TEST(ClapEntry, OneDescriptorWithTheIdentityEveryFormatReports) {
    const ClapModule& module = ClapModule::Shared();
    ASSERT_NE(module.Entry(), nullptr);
    EXPECT_TRUE(clap_version_is_compatible(module.Entry()->clap_version));
    EXPECT_EQ(module.Entry()->get_factory("no.such.factory"), nullptr);
    const clap_plugin_factory_t* factory = module.Factory();
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
    const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(d, nullptr);

    VstReference vst;
    ASSERT_TRUE(vst.Ready());
    EXPECT_STREQ(d->id, "ostrik.brumhold.preamp");
    EXPECT_EQ(d->name, VstText(vst, effGetEffectName, 0));
    EXPECT_EQ(d->vendor, VstText(vst, effGetVendorString, 0));
    const VstIntPtr version = vst.Plugin().Dispatch(effGetVendorVersion);  // major x 1000 + minor x 100 + patch
    EXPECT_EQ(d->version, std::to_string(version / 1000) + "." + std::to_string(version / 100 % 10) + "." +
                              std::to_string(version % 100));
    std::set<std::string> features;
    for (const char* const* f = d->features; f && *f; ++f) features.insert(*f);
    EXPECT_EQ(features, (std::set<std::string>{"audio-effect", "distortion", "stereo"}));

    TestHost host;
    EXPECT_EQ(factory->create_plugin(factory, host.Host(), "another.plugin"), nullptr);
    EXPECT_EQ(factory->create_plugin(factory, host.Host(), nullptr), nullptr);
    EXPECT_EQ(factory->create_plugin(factory, nullptr, d->id), nullptr);
}

TEST(ClapParams, TheVstModulesParametersInTheirPlainRanges) {
    TestHost host;
    ClapPlugin clap(host);
    VstReference vst;
    ASSERT_TRUE(clap.Ready() && vst.Ready());
    const clap_plugin_params_t* params = clap.Params();
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->count(clap.Plugin()), kControls.size());
    const std::set<std::size_t> stepped = {kStages,        kStereo,      kOversample, kQuality,
                                           kGateThreshold, kGateRelease, kTunerMute,
                                           kCabinet,       kCabinetNormalize};
    const std::set<std::size_t> named = {kStereo, kOversample, kQuality, kTunerMute, kCabinet, kCabinetNormalize};
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        clap_param_info_t info{};
        ASSERT_TRUE(params->get_info(clap.Plugin(), static_cast<std::uint32_t>(i), &info));
        EXPECT_EQ(info.id, Id(i));
        EXPECT_EQ(std::string(info.name), VstText(vst, effGetParamName, i));
        EXPECT_EQ(info.min_value, kControls[i].minimum);
        EXPECT_EQ(info.max_value, kControls[i].maximum);
        EXPECT_EQ(info.default_value, kControls[i].default_value);
        EXPECT_EQ(clap.Value(info.id), kControls[i].default_value);
        EXPECT_TRUE(info.flags & CLAP_PARAM_IS_AUTOMATABLE);
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, stepped.count(i) == 1) << info.name;
        EXPECT_EQ((info.flags & kClapParamIsEnum) != 0, named.count(i) == 1) << info.name;
        EXPECT_FALSE(info.flags & (CLAP_PARAM_IS_MODULATABLE | CLAP_PARAM_IS_READONLY | CLAP_PARAM_IS_HIDDEN));
    }
    clap_param_info_t info{};
    EXPECT_FALSE(params->get_info(clap.Plugin(), static_cast<std::uint32_t>(kControls.size()), &info));
    double value = 0;
    EXPECT_FALSE(params->get_value(clap.Plugin(), 999, &value));

    // Values beyond the range are brought into it; no numbers are ignored.
    clap.Set(Id(kOutput), 99);
    EXPECT_EQ(clap.Value(Id(kOutput)), 24);
    clap.Set(Id(kOutput), std::nan(""));
    clap.Set(999, 1);
    EXPECT_EQ(clap.Value(Id(kOutput)), 24);
}

// The text a host shows for a value is the VST module's display and unit
// for that value.
TEST(ClapParams, TextsAreTheVstModulesBothWays) {
    TestHost host;
    ClapPlugin clap(host);
    VstReference vst;
    ASSERT_TRUE(clap.Ready() && vst.Ready());
    const clap_plugin_params_t* params = clap.Params();
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const Control& c = kControls[i];
        for (double value : {c.minimum, c.maximum, c.default_value, c.minimum + (c.maximum - c.minimum) / 2}) {
            vst.Set(i, value);
            std::string expected = VstText(vst, effGetParamDisplay, i);
            const std::string unit = VstText(vst, effGetParamLabel, i);
            // An off position reads alone, without the unit.
            if (!unit.empty() && !(c.off_text && expected == c.off_text)) expected += " " + unit;
            char text[64];
            ASSERT_TRUE(params->value_to_text(clap.Plugin(), Id(i), value, text, sizeof text));
            EXPECT_EQ(text, expected) << c.name << " at " << value;
            double back = -1;
            ASSERT_TRUE(params->text_to_value(clap.Plugin(), Id(i), text, &back)) << text;
            char again[64];
            ASSERT_TRUE(params->value_to_text(clap.Plugin(), Id(i), back, again, sizeof again));
            EXPECT_STREQ(again, text);
        }
    }

    struct Parsed {
        std::size_t index;
        const char* text;
        bool ok;
        double value;
    };
    const Parsed cases[] = {
        {kOutput, "6 dB", true, 6},      {kOutput, "-3.3dB", true, -3.5}, {kOutput, " +30 ", true, 24},
        {kOversample, "4x", true, 2},    {kStereo, "on", true, 0},        {kStereo, "OFF", true, 1},
        {kQuality, "High", true, 1},     {kStages, "7", true, 7},         {kGain, "0.75", true, 0.75},
        {kOutput, "6 Hz", false, 0},     {kGain, "loud", false, 0},       {kGain, "", false, 0},
        {kOversample, "16x", false, 0},  {kGain, "nan", false, 0},        {kGain, "1e999", false, 0},
        {kGateThreshold, "off", true, kGateOff}, {kGateThreshold, "-60 dB", true, -60},
        {kTunerMute, "On", true, 1},
    };
    for (const Parsed& p : cases) {
        double value = -100;
        EXPECT_EQ(params->text_to_value(clap.Plugin(), Id(p.index), p.text, &value), p.ok) << p.text;
        EXPECT_EQ(value, p.ok ? p.value : -100) << p.text;
    }
    char small[4] = "xyz";
    EXPECT_TRUE(params->value_to_text(clap.Plugin(), Id(kOutput), 6, small, sizeof small));
    EXPECT_STREQ(small, "6.0");
    EXPECT_FALSE(params->value_to_text(clap.Plugin(), Id(kOutput), std::nan(""), small, sizeof small));
    EXPECT_FALSE(params->value_to_text(clap.Plugin(), 999, 1, small, sizeof small));
    EXPECT_FALSE(params->text_to_value(clap.Plugin(), Id(kGain), nullptr, nullptr));
}

TEST(ClapProcess, RendersAsTheVstModuleInEveryBlockSize) {
    const TestSignal signal;
    for (const Settings& settings : kCases) {
        for (std::size_t block : {256u, 100u, 37u}) {
            TestHost host;
            ClapPlugin clap(host);
            VstReference vst;
            ASSERT_TRUE(clap.Ready() && vst.Ready());
            Apply(clap, settings);
            Apply(vst, settings);
            ASSERT_TRUE(clap.Activate());
            EXPECT_EQ(clap.Latency()->get(clap.Plugin()), static_cast<std::uint32_t>(vst.Latency()));
            EXPECT_TRUE(SameSamples(clap.Run(signal.left, signal.right, block), vst.Run(signal.left, signal.right, block)))
                << "case " << (&settings - kCases) << ", blocks of " << block;
        }
    }
}

// 64-bit buffers, and the same buffers in and out.
TEST(ClapProcess, DoublePrecisionAndInPlaceBuffers) {
    const TestSignal signal(2048);
    TestHost host;
    ClapPlugin clap(host), inPlace(host);
    VstReference vst, vstDouble;
    ASSERT_TRUE(clap.Ready() && inPlace.Ready() && vst.Ready() && vstDouble.Ready());
    ASSERT_TRUE(clap.Activate() && inPlace.Activate());

    std::vector<double> l(signal.left.begin(), signal.left.end()), r(signal.right.begin(), signal.right.end());
    std::vector<double> ol(l.size()), orr(l.size()), vl(l.size()), vr(l.size());
    double* in[2] = {l.data(), r.data()};
    double* out[2] = {ol.data(), orr.data()};
    double* vout[2] = {vl.data(), vr.data()};
    EXPECT_EQ(clap.Process64(in, out, static_cast<std::uint32_t>(l.size())), CLAP_PROCESS_CONTINUE);
    vstDouble.Plugin().ProcessDoubleReplacing(in, vout, static_cast<VstInt32>(l.size()));
    EXPECT_EQ(ol, vl);
    EXPECT_EQ(orr, vr);

    std::vector<float> left = signal.left, right = signal.right;
    float* both[2] = {left.data(), right.data()};
    inPlace.Process(both, both, static_cast<std::uint32_t>(left.size()));
    const std::vector<float> reference = vst.Run(signal.left, signal.right, left.size());
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < left.size(); ++i) {
        interleaved.push_back(left[i]);
        interleaved.push_back(right[i]);
    }
    EXPECT_TRUE(SameSamples(interleaved, reference));
}

// A value event acts at its frame: the same as a VST host setting the
// parameter between two process calls split there. An event beyond the
// block acts at its end.
TEST(ClapProcess, AParameterEventTakesEffectAtItsFrame) {
    const TestSignal signal(256 * 6);
    TestHost host;
    ClapPlugin clap(host);
    VstReference vst;
    ASSERT_TRUE(clap.Ready() && vst.Ready());
    ASSERT_TRUE(clap.Activate());
    struct Change {
        std::size_t block;
        std::uint32_t frame;
        std::size_t index;
        double value;
    };
    const Change changes[] = {{1, 100, kGain, 0.3}, {1, 100, kOutput, -12}, {2, 255, kStages, 5},
                              {3, 0, kCutoff, 80},  {4, 9999, kGain, 0.8},  {5, 17, kStereo, 0}};
    std::vector<float> clapOut, vstOut;
    std::vector<float> o0(256), o1(256), v0(256), v1(256);
    for (std::size_t b = 0; b < 6; ++b) {
        float* in[2] = {const_cast<float*>(signal.left.data()) + 256 * b, const_cast<float*>(signal.right.data()) + 256 * b};
        InputEvents events;
        std::uint32_t done = 0;
        for (const Change& c : changes) {
            if (c.block != b) continue;
            events.Value(Id(c.index), c.value, c.frame);
            const std::uint32_t at = std::min<std::uint32_t>(c.frame, 256);
            if (at > done) {
                float* vin[2] = {in[0] + done, in[1] + done};
                float* vout[2] = {v0.data() + done, v1.data() + done};
                vst.Plugin().ProcessReplacing(vin, vout, static_cast<VstInt32>(at - done));
                done = at;
            }
            vst.Set(c.index, c.value);
        }
        float* vin[2] = {in[0] + done, in[1] + done};
        float* vout[2] = {v0.data() + done, v1.data() + done};
        if (done < 256) vst.Plugin().ProcessReplacing(vin, vout, static_cast<VstInt32>(256 - done));
        float* out[2] = {o0.data(), o1.data()};
        ASSERT_EQ(clap.Process(in, out, 256, &events), CLAP_PROCESS_CONTINUE);
        clapOut.insert(clapOut.end(), o0.begin(), o0.end());
        clapOut.insert(clapOut.end(), o1.begin(), o1.end());
        vstOut.insert(vstOut.end(), v0.begin(), v0.end());
        vstOut.insert(vstOut.end(), v1.begin(), v1.end());
    }
    EXPECT_TRUE(SameSamples(clapOut, vstOut));
    EXPECT_EQ(clap.Value(Id(kGain)), 0.8);
}

TEST(ClapState, TheSameChunkAsTheVstModuleBothWays) {
    const Settings settings = kCases[2];
    TestHost host;
    ClapPlugin clap(host);
    VstReference vst;
    ASSERT_TRUE(clap.Ready() && vst.Ready());
    Apply(clap, settings);
    Apply(vst, settings);
    ByteStreams saved;
    saved.chunk = 7;  // a stream that takes a few bytes per call
    ASSERT_TRUE(clap.State()->save(clap.Plugin(), saved.Out()));
    EXPECT_EQ(saved.bytes.size(), 260u);
    EXPECT_EQ(saved.bytes, vst.Plugin().GetChunk(false));

    // The VST module's state of other settings, read a byte per call.
    VstReference other;
    ASSERT_TRUE(other.Ready());
    Apply(other, kCases[3]);
    ByteStreams state;
    state.bytes = other.Plugin().GetChunk(false);
    state.chunk = 1;
    host.rescans = 0;
    ASSERT_TRUE(clap.State()->load(clap.Plugin(), state.In()));
    EXPECT_EQ(host.rescans, 1);
    EXPECT_TRUE(host.lastRescan & CLAP_PARAM_RESCAN_VALUES);
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const double span = kControls[i].maximum - kControls[i].minimum;
        EXPECT_NEAR(clap.Value(Id(i)), other.Plugin().GetParameter(static_cast<VstInt32>(i)) * span + kControls[i].minimum,
                    1e-6 * span)
            << kControls[i].name;
    }

    // The CLAP state restores in the VST module: the same sound.
    ByteStreams again;
    ASSERT_TRUE(clap.State()->save(clap.Plugin(), again.Out()));
    VstReference restored;
    ASSERT_TRUE(restored.Ready());
    restored.Plugin().SetChunk(again.bytes, false);
    const TestSignal signal(2048);
    ASSERT_TRUE(clap.Activate());
    EXPECT_TRUE(SameSamples(clap.Run(signal.left, signal.right, 128), restored.Run(signal.left, signal.right, 128)));
}

TEST(ClapState, RefusesWhatIsNoStateAndKeepsTheSettings) {
    TestHost host;
    ClapPlugin clap(host);
    ASSERT_TRUE(clap.Ready());
    Apply(clap, kCases[1]);
    ByteStreams good;
    ASSERT_TRUE(clap.State()->save(clap.Plugin(), good.Out()));

    struct Bad {
        const char* what;
        std::vector<unsigned char> bytes;
        std::size_t failAfter;
    };
    std::vector<unsigned char> marker = good.bytes;
    marker[3] ^= 0x40;
    std::vector<Bad> cases = {
        {"short by a byte", {good.bytes.begin(), good.bytes.end() - 1}, SIZE_MAX},
        {"a byte more", good.bytes, SIZE_MAX},
        {"no marker", marker, SIZE_MAX},
        {"read error", good.bytes, 100},
        {"empty", {}, SIZE_MAX},
        {"far too long", std::vector<unsigned char>(5000, 0), SIZE_MAX},
    };
    cases[1].bytes.push_back(0);
    for (Bad& bad : cases) {
        ByteStreams stream;
        stream.bytes = bad.bytes;
        stream.failAfter = bad.failAfter;
        stream.chunk = 64;
        EXPECT_FALSE(clap.State()->load(clap.Plugin(), stream.In())) << bad.what;
        ByteStreams now;
        ASSERT_TRUE(clap.State()->save(clap.Plugin(), now.Out()));
        EXPECT_EQ(now.bytes, good.bytes) << bad.what;
    }
    ByteStreams failing;
    failing.failAfter = 100;
    failing.chunk = 64;
    EXPECT_FALSE(clap.State()->save(clap.Plugin(), failing.Out()));
    EXPECT_FALSE(clap.State()->load(clap.Plugin(), nullptr));
    EXPECT_FALSE(clap.State()->save(clap.Plugin(), nullptr));
}

// Active, a change asks the host for a restart, after which the new latency
// holds; inactive, it is announced at once. Activation itself announces
// nothing: the host reads the latency after it.
TEST(ClapLatency, ReportedAndItsChangesAnnounced) {
    TestHost host;
    ClapPlugin clap(host);
    ASSERT_TRUE(clap.Ready());
    ASSERT_TRUE(clap.Activate());
    EXPECT_EQ(clap.Latency()->get(clap.Plugin()), 5u);
    EXPECT_EQ(host.restarts + host.latencyChanges, 0);

    float zeros[64] = {}, out0[64], out1[64];
    float* in[2] = {zeros, zeros};
    float* out[2] = {out0, out1};
    InputEvents off;
    off.Value(Id(kOversample), 0, 10);
    clap.Process(in, out, 64, &off);
    EXPECT_EQ(host.restarts, 1);
    EXPECT_EQ(host.latencyChanges, 0);
    clap.Deactivate();
    ASSERT_TRUE(clap.Activate());
    EXPECT_EQ(clap.Latency()->get(clap.Plugin()), 0u);
    EXPECT_EQ(host.restarts, 1);

    clap.Deactivate();
    clap.Set(Id(kOversample), 3);
    clap.Set(Id(kQuality), 1);
    clap.Set(Id(kQuality), 1);  // no change
    EXPECT_EQ(host.latencyChanges, 2);
    EXPECT_EQ(host.restarts, 1);
    ASSERT_TRUE(clap.Activate());
    EXPECT_EQ(clap.Latency()->get(clap.Plugin()), 16u);
    EXPECT_EQ(host.latencyChanges, 2);

    // A restored state that changes it is announced too.
    clap.Deactivate();
    VstReference vst;
    ASSERT_TRUE(vst.Ready());
    vst.Set(kOversample, 1);
    ByteStreams state;
    state.bytes = vst.Plugin().GetChunk(false);
    ASSERT_TRUE(clap.State()->load(clap.Plugin(), state.In()));
    EXPECT_EQ(host.latencyChanges, 3);
    ASSERT_TRUE(clap.Activate());
    EXPECT_EQ(clap.Latency()->get(clap.Plugin()), 3u);
}

// The orders hosts use, and calls in states or on threads the interface
// does not allow, which get the neutral answer.
TEST(ClapLifecycle, AnyOrderHostsUseAndTheThreadsTheHostNames) {
    TestHost host;
    ClapPlugin clap(host);
    ASSERT_TRUE(clap.Ready());
    const clap_plugin_t* p = clap.Plugin();
    float zeros[32] = {}, out0[32], out1[32];
    float* in[2] = {zeros, zeros};
    float* out[2] = {out0, out1};
    EXPECT_EQ(clap.Process(in, out, 32), CLAP_PROCESS_ERROR);  // not active
    EXPECT_FALSE(p->start_processing(p));
    p->stop_processing(p);
    p->deactivate(p);
    EXPECT_FALSE(p->activate(p, std::nan(""), 1, 512));
    EXPECT_FALSE(p->activate(p, -48000, 1, 512));
    EXPECT_TRUE(p->activate(p, 44100, 1, 512));
    EXPECT_TRUE(p->activate(p, 48000, 1, 512));  // again, at another rate
    EXPECT_EQ(clap.Process(in, out, 32), CLAP_PROCESS_CONTINUE);  // before start_processing, as some hosts do
    EXPECT_TRUE(p->start_processing(p));
    EXPECT_TRUE(p->start_processing(p));
    p->deactivate(p);  // without stop_processing
    p->stop_processing(p);
    EXPECT_FALSE(p->start_processing(p));

    // The reset: the signal starts over, as at a VST host's suspend and
    // resume.
    const TestSignal signal(1500);
    VstReference vst;
    ASSERT_TRUE(vst.Ready() && clap.Activate());
    clap.Run(signal.left, signal.right, 500);
    vst.Run(signal.left, signal.right, 500);
    p->reset(p);
    vst.Plugin().Suspend();
    vst.Plugin().Resume();
    EXPECT_TRUE(SameSamples(clap.Run(signal.left, signal.right, 500), vst.Run(signal.left, signal.right, 500)));

    // A host that says the call is on the wrong thread.
    host.claimAudioThread = false;
    EXPECT_EQ(clap.Process(in, out, 32), CLAP_PROCESS_ERROR);
    host.claimAudioThread = true;
    clap.Deactivate();
    host.claimMainThread = false;
    EXPECT_FALSE(p->activate(p, 48000, 1, 512));
    ByteStreams state;
    EXPECT_FALSE(clap.State()->save(p, state.Out()));
    EXPECT_FALSE(clap.Gui()->create(p, clap.Gui() ? CLAP_WINDOW_API_X11 : "", false));
    host.claimMainThread = true;
    EXPECT_TRUE(clap.State()->save(p, state.Out()));

    // Destroyed while active and processing.
    TestHost other;
    const clap_plugin_factory_t* factory = ClapModule::Shared().Factory();
    const clap_plugin_t* active =
        factory->create_plugin(factory, other.Host(), factory->get_plugin_descriptor(factory, 0)->id);
    ASSERT_NE(active, nullptr);
    ASSERT_TRUE(active->init(active));
    ASSERT_TRUE(active->activate(active, 48000, 1, 256) && active->start_processing(active));
    active->destroy(active);
}

// Settled silence is flagged constant, and silence in that stays quiet out
// lets the host sleep the plug-in; buffers the ports do not describe are refused, their events
// still applied.
TEST(ClapProcess, SilenceAndBuffersTheHostGotWrong) {
    TestHost host;
    ClapPlugin clap(host);
    ASSERT_TRUE(clap.Ready() && clap.Activate());
    const TestSignal signal(4800);
    clap.Run(signal.left, signal.right, 480);
    std::vector<float> zeros(480, 0.0f), out0(480), out1(480);
    float* in[2] = {zeros.data(), zeros.data()};
    float* out[2] = {out0.data(), out1.data()};
    clap_process_status status = CLAP_PROCESS_CONTINUE;
    int blocks = 0;
    for (; blocks < 400 && status != CLAP_PROCESS_SLEEP; ++blocks) status = clap.Process(in, out, 480, nullptr, nullptr, 3);
    EXPECT_EQ(status, CLAP_PROCESS_SLEEP);
    EXPECT_LT(blocks, 100) << "blocks of silence before sleeping";
    for (int more = 0; more < 100; ++more) clap.Process(in, out, 480, nullptr, nullptr, 3);
    EXPECT_EQ(clap.lastOutputMask, 3u);
    EXPECT_EQ(clap.Process(const_cast<float**>(in), out, 0), CLAP_PROCESS_CONTINUE);
    in[0] = const_cast<float*>(signal.left.data());
    EXPECT_EQ(clap.Process(in, out, 480), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(clap.lastOutputMask, 0u);

    // A channel missing.
    InputEvents events;
    events.Value(Id(kGain), 0.4, 3);
    float* broken[2] = {out0.data(), nullptr};
    EXPECT_EQ(clap.Process(in, broken, 480, &events), CLAP_PROCESS_ERROR);
    EXPECT_EQ(clap.Value(Id(kGain)), 0.4);
    clap_process_t none{};
    none.frames_count = 16;
    EXPECT_EQ(clap.Plugin()->process(clap.Plugin(), &none), CLAP_PROCESS_ERROR);
    EXPECT_EQ(clap.Plugin()->process(clap.Plugin(), nullptr), CLAP_PROCESS_ERROR);
}

TEST(ClapPorts, OneStereoPortEachWayInPlaceCapable) {
    TestHost host;
    ClapPlugin clap(host);
    ASSERT_TRUE(clap.Ready());
    const auto* ports = clap.Extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(ports, nullptr);
    for (bool input : {true, false}) {
        ASSERT_EQ(ports->count(clap.Plugin(), input), 1u);
        clap_audio_port_info_t info{};
        ASSERT_TRUE(ports->get(clap.Plugin(), 0, input, &info));
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
        EXPECT_TRUE(info.flags & CLAP_AUDIO_PORT_IS_MAIN);
        EXPECT_EQ(info.in_place_pair, info.id);
        EXPECT_FALSE(ports->get(clap.Plugin(), 1, input, &info));
    }
    EXPECT_EQ(clap.Extension<void>("clap.no-such-extension"), nullptr);
}

}  // namespace

namespace {

// The audio thread processes with parameter events while the main thread
// saves and restores states and reads values and texts, as hosts do beside
// playback; the tsan tree runs it under ThreadSanitizer.
TEST(ClapThreads, TheMainThreadBesideTheAudioThread) {
    TestHost host;
    ClapPlugin clap(host);
    ASSERT_TRUE(clap.Ready() && clap.Activate());
    ByteStreams state;
    ASSERT_TRUE(clap.State()->save(clap.Plugin(), state.Out()));
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        const TestSignal signal(256);
        std::vector<float> o0(256), o1(256);
        float* in[2] = {const_cast<float*>(signal.left.data()), const_cast<float*>(signal.right.data())};
        float* out[2] = {o0.data(), o1.data()};
        for (int b = 0; !stop.load() || b < 50; ++b) {
            InputEvents events;
            events.Value(Id(kGain), 0.2 + 0.1 * (b % 8), static_cast<std::uint32_t>(b % 256));
            events.Value(Id(kOutput), -6 + (b % 13), 128);
            clap.Process(in, out, 256, &events);
            blocks.fetch_add(1);
        }
    });
    const clap_plugin_params_t* params = clap.Params();
    for (int round = 0; round < 200; ++round) {
        ByteStreams saved;
        EXPECT_TRUE(clap.State()->save(clap.Plugin(), saved.Out()));
        EXPECT_EQ(saved.bytes.size(), 260u);
        EXPECT_TRUE(clap.State()->load(clap.Plugin(), state.In()));
        double value = 0;
        char text[64];
        EXPECT_TRUE(params->get_value(clap.Plugin(), Id(kGain), &value));
        EXPECT_TRUE(params->value_to_text(clap.Plugin(), Id(kGain), value, text, sizeof text));
        EXPECT_GT(clap.Latency()->get(clap.Plugin()), 0u);
    }
    stop.store(true);
    audio.join();
    EXPECT_GE(blocks.load(), 50);
}

}  // namespace
