/*
 * Judges a preset against the plug-in in two steps. CheckStateChunk throws on a chunk that cannot
 * be this plug-in's state, using the plug-in's own chunk to learn whether the state marker applies
 * at all; PresetWarnings collects lines about odd values instead. The second reads the parameters
 * from the instance, so the preset has to be applied before it is called.
 */
#include "programs/render/preset_checks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "effect/cabinet/cabinet_record.h"
#include "presets/preset_codec.h"
#include "programs/render/failure.h"
#include "programs/render/text.h"

namespace render {

namespace {

constexpr float kStateMarker = -1000.0f;
constexpr double kRangeSlack = 1e-6;  // float rounding of values at the ends of a range

// The highest byte is taken first, from at + 3 down: 00 00 7A C4 gives 0xC47A0000, which is
// -1000.0. The caller makes sure four bytes are there.
float LittleEndianFloat(const std::vector<unsigned char>& bytes, std::size_t at) {
    std::uint32_t bits = 0;
    for (std::size_t i = 4; i-- > 0;) bits = (bits << 8) | bytes[at + i];
    return std::bit_cast<float>(bits);
}

bool BeginsWithMarker(const std::vector<unsigned char>& chunk) {
    // An exact comparison works because -1000.0 has an exact float form.
    return chunk.size() >= 4 && LittleEndianFloat(chunk, 0) == kStateMarker;
}

bool ProgramChunk(const PresetFile& preset) { return preset.kind == PresetFile::Kind::Program; }

}  // namespace

void CheckStateChunk(host::PluginInstance& plugin, const PresetFile& preset) {
    // A plug-in whose own chunk lacks the marker keeps its state some other way, so its presets
    // pass unchecked.
    if (!preset.opaque || !BeginsWithMarker(plugin.GetChunk(ProgramChunk(preset)))) return;
    if (!BeginsWithMarker(preset.chunk)) {
        throw Failure(
            "the preset's chunk is no state of this plug-in (it lacks the state marker -1000.0 at its start); the file "
            "is damaged or was made by another plug-in");
    }
    // A cabinet after the state is used whole or not at all.
    if (preset.chunk.size() > presets::kStateBytes) {
        cabinet::CabinetRecord record;
        std::size_t used = 0;
        std::string reason;
        const auto read = cabinet::ReadCabinetRecord(preset.chunk.data() + presets::kStateBytes,
                                                     preset.chunk.size() - presets::kStateBytes, record, used, reason);
        if (read == cabinet::RecordRead::kDamaged) throw Failure("the preset's cabinet is damaged: " + reason);
        // The record has to fill the rest exactly; bytes left over after it are refused like a
        // missing record.
        if (read == cabinet::RecordRead::kAbsent || used != preset.chunk.size() - presets::kStateBytes)
            throw Failure("the preset's chunk is longer than a state of this plug-in and holds no cabinet after it");
    }
}

std::vector<std::string> PresetWarnings(host::PluginInstance& plugin, const PresetFile& preset) {
    std::vector<std::string> warnings;
    for (VstInt32 i = 0; i < plugin.Effect()->numParams; ++i) {
        double value = plugin.GetParameter(i);
        // A NaN fails both comparisons and so is reported too; 1.0000001 passes as rounding.
        if (value >= -kRangeSlack && value <= 1.0 + kRangeSlack) continue;
        char normalised[32];
        std::snprintf(normalised, sizeof normalised, "%g", value);
        std::string label = Trim(plugin.Text(effGetParamLabel, i, '\0'));
        warnings.push_back("warning: " + Trim(plugin.Text(effGetParamName, i, '\0')) + " is outside its range: " +
                           Trim(plugin.Text(effGetParamDisplay, i, '\0')) + (label.empty() ? "" : " " + label) +
                           " (normalised " + normalised + ", beyond 0..1); kept as it is");
    }
    if (preset.opaque && BeginsWithMarker(preset.chunk)) {
        std::size_t bad = 0;
        const std::size_t state = std::min(preset.chunk.size(), presets::kStateBytes);  // a cabinet record follows
        // Starts past the marker; a tail shorter than four bytes is not read.
        for (std::size_t at = 4; at + 4 <= state; at += 4)
            bad += std::isfinite(LittleEndianFloat(preset.chunk, at)) ? 0 : 1;
        if (bad > 0) {
            warnings.push_back("warning: " + std::to_string(bad) + (bad == 1 ? " value" : " values") +
                               " in the chunk " + (bad == 1 ? "is" : "are") +
                               " no finite number; the plug-in keeps its own setting there");
        }
    }
    return warnings;
}

}  // namespace render
