/*
 * Lists a folder's impulse files by walking its entries, filtering them on a case-folded extension
 * and trying to load each one that remains. The load serves only to fill in the verdict and the
 * reason, and the result is sorted last.
 */
#include "effect/cabinet/cabinet_folder.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "effect/cabinet/user_impulse.h"

namespace cabinet {

namespace {

std::string Utf8(const std::filesystem::path& p) {
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

std::string Folded(std::string text) {
    // UTF-8 bytes above 0x7F are negative where char is signed, and tolower is undefined for those
    // without the cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool IsImpulseFileName(const std::filesystem::path& name) {
    const std::string extension = Folded(Utf8(name.extension()));
    return extension == ".wav" || extension == ".aif" || extension == ".aiff" || extension == ".aifc";
}

std::vector<FolderFile> ListImpulseFolder(const std::filesystem::path& folder) {
    std::vector<FolderFile> out;
    if (folder.empty()) return out;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so one unreadable entry is skipped without ending the walk.
        std::error_code file_ec;
        if (!it->is_regular_file(file_ec) || !IsImpulseFileName(it->path().filename())) continue;
        FolderFile file;
        file.name = Utf8(it->path().filename());
        file.path = Utf8(it->path());
        file.usable = LoadUserImpulse(file.path, file.problem) != nullptr;
        if (file.usable) file.problem.clear();
        out.push_back(std::move(file));
    }
    std::sort(out.begin(), out.end(), [](const FolderFile& a, const FolderFile& b) {
        const std::string fa = Folded(a.name), fb = Folded(b.name);
        // Names differing only in case, such as "A.wav" and "a.wav", fall back to byte order.
        return fa != fb ? fa < fb : a.name < b.name;
    });
    return out;
}

}  // namespace cabinet
