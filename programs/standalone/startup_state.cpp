#include "programs/standalone/startup_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "effect/cabinet/cabinet_record.h"
#include "effect/controls.h"
#include "effect/state_slots.h"
#include "programs/render/failure.h"
#include "programs/render/preset_names.h"

namespace standalone {

StartupPreset ReadPreset(EffectHost& effect, const std::string& path) {
    StartupPreset preset;
    preset.named = !render::NamesPresetFile(path);
    try {
        preset.file = preset.named ? render::NamedPreset(path) : render::ReadPresetFile(path);
    } catch (const render::Failure& failure) {
        throw std::runtime_error(failure.what());
    }
    const render::PresetFile& file = preset.file;
    AEffect* record = effect.Effect();
    if (file.kind != render::PresetFile::Kind::Program)
        throw std::runtime_error(path + ": a bank, not a program (.fxp)");
    if (file.fxID != record->uniqueID) throw std::runtime_error(path + ": a preset for another plug-in");
    if (file.opaque) {
        if (!LooksLikeState(file.chunk, effect.State()))
            throw std::runtime_error(path + ": the preset's state does not fit this preamp");
        return preset;
    }
    if (file.params.size() != static_cast<std::size_t>(record->numParams))
        throw std::runtime_error(path + ": the preset's parameter count does not fit this preamp");
    for (float value : file.params)
        if (!std::isfinite(value) || value < 0.0f || value > 1.0f)
            throw std::runtime_error(path + ": a parameter value out of range");
    return preset;
}

void ApplyPreset(EffectHost& effect, const StartupPreset& preset) {
    const render::PresetFile& file = preset.file;
    if (file.opaque) {
        presets::State loaded{}, current{};
        const std::vector<unsigned char> now = effect.State();
        const bool fits = file.chunk.size() >= loaded.size() && now.size() >= current.size();
        std::vector<unsigned char> state;
        if (fits) {
            std::copy_n(file.chunk.begin(), loaded.size(), loaded.begin());
            std::copy_n(now.begin(), current.size(), current.begin());
            // A preset with a cabinet record of its own sets the cabinet, its
            // IR and its controls; one without keeps both as they are.
            const bool carriesCabinet = HoldsCabinetRecord(file.chunk);
            presets::State kept = state_slots::PresetOverRig(loaded, current);
            if (carriesCabinet)
                for (const Control& c : kControls)
                    if (c.cabinet) presets::SetStateSlot(kept, c.slider, presets::StateSlot(loaded, c.slider));
            const std::vector<unsigned char>& tail = carriesCabinet ? file.chunk : now;
            state.assign(kept.begin(), kept.end());
            state.insert(state.end(), tail.begin() + static_cast<std::ptrdiff_t>(kept.size()), tail.end());
        }
        if (!fits || !effect.SetState(state)) throw std::runtime_error("the preset's state does not fit this preamp");
        if (preset.named) {  // the program takes the preset's name, as in the editor
            std::string name = file.name.substr(0, kVstMaxProgNameLen - 1);
            effect.Dispatch(effSetProgramName, 0, 0, name.data());
        }
        return;
    }
    AEffect* record = effect.Effect();
    for (std::size_t i = 0; i < file.params.size(); ++i)
        if (i >= kControls.size() || !KeptByPresets(kControls[i]))
            record->setParameter(record, static_cast<VstInt32>(i), file.params[i]);
}

bool HoldsCabinetRecord(const std::vector<unsigned char>& state) {
    if (state.size() <= presets::kStateBytes) return false;
    cabinet::CabinetRecord record;
    std::size_t used = 0;
    std::string reason;
    return cabinet::ReadCabinetRecord(state.data() + presets::kStateBytes, state.size() - presets::kStateBytes, record,
                                      used, reason) == cabinet::RecordRead::kOk &&
           used == state.size() - presets::kStateBytes;
}

bool LooksLikeState(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& defaults) {
    constexpr std::size_t kHead = presets::kStateBytes;
    if (bytes.size() < kHead || defaults.size() < kHead) return false;
    if (bytes.size() > kHead && !HoldsCabinetRecord(bytes)) return false;
    if (std::memcmp(bytes.data(), defaults.data(), 4) != 0) return false;
    for (std::size_t at = 0; at < kHead; at += 4) {
        float value;
        std::memcpy(&value, bytes.data() + at, 4);
        if (!std::isfinite(value)) return false;
    }
    return true;
}

void RestoreSaved(EffectHost& effect, const StateStore& store, std::vector<std::string>& messages, bool withNote) {
    auto saved = store.Load();
    if (!saved) return;
    if (LooksLikeState(*saved, effect.State()) && effect.SetState(*saved)) {
        // The preset's name and changed mark, as the editor showed them.
        if (auto note = withNote ? store.LoadNote() : std::nullopt; note && LooksLikeState(note->reference, *saved))
            effect.SetNote(*note);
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
