// One preamp instance as every format and the standalone drive it: the
// effect object inside the VST module's wrapper, made and opened as the
// module makes it and reached through the wrapper's record. Each format
// answers the wrapper's requests to its host with a callback of its own,
// which finds its side through the record's user field.
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <span>

#include "platform/vst/aeffectx.h"
#include "plugin/session/preamp_events.h"

class CFrame;
class CHostexEditor;
class TZandrel;
class TZandrelEffect;

// [ui thread] A new instance for a host: the preamp inside the wrapper,
// not yet opened (the host opens and closes it through the record), and
// the effect behind it in *effect where given; null, with nothing thrown,
// when none could be made.
AEffect* CreatePreampRecord(audioMasterCallback host, TZandrelEffect** effect = nullptr) noexcept;

class PreampSession {
public:
    // What effect code sees until the host's set-up; the preamp itself takes
    // any run of frames per call.
    static constexpr float kInitialRate = 44100.0f;
    static constexpr VstInt32 kNominalBlock = 1024;

    // [any thread] A host that answers the interface version alone: no
    // time record, no edits heard, nothing else done.
    static VstIntPtr VSTCALLBACK QuietHost(AEffect* record, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                           void* ptr, float opt);

    PreampSession() = default;
    ~PreampSession() { Close(); }
    PreampSession(const PreampSession&) = delete;
    PreampSession& operator=(const PreampSession&) = delete;

    // [ui thread] Makes and opens a new instance whose requests go to host,
    // with user in the record's user field before the instance opens; an
    // open one is closed first. False, with nothing made and nothing thrown,
    // when it fails.
    bool Open(audioMasterCallback host, void* user = nullptr) noexcept;
    // [ui thread] Open, then the rate and block size.
    bool Open(audioMasterCallback host, void* user, float sampleRate, VstInt32 blockSize) noexcept;
    // [ui thread] Open with the preamp's requests going to events (null:
    // none heard), then the rate and block size where given. A latency that
    // changes while the session sets the preamp up (Configure, Activate,
    // Deactivate) is no change to the events: the host reads the latency
    // after its set-up call.
    bool Open(PreampEvents* events) noexcept;
    bool Open(PreampEvents* events, float sampleRate, VstInt32 blockSize) noexcept;
    // [ui thread] Suspends an active instance and closes it; the record and
    // the effect are gone afterwards. Nothing without an instance.
    void Close() noexcept;

    AEffect* record() const noexcept { return record_; }
    TZandrelEffect* effect() const noexcept { return effect_; }
    TZandrel* runtime() const noexcept;

    // [per opcode] The wrapper's dispatcher, which lets no exception out; 0
    // without an instance.
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const noexcept;

    // [main thread] The rate and block size, for an inactive instance.
    void Configure(float sampleRate, VstInt32 blockSize) noexcept;
    // [main thread] Resumes and suspends processing; each only once.
    void Activate() noexcept;
    void Deactivate() noexcept;
    bool Active() const noexcept { return active_; }
    // [audio thread] The signal starts over as at a suspend and resume, the
    // settings kept, for an active instance; a latency this changes is told.
    void Restart() const noexcept {
        Dispatch(effMainsChanged, 0, 0);
        Dispatch(effMainsChanged, 0, 1);
    }

    // [audio thread] One run of frames through the preamp, 32-bit or 64-bit
    // samples, two channels each way; the outputs may be the inputs. The
    // preamp takes any number of frames. Nothing without an instance.
    void Process(float* const (&in)[2], float* const (&out)[2], VstInt32 frames) const noexcept {
        if (record_) record_->processReplacing(record_, const_cast<float**>(in), const_cast<float**>(out), frames);
    }
    void Process(double* const (&in)[2], double* const (&out)[2], VstInt32 frames) const noexcept {
        if (record_)
            record_->processDoubleReplacing(record_, const_cast<double**>(in), const_cast<double**>(out), frames);
    }

    // The parameters (preamp_parameters.cpp): parameter i is the control
    // kControls[i] (effect/controls.h), in the range and on the grid given
    // there. [any thread] The plain value the parameter holds; 0 for an
    // unknown index or without an instance.
    double Plain(std::int32_t index) const noexcept;
    // [any thread] Sets a parameter from a plain value, brought into its
    // range, mapped onto 0..1, then snapped and applied by the runtime (the
    // slider section runs when the value changed). A value that is no
    // number, or an unknown index, is ignored.
    void SetPlain(std::int32_t index, double plain) const noexcept;

    // [any thread] The latency the record reports, in samples (0 without an
    // instance).
    std::int32_t Latency() const noexcept;

    // [main thread] The state of the settings in force: the chunk, then the
    // cabinet record when a user IR is loaded, valid until the next call of
    // the session; empty without one.
    std::span<const unsigned char> Save() const noexcept;
    // [main thread] Whether the bytes are a state of this preamp: the
    // marker, the chunk, then perhaps a cabinet record and perhaps the
    // VST 3 tail (plugin/session/saved_state.h).
    bool IsState(const unsigned char* bytes, std::size_t size) const noexcept;
    // [main thread] Restores the chunk and the record of a state (a tail is
    // not the preamp's); false, the settings untouched, for bytes that are
    // none. A damaged record is the effect's to refuse: the chunk's
    // settings restore, the user IR stays as it was.
    bool Restore(const unsigned char* bytes, std::size_t size) const noexcept;

    // The editor (preamp_editor.cpp), all [ui thread]. Opens the panel as a
    // child of the parent window; true when it opened.
    bool OpenEditor(void* parent) const noexcept;
    void CloseEditor() const noexcept;
    // The panel's timers, redraws and window events, called often.
    void IdleEditor() const noexcept;
    // The window's size in the host's pixels (the panel's times its scale);
    // false without an editor.
    bool EditorSize(std::int32_t& width, std::int32_t& height) const noexcept;
    // The scale the host asks for (0: none, the desktop's); a window already
    // open follows at once. False without an editor.
    bool SetEditorScale(double scale) const noexcept;
    CHostexEditor* Editor() const noexcept;
    // The open panel's window and its native handle; null while closed.
    CFrame* EditorFrame() const noexcept;
    void* EditorWindow() const noexcept;

private:
    class SettingUp;
    // [any thread] The host callback of a session opened with events.
    static VstIntPtr VSTCALLBACK EventsHost(AEffect* record, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt);

    AEffect* record_ = nullptr;
    TZandrelEffect* effect_ = nullptr;
    PreampEvents* events_ = nullptr;  // with Open(events); the record's user is then the session
    bool active_ = false;
    std::atomic<int> settingUp_{0};  // inside Configure, Activate or Deactivate
};
