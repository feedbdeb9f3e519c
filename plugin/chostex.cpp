#include "plugin/chostex.h"

#include <cstring>
#include <limits>

#include "platform/gui/font_desc.h"
#include "plugin/hostex_editor.h"

namespace {
constexpr char kReceiveMidi[] = "receiveVstMidiEvent";
}

CHostex::CHostex(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams, TZandrel* client_,
                 const THostexCallbacks& callbacks_)
    : AudioEffectX(audioMaster, numPrograms, numParams),
      client(client_),
      midiQueue(kMidiQueueLength, VstMidiEvent{}),
      callbacks(callbacks_) {}

CHostex::~CHostex() {
    for (CFontDesc*& font : fontCache) {
        font->forget();
        font = nullptr;
    }
    if (callbacks.cbDestroy) callbacks.cbDestroy(this);
    client = nullptr;
}

void CHostex::open() {
    if (callbacks.cbOpen) callbacks.cbOpen(this);
}

void CHostex::close() {
    if (callbacks.cbClose) callbacks.cbClose(this);
}

void CHostex::suspend() {
    if (callbacks.cbSuspend) callbacks.cbSuspend(this);
}

void CHostex::resume() {
    AudioEffectX::resume();
    if (callbacks.cbResume) callbacks.cbResume(this);
}

void CHostex::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    if (callbacks.cbProcessReplacing) callbacks.cbProcessReplacing(this, inputs, outputs, sampleFrames);
}

void CHostex::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    if (callbacks.cbProcessDoubleReplacing) callbacks.cbProcessDoubleReplacing(this, inputs, outputs, sampleFrames);
}

void CHostex::setParameter(VstInt32 index, float value) {
    if (callbacks.cbSetParameter) callbacks.cbSetParameter(this, index, static_cast<double>(value));
}

float CHostex::getParameter(VstInt32 index) {
    if (!callbacks.cbGetParameter) return 0.0f;
    // A value beyond the float range (restored from a state) reads as the
    // largest float of its sign rather than an infinity.
    constexpr double kLargest = std::numeric_limits<float>::max();
    double value = callbacks.cbGetParameter(this, index);
    return static_cast<float>(value > kLargest ? kLargest : value < -kLargest ? -kLargest : value);
}

void CHostex::setProgramName(char* name) {
    if (callbacks.cbSetProgramName) callbacks.cbSetProgramName(this, name);
}

void CHostex::getProgramName(char* name) {
    if (callbacks.cbGetProgramName) callbacks.cbGetProgramName(this, name);
}

void CHostex::getParameterLabel(VstInt32 index, char* label) {
    if (callbacks.cbGetParameterLabel) callbacks.cbGetParameterLabel(this, index, label);
}

void CHostex::getParameterDisplay(VstInt32 index, char* text) {
    if (callbacks.cbGetParameterDisplay) callbacks.cbGetParameterDisplay(this, index, text);
}

void CHostex::getParameterName(VstInt32 index, char* text) {
    if (callbacks.cbGetParameterName) callbacks.cbGetParameterName(this, index, text);
}

VstInt32 CHostex::getChunk(void** data, bool isPreset) {
    return callbacks.cbGetChunk ? callbacks.cbGetChunk(this, data, isPreset) : 0;
}

VstInt32 CHostex::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
    return callbacks.cbSetChunk ? callbacks.cbSetChunk(this, data, byteSize, isPreset) : 0;
}

bool CHostex::getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) {
    return callbacks.cbGetProgramNameIndexed && callbacks.cbGetProgramNameIndexed(this, category, index, text) != 0;
}

// [audio thread] Keeps every MIDI event of the list in the ring; the writer
// never waits for the reader, so old unread entries are overwritten.
VstInt32 CHostex::processEvents(VstEvents* events) {
    if (!events) return 1;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        if (!event || event->type != kVstMidiType) continue;
        std::memcpy(&midiQueue[static_cast<std::size_t>(midiWriteIndex)], event, sizeof(VstMidiEvent));
        if (++midiWriteIndex == kMidiQueueLength) midiWriteIndex = 0;
    }
    return 1;
}

bool CHostex::getEffectName(char* name) {
    return callbacks.cbGetEffectName && callbacks.cbGetEffectName(this, name) != 0;
}

bool CHostex::getVendorString(char* text) {
    return callbacks.cbGetVendorString && callbacks.cbGetVendorString(this, text) != 0;
}

bool CHostex::getProductString(char* text) {
    return callbacks.cbGetProductString && callbacks.cbGetProductString(this, text) != 0;
}

VstInt32 CHostex::getVendorVersion() {
    return callbacks.cbGetVendorVersion ? callbacks.cbGetVendorVersion(this) : 0;
}

// Only MIDI input is claimed; the text must match to its terminator.
VstInt32 CHostex::canDo(char* text) {
    return text && std::strcmp(text, kReceiveMidi) == 0 ? 1 : -1;
}

VstIntPtr CHostex::vendorSpecific(VstInt32 index, VstIntPtr value, void*, float opt) {
    constexpr VstInt32 kScaleRequest = FourCharCode('P', 'r', 'e', 'S');
    constexpr VstIntPtr kContentScale = FourCharCode('A', 'e', 'C', 's');
    if (index != kScaleRequest || value != kContentScale) return 0;
    auto* editor = static_cast<CHostexEditor*>(getEditor());
    if (!editor) return 0;
    editor->setHostScale(opt);
    return 1;
}

CHostex* HostexCreate(TZandrel* client, const THostexCallbacks* callbacks, audioMasterCallback audioMaster,
                      VstInt32 numPrograms, VstInt32 numParams) {
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    THostexCallbacks table{};
    if (callbacks) table = *callbacks;
    auto* wrapper = new CHostex(audioMaster, numPrograms, numParams, client, table);
    wrapper->canProcessReplacing(true);
    wrapper->canDoubleReplacing(true);
    if (wrapper->callbacks.cbCreate) wrapper->callbacks.cbCreate(wrapper);
    return wrapper;
}
