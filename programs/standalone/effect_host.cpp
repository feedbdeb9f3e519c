#include "programs/standalone/effect_host.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

#include "effect/zandrel_effect.h"
#include "runtime/instance.h"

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
            if (ptr) std::strcpy(static_cast<char*>(ptr), kVendor);
            return ptr ? 1 : 0;
        case audioMasterGetProductString:
            if (ptr) std::strcpy(static_cast<char*>(ptr), kProduct);
            return ptr ? 1 : 0;
        case audioMasterGetVendorVersion: return 1000;
        case audioMasterCanDo: {
            const char* text = static_cast<const char*>(ptr);
            return text && (std::strcmp(text, "supplyIdle") == 0 || std::strcmp(text, "sizeWindow") == 0) ? 1 : 0;
        }
        default: return 0;
    }
}

// The module's entry point, made from the same parts (plugin/vst2/entry.cpp).
AEffect* CreatePreamp(audioMasterCallback audioMaster, TZandrelEffect*& preamp) {
    try {
        preamp = new TZandrelEffect();
        return CreateEffectInstance(preamp, audioMaster);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

EffectHost::EffectHost() {
    effect_ = CreatePreamp(&HostCallback, preamp_);
    if (!effect_ || effect_->magic != kEffectMagic) throw std::runtime_error("the preamp could not be created");
    Dispatch(effOpen);
}

EffectHost::~EffectHost() {
    Suspend();
    Dispatch(effClose);
}

VstIntPtr EffectHost::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void EffectHost::Configure(double sampleRate, VstInt32 blockSize) {
    Suspend();
    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    Dispatch(effSetBlockSize, 0, blockSize);
    Dispatch(effMainsChanged, 0, 1);
    resumed_ = true;
}

void EffectHost::Suspend() {
    if (resumed_) Dispatch(effMainsChanged, 0, 0);
    resumed_ = false;
}

VstInt32 EffectHost::Latency() const {
    return std::atomic_ref<VstInt32>(effect_->initialDelay).load(std::memory_order_relaxed);
}

std::vector<float> EffectHost::Parameters() const {
    std::vector<float> values(static_cast<std::size_t>(effect_->numParams));
    for (VstInt32 i = 0; i < effect_->numParams; ++i) values[static_cast<std::size_t>(i)] = effect_->getParameter(effect_, i);
    return values;
}

std::vector<unsigned char> EffectHost::State() {
    void* data = nullptr;
    VstIntPtr size = Dispatch(effGetChunk, 0, 0, &data);
    if (size <= 0 || !data) return {};
    auto* bytes = static_cast<unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

bool EffectHost::SetState(const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) return false;
    std::vector<unsigned char> copy(bytes);
    return Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data()) > 0;
}

PresetNote EffectHost::Note() const {
    const TZandrelEffect::PresetInUse in_use = preamp_->preset_in_use();
    return {in_use.name, std::vector<unsigned char>(in_use.reference.begin(), in_use.reference.end())};
}

void EffectHost::SetNote(const PresetNote& note) {
    TZandrelEffect::PresetInUse in_use{note.name, {}};
    if (note.reference.size() != in_use.reference.size()) return;
    std::copy(note.reference.begin(), note.reference.end(), in_use.reference.begin());
    preamp_->restore_preset_in_use(in_use);
}

}  // namespace standalone
