#include "platform/os/os.h"
#include "runtime/description.h"
#include "runtime/paths.h"

namespace {

constexpr char kNoDataFiles[] = "(No Data Files)";

// The plain files of a folder, by bare name, in listing order; dot entries
// and folders are left out.
std::vector<std::string> FileList(const std::string& folder) {
    std::vector<std::string> entries, names;
    os::ListDirectory(folder, entries);
    for (const std::string& entry : entries) {
        if (entry.empty() || entry[0] == '.') continue;
        if (os::FileStatus(folder + entry) == os::EntryKind::File) names.push_back(entry);
    }
    if (names.empty()) names.emplace_back(kNoDataFiles);
    return names;
}

}  // namespace

std::int32_t CZandrelDescription::DeclareSlider(std::int32_t slot, double* mirror, double default_value,
                                                double min_value, double max_value, double step,
                                                const std::string& path, const std::string& label,
                                                const std::string& name) {
    slot &= kSliderSlots - 1;
    slider_values[static_cast<std::size_t>(slot)] = default_value;
    SliderRecord record;
    record.slot = slot;
    record.mirror = mirror;
    record.default_value = default_value;
    record.min_value = min_value;
    record.max_value = max_value;
    record.step = step;
    record.path = path;
    record.label = label;
    record.name = name;
    sliders.push_back(std::move(record));
    SliderRecord& added = sliders.back();
    if (!added.scanned) {
        added.scanned = true;
        if (!added.path.empty()) {
            added.names = FileList(ModuleRelativePath(added.path));
            added.default_value = 0.0;
            added.min_value = 0.0;
            added.max_value = static_cast<double>(added.names.size()) - 1.0;
            added.step = 0.5;
        }
    }
    return static_cast<std::int32_t>(sliders.size()) - 1;
}

void CZandrelDescription::AppendSliderName(const std::string& text) {
    if (!sliders.empty()) sliders.back().names.push_back(text);
}

void CZandrelDescription::SetSliderOffName(const std::string& text) {
    if (!sliders.empty()) sliders.back().off_name = text;
}
