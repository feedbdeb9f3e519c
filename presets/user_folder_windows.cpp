// %APPDATA%\Brumhold\Presets and %APPDATA%\Brumhold\Cabinets, read as wide
// text so any user name works.
#include <cwchar>
#include <cstdlib>

#include "presets/user_folder.h"

namespace presets {

namespace {

std::filesystem::path DataFolder() {
    const wchar_t* data = _wgetenv(L"APPDATA");
    if (!data || data[0] == L'\0') return {};
    return std::filesystem::path(data) / L"Brumhold";
}

}  // namespace

std::filesystem::path SystemUserFolder() {
    const std::filesystem::path data = DataFolder();
    return data.empty() ? data : data / L"Presets";
}

std::filesystem::path SystemCabinetFolder() {
    const std::filesystem::path data = DataFolder();
    return data.empty() ? data : data / L"Cabinets";
}

}  // namespace presets
