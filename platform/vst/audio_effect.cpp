#include "platform/vst/audio_effect.h"

#include <cstring>

namespace {

// Every record entry point recovers the object from the record and gives the
// neutral answer when either is missing. The dispatcher and the parameter
// calls also give it when the object throws: nothing may unwind into the
// host. The process calls end in the runtime's noexcept processing loops.
AudioEffect* objectOf(AEffect* effect) {
    return effect ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

VstIntPtr VSTCALLBACK dispatchEffectClass(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                          void* ptr, float opt) {
    AudioEffect* object = objectOf(effect);
    if (!object) return 0;
    try {
        if (opcode == effClose) {
            // The object goes away once its close has returned; the record
            // it owns goes with it.
            object->dispatcher(opcode, index, value, ptr, opt);
            effect->object = nullptr;
            delete object;
            return 1;
        }
        return object->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;  // nothing may unwind into the host
    }
}

// The old accumulating process call has no work to do in a 2.4 plug-in.
void VSTCALLBACK processClassAccumulating(AEffect*, float**, float**, VstInt32) {}

void VSTCALLBACK processClassReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
    if (AudioEffect* object = objectOf(effect)) object->processReplacing(inputs, outputs, frames);
}

void VSTCALLBACK processClassDoubleReplacing(AEffect* effect, double** inputs, double** outputs,
                                             VstInt32 frames) {
    if (AudioEffect* object = objectOf(effect)) object->processDoubleReplacing(inputs, outputs, frames);
}

void VSTCALLBACK setParameterClass(AEffect* effect, VstInt32 index, float value) {
    AudioEffect* object = objectOf(effect);
    if (!object) return;
    try {
        object->setParameter(index, value);
    } catch (...) {
        // nothing may unwind into the host; the value is simply not taken
    }
}

float VSTCALLBACK getParameterClass(AEffect* effect, VstInt32 index) {
    AudioEffect* object = objectOf(effect);
    if (!object) return 0.0f;
    try {
        return object->getParameter(index);
    } catch (...) {
        return 0.0f;  // nothing may unwind into the host
    }
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster_(audioMaster), numPrograms_(numPrograms), numParams_(numParams) {
    std::memset(&cEffect_, 0, sizeof cEffect_);
    cEffect_.magic = kEffectMagic;
    cEffect_.dispatcher = dispatchEffectClass;
    cEffect_.process = processClassAccumulating;
    cEffect_.setParameter = setParameterClass;
    cEffect_.getParameter = getParameterClass;
    cEffect_.numPrograms = numPrograms;
    cEffect_.numParams = numParams;
    cEffect_.numInputs = 1;
    cEffect_.numOutputs = 2;
    cEffect_.ioRatio = 1.0f;
    cEffect_.object = this;
    cEffect_.uniqueID = FourCharCode('N', 'o', 'E', 'f');
    cEffect_.version = 1;
    cEffect_.processReplacing = processClassReplacing;
    cEffect_.processDoubleReplacing = processClassDoubleReplacing;
}

AudioEffect::~AudioEffect() {
    delete editor_;
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
    if (state)
        cEffect_.flags |= flag;
    else
        cEffect_.flags &= ~flag;
}

void AudioEffect::setEditor(AEffEditor* editor) {
    editor_ = editor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return audioMaster_ ? audioMaster_(&cEffect_, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getMasterVersion() {
    auto version = static_cast<VstInt32>(callHost(audioMasterVersion));
    return version ? version : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId() {
    return static_cast<VstInt32>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle() {
    callHost(audioMasterIdle);
}

VstIntPtr AudioEffect::dispatchEditor(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    if (!editor_) return 0;
    switch (opcode) {
        case effEditGetRect: return ptr && editor_->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        case effEditOpen: return editor_->open(ptr) ? 1 : 0;
        case effEditClose: editor_->close(); return 0;
        case effEditIdle: editor_->idle(); return 0;
        case effEditKeyDown:
        case effEditKeyUp: {
            VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
            bool handled = opcode == effEditKeyDown ? editor_->onKeyDown(key) : editor_->onKeyUp(key);
            return handled ? 1 : 0;
        }
        case effSetEditKnobMode: return editor_->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
        default: return 0;
    }
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effOpen: open(); return 0;
        case effClose: close(); return 0;
        case effSetProgram:
            if (value >= 0 && value < numPrograms_) setProgram(static_cast<VstInt32>(value));
            return 0;
        case effGetProgram: return getProgram();
        case effSetProgramName: if (text) setProgramName(text); return 0;
        case effGetProgramName: if (text) getProgramName(text); return 0;
        case effGetParamLabel: if (text) getParameterLabel(index, text); return 0;
        case effGetParamDisplay: if (text) getParameterDisplay(index, text); return 0;
        case effGetParamName: if (text) getParameterName(index, text); return 0;
        case effSetSampleRate: setSampleRate(opt); return 0;
        case effSetBlockSize: setBlockSize(static_cast<VstInt32>(value)); return 0;
        case effMainsChanged: if (value) resume(); else suspend(); return 0;
        case effIdentify: return FourCharCode('N', 'v', 'E', 'f');
        case effGetChunk: return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
        case effSetChunk:
            // No data means no bytes, whatever size the host claims.
            return setChunk(ptr, ptr ? static_cast<VstInt32>(value) : 0, index != 0);
        case effEditGetRect:
        case effEditOpen:
        case effEditClose:
        case effEditIdle:
        case effEditKeyDown:
        case effEditKeyUp:
        case effSetEditKnobMode: return dispatchEditor(opcode, index, value, ptr, opt);
        default: return 0;
    }
}
