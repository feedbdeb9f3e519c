// The editor object the host talks to: a fixed-size panel whose window is
// built on open and torn down on close.
#pragma once

#include "platform/vst/aeff_editor.h"

class CHostex;
class CHostexView;

class CHostexEditor : public AEffEditor {
public:
    CHostexEditor(CHostex* owner, VstInt32 width, VstInt32 height);
    ~CHostexEditor() override;

    // [ui thread] The rectangle 0, 0, height, width (top, left, bottom, right).
    bool getRect(ERect** rect) override;

    CHostex* owner;
    CHostexView* view = nullptr;
    VstInt32 width;
    VstInt32 height;

private:
    ERect rect_;
};
