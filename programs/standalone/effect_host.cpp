/*
 * Wraps a PreampSession so that the program can configure it, read its parameters and save or
 * restore its state. The constructor opens the session with HostCallback, through which the effect
 * asks about its host. Configure changes the rate and block size while the effect is deactivated
 * and leaves it active. The state and the preset note are carried separately.
 */
#include "programs/standalone/effect_host.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "effect/zandrel_effect.h"

namespace standalone {

namespace {

constexpr char kVendor[] = "Brumhold";
constexpr char kProduct[] = "Brumhold standalone";

// What the program answers as the effect's host. Parameter changes made in
// the editor need no answer: the main loop polls the parameters.
VstIntPtr VSTCALLBACK HostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
    switch (opcode) {
        case audioMasterVersion: return 2400;
        case audioMasterGetVendorString:
            // Copied without a length check into the plug-in's buffer, which VST 2.4 sizes at 64
            // characters for both strings; the names have to stay shorter than that.
            if (ptr) std::strcpy(static_cast<char*>(ptr), kVendor);
            return ptr ? 1 : 0;
        case audioMasterGetProductString:
            if (ptr) std::strcpy(static_cast<char*>(ptr), kProduct);
            return ptr ? 1 : 0;
        case audioMasterGetVendorVersion: return 1000;
        case audioMasterCanDo: {
            const char* text = static_cast<const char*>(ptr);
            // Claims just these two abilities; another name, or null, answers 0.
            return text && (std::strcmp(text, "supplyIdle") == 0 || std::strcmp(text, "sizeWindow") == 0) ? 1 : 0;
        }
        default: return 0;
    }
}

}  // namespace

EffectHost::EffectHost() {
    // Throwing here means that a constructed EffectHost has an open session, which the other
    // methods rely on.
    if (!preamp_.Open(&HostCallback)) throw std::runtime_error("the preamp could not be created");
}

void EffectHost::Configure(double sampleRate, VstInt32 blockSize) {
    preamp_.Deactivate();
    preamp_.Configure(static_cast<float>(sampleRate), blockSize);
    preamp_.Activate();
}

void EffectHost::Suspend() { preamp_.Deactivate(); }

std::vector<float> EffectHost::Parameters() const {
    AEffect* record = preamp_.record();
    std::vector<float> values(static_cast<std::size_t>(record->numParams));
    for (VstInt32 i = 0; i < record->numParams; ++i) values[static_cast<std::size_t>(i)] = record->getParameter(record, i);
    return values;
}

std::vector<unsigned char> EffectHost::State() {
    // Save returns a view, so the bytes are copied out for the caller to keep.
    const std::span<const unsigned char> chunk = preamp_.Save();
    return std::vector<unsigned char>(chunk.begin(), chunk.end());
}

bool EffectHost::SetState(const std::vector<unsigned char>& bytes) { return preamp_.Restore(bytes.data(), bytes.size()); }

PresetNote EffectHost::Note() const {
    const TZandrelEffect::PresetInUse in_use = preamp_.effect()->preset_in_use();
    return {in_use.name, std::vector<unsigned char>(in_use.reference.begin(), in_use.reference.end())};
}

void EffectHost::SetNote(const PresetNote& note) {
    TZandrelEffect::PresetInUse in_use{note.name, {}};
    // The reference has a fixed size in the effect; a note of another length is dropped whole,
    // name included, before the copy could run past the array.
    if (note.reference.size() != in_use.reference.size()) return;
    std::copy(note.reference.begin(), note.reference.end(), in_use.reference.begin());
    preamp_.effect()->restore_preset_in_use(in_use);
}

}  // namespace standalone
