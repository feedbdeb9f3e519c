// The wrapper as the host sees it: creation, forwarding through the callback
// table, null slots, the base's defaults and the editor object.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/chostex.h"
#include "plugin/hostex_editor.h"
#include "plugin/hostex_services.h"
#include "support/test_effects.h"

namespace {

using testing_support::WrapperOf;

// What the table's slots saw, in order.
struct Calls {
    // cbGetParameter and the two chunk slots add nothing here, so back() is the last logged call,
    // not always the last call.
    std::vector<std::string> names;
    void* lastData = nullptr;
    VstInt32 lastSize = 0;
    // Written by both chunk slots, so it holds the flag of whichever ran last.
    bool lastPreset = false;
    CHostex* createdWith = nullptr;
};
// The slots are lambdas without captures, as plain function pointers require, so they record
// through a global. SetUp empties it, or one test's calls would show up in the next.
Calls calls;

// ScriptedHost's answer to the version request. Zero makes creation fail.
VstIntPtr answerVersion = 2400;
std::vector<VstInt32> hostOpcodes;

// Plays the host: logs the opcode, then gives 0 to anything but the version request.
VstIntPtr VSTCALLBACK ScriptedHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    hostOpcodes.push_back(opcode);
    return opcode == audioMasterVersion ? answerVersion : 0;
}

THostexCallbacks RecordingTable() {
    // Value-initialised, so slots not assigned below are null, the vendor version for one.
    THostexCallbacks t{};
    t.cbCreate = [](CHostex* w) {
        calls.names.push_back("create");
        calls.createdWith = w;
    };
    t.cbDestroy = [](CHostex*) { calls.names.push_back("destroy"); };
    t.cbOpen = [](CHostex*) { calls.names.push_back("open"); };
    t.cbClose = [](CHostex*) { calls.names.push_back("close"); };
    t.cbSuspend = [](CHostex*) { calls.names.push_back("suspend"); };
    t.cbResume = [](CHostex*) { calls.names.push_back("resume"); };
    t.cbGetParameter = [](CHostex*, VstInt32) { return 0.3; };
    t.cbSetParameter = [](CHostex*, VstInt32 index, double value) {
        // to_string writes six decimals, so 0.25 for parameter 1 is logged as "set 1 0.250000".
        calls.names.push_back("set " + std::to_string(index) + " " + std::to_string(value));
    };
    t.cbGetChunk = [](CHostex*, void** data, bool preset) {
        calls.lastPreset = preset;
        // Static, because the caller reads the bytes after the slot has returned. The 12 bytes are
        // eleven characters and the terminator, so the result can be compared as a string.
        static char chunk[12] = "chunk-bytes";
        *data = chunk;
        return VstInt32{12};
    };
    t.cbSetChunk = [](CHostex*, void* data, VstInt32 size, bool preset) {
        calls.lastData = data;
        calls.lastSize = size;
        calls.lastPreset = preset;
        return size;
    };
    return t;
}

struct Fixture : ::testing::Test {
    void SetUp() override {
        calls = {};
        hostOpcodes.clear();
        answerVersion = 2400;
    }
    // Asks for one program and three parameters and returns the new wrapper's record, or null when
    // creation is refused. A test that gets a record ends it with effClose.
    AEffect* Make(const THostexCallbacks* table) {
        CHostex* w = HostexCreate(nullptr, table, ScriptedHost, 1, 3);
        return w ? HostexGetAEffect(w) : nullptr;
    }
    // Goes through the record's own dispatcher pointer, as a host does, with neutral defaults for
    // the arguments a request does not use.
    static VstIntPtr Call(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                          float opt = 0.0f) {
        return e->dispatcher(e, opcode, index, value, ptr, opt);
    }
};

TEST_F(Fixture, HostVersionZeroMakesNoInstance) {
    answerVersion = 0;
    THostexCallbacks table = RecordingTable();
    EXPECT_EQ(HostexCreate(nullptr, &table, ScriptedHost, 1, 3), nullptr);
    // The version is checked before the create slot runs, so a refused creation never calls into
    // the table.
    EXPECT_TRUE(calls.names.empty());
    EXPECT_EQ(HostexCreate(nullptr, &table, nullptr, 1, 3), nullptr);
}

TEST_F(Fixture, CreationAsksTheVersionThenRunsCreateWithTheNewWrapper) {
    THostexCallbacks table = RecordingTable();
    AEffect* e = Make(&table);
    ASSERT_NE(e, nullptr);
    ASSERT_FALSE(hostOpcodes.empty());
    EXPECT_EQ(hostOpcodes.front(), audioMasterVersion);
    EXPECT_EQ(calls.names, std::vector<std::string>{"create"});
    EXPECT_EQ(calls.createdWith, WrapperOf(e));
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->version, 1);
    EXPECT_EQ(e->numPrograms, 1);
    EXPECT_EQ(e->numParams, 3);
    // Equality, not a bit test: a new wrapper must not carry the editor flag or any other besides
    // these two.
    EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsCanDoubleReplacing);
    EXPECT_EQ(e->initialDelay, 0);
    Call(e, effClose);
}

TEST_F(Fixture, CloseRunsCloseBeforeDestroyOnceEach) {
    THostexCallbacks table = RecordingTable();
    AEffect* e = Make(&table);
    Call(e, effOpen);
    // Destroy has run by the time this returns, so e is not used again. The whole log is compared
    // next, so a repeated close or destroy would fail.
    EXPECT_EQ(Call(e, effClose), 1);
    EXPECT_EQ(calls.names, (std::vector<std::string>{"create", "open", "close", "destroy"}));
}

TEST_F(Fixture, MainsChangedResumesAfterAskingForMidiOrSuspendsOnly) {
    THostexCallbacks table = RecordingTable();
    AEffect* e = Make(&table);
    // Drops what creation logged, so the list below holds only what this switch sends. The value
    // picks the direction: 1 resumes, 0 suspends.
    hostOpcodes.clear();
    Call(e, effMainsChanged, 0, 1);
    EXPECT_EQ(hostOpcodes, std::vector<VstInt32>{audioMasterWantMidi});
    EXPECT_EQ(calls.names.back(), "resume");
    hostOpcodes.clear();
    Call(e, effMainsChanged, 0, 0);
    EXPECT_TRUE(hostOpcodes.empty());
    EXPECT_EQ(calls.names.back(), "suspend");
    Call(e, effClose);
}

TEST_F(Fixture, ParametersAndChunksAreForwardedUnchanged) {
    THostexCallbacks table = RecordingTable();
    AEffect* e = Make(&table);
    // The slot returns a double and the record's function a float, so 0.3 comes back as 0.3f.
    EXPECT_EQ(e->getParameter(e, 2), 0.3f);
    e->setParameter(e, 1, 0.25f);
    EXPECT_EQ(calls.names.back(), "set 1 0.250000");

    void* data = nullptr;
    // The index carries the preset flag, 1 for preset and 0 for bank. The 12 is the slot's own
    // byte count.
    EXPECT_EQ(Call(e, effGetChunk, 1, 0, &data), 12);
    EXPECT_TRUE(calls.lastPreset);
    EXPECT_STREQ(static_cast<char*>(data), "chunk-bytes");
    Call(e, effGetChunk, 0, 0, &data);
    EXPECT_FALSE(calls.lastPreset);

    char bytes[8] = {};
    EXPECT_EQ(Call(e, effSetChunk, 1, 8, bytes), 8);
    EXPECT_EQ(calls.lastData, bytes);
    EXPECT_EQ(calls.lastSize, 8);
    EXPECT_TRUE(calls.lastPreset);
    // A host that gives no data gives no bytes.
    EXPECT_EQ(Call(e, effSetChunk, 0, 100, nullptr), 0);
    // The host claimed 100 bytes, but the slot is given a size of 0.
    EXPECT_EQ(calls.lastSize, 0);
    Call(e, effClose);
}

TEST_F(Fixture, NullSlotsGiveNeutralAnswersAndLeaveHostMemoryAlone) {
    AEffect* e = Make(nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getParameter(e, 0), 0.0f);
    e->setParameter(e, 0, 0.5f);

    char text[64];
    for (VstInt32 opcode : {effGetVendorString, effGetProductString, effGetEffectName}) {
        // Refilled for each opcode, so a write shows as a changed first character.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(Call(e, opcode, 0, 0, text), 0) << opcode;
        EXPECT_EQ(text[0], 'x');
    }
    for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay, effGetProgramName}) {
        std::memset(text, 'x', sizeof text);
        Call(e, opcode, 0, 0, text);
        EXPECT_EQ(text[0], 'x') << opcode;
    }
    EXPECT_EQ(Call(e, effGetProgramNameIndexed, 0, 0, text), 0);
    EXPECT_EQ(Call(e, effGetVendorVersion), 0);

    // The outputs start at 9 to show that, without a process slot, they are left as they are and
    // not cleared to silence.
    float in0[4] = {1, 2, 3, 4}, in1[4] = {5, 6, 7, 8}, out0[4] = {9, 9, 9, 9}, out1[4] = {9, 9, 9, 9};
    float* ins[2] = {in0, in1};
    float* outs[2] = {out0, out1};
    e->processReplacing(e, ins, outs, 4);
    EXPECT_EQ(out0[3], 9.0f);
    double d[2] = {1, 2};
    double* dp[2] = {d, d};
    e->processDoubleReplacing(e, dp, dp, 2);
    EXPECT_EQ(d[1], 2.0);

    void* data = nullptr;
    EXPECT_EQ(Call(e, effGetChunk, 0, 0, &data), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(Call(e, effSetChunk, 0, 4, text), 0);
    // Key requests without an editor window reach nothing.
    EXPECT_EQ(Call(e, effEditKeyDown, 'a', 0, nullptr, 0), 0);
    Call(e, effMainsChanged, 0, 1);
    Call(e, effOpen);
    EXPECT_EQ(Call(e, effClose), 1);
}

TEST_F(Fixture, CanDoClaimsOnlyMidiInput) {
    AEffect* e = Make(nullptr);
    // Only the exact string gets 1. A longer one, a prefix and an empty one get -1, while a null
    // pointer gets 0.
    const struct {
        const char* text;
        VstIntPtr answer;
    } cases[] = {{"receiveVstMidiEvent", 1},   {"sendVstMidiEvent", -1}, {"", -1},
                 {"receiveVstMidiEventX", -1}, {"receiveVstMidi", -1},   {"receiveVstEvents", -1}};
    for (const auto& c : cases) EXPECT_EQ(Call(e, effCanDo, 0, 0, const_cast<char*>(c.text)), c.answer) << c.text;
    EXPECT_EQ(Call(e, effCanDo, 0, 0, nullptr), 0);
    Call(e, effClose);
}

TEST_F(Fixture, RequestsWithoutAnOverrideKeepTheInterfaceDefaults) {
    AEffect* e = Make(nullptr);
    EXPECT_EQ(Call(e, effGetVstVersion), 2400);
    EXPECT_EQ(Call(e, effGetPlugCategory), kPlugCategUnknown);
    EXPECT_EQ(Call(e, effCanBeAutomated, 0), 1);
    // Index 9 lies beyond the three parameters and still gets 1: the default does not check the
    // range.
    EXPECT_EQ(Call(e, effCanBeAutomated, 9), 1);
    EXPECT_EQ(Call(e, effGetTailSize), 0);
    EXPECT_EQ(Call(e, effIdentify), FourCharCode('N', 'v', 'E', 'f'));
    EXPECT_EQ(Call(e, 9999), 0);
    EXPECT_EQ(Call(e, -5), 0);
    EXPECT_EQ(Call(e, effGetProgram), 0);
    Call(e, effSetProgram, 0, 5);  // only one program: ignored
    EXPECT_EQ(Call(e, effGetProgram), 0);
    // The rate travels in the float argument and the block size in the value. Both are kept for
    // the getters even without a table.
    Call(e, effSetSampleRate, 0, 0, nullptr, 96000.0f);
    Call(e, effSetBlockSize, 0, 64);
    EXPECT_EQ(HostexGetSampleRate(WrapperOf(e)), 96000.0f);
    EXPECT_EQ(HostexGetBlockSize(WrapperOf(e)), 64);
    Call(e, effClose);
}

TEST_F(Fixture, EditorObjectHasItsSizeBeforeAnyWindowExists) {
    AEffect* e = Make(nullptr);
    CHostex* w = WrapperOf(e);
    ERect* rect = nullptr;
    EXPECT_EQ(Call(e, effEditGetRect, 0, 0, &rect), 0);  // no editor yet

    EXPECT_EQ(HostexCreateEditor(w, 736, 312), 1);
    // A second editor is refused and the first size stands. The rectangle starts at a zero corner,
    // so the width 736 is its right and the height 312 its bottom.
    EXPECT_EQ(HostexCreateEditor(w, 100, 100), 0);
    EXPECT_EQ(e->flags & effFlagsHasEditor, effFlagsHasEditor);
    ASSERT_EQ(Call(e, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 312);
    EXPECT_EQ(rect->right, 736);
    VstInt32 width = 0, height = 0;
    EXPECT_EQ(HostexGetEditorSize(w, &width, &height), 1);
    EXPECT_EQ(width, 736);
    EXPECT_EQ(height, 312);
    EXPECT_EQ(HostexRedraw(w), 0);  // no window open
    Call(e, effClose);
}

// The dispatcher and the parameter calls catch what the runtime throws and
// give the neutral answer; the instance goes on working.
TEST_F(Fixture, ExceptionsStopAtTheRecord) {
    THostexCallbacks table{};
    table.cbSetParameter = [](CHostex*, VstInt32, double) { throw std::runtime_error("set"); };
    // This lambda never returns, so its type is written out; it would otherwise be deduced as void
    // and not fit the slot.
    table.cbGetParameter = [](CHostex*, VstInt32) -> double { throw std::bad_alloc(); };
    // An int is not a std::exception, so only a catch-all handler stops it.
    table.cbOpen = [](CHostex*) { throw 7; };
    table.cbGetVendorVersion = [](CHostex*) { return VstInt32{5}; };
    AEffect* e = Make(&table);
    ASSERT_NE(e, nullptr);
    EXPECT_NO_THROW(e->setParameter(e, 1, 0.5f));
    // Starts at -1 so that a 0 afterwards must have come from the call.
    float value = -1.0f;
    EXPECT_NO_THROW(value = e->getParameter(e, 1));
    EXPECT_EQ(value, 0.0f);
    VstIntPtr opened = -1;
    EXPECT_NO_THROW(opened = Call(e, effOpen));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Call(e, effGetVendorVersion), 5);
    EXPECT_EQ(Call(e, effClose), 1);
}

TEST_F(Fixture, RecordWithoutObjectIsANeutralNoOp) {
    AEffect* e = Make(nullptr);
    void* object = e->object;
    // Without its object the record cannot reach the wrapper, so even the version request gives 0
    // in place of 2400.
    e->object = nullptr;
    EXPECT_EQ(Call(e, effGetVstVersion), 0);
    EXPECT_EQ(e->getParameter(e, 0), 0.0f);
    // Must be put back before closing: with a null object effClose would do nothing either, and
    // the instance would never be freed.
    e->object = object;
    Call(e, effClose);
}

}  // namespace
