// Hosts that break the rules: bad indices and values, missing records and
// windows, opcodes the plug-in never heard of. Nothing crashes, every answer
// is a safe one, and the instance still processes afterwards.
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/vst/aeffect.h"
#include "validation_support.h"

namespace {

using namespace validation;

void ExpectStillProcesses(host::PluginInstance& plugin, bool audible = true) {
    Stereo<float> input(300);
    for (std::size_t i = 0; i < input.Frames(); ++i) input.left[i] = input.right[i] = (i % 40 < 20) ? 0.8f : -0.8f;
    Stereo<float> output = RunBlocks(plugin, input, 300);
    EXPECT_EQ(FirstBadSample(output.left), -1);
    EXPECT_EQ(FirstBadSample(output.right), -1);
    if (audible) {
        EXPECT_GT(Peak(output.left), 1e-4);
    }
}

const std::string kUntouched(host::PluginInstance::kTextBuffer - 1, '\x7F');
const VstInt32 kBadIndices[] = {-1, -2, 10, 11, 64, 1000, INT_MIN, INT_MAX};

TEST(HostMisbehaviour, OutOfRangeParameterIndicesAreIgnored) {
    auto plugin = Running();
    std::vector<float> before;
    for (VstInt32 i = 0; i < kParamCount; ++i) before.push_back(plugin->GetParameter(i));
    for (VstInt32 index : kBadIndices) {
        SCOPED_TRACE(index);
        plugin->SetParameter(index, 0.77f);
        float value = plugin->GetParameter(index);
        EXPECT_TRUE(std::isfinite(value));
        for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
            // Nothing written (the host's marker bytes remain) or a short text.
            std::string text = plugin->Text(opcode, index);
            EXPECT_TRUE(text.size() < 64u || text == kUntouched) << opcode;
        }
        plugin->Dispatch(effCanBeAutomated, index);
        char text[] = "0.5";
        plugin->Dispatch(effString2Parameter, index, 0, text);
    }
    for (VstInt32 i = 0; i < kParamCount; ++i) EXPECT_EQ(plugin->GetParameter(i), before[i]) << i;
    ExpectStillProcesses(*plugin);
}

// Values beyond 0..1 are kept unclamped by design (see the parameter unit
// tests); what must hold is that non-finite ones are refused and nothing
// reads back non-finite or sounds out of bounds.
TEST(HostMisbehaviour, NonFiniteAndOutOfRangeParameterValuesAreContained) {
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(), -0.5f, 1.5f,
                            std::numeric_limits<float>::denorm_min()};
    auto plugin = Running();
    for (float value : values)
        for (VstInt32 index = 0; index < kParamCount; ++index) {
            SCOPED_TRACE(::testing::Message() << "parameter " << index << " = " << value);
            const float before = plugin->GetParameter(index);
            plugin->SetParameter(index, value);
            const float read = plugin->GetParameter(index);
            EXPECT_TRUE(std::isfinite(read)) << read;
            if (!std::isfinite(value)) {
                EXPECT_EQ(read, before);
            }
            std::string display = plugin->Text(effGetParamDisplay, index);
            EXPECT_LT(display.size(), 64u);
            ExpectStillProcesses(*plugin, false);  // an extreme setting may mute it
            plugin->SetParameter(index, before);
            ExpectStillProcesses(*plugin);  // and the usual setting brings the sound back
        }
}

TEST(HostMisbehaviour, MissingOrNonsenseTimeRecords) {
    std::vector<std::optional<VstTimeInfo>> records = {std::nullopt};
    for (double tempo : {0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        VstTimeInfo info{};
        info.tempo = tempo;
        info.sampleRate = std::numeric_limits<double>::quiet_NaN();
        info.ppqPos = -1e300;
        info.flags = -1;  // claims every field is valid
        info.timeSigNumerator = 0;
        info.timeSigDenominator = INT_MIN;
        records.push_back(info);
    }
    for (const auto& record : records) {
        host::HostScript script;
        script.timeInfo = record;
        auto plugin = NewInstance(script);
        ASSERT_NE(plugin, nullptr);
        plugin->Open();
        plugin->SetSampleRate(44100.0f);
        plugin->Resume();
        ExpectStillProcesses(*plugin);
    }
}

TEST(HostMisbehaviour, EditorRequestsWithoutAWindow) {
    auto plugin = Running();
    ERect* rect = nullptr;
    EXPECT_EQ(plugin->Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 736);
    EXPECT_EQ(rect->bottom - rect->top, 312);
    EXPECT_EQ(plugin->Dispatch(effEditGetRect, 0, 0, nullptr), 0);
    for (int round = 0; round < 3; ++round) {
        plugin->Dispatch(effEditIdle);
        plugin->Dispatch(effEditClose);
        plugin->Dispatch(effEditKeyDown, 'a', 0, nullptr, 0);
        plugin->Dispatch(effEditKeyUp, 'a', 0, nullptr, 0);
        plugin->Dispatch(effSetEditKnobMode, 0, 2);
    }
    ExpectStillProcesses(*plugin);
}

// Opens the editor into a null and into a made-up parent: both fail with 0,
// and the instance carries on. Returns the number of failed expectations.
int OpenEditorIntoMissingParents() {
    int failures = 0;
    for (void* parent : {static_cast<void*>(nullptr), reinterpret_cast<void*>(0x12345)}) {
        auto plugin = Running();
        if (!plugin) return 10;
        if (plugin->Dispatch(effEditOpen, 0, 0, parent) != 0) ++failures;
        plugin->Dispatch(effEditIdle);
        plugin->Dispatch(effEditClose);
        float left[64] = {0.5f}, right[64] = {0.5f};
        float* io[2] = {left, right};
        plugin->ProcessReplacing(io, io, 64);
        for (float v : left)
            if (!std::isfinite(v) || std::fabs(v) > kOutputLimit) ++failures;
        plugin->Close();
    }
    return failures;
}

#ifndef _WIN32
// Without a reachable display as well. Run in a child process so the
// display variable changes nowhere else.
TEST(HostMisbehaviour, EditorOpenWithoutADisplayFailsGracefully) {
    ASSERT_NO_FATAL_FAILURE(LoadedModule());
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        unsetenv("DISPLAY");
        _exit(OpenEditorIntoMissingParents());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#else
TEST(HostMisbehaviour, EditorOpenIntoAMissingParentFailsGracefully) {
    ASSERT_NO_FATAL_FAILURE(LoadedModule());
    EXPECT_EQ(OpenEditorIntoMissingParents(), 0);
}
#endif

// Opcodes the editor, the sweep's own state or a valid pointer argument
// would make meaningless: the editor has its own tests, close ends the sweep.
bool SkippedInSweep(VstInt32 opcode) { return opcode == effClose || opcode == effEditOpen; }

TEST(HostMisbehaviour, EveryOpcodeWithNullOrAZeroedBufferIsSafe) {
    for (bool resumed : {false, true})
        for (bool withBuffer : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (resumed ? "resumed" : "suspended")
                                              << (withBuffer ? ", 1 KB buffer" : ", null pointer"));
            auto plugin = NewInstance();
            ASSERT_NE(plugin, nullptr);
            plugin->Open();
            plugin->SetSampleRate(48000.0f);
            if (resumed) plugin->Resume();
            alignas(16) unsigned char buffer[1024];
            for (VstInt32 opcode = 0; opcode <= 200; ++opcode) {
                if (SkippedInSweep(opcode)) continue;
                std::memset(buffer, 0, sizeof buffer);
                plugin->Dispatch(opcode, 0, 0, withBuffer ? buffer : nullptr, 0.0f);
                if (withBuffer && buffer[sizeof buffer - 1] != 0) ADD_FAILURE() << "opcode " << opcode << " wrote 1 KB";
            }
            // The sweep may have suspended it or set rate 0 / block 0; a host
            // would prepare it again before processing.
            plugin->SetSampleRate(48000.0f);
            plugin->SetBlockSize(512);
            plugin->Resume();
            ExpectStillProcesses(*plugin);
            plugin->Close();
        }
}

TEST(HostMisbehaviour, EventListsWithoutEvents) {
    auto plugin = Running();
    EXPECT_EQ(plugin->Dispatch(effProcessEvents, 0, 0, nullptr), 0);
    for (VstInt32 count : {0, -1, INT_MIN}) {
        VstEvents events{};
        events.numEvents = count;
        plugin->Dispatch(effProcessEvents, 0, 0, &events);
    }
    ExpectStillProcesses(*plugin);
}

}  // namespace
