// The plug-in object a VST 3 host creates: one component that is its own
// edit controller (the interface allows it, and hosts query the component
// for the controller first). It holds one preamp session
// (plugin/session), answers the host from it and the preamp's events, and
// keeps one state: the 260-byte chunk, the cabinet record when a user IR
// is loaded, then the bypass (plugin/session/saved_state.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/vst3/controller.h"
#include "platform/vst3/processing.h"
#include "platform/vst3/units.h"
#include "plugin/vst3/audio_path.h"
#include "plugin/session/preamp_session.h"
#include "plugin/vst3/program_list.h"

class PlugView;

class Component final : public vst3::IComponent,
                        public vst3::IAudioProcessor,
                        public vst3::IProcessContextRequirements,
                        public vst3::IEditController,
                        public vst3::IUnitInfo,
                        public PreampEvents {
public:
    Component() = default;

    // FUnknown [any thread]
    vst3::tresult V3_API queryInterface(const vst3::TUID iid, void** object) override;
    vst3::uint32 V3_API addRef() override;
    vst3::uint32 V3_API release() override;

    // IPluginBase [ui thread]: makes and ends the preamp.
    vst3::tresult V3_API initialize(vst3::FUnknown* context) override;
    vst3::tresult V3_API terminate() override;

    // IComponent [ui thread]
    vst3::tresult V3_API getControllerClassId(vst3::TUID classId) override;
    vst3::tresult V3_API setIoMode(vst3::int32 mode) override;
    vst3::int32 V3_API getBusCount(vst3::int32 type, vst3::int32 direction) override;
    vst3::tresult V3_API getBusInfo(vst3::int32 type, vst3::int32 direction, vst3::int32 index,
                                    vst3::BusInfo& bus) override;
    vst3::tresult V3_API getRoutingInfo(vst3::RoutingInfo& inInfo, vst3::RoutingInfo& outInfo) override;
    vst3::tresult V3_API activateBus(vst3::int32 type, vst3::int32 direction, vst3::int32 index,
                                     vst3::TBool state) override;
    vst3::tresult V3_API setActive(vst3::TBool state) override;
    // [ui thread, any state, also while the audio thread processes] The
    // component's state and, with the same signature, the controller's: one
    // function each, so both are the 260-byte chunk and the bypass.
    vst3::tresult V3_API setState(vst3::IBStream* state) override;
    vst3::tresult V3_API getState(vst3::IBStream* state) override;

    // IAudioProcessor
    // [ui thread, inactive]
    vst3::tresult V3_API setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                            vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) override;
    // [ui thread]
    vst3::tresult V3_API getBusArrangement(vst3::int32 direction, vst3::int32 index,
                                           vst3::SpeakerArrangement& arrangement) override;
    vst3::tresult V3_API canProcessSampleSize(vst3::int32 symbolicSampleSize) override;
    // [any thread]
    vst3::uint32 V3_API getLatencySamples() override;
    // [ui thread, inactive; an active instance is suspended around it]
    vst3::tresult V3_API setupProcessing(vst3::ProcessSetup& setup) override;
    // [audio or ui thread, active]
    vst3::tresult V3_API setProcessing(vst3::TBool state) override;
    // [audio thread, active]
    vst3::tresult V3_API process(vst3::ProcessData& data) override;
    // [any thread]
    vst3::uint32 V3_API getTailSamples() override;

    // IProcessContextRequirements [any thread]: the fields of the process
    // context the preamp reads (plugin/vst3/process_time.h).
    vst3::uint32 V3_API getProcessContextRequirements() override;

    // IEditController [ui thread]
    vst3::tresult V3_API setComponentState(vst3::IBStream* state) override;
    vst3::int32 V3_API getParameterCount() override;
    vst3::tresult V3_API getParameterInfo(vst3::int32 paramIndex, vst3::ParameterInfo& info) override;
    vst3::tresult V3_API getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                               vst3::String128 string) override;
    vst3::tresult V3_API getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                               vst3::ParamValue& valueNormalized) override;
    vst3::ParamValue V3_API normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
    vst3::ParamValue V3_API plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) override;
    // [any thread]
    vst3::ParamValue V3_API getParamNormalized(vst3::ParamID id) override;
    vst3::tresult V3_API setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult V3_API setComponentHandler(vst3::IComponentHandler* handler) override;
    vst3::IPlugView* V3_API createView(vst3::FIDString name) override;

    // IUnitInfo [ui thread] (plugin/vst3/units.cpp): one root unit with
    // the program list; no pitch names, no program data.
    vst3::int32 V3_API getUnitCount() override;
    vst3::tresult V3_API getUnitInfo(vst3::int32 unitIndex, vst3::UnitInfo& info) override;
    vst3::int32 V3_API getProgramListCount() override;
    vst3::tresult V3_API getProgramListInfo(vst3::int32 listIndex, vst3::ProgramListInfo& info) override;
    vst3::tresult V3_API getProgramName(vst3::ProgramListID listId, vst3::int32 programIndex,
                                        vst3::String128 name) override;
    vst3::tresult V3_API getProgramInfo(vst3::ProgramListID listId, vst3::int32 programIndex,
                                        vst3::CString attributeId, vst3::String128 attributeValue) override;
    vst3::tresult V3_API hasProgramPitchNames(vst3::ProgramListID listId, vst3::int32 programIndex) override;
    vst3::tresult V3_API getProgramPitchName(vst3::ProgramListID listId, vst3::int32 programIndex,
                                             vst3::int16 midiPitch, vst3::String128 name) override;
    vst3::UnitID V3_API getSelectedUnit() override;
    vst3::tresult V3_API selectUnit(vst3::UnitID unitId) override;
    vst3::tresult V3_API getUnitByBus(vst3::int32 type, vst3::int32 dir, vst3::int32 busIndex, vst3::int32 channel,
                                      vst3::UnitID& unitId) override;
    vst3::tresult V3_API setUnitProgramData(vst3::int32 listOrUnitId, vst3::int32 programIndex,
                                            vst3::IBStream* data) override;

    // The preamp's requests (PreampEvents).
    bool editBegin(std::int32_t index) override;
    bool editValue(std::int32_t index) override;
    bool editEnd(std::int32_t index) override;
    void latencyChanged() override;
    bool resizeWindow(std::int32_t width, std::int32_t height) override;

    // [ui thread] For the view.
    const PreampSession& preamp() const { return preamp_; }
    void viewAttached(PlugView* view) { view_ = view; }
    void viewRemoved(PlugView* view) {
        if (view_ == view) view_ = nullptr;
    }
    PlugView* attachedView() const { return view_; }
    // [ui thread] Tells the host a latency change the audio thread made.
    void announcePendingLatency();
    // [ui thread, outside the host's program change] Finishes a program
    // the audio thread chose, lets the program parameter follow a preset
    // the editor loaded, and tells the host that the parameters changed
    // after any program load since the last call (plugin/vst3/units.cpp).
    // A load the host makes through the program-change parameter is told
    // here, not from inside that call: a host may hold its processing lock
    // around it and take the same lock for the notice.
    void settlePrograms();

private:
    ~Component();
    // Reads the state chunk and the bypass after it from the stream and
    // restores them (the bypass off without one); false, the settings
    // untouched, for a stream that holds no state of the preamp.
    bool restore(vst3::IBStream* stream);
    void announceLatency();
    // [ui thread] Loads program index as a state restore and names the
    // program after it; the host is told at settlePrograms. False for an
    // index not in the list.
    bool loadProgram(vst3::int32 index);
    // [ui thread] After a state restore: the program whose state it is
    // becomes current; the parameter stays where it was for any other.
    void followRestoredState();
    void announceProgram();
    // [ui thread] restartComponent with the flags; a notice asked for while
    // the host handles one waits for the next chance.
    void tellHost(vst3::int32 flags);

    std::atomic<vst3::uint32> references_{1};
    PreampSession preamp_;
    AudioPath audio_;
    ProgramList programs_;
    bool programNotice_ = false;  // a program was loaded; the host is not told yet
    bool deferLatency_ = false;   // a latency change is kept for later while set
    int telling_ = 0;             // inside the host's restartComponent
    vst3::FUnknown* context_ = nullptr;
    vst3::IComponentHandler* handler_ = nullptr;
    PlugView* view_ = nullptr;  // the attached view, if any
    bool active_ = false;
    double sampleRate_ = 44100.0;
    std::int32_t maxFrames_ = 0;
    std::int32_t inputChannels_ = 2, outputChannels_ = 2;
    // A latency change made on the audio thread, told at the next chance on
    // the user-interface thread.
    std::atomic<bool> latencyPending_{false};
    // The thread inside the process call, or 0 (see OnAudioThreadOf).
    std::atomic<std::uintptr_t> processingThread_{0};
    friend bool OnAudioThreadOf(const Component* component);
};

// [any thread] Whether the calling thread is inside the component's process call.
bool OnAudioThreadOf(const Component* component);

// The plug-in's class as the factory lists it.
extern const vst3::Uid kComponentClassId;
