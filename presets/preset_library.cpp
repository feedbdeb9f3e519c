#include "presets/preset_library.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "effect/cabinet/cabinet_record.h"
#include "presets/factory_embedded.h"
#include "presets/user_folder.h"

namespace presets {

namespace {

// Far above a program file's 320 bytes, and room for the largest cabinet.
constexpr std::uintmax_t kMaxFileBytes = (1 << 16) + cabinet::kRecordLargestSize;

std::string Utf8(const std::filesystem::path& p) {
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path FromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Folded(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsPresetFile(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_regular_file(ec)) return false;
    return Folded(Utf8(entry.path().extension())) == ".fxp";
}

bool ReadBytes(const std::filesystem::path& file, std::vector<unsigned char>& bytes, std::string& problem) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        problem = "cannot be read";
        return false;
    }
    if (size > kMaxFileBytes) {
        problem = "far too large for a preset";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "cannot be read";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        problem = "cannot be read";
        return false;
    }
    return true;
}

}  // namespace

const std::vector<Program>& Factory() {
    static const std::vector<Program> library = [] {
        std::vector<Program> out;
        for (std::size_t i = 0; i < kEmbeddedFactoryCount; ++i) {
            const EmbeddedFile& f = kEmbeddedFactory[i];
            Program program;
            std::string problem;
            // The build refuses a factory file that does not decode; this
            // only keeps a broken build from listing half a preset.
            if (DecodeProgram(std::vector<unsigned char>(f.bytes, f.bytes + f.size), program, problem) ==
                DecodeResult::kOk)
                out.push_back(program);
        }
        return out;
    }();
    return library;
}

std::filesystem::path UserFolder() { return SystemUserFolder(); }

std::vector<UserEntry> ListUser(const std::filesystem::path& folder) {
    std::vector<UserEntry> out;
    if (folder.empty()) return out;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!IsPresetFile(*it)) continue;
        UserEntry entry;
        entry.file = it->path();
        entry.name = Utf8(it->path().stem());
        std::vector<unsigned char> bytes;
        std::string problem;
        if (ReadBytes(entry.file, bytes, problem)) {
            Program program;
            if (DecodeProgram(bytes, program, problem) == DecodeResult::kOk) {
                entry.usable = true;
                entry.program.state = program.state;
                entry.program.cabinet = std::move(program.cabinet);
            }
        }
        entry.problem = problem;
        entry.program.name = entry.name;
        out.push_back(std::move(entry));
    }
    std::sort(out.begin(), out.end(), [](const UserEntry& a, const UserEntry& b) {
        const std::string fa = Folded(a.name), fb = Folded(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    return out;
}

bool ValidUserName(const std::string& name, std::string& why) {
    if (name.empty()) {
        why = "the name is empty";
        return false;
    }
    if (name.size() > kNameChars) {
        why = "the name is longer than 27 characters";
        return false;
    }
    bool only_dots_and_spaces = true;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
            why = "the name holds a character no file name may hold";
            return false;
        }
        if (c != '.' && c != ' ') only_dots_and_spaces = false;
    }
    if (only_dots_and_spaces || name.front() == ' ' || name.back() == ' ' || name.back() == '.') {
        why = "the name must not begin with a space or end with a space or a dot";
        return false;
    }
    why.clear();
    return true;
}

std::string FreeUserName(const std::filesystem::path& folder) {
    const std::vector<UserEntry> taken = ListUser(folder);
    for (int n = 1;; ++n) {
        const std::string name = "User " + std::to_string(n);
        const bool used = std::any_of(taken.begin(), taken.end(),
                                      [&](const UserEntry& e) { return Folded(e.name) == Folded(name); });
        if (!used) return name;
    }
}

bool SaveUser(const std::string& name, const State& state, std::string& error, const std::filesystem::path& folder) {
    return SaveUser(name, state, {}, error, folder);
}

bool SaveUser(const std::string& name, const State& state, const std::vector<unsigned char>& cabinet,
              std::string& error, const std::filesystem::path& folder) {
    std::string why;
    if (!ValidUserName(name, why)) {
        error = "cannot save \"" + name + "\": " + why;
        return false;
    }
    for (const Program& p : Factory())
        if (Folded(p.name) == Folded(name)) {
            error = "cannot save \"" + name + "\": a factory preset has that name";
            return false;
        }
    if (folder.empty()) {
        error = "cannot save \"" + name + "\": the system names no folder for user presets";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A preset of the same name in another case is the same preset on a
    // system that ignores case: replace that file, keep one.
    std::filesystem::path target = folder / FromUtf8(name + ".fxp");
    for (const UserEntry& e : ListUser(folder))
        if (Folded(e.name) == Folded(name)) target = e.file;
    const std::filesystem::path temporary = folder / FromUtf8("." + name + ".fxp.part");
    const std::vector<unsigned char> bytes = EncodeProgram(Program{name, state, cabinet});
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            const std::string reason = std::error_code(errno ? errno : EIO, std::generic_category()).message();
            std::filesystem::remove(temporary, ec);
            error = "cannot write " + Utf8(target) + ": " + reason;
            return false;
        }
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        const std::string reason = ec.message();
        std::filesystem::remove(temporary, ec);
        error = "cannot write " + Utf8(target) + ": " + reason;
        return false;
    }
    error.clear();
    return true;
}

bool UserExists(const std::string& name, const std::filesystem::path& folder) {
    const std::vector<UserEntry> entries = ListUser(folder);
    return std::any_of(entries.begin(), entries.end(), [&](const UserEntry& e) { return Folded(e.name) == Folded(name); });
}

std::string ShortenFolder(const std::string& message, const std::filesystem::path& folder) {
    const std::string full = Utf8(folder);
    std::vector<std::string> parts;
    for (const std::filesystem::path& part : folder.relative_path()) parts.push_back(Utf8(part));
    if (full.empty() || parts.size() <= 2) return message;
    const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
    const std::string shown = "..." + separator + parts[parts.size() - 2] + separator + parts.back();
    std::string out = message;
    for (std::size_t at = out.find(full); at != std::string::npos; at = out.find(full, at + shown.size()))
        out.replace(at, full.size(), shown);
    return out;
}

std::optional<Program> FindByName(const std::string& name, const std::filesystem::path& folder) {
    const std::string wanted = Folded(name);
    for (const Program& p : Factory())
        if (Folded(p.name) == wanted) return p;
    for (const UserEntry& e : ListUser(folder))
        if (e.usable && Folded(e.name) == wanted) return e.program;
    return std::nullopt;
}

bool ReadProgramFile(const std::filesystem::path& file, Program& program, std::string& error) {
    std::vector<unsigned char> bytes;
    std::string problem;
    if (ReadBytes(file, bytes, problem) && DecodeProgram(bytes, program, problem) == DecodeResult::kOk) return true;
    error = Utf8(file) + ": " + problem;
    return false;
}

}  // namespace presets
