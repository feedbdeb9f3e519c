// The editor object a plug-in hands to its effect base. The host never sees
// this class; it reaches it through the effect's editor opcodes.
#pragma once

#include "platform/vst/aeffectx.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect_(effect) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // [ui thread] The window rectangle; *rect stays valid while the editor lives.
    virtual bool getRect(ERect** rect) {
        if (rect) *rect = nullptr;
        return false;
    }
    // [ui thread] Builds the window inside the host's parent window.
    virtual bool open(void* parentWindow) {
        systemWindow_ = parentWindow;
        return false;
    }
    // [ui thread] Tears the window down.
    virtual void close() { systemWindow_ = nullptr; }
    virtual bool isOpen() { return systemWindow_ != nullptr; }
    // [ui thread] Idle time from the host while the window may be open.
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode&) { return false; }
    virtual bool onKeyUp(VstKeyCode&) { return false; }
    virtual bool onWheel(float) { return false; }
    virtual bool setKnobMode(VstInt32) { return false; }

    AudioEffect* getEffect() { return effect_; }

protected:
    AudioEffect* effect_;
    void* systemWindow_ = nullptr;
};
