// Host services: null safety, time queries with and without a host record,
// and the queries passed on to the host.
#include <gtest/gtest.h>

#include <cstring>

#include "plugin/hostex_services.h"
#include "support/test_effects.h"

namespace {

using namespace testing_support;

TEST(HostServices, NullWrapperDoesNothingAndTouchesNoOutput) {
    EXPECT_EQ(HostexGetAEffect(nullptr), nullptr);
    EXPECT_EQ(HostexGetClient(nullptr), nullptr);
    EXPECT_EQ(HostexSetNumInputs(nullptr, 2), 0);
    EXPECT_EQ(HostexSetNumOutputs(nullptr, 2), 0);
    EXPECT_EQ(HostexSetUniqueID(nullptr, 2), 0);
    EXPECT_EQ(HostexProgramsAreChunks(nullptr, true), 0);
    EXPECT_EQ(HostexSetSynth(nullptr, true), 0);
    EXPECT_EQ(HostexGetNumInputs(nullptr), 0);
    EXPECT_EQ(HostexGetNumOutputs(nullptr), 0);
    EXPECT_EQ(HostexGetSampleRate(nullptr), 0.0f);
    EXPECT_EQ(HostexGetBlockSize(nullptr), 0);
    EXPECT_EQ(HostexGetTempo(nullptr), 0.0);
    EXPECT_EQ(HostexIsPlaying(nullptr), 0);
    EXPECT_EQ(HostexIsRecording(nullptr), 0);
    EXPECT_EQ(HostexGetPpqPos(nullptr), 0.0);
    EXPECT_EQ(HostexGetBarStartPos(nullptr), 0.0);
    EXPECT_EQ(HostexSetInitialDelay(nullptr, 5), 0);
    EXPECT_EQ(HostexUpdateDisplay(nullptr), 0);
    EXPECT_EQ(HostexSendMidi(nullptr, 0, 0x90, 60, 100), 0);
    EXPECT_EQ(HostexSendSysEx(nullptr, 0, "x", 1), 0);
    EXPECT_EQ(HostexSetParameterAutomated(nullptr, 0, 0.5), 0);
    EXPECT_EQ(HostexGetMasterVersion(nullptr), 0);
    EXPECT_EQ(HostexGetCurrentUniqueId(nullptr), 0);
    EXPECT_EQ(HostexMasterIdle(nullptr), 0);
    EXPECT_EQ(HostexGetHostVendorVersion(nullptr), 0);
    EXPECT_EQ(HostexGetHostLanguage(nullptr), 0);
    EXPECT_EQ(HostexCreateEditor(nullptr, 736, 312), 0);
    EXPECT_EQ(HostexRedraw(nullptr), 0);

    // Outputs start at nonzero values so that zeroing one would show. The sums below check them
    // together: 1 + 2 + 3 = 6, 4 * 7 = 28 and 9 + 9 = 18.
    double t = 1, n = 2, d = 3;
    EXPECT_EQ(HostexGetTempoAndTimeSig(nullptr, &t, &n, &d), 0);
    VstInt32 delta = 7, b1 = 7, b2 = 7, b3 = 7;
    EXPECT_EQ(HostexReceiveMidi(nullptr, &delta, &b1, &b2, &b3), 0);
    VstInt32 w = 9, h = 9;
    EXPECT_EQ(HostexGetEditorSize(nullptr, &w, &h), 0);
    char text[8] = "keep";
    EXPECT_EQ(HostexGetHostVendorString(nullptr, text), 0);
    EXPECT_EQ(HostexGetHostProductString(nullptr, text), 0);
    EXPECT_EQ(t + n + d, 6.0);
    EXPECT_EQ(delta + b1 + b2 + b3, 28);
    EXPECT_EQ(w + h, 18);
    EXPECT_STREQ(text, "keep");
}

// The wrapper is real this time, but its host supplies no time record. The plain queries give 0,
// and the combined one returns 0 and leaves t, n and d as they were.
TEST(HostServices, TimeQueriesWithoutAHostRecordGiveZero) {
    Instance<RecordingEffect> instance;
    CHostex* w = instance.wrapper;
    EXPECT_EQ(HostexGetTempo(w), 0.0);
    EXPECT_EQ(HostexIsPlaying(w), 0);
    EXPECT_EQ(HostexIsRecording(w), 0);
    EXPECT_EQ(HostexGetPpqPos(w), 0.0);
    EXPECT_EQ(HostexGetBarStartPos(w), 0.0);
    double t = 1, n = 2, d = 3;
    EXPECT_EQ(HostexGetTempoAndTimeSig(w, &t, &n, &d), 0);
    EXPECT_EQ(t + n + d, 6.0);
}

TEST(HostServices, TimeQueriesReadTheRecordWithTheirOwnFilters) {
    host::HostScript script;
    // The record holds the tempo, 7/8 time, a playing transport and position 33.5; the bar start
    // is filled in separately. Each query below must pick out its own field.
    VstTimeInfo info = TimeRecord(140.0, 7, 8, kVstTransportPlaying, 33.5);
    info.barStartPos = 32.0;
    script.timeInfo = info;
    Instance<RecordingEffect> instance(script);
    CHostex* w = instance.wrapper;
    // Creating the instance already sends requests to the host. Clearing them leaves just those of
    // the queries below for the filter list.
    instance->ClearRequests();

    double tempo = 0, numerator = 0, denominator = 0;
    EXPECT_EQ(HostexGetTempoAndTimeSig(w, &tempo, &numerator, &denominator), 1);
    EXPECT_EQ(tempo, 140.0);
    EXPECT_EQ(numerator, 7.0);
    EXPECT_EQ(denominator, 8.0);
    // Zeroed so that the next call has to write it again, even though its null numerator is
    // skipped.
    denominator = 0;
    EXPECT_EQ(HostexGetTempoAndTimeSig(w, &tempo, nullptr, &denominator), 1);
    EXPECT_EQ(denominator, 8.0);

    EXPECT_EQ(HostexGetTempo(w), 140.0);
    EXPECT_EQ(HostexIsPlaying(w), 1);  // the transport-changed bit is clear
    EXPECT_EQ(HostexIsRecording(w), 0);
    EXPECT_EQ(HostexGetPpqPos(w), 33.5);
    EXPECT_EQ(HostexGetBarStartPos(w), 32.0);

    std::vector<VstIntPtr> filters;
    for (const host::HostRequest& r : instance->Requests())
        if (r.opcode == audioMasterGetTime) filters.push_back(r.value);
    // One request per query, in call order: the combined query twice with 0x2400, then tempo
    // 0x400, playing 0x2, recording 0x8, position 0x200 and bar start 0x800. The combined filter
    // contains the tempo query's bit, 0x2400 = 0x2000 + 0x400. No answer is reused between calls,
    // so adding a query above changes this list.
    EXPECT_EQ(filters, (std::vector<VstIntPtr>{0x2400, 0x2400, 0x400, 0x2, 0x8, 0x200, 0x800}));
}

// The value lands in the AEffect record, where the host can read it. The empty request list shows
// that no callback goes with it.
TEST(HostServices, InitialDelayIsWrittenToTheRecordWithoutTellingTheHost) {
    Instance<RecordingEffect> instance;
    instance->ClearRequests();
    EXPECT_EQ(HostexSetInitialDelay(instance.wrapper, 64), 1);
    EXPECT_EQ(instance->Effect()->initialDelay, 64);
    EXPECT_TRUE(instance->Requests().empty());
}

TEST(HostServices, AutomationSetsTheParameterThenTellsTheHost) {
    Instance<RecordingEffect> instance;
    instance.effect->DeclareSlider(1, nullptr, 0, 0, 1, 0.01, "", "", "Level");
    instance->ClearRequests();
    // Parameter 0 maps to slider 1. The value 0.25 is exact in binary, so the double in the slider
    // and the float sent to the host both compare equal to it.
    EXPECT_EQ(HostexSetParameterAutomated(instance.wrapper, 0, 0.25), 1);
    EXPECT_EQ(instance.effect->slider_values[1].load(), 0.25);
    // Stops the test when no request was made, since back() on an empty list is undefined. It also
    // fixes the number of notifications at one.
    ASSERT_EQ(instance->Count(audioMasterAutomate), 1);
    const host::HostRequest r = instance->Requests().back();
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(r.opt, 0.25f);
}

TEST(HostServices, HostQueriesArePassedOnUnchanged) {
    Instance<RecordingEffect> instance;
    CHostex* w = instance.wrapper;
    char text[64] = {};
    EXPECT_EQ(HostexGetHostVendorString(w, text), 1);
    EXPECT_STREQ(text, "Brumhold");
    EXPECT_EQ(HostexGetHostProductString(w, text), 1);
    EXPECT_STREQ(text, "Brumhold test host");
    EXPECT_EQ(HostexGetHostVendorVersion(w), 1000);
    EXPECT_EQ(HostexGetHostLanguage(w), 1);
    EXPECT_EQ(HostexGetMasterVersion(w), 2400);
    EXPECT_EQ(HostexGetCurrentUniqueId(w), 0);
    EXPECT_EQ(HostexMasterIdle(w), 1);
    // The count shows that the idle request really reached the host, which the return value alone
    // would not.
    EXPECT_EQ(instance->Count(audioMasterIdle), 1);
    // This one is not a host query: it changes what the plug-in itself answers when the host asks
    // for its category.
    EXPECT_EQ(HostexSetSynth(w, true), 1);
    EXPECT_EQ(instance->Dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(HostexGetNumOutputs(w), 2);
}

}  // namespace
