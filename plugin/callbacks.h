// The table of functions through which the wrapper reaches the runtime. The
// order of the 32 slots is fixed: the wrapper copies the table as a block.
// Slots are only ever added at the end.
// Any slot may be null; the wrapper tests each before calling it.
#pragma once

#include "platform/vst/aeffectx.h"

class CHostex;

struct THostexCallbacks {
    // [creating thread] once, last step of creation. Result ignored.
    void (*cbCreate)(CHostex*);
    // [ui thread] once, from the wrapper's destructor.
    void (*cbDestroy)(CHostex*);
    // [ui thread] effOpen.
    void (*cbOpen)(CHostex*);
    // [ui thread] effMainsChanged 0.
    void (*cbSuspend)(CHostex*);
    // [ui thread] effMainsChanged non-zero, after the base's resume step.
    void (*cbResume)(CHostex*);
    // [ui thread, window open] editor idle.
    void (*cbIdle)(CHostex*);
    // [ui thread] effClose; the wrapper is deleted right after.
    void (*cbClose)(CHostex*);
    // [ui thread, inside a paint] width and height of the view.
    void (*cbDraw)(CHostex*, double width, double height);
    // [ui thread, window open] mouse events: position and buttons word.
    void (*cbMouseDown)(CHostex*, double x, double y, VstInt32 buttons);
    void (*cbMouseUp)(CHostex*, double x, double y, VstInt32 buttons);
    void (*cbMouseMove)(CHostex*, double x, double y, VstInt32 buttons);
    // [ui thread, window open] key events.
    void (*cbKeyDown)(CHostex*, VstInt32 character, unsigned char modifier, unsigned char virtualKey);
    void (*cbKeyUp)(CHostex*, VstInt32 character, unsigned char modifier, unsigned char virtualKey);
    // [any thread] identity; text results are non-zero when the text was filled.
    VstInt32 (*cbGetVendorVersion)(CHostex*);
    VstInt32 (*cbGetVendorString)(CHostex*, char* text);
    VstInt32 (*cbGetProductString)(CHostex*, char* text);
    VstInt32 (*cbGetEffectName)(CHostex*, char* text);
    // [ui thread] the single program's name.
    void (*cbGetProgramName)(CHostex*, char* name);
    void (*cbSetProgramName)(CHostex*, const char* name);
    VstInt32 (*cbGetProgramNameIndexed)(CHostex*, VstInt32 category, VstInt32 index, char* text);
    // [any thread] parameters, normalised to 0..1.
    double (*cbGetParameter)(CHostex*, VstInt32 index);
    void (*cbSetParameter)(CHostex*, VstInt32 index, double value);
    void (*cbGetParameterName)(CHostex*, VstInt32 index, char* text);
    void (*cbGetParameterLabel)(CHostex*, VstInt32 index, char* label);
    void (*cbGetParameterDisplay)(CHostex*, VstInt32 index, char* text);
    // [audio thread] processing, buffers exactly as the host gave them.
    void (*cbProcessReplacing)(CHostex*, float** inputs, float** outputs, VstInt32 sampleFrames);
    void (*cbProcessDoubleReplacing)(CHostex*, double** inputs, double** outputs, VstInt32 sampleFrames);
    // [ui thread] state: byte size of *data (0 for none); restore.
    VstInt32 (*cbGetChunk)(CHostex*, void** data, bool isPreset);
    VstInt32 (*cbSetChunk)(CHostex*, void* data, VstInt32 byteSize, bool isPreset);
    // [ui thread, window open] the wheel turned over (x, y): distance in
    // notches, up positive; the buttons word at the time.
    void (*cbMouseWheel)(CHostex*, double x, double y, float distance, VstInt32 buttons);
    // [ui thread, window open] the pointer left the view with no button held.
    void (*cbMouseExit)(CHostex*);
    // [ui thread, window open] a key the host passes to the editor
    // (effEditKeyDown): the character, the virtual key (VstVirtualKey, 0 for
    // a plain character) and the modifier bits. Non-zero when the editor
    // used it; the host acts on a key the editor leaves.
    VstInt32 (*cbEditorKeyDown)(CHostex*, VstInt32 character, unsigned char virtualKey, unsigned char modifier);
};

static_assert(sizeof(THostexCallbacks) == 32 * sizeof(void (*)()), "32 slots, no padding");
