/*
 * Turns the --cabinet argument into a CabinetSetting and puts it on a plug-in instance.
 * ChooseCabinet settles whether the argument is a name or a file, finds the Cabinet parameter and
 * searches for the value that displays the wanted name; for a file it also encodes a record.
 * ApplyCabinet puts that record into the plug-in's chunk and then sets the parameter, and because
 * it needs nothing but the setting, it can repeat the choice on further instances. DescribeCabinet
 * goes the other way and reads the choice back.
 */
#include "programs/render/cabinet_choice.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "effect/cabinet/cabinet_record.h"
#include "effect/cabinet/user_impulse.h"
#include "effect/controls.h"
#include "presets/preset_codec.h"
#include "programs/render/display_search.h"
#include "programs/render/failure.h"
#include "programs/render/text.h"

namespace render {

namespace {

// The search result is dereferenced directly, so kControls must contain a control with the cabinet
// slider.
const Control& CabinetControl() {
    return *std::find_if(kControls.begin(), kControls.end(),
                         [](const Control& c) { return c.slider == kCabinetSlider; });
}

// The Cabinet control's value texts: Off, the built-ins, and last the
// player's own.
std::vector<std::string> CabinetNames() {
    std::vector<std::string> names;
    // The table's name array can have null entries, which are skipped.
    for (const char* name : CabinetControl().names)
        if (name) names.emplace_back(name);
    return names;
}

// Relies on the player's own cabinet staying last in the control's names; NamesBuiltinCabinet and
// the error texts rely on it too.
std::string UserName() { return CabinetNames().back(); }

// Finds the parameter by its displayed name, trimmed and without regard to case, so no fixed index
// is assumed.
std::optional<VstInt32> FindCabinetParam(host::PluginInstance& plugin) {
    for (VstInt32 i = 0; i < plugin.Effect()->numParams; ++i)
        if (EqualNoCase(Trim(plugin.Text(effGetParamName, i, '\0')), CabinetControl().name)) return i;
    return std::nullopt;
}

// The normalised value of the Cabinet parameter that shows the name.
float ValueShowing(host::PluginInstance& plugin, VstInt32 index, const std::string& argument, const std::string& name) {
    DisplayMatch match(name, plugin.Text(effGetParamLabel, index, '\0'));
    std::optional<float> value = FindDisplayValue(plugin, index, match);
    if (!value) throw UsageError("--cabinet " + argument + ": the plug-in's Cabinet never shows " + name);
    return *value;
}

// Requires both the preamp's id and a chunk that begins with the same four bytes as a marked
// state. The size is checked first so that the comparison stays inside the chunk.
bool IsPreampChunk(host::PluginInstance& plugin, const std::vector<unsigned char>& chunk) {
    const presets::State marked = presets::MarkedState();
    return static_cast<std::uint32_t>(plugin.Effect()->uniqueID) == presets::kPreampId &&
           chunk.size() >= marked.size() && std::equal(marked.begin(), marked.begin() + 4, chunk.begin());
}

// The record after the state in a chunk of the preamp, if it holds one.
std::optional<cabinet::CabinetRecord> RecordIn(const std::vector<unsigned char>& chunk, std::size_t& used) {
    // A chunk no longer than the state has nothing after it. On success used is the record's
    // length, which ApplyCabinet needs to cut it out.
    if (chunk.size() <= presets::kStateBytes) return std::nullopt;
    cabinet::CabinetRecord record;
    std::string reason;
    if (cabinet::ReadCabinetRecord(chunk.data() + presets::kStateBytes, chunk.size() - presets::kStateBytes, record,
                                   used, reason) != cabinet::RecordRead::kOk)
        return std::nullopt;
    return record;
}

// A refusal of the file, before anything of it is used.
std::shared_ptr<const cabinet::UserImpulse> ReadImpulse(const std::string& argument) {
    const std::string lead = "--cabinet " + argument + ": ";
    std::error_code error;
    const auto status = std::filesystem::status(argument, error);
    if (!std::filesystem::exists(status)) {
        std::string names;
        // The player's own entry is left out of the list because it cannot be chosen by name.
        for (const std::string& name : CabinetNames())
            if (name != UserName()) names += (names.empty() ? "" : ", ") + name;
        throw FileRefused(lead + "no such file, nor a built-in cabinet (" + names + ")");
    }
    if (std::filesystem::is_directory(status)) throw FileRefused(lead + "a folder, not an impulse-response file");
    std::string reason;
    std::shared_ptr<const cabinet::UserImpulse> ir = cabinet::LoadUserImpulse(argument, reason);
    if (!ir) throw FileRefused(lead + reason);
    return ir;
}

}  // namespace

bool NamesBuiltinCabinet(const std::string& argument) {
    const std::vector<std::string> names = CabinetNames();
    // Stops before the last name, so an argument equal to the player's own entry is taken as a
    // file name. A built-in name wins over a file: "off" means Off even if a file called off
    // exists.
    return std::any_of(names.begin(), names.end() - 1,
                       [&](const std::string& name) { return EqualNoCase(Trim(argument), name); });
}

CabinetSetting ChooseCabinet(host::PluginInstance& plugin, const std::string& argument,
                             std::vector<std::string>& notes) {
    CabinetSetting cabinet;
    const bool named = NamesBuiltinCabinet(argument);
    // A file is read before the plug-in is asked anything, so a refused one is
    // what the user hears about first.
    std::shared_ptr<const cabinet::UserImpulse> ir = named ? nullptr : ReadImpulse(argument);
    std::optional<VstInt32> index = FindCabinetParam(plugin);
    if (!index) throw UsageError("--cabinet " + argument + ": the plug-in has no Cabinet parameter");
    cabinet.index = *index;
    if (named) {
        const std::vector<std::string> names = CabinetNames();
        // Cannot miss, since named is true. It picks up the table's spelling, so " off " is shown
        // as "Off".
        cabinet.shown = *std::find_if(names.begin(), names.end(),
                                      [&](const std::string& name) { return EqualNoCase(Trim(argument), name); });
        cabinet.value = ValueShowing(plugin, cabinet.index, argument, cabinet.shown);
    } else {
        // A file travels inside the preamp's chunk, so another plug-in is refused here even if it
        // has a parameter called Cabinet.
        if (!IsPreampChunk(plugin, plugin.GetChunk(true)))
            throw UsageError("--cabinet " + argument + ": the plug-in takes no impulse-response file");
        for (const std::string& note : ir->notes) notes.push_back("--cabinet " + argument + ": note: " + note);
        cabinet.shown = ir->name;
        cabinet.value = ValueShowing(plugin, cabinet.index, argument, UserName());
        cabinet.record = cabinet::EncodeCabinetRecord({ir});
    }
    ApplyCabinet(plugin, cabinet);
    return cabinet;
}

void ApplyCabinet(host::PluginInstance& plugin, const CabinetSetting& cabinet) {
    // A built-in has no record, so its chunk is left alone and just the parameter is set.
    if (!cabinet.record.empty()) {
        std::vector<unsigned char> chunk = plugin.GetChunk(true);
        if (chunk.size() < presets::kStateBytes) throw Failure("the plug-in's chunk holds no state of the preamp");
        const auto state = chunk.begin() + static_cast<std::ptrdiff_t>(presets::kStateBytes);
        std::size_t used = 0;
        // Removes an earlier impulse response so the new one takes its place. Anything behind the
        // old record is kept: state, 100 bytes of record and 20 more bytes become state, new
        // record and the same 20 bytes.
        if (RecordIn(chunk, used)) chunk.erase(state, state + static_cast<std::ptrdiff_t>(used));
        // The position is worked out again because erase invalidates the iterator named state.
        chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(presets::kStateBytes), cabinet.record.begin(),
                     cabinet.record.end());
        plugin.SetChunk(chunk, true);
        // Reads the chunk back, since that is how a record the plug-in ignored is noticed.
        std::optional<cabinet::CabinetRecord> taken = RecordIn(plugin.GetChunk(true), used);
        if (!taken || !taken->user) throw Failure("the plug-in did not take the impulse response " + cabinet.shown);
    }
    // Comes after SetChunk because the chunk's state was taken before this change and could bring
    // the old cabinet back.
    plugin.SetParameter(cabinet.index, cabinet.value);
}

std::string DescribeCabinet(host::PluginInstance& plugin) {
    std::optional<VstInt32> index = FindCabinetParam(plugin);
    if (!index) return {};
    std::string shown = Trim(plugin.Text(effGetParamDisplay, *index, '\0'));
    // Built-ins and Off need no more than the displayed text; the chunk is fetched just for the
    // player's own.
    if (!EqualNoCase(shown, UserName())) return shown;
    std::size_t used = 0;
    std::optional<cabinet::CabinetRecord> record = RecordIn(plugin.GetChunk(true), used);
    // A record without an impulse response reads the same as no record at all.
    return shown + (record && record->user ? " (" + record->user->name + ")" : " (no impulse response loaded)");
}

}  // namespace render
