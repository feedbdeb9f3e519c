/*
 * Brings the effect to its starting settings from up to two sources, the bytes a StateStore holds
 * and a preset file. ReadPreset only reads and checks, and ApplyPreset is the step that changes
 * the effect. ApplyPreset takes the rig from whatever state the effect has at that moment, so
 * RestoreSaved has to run before it if the rig is to come from the saved state. An unusable preset
 * is thrown as std::runtime_error, while a saved state that is not accepted becomes a line in
 * messages and an attempt to move its file aside.
 */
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
#include "plugin/session/saved_state.h"

namespace standalone {

// The checks go from the general to the particular: program or bank, which plug-in, then the
// contents. An opaque preset is judged by its chunk, any other by the number and the values of its
// parameters.
StartupPreset ReadPreset(EffectHost& effect, const std::string& path) {
    StartupPreset preset;
    preset.named = !render::NamesPresetFile(path);
    try {
        preset.file = preset.named ? render::NamedPreset(path) : render::ReadPresetFile(path);
    } catch (const render::Failure& failure) {
        // Callers then have one exception type to catch, whether reading the file or a check below
        // failed.
        throw std::runtime_error(failure.what());
    }
    const render::PresetFile& file = preset.file;
    AEffect* record = effect.Effect();
    if (file.kind != render::PresetFile::Kind::Program)
        throw std::runtime_error(path + ": a bank, not a program (.fxp)");
    if (file.fxID != record->uniqueID) throw std::runtime_error(path + ": a preset for another plug-in");
    if (file.opaque) {
        // The effect's present state lends only its size and its first four bytes to this
        // comparison, so its settings do not matter here.
        if (!LooksLikeState(file.chunk, effect.State()))
            throw std::runtime_error(path + ": the preset's state does not fit this preamp");
        return preset;
    }
    // With equal counts, entry i of the file is parameter i of the effect, which ApplyPreset
    // relies on when it passes the index on unchecked.
    if (file.params.size() != static_cast<std::size_t>(record->numParams))
        throw std::runtime_error(path + ": the preset's parameter count does not fit this preamp");
    // NaN would pass both range comparisons, since each is false for it, so the finite test is
    // needed as well.
    for (float value : file.params)
        if (!std::isfinite(value) || value < 0.0f || value > 1.0f)
            throw std::runtime_error(path + ": a parameter value out of range");
    return preset;
}

void ApplyPreset(EffectHost& effect, const StartupPreset& preset) {
    const render::PresetFile& file = preset.file;
    if (file.opaque) {
        // A preset that carries its cabinet (a record after its state) sets
        // it; one that does not keeps the cabinet, and its user IR goes
        // with the state restored.
        presets::State loaded{}, current{};
        const std::vector<unsigned char> now = effect.State();
        // Both lengths are tested before the copies below, which take a full State from each
        // buffer.
        const bool fits = file.chunk.size() >= loaded.size() && now.size() >= current.size();
        std::vector<unsigned char> state;
        if (fits) {
            // Even one byte beyond the fixed-size state counts as a cabinet carried by the preset.
            const bool carries = file.chunk.size() > loaded.size();
            std::copy(file.chunk.begin(), file.chunk.begin() + loaded.size(), loaded.begin());
            std::copy(now.begin(), now.begin() + current.size(), current.begin());
            loaded = state_slots::PresetOverRig(loaded, current, carries);
            state.assign(loaded.begin(), loaded.end());
            // In either buffer the cabinet begins right after the state, so one offset serves
            // both. When the current state has nothing there, the range is empty and nothing is
            // appended.
            const std::vector<unsigned char>& cabinet = carries ? file.chunk : now;
            state.insert(state.end(), cabinet.begin() + loaded.size(), cabinet.end());
        }
        // When the sizes did not fit, state is still empty, and the short circuit keeps it from
        // reaching SetState.
        if (!fits || !effect.SetState(state)) throw std::runtime_error("the preset's state does not fit this preamp");
        if (preset.named) {  // the program takes the preset's name, as in the editor
            // A copy, because the dispatcher is given a pointer to non-const characters, cut so
            // that the name and its terminator fit in kVstMaxProgNameLen bytes.
            std::string name = file.name.substr(0, kVstMaxProgNameLen - 1);
            effect.Dispatch(effSetProgramName, 0, 0, name.data());
        }
        return;
    }
    AEffect* record = effect.Effect();
    // Controls that presets keep are skipped and stay as they are. The bound is tested first
    // because a parameter beyond kControls has no entry to look up; such a parameter is set.
    for (std::size_t i = 0; i < file.params.size(); ++i)
        if (i >= kControls.size() || !KeptByPresets(kControls[i]))
            record->setParameter(record, static_cast<VstInt32>(i), file.params[i]);
}

bool LooksLikeState(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& defaults) {
    // The chunk; a cabinet record after it is the effect's to check.
    constexpr std::size_t chunk = saved_state::kChunkSize;
    // The comparison and the loop below read without further bounds checks, so both sizes are
    // settled first.
    if (bytes.size() < chunk || defaults.size() < chunk) return false;
    if (std::memcmp(bytes.data(), defaults.data(), 4) != 0) return false;
    // Reads the chunk as four-byte floats, the marker included. The bytes go through memcpy
    // because a byte buffer need not be aligned for a float. Only finiteness is tested, not the
    // range of each value.
    for (std::size_t at = 0; at < chunk; at += 4) {
        float value;
        std::memcpy(&value, bytes.data() + at, 4);
        if (!std::isfinite(value)) return false;
    }
    return true;
}

// Takes one of three ways: no saved state changes nothing, an accepted one is restored with its
// note, and a refused one is moved aside. A file too large to load arrives from Load as a single
// byte, fails LooksLikeState and so goes the third way.
void RestoreSaved(EffectHost& effect, const StateStore& store, std::vector<std::string>& messages, bool withNote) {
    auto saved = store.Load();
    if (!saved) return;
    if (LooksLikeState(*saved, effect.State()) && effect.SetState(*saved)) {
        // A damaged cabinet is refused whole, the settings restored without
        // it; the file is set aside so the player's IR is not lost.
        cabinet::CabinetRecord record;
        std::size_t used = 0;
        std::string reason;
        // LooksLikeState has already proved at least kChunkSize bytes, so the subtraction cannot
        // wrap. Only a damaged record leads to a message; other results pass silently.
        if (cabinet::ReadCabinetRecord(saved->data() + saved_state::kChunkSize, saved->size() - saved_state::kChunkSize,
                                       record, used, reason) == cabinet::RecordRead::kDamaged) {
            try {
                // SetAside runs while the text is being built. If it throws, nothing has been
                // added yet, so the handler's message is the only one.
                messages.push_back("the saved state " + store.Path() + " holds a damaged cabinet (" + reason +
                                   "): moved to " + store.SetAside() + ", its settings restored without it");
            } catch (const std::runtime_error& error) {
                messages.push_back("the saved state " + store.Path() + " holds a damaged cabinet (" + reason + "; " +
                                   error.what() + "): its settings restored without it");
            }
        }
        // The preset's name and changed mark, as the editor showed them.
        if (auto note = withNote ? store.LoadNote() : std::nullopt; note && LooksLikeState(note->reference, *saved))
            effect.SetNote(*note);
        return;
    }
    // Reached when the bytes fail the check or the effect refuses them.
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
