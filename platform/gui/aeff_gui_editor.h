// The editor base for editors built on the toolkit: holds the frame while
// the window is open and gives the frame its idle time.
#pragma once

#include "platform/gui/frame.h"
#include "platform/vst/aeff_editor.h"

class VSTGUIEditorInterface {
public:
    virtual ~VSTGUIEditorInterface() = default;
    CFrame* getFrame() const { return frame; }
    // [ui thread] A key pressed in the frame's window while it takes keys.
    virtual void windowKey(VstKeyCode&) {}

protected:
    CFrame* frame = nullptr;  // non-null exactly while the window is open
};

class AEffGUIEditor : public AEffEditor, public VSTGUIEditorInterface {
public:
    explicit AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

    bool getRect(ERect** rect) override {
        if (!rect) return false;
        *rect = &rect_;
        return true;
    }
    // [ui thread] The frame's idle processing, unless already inside it.
    void idle() override {
        if (inIdle_ || !frame) return;
        inIdle_ = true;
        frame->idle();
        inIdle_ = false;
    }

protected:
    ERect rect_{0, 0, 0, 0};

private:
    bool inIdle_ = false;
};
