#include "programs/standalone/startup_state.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "programs/render/failure.h"
#include "programs/render/preset_file.h"
#include "programs/render/preset_names.h"

namespace standalone {

void ApplyPreset(EffectHost& effect, const std::string& path) {
    render::PresetFile preset;
    const bool named = !render::NamesPresetFile(path);
    try {
        preset = named ? render::NamedPreset(path) : render::ReadPresetFile(path);
    } catch (const render::Failure& failure) {
        throw std::runtime_error(failure.what());
    }
    AEffect* record = effect.Effect();
    if (preset.kind != render::PresetFile::Kind::Program)
        throw std::runtime_error(path + ": a bank, not a program (.fxp)");
    if (preset.fxID != record->uniqueID) throw std::runtime_error(path + ": a preset for another plug-in");
    if (preset.opaque) {
        if (!LooksLikeState(preset.chunk, effect.State()) || !effect.SetState(preset.chunk))
            throw std::runtime_error(path + ": the preset's state does not fit this preamp");
        if (named) {  // the program takes the preset's name, as in the editor
            std::string name = preset.name.substr(0, kVstMaxProgNameLen - 1);
            effect.Dispatch(effSetProgramName, 0, 0, name.data());
        }
        return;
    }
    if (preset.params.size() != static_cast<std::size_t>(record->numParams))
        throw std::runtime_error(path + ": the preset's parameter count does not fit this preamp");
    for (std::size_t i = 0; i < preset.params.size(); ++i) {
        float value = preset.params[i];
        if (!std::isfinite(value) || value < 0.0f || value > 1.0f)
            throw std::runtime_error(path + ": a parameter value out of range");
        record->setParameter(record, static_cast<VstInt32>(i), value);
    }
}

bool LooksLikeState(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& defaults) {
    if (bytes.size() != defaults.size() || bytes.size() < 4 || bytes.size() % 4 != 0) return false;
    if (std::memcmp(bytes.data(), defaults.data(), 4) != 0) return false;
    for (std::size_t at = 0; at < bytes.size(); at += 4) {
        float value;
        std::memcpy(&value, bytes.data() + at, 4);
        if (!std::isfinite(value)) return false;
    }
    return true;
}

void RestoreSaved(EffectHost& effect, const StateStore& store, std::vector<std::string>& messages) {
    auto saved = store.Load();
    if (!saved) return;
    if (LooksLikeState(*saved, effect.State()) && effect.SetState(*saved)) {
        // The preset's name and changed mark, as the editor showed them.
        if (auto note = store.LoadNote(); note && LooksLikeState(note->reference, *saved)) effect.SetNote(*note);
        return;
    }
    try {
        std::string aside = store.SetAside();
        messages.push_back("the saved state " + store.Path() + " is corrupt: moved to " + aside +
                           ", starting from the defaults");
    } catch (const std::runtime_error& error) {
        messages.push_back("the saved state " + store.Path() + " is corrupt and stays where it is (" + error.what() +
                           "): starting from the defaults");
    }
}

}  // namespace standalone
