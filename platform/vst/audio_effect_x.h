// The VST 2.x extension of the effect base: events, identity texts, can-do,
// time information and the further host services.
#pragma once

#include "platform/vst/audio_effect.h"

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
        : AudioEffect(audioMaster, numPrograms, numParams) {}

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    // Asks the host for MIDI when the plug-in says it can receive it.
    void resume() override;

    // [audio thread] Events ahead of the next process call.
    virtual VstInt32 processEvents(VstEvents*) { return 0; }
    virtual bool canParameterBeAutomated(VstInt32) { return true; }
    virtual bool string2parameter(VstInt32, char*) { return false; }
    virtual bool getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }
    virtual VstInt32 getPlugCategory();
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstInt32 canDo(char*) { return 0; }
    virtual VstInt32 getGetTailSize() { return 0; }
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    // A host's request outside the interface's opcodes; 0 when not understood.
    virtual VstIntPtr vendorSpecific(VstInt32, VstIntPtr, void*, float) { return 0; }

    // Host services.
    VstTimeInfo* getTimeInfo(VstInt32 filter);
    bool updateDisplay();
    // [any thread] Tells the host that the initial delay (or the inputs and
    // outputs) changed; false when the host does not act on it.
    bool ioChanged();
    // [ui thread] A user gesture on a parameter starts and ends; the host
    // groups the automation between them (one undo step, touch recording).
    bool beginEdit(VstInt32 index);
    bool endEdit(VstInt32 index);
    bool sendVstEventsToHost(VstEvents* events);
    // [ui thread] Asks the host to give the editor window a new size; false
    // when the host cannot.
    bool sizeWindow(VstInt32 width, VstInt32 height);
    void wantEvents(VstInt32 filter = 1);
    void isSynth(bool state) { setFlag(effFlagsIsSynth, state); }
    bool getHostVendorString(char* text);
    bool getHostProductString(char* text);
    VstInt32 getHostVendorVersion();
    VstInt32 getHostLanguage();
};
