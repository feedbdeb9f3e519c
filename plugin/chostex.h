// The object the host talks to. It holds no effect logic: every request that
// concerns the effect goes to the runtime through the callback table.
#pragma once

#include <vector>

#include "platform/vst/audio_effect_x.h"
#include "plugin/callbacks.h"

class TZandrel;
class CDrawContext;
class CFontDesc;

constexpr VstInt32 kMidiQueueLength = 1000;

class CHostex : public AudioEffectX {
public:
    CHostex(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams, TZandrel* client,
            const THostexCallbacks& callbacks);
    ~CHostex() override;

    void open() override;
    void close() override;
    void suspend() override;
    void resume() override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    VstInt32 processEvents(VstEvents* events) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    // A host telling the editor its scale (index 'PreS', value 'AeCs', the
    // scale in opt), as hosts that scale plug-in windows do.
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    // The base's host requests, opened up for the host services.
    using AudioEffectX::getTimeInfo;

    TZandrel* client;
    CDrawContext* currentContext = nullptr;
    VstInt32 midiWriteIndex = 0;
    VstInt32 midiReadIndex = 0;
    std::vector<CFontDesc*> fontCache;  // one reference held to each, oldest first
    std::vector<VstMidiEvent> midiQueue;
    const THostexCallbacks callbacks;
};

// The drawing context of the paint in progress; null outside a paint and for
// a null wrapper. The drawing, text and image services all start from it.
inline CDrawContext* ContextOf(CHostex* wrapper) { return wrapper ? wrapper->currentContext : nullptr; }

// Creates the wrapper for a runtime object: asks the host for its version,
// builds the wrapper, declares both process precisions and runs cbCreate.
// Null when the host answers the version query with 0.
CHostex* HostexCreate(TZandrel* client, const THostexCallbacks* callbacks, audioMasterCallback audioMaster,
                      VstInt32 numPrograms, VstInt32 numParams);
