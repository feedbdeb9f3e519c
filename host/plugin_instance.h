// One plug-in instance driven exactly as a VST 2.4 host drives it: through
// the entry point, the record's dispatcher and its process and parameter
// functions. The host side answers the plug-in's requests from a scriptable
// state and counts every request it receives.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/vst_module.h"
#include "platform/vst/aeffectx.h"

namespace host {

// A request the plug-in sent to the host.
struct HostRequest {
    VstInt32 opcode = 0;
    VstInt32 index = 0;
    VstIntPtr value = 0;
    float opt = 0.0f;
    bool effectWasNull = false;
};

// What the host answers; set before the requests it concerns are made.
struct HostScript {
    VstIntPtr version = 2400;                // answer to audioMasterVersion
    std::optional<VstTimeInfo> timeInfo;     // no record when empty
    VstIntPtr processEventsAnswer = 1;       // answer to audioMasterProcessEvents
    VstIntPtr updateDisplayAnswer = 1;
};

class PluginInstance {
public:
    // Calls the entry point; null when the plug-in made no instance.
    static std::unique_ptr<PluginInstance> Create(EntryProc entry, HostScript script = {});
    ~PluginInstance();  // closes the instance if the test did not
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    AEffect* Effect() const { return effect_; }
    HostScript& Script() { return script_; }

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);
    void Open() { Dispatch(effOpen); }
    void SetSampleRate(float rate) { Dispatch(effSetSampleRate, 0, 0, nullptr, rate); }
    void SetBlockSize(VstInt32 frames) { Dispatch(effSetBlockSize, 0, frames); }
    void Resume() { Dispatch(effMainsChanged, 0, 1); }
    void Suspend() { Dispatch(effMainsChanged, 0, 0); }
    // effClose; the record is gone afterwards.
    void Close();
    bool Closed() const { return effect_ == nullptr; }

    void ProcessReplacing(float** inputs, float** outputs, VstInt32 frames);
    void ProcessDoubleReplacing(double** inputs, double** outputs, VstInt32 frames);
    void SetParameter(VstInt32 index, float value);
    float GetParameter(VstInt32 index);

    // A text request into a generous buffer pre-filled with fill: by default
    // a marker byte, so tests can see how many bytes the plug-in wrote; with
    // '\0' the text is empty when the plug-in writes nothing.
    std::string Text(VstInt32 opcode, VstInt32 index = 0, char fill = kTextMarker);
    static constexpr std::size_t kTextBuffer = 256;
    static constexpr char kTextMarker = 0x7F;

    std::vector<unsigned char> GetChunk(bool preset);
    VstIntPtr SetChunk(const std::vector<unsigned char>& bytes, bool preset);
    VstIntPtr CanDo(const char* text);

    // Requests received so far.
    int Count(VstInt32 opcode) const;
    std::vector<HostRequest> Requests() const;
    void ClearRequests();
    // The first event of the last list the plug-in sent, as bytes.
    std::vector<unsigned char> LastSentEvent() const {
        return std::vector<unsigned char>(lastEvent_.begin(), lastEvent_.begin() + lastEventSize_);
    }

private:
    explicit PluginInstance(HostScript script) : script_(std::move(script)) {}
    static VstIntPtr VSTCALLBACK HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                              void* ptr, float opt);
    VstIntPtr Answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    static constexpr std::size_t kLogCapacity = 4096;
    static constexpr std::size_t kOpcodes = 64;

    AEffect* effect_ = nullptr;
    HostScript script_;
    // Filled without allocation, so the host stays out of the plug-in's
    // audio-path accounting.
    std::array<std::atomic<int>, kOpcodes> counts_{};
    std::array<HostRequest, kLogCapacity> log_{};
    std::atomic<std::size_t> logSize_{0};
    std::array<unsigned char, 64> lastEvent_{};
    std::ptrdiff_t lastEventSize_ = 0;
};

}  // namespace host
