// %APPDATA%\Brumhold\Presets, read as wide text so any user name works.
#include <cwchar>
#include <cstdlib>

#include "presets/user_folder.h"

namespace presets {

std::filesystem::path SystemUserFolder() {
    const wchar_t* data = _wgetenv(L"APPDATA");
    if (!data || data[0] == L'\0') return {};
    return std::filesystem::path(data) / L"Brumhold" / L"Presets";
}

}  // namespace presets
