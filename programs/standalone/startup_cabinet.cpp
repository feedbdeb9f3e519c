/*
 * Resolves the --cabinet argument in two steps, so that a bad file is refused before the program
 * joins the server. ReadCabinet only reads and checks, returning a choice and perhaps an impulse;
 * ApplyCabinet puts both into the effect, after the saved state and the preset, which would
 * otherwise override them.
 */
#include "programs/standalone/startup_cabinet.h"

#include <algorithm>
#include <filesystem>

#include "effect/controls.h"
#include "effect/zandrel_effect.h"
#include "programs/render/text.h"

namespace standalone {

namespace {

// The Cabinet control's place in the host's list.
VstInt32 CabinetIndex() {
    // The table must hold an entry for kCabinetSlider, since callers use the result as a subscript
    // unchecked. The same number serves as the parameter index.
    auto at =
        std::find_if(kControls.begin(), kControls.end(), [](const Control& c) { return c.slider == kCabinetSlider; });
    return static_cast<VstInt32>(at - kControls.begin());
}

// The names of the choices before User, in order.
std::vector<std::string> BuiltinNames() {
    std::vector<std::string> names;
    // Stops before User; each position doubles as the choice value ReadCabinet returns.
    for (const char* name : kControls[static_cast<std::size_t>(CabinetIndex())].names)
        if (name && names.size() < static_cast<std::size_t>(cabinet::kUserChoice)) names.emplace_back(name);
    return names;
}

}  // namespace

StartupCabinet ReadCabinet(const std::string& argument, std::vector<std::string>& notes) {
    const std::vector<std::string> names = BuiltinNames();
    // Built-in names win over files, so a file called "Off" has to be given as "./Off".
    for (std::size_t i = 0; i < names.size(); ++i)
        if (render::EqualNoCase(render::Trim(argument), names[i])) return {static_cast<int>(i), nullptr};
    const std::string lead = "--cabinet " + argument + ": ";
    std::error_code error;
    // The error_code form does not throw, so a failed lookup ends in CabinetRefused and exit
    // status 2.
    const auto status = std::filesystem::status(argument, error);
    if (!std::filesystem::exists(status)) {
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
        throw CabinetRefused(lead + "no such file, nor a built-in cabinet (" + list + ")");
    }
    if (std::filesystem::is_directory(status)) throw CabinetRefused(lead + "a folder, not an impulse-response file");
    std::string reason;
    StartupCabinet cabinet{cabinet::kUserChoice, cabinet::LoadUserImpulse(argument, reason)};
    if (!cabinet.user) throw CabinetRefused(lead + reason);
    for (const std::string& note : cabinet.user->notes) notes.push_back(lead + "note: " + note);
    return cabinet;
}

void ApplyCabinet(EffectHost& effect, const StartupCabinet& cabinet) {
    // The impulse goes in before the control selects User; a built-in choice leaves the present
    // one alone.
    if (cabinet.user) effect.Preamp().effect()->cabinet_stage.SetUserImpulse(cabinet.user);
    const Control& control = kControls[static_cast<std::size_t>(CabinetIndex())];
    AEffect* record = effect.Effect();
    const double normalised = (cabinet.choice - control.minimum) / (control.maximum - control.minimum);
    record->setParameter(record, CabinetIndex(), static_cast<float>(normalised));
}

}  // namespace standalone
