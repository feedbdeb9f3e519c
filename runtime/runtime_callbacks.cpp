#include "runtime/runtime_callbacks.h"

#include "platform/vst/aeffect.h"
#include "platform/vst/aeffectx.h"
#include "plugin/hostex_services.h"
#include "runtime/host_text.h"
#include "runtime/parameters.h"
#include "runtime/zandrel.h"

namespace {

// Every callback finds its runtime object through the wrapper and does
// nothing when there is none.
TZandrel* Runtime(CHostex* wrapper) { return HostexGetClient(wrapper); }

void Create(CHostex* wrapper) {
    TZandrel* z = Runtime(wrapper);
    if (!z) return;
    // The runtime's wrapper field is not set yet: use only the one passed in.
    HostexSetNumInputs(wrapper, z->io_channels);
    HostexSetNumOutputs(wrapper, z->io_channels);
    HostexSetUniqueID(wrapper, z->unique_id);
    if (z->editor_width > 0 && z->editor_height > 0) HostexCreateEditor(wrapper, z->editor_width, z->editor_height);
    HostexProgramsAreChunks(wrapper, true);
}

void Destroy(CHostex* wrapper) { delete Runtime(wrapper); }

void Open(CHostex* wrapper) {
    if (TZandrel* z = Runtime(wrapper)) z->Reset();
}

void Suspend(CHostex* wrapper) {
    if (TZandrel* z = Runtime(wrapper)) z->Suspend();
}

void Resume(CHostex* wrapper) {
    if (TZandrel* z = Runtime(wrapper)) z->Resume();
}

void Idle(CHostex* wrapper) {
    if (TZandrel* z = Runtime(wrapper)) z->Idle();
}

void Close(CHostex* wrapper) {
    if (TZandrel* z = Runtime(wrapper)) z->Close();
}

void Draw(CHostex* wrapper, double, double) {
    if (TZandrel* z = Runtime(wrapper)) z->RunGfx();
}

void MouseDown(CHostex* wrapper, double x, double y, VstInt32 buttons) {
    if (TZandrel* z = Runtime(wrapper)) z->MouseDown(x, y, buttons);
}

void MouseUp(CHostex* wrapper, double x, double y, VstInt32 buttons) {
    if (TZandrel* z = Runtime(wrapper)) z->MouseUp(x, y, buttons);
}

void MouseMove(CHostex* wrapper, double x, double y, VstInt32 buttons) {
    if (TZandrel* z = Runtime(wrapper)) z->MouseMove(x, y, buttons);
}

void MouseWheel(CHostex* wrapper, double x, double y, float distance, VstInt32 buttons) {
    if (TZandrel* z = Runtime(wrapper)) z->MouseWheel(x, y, distance, buttons);
}

void MouseExit(CHostex* wrapper) {
    if (TZandrel* z = Runtime(wrapper)) z->MouseExited();
}

TZandrel::EditKey EditKeyOf(unsigned char virtualKey) {
    switch (virtualKey) {
        case 0: return TZandrel::EditKey::kNone;
        case VKEY_BACK: return TZandrel::EditKey::kBackspace;
        case VKEY_DELETE: return TZandrel::EditKey::kDelete;
        case VKEY_RETURN:
        case VKEY_ENTER: return TZandrel::EditKey::kReturn;
        case VKEY_ESCAPE: return TZandrel::EditKey::kEscape;
        case VKEY_SPACE: return TZandrel::EditKey::kSpace;
        default: return TZandrel::EditKey::kOther;
    }
}

VstInt32 EditorKeyDown(CHostex* wrapper, VstInt32 character, unsigned char virtualKey, unsigned char) {
    TZandrel* z = Runtime(wrapper);
    return z && z->KeyDown(character, EditKeyOf(virtualKey)) ? 1 : 0;
}

VstInt32 GetVendorVersion(CHostex* wrapper) {
    TZandrel* z = Runtime(wrapper);
    return z ? z->vendor_version : 0;
}

VstInt32 CopyOut(CHostex* wrapper, char* text, std::string TZandrel::*field, std::size_t capacity) {
    TZandrel* z = Runtime(wrapper);
    if (!z || !text) return 0;
    CopyHostText(text, z->*field, capacity);
    return 1;
}

VstInt32 GetVendorString(CHostex* wrapper, char* text) {
    return CopyOut(wrapper, text, &TZandrel::vendor_name, kVstMaxVendorStrLen);
}

VstInt32 GetProductString(CHostex* wrapper, char* text) {
    return CopyOut(wrapper, text, &TZandrel::product_name, kVstMaxProductStrLen);
}

VstInt32 GetEffectName(CHostex* wrapper, char* text) {
    return CopyOut(wrapper, text, &TZandrel::effect_name, kVstMaxEffectNameLen);
}

void GetProgramName(CHostex* wrapper, char* name) {
    CopyOut(wrapper, name, &TZandrel::program_name, kVstMaxProgNameLen);
}

void SetProgramName(CHostex* wrapper, const char* name) {
    TZandrel* z = Runtime(wrapper);
    if (z && name) z->program_name = name;
}

VstInt32 GetProgramNameIndexed(CHostex*, VstInt32, VstInt32, char*) { return 0; }

double GetParameter(CHostex* wrapper, VstInt32 index) {
    TZandrel* z = Runtime(wrapper);
    return z ? NormalizedParameter(*z, index) : 0.0;
}

void SetParameter(CHostex* wrapper, VstInt32 index, double value) {
    if (TZandrel* z = Runtime(wrapper)) SetNormalizedParameter(*z, index, value);
}

void GetParameterName(CHostex* wrapper, VstInt32 index, char* text) {
    if (TZandrel* z = Runtime(wrapper)) ParameterName(*z, index, text, kParamTextLen);
}

void GetParameterLabel(CHostex* wrapper, VstInt32 index, char* label) {
    if (TZandrel* z = Runtime(wrapper)) ParameterLabel(*z, index, label, kParamTextLen);
}

void GetParameterDisplay(CHostex* wrapper, VstInt32 index, char* text) {
    if (TZandrel* z = Runtime(wrapper)) ParameterDisplay(*z, index, text, kParamTextLen);
}

void ProcessReplacing(CHostex* wrapper, float** inputs, float** outputs, VstInt32 frames) {
    if (TZandrel* z = Runtime(wrapper)) z->ProcessReplacing(inputs, outputs, frames);
}

void ProcessDoubleReplacing(CHostex* wrapper, double** inputs, double** outputs, VstInt32 frames) {
    if (TZandrel* z = Runtime(wrapper)) z->ProcessDoubleReplacing(inputs, outputs, frames);
}

VstInt32 GetChunk(CHostex* wrapper, void** data, bool) {
    TZandrel* z = Runtime(wrapper);
    return z ? z->GetChunk(data) : 0;
}

VstInt32 SetChunk(CHostex* wrapper, void* data, VstInt32 byteSize, bool) {
    TZandrel* z = Runtime(wrapper);
    return z ? z->SetChunk(data, byteSize) : 0;
}

}  // namespace

THostexCallbacks RuntimeCallbacks() {
    THostexCallbacks table{};
    table.cbCreate = Create;
    table.cbDestroy = Destroy;
    table.cbOpen = Open;
    table.cbSuspend = Suspend;
    table.cbResume = Resume;
    table.cbIdle = Idle;
    table.cbClose = Close;
    table.cbDraw = Draw;
    table.cbMouseDown = MouseDown;
    table.cbMouseUp = MouseUp;
    table.cbMouseMove = MouseMove;
    table.cbGetVendorVersion = GetVendorVersion;
    table.cbGetVendorString = GetVendorString;
    table.cbGetProductString = GetProductString;
    table.cbGetEffectName = GetEffectName;
    table.cbGetProgramName = GetProgramName;
    table.cbSetProgramName = SetProgramName;
    table.cbGetProgramNameIndexed = GetProgramNameIndexed;
    table.cbGetParameter = GetParameter;
    table.cbSetParameter = SetParameter;
    table.cbGetParameterName = GetParameterName;
    table.cbGetParameterLabel = GetParameterLabel;
    table.cbGetParameterDisplay = GetParameterDisplay;
    table.cbProcessReplacing = ProcessReplacing;
    table.cbProcessDoubleReplacing = ProcessDoubleReplacing;
    table.cbGetChunk = GetChunk;
    table.cbSetChunk = SetChunk;
    table.cbMouseWheel = MouseWheel;
    table.cbMouseExit = MouseExit;
    table.cbEditorKeyDown = EditorKeyDown;
    return table;
}
