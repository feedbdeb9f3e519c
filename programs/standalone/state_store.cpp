/*
 * Decides where the effect's state is kept and moves it, with an optional preset note, to and from
 * disk. Both forms of Save go through WriteReplacing, which completes a temporary file before
 * renaming it over the target. Load leaves judging the bytes to its caller, and SetAside gets a
 * refused file out of the way. The note is expendable: it is written after the state, and LoadNote
 * answers a missing, oversized or malformed one with none instead of throwing.
 */
#include "programs/standalone/state_store.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

#include "plugin/session/saved_state.h"
#include "programs/standalone/jack_client.h"

namespace standalone {

namespace {

constexpr std::uintmax_t kMaxStateBytes = saved_state::kLargestState;

// Reads errno, so it must be called right after the call that failed, before another can overwrite
// the value.
std::runtime_error Error(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

std::string StatePath(const std::string& clientName) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    // Only an absolute path is accepted here; an unset, empty or relative one falls back to the
    // home folder.
    if (config && *config == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        // Without a usable HOME the path becomes relative to the working directory.
        base = std::filesystem::path(home && *home ? home : ".") / ".config";
    }
    if (clientName == kClientName) return (base / "brumhold" / "state.bin").string();
    std::string file = "state-";
    // Other characters become underscores, so the client name "a/b" gives state-a_b.bin and a
    // slash cannot add a folder. The cast is needed because isalnum is undefined for negative char
    // values.
    for (char c : clientName) file += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return (base / "brumhold" / (file + ".bin")).string();
}

std::optional<std::vector<unsigned char>> StateStore::Load() const {
    std::error_code error;
    if (!std::filesystem::exists(path_, error)) return std::nullopt;
    auto size = std::filesystem::file_size(path_, error);
    if (error) throw std::runtime_error("cannot read " + path_ + ": " + error.message());
    // One byte is a present but impossible state, so the caller treats the file as corrupt, not as
    // missing, and its contents are never read in.
    if (size > kMaxStateBytes) return std::vector<unsigned char>(1, 0);  // not a state: too large
    std::ifstream in(path_, std::ios::binary);
    if (!in) throw Error("cannot open", path_);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw Error("cannot read", path_);
    return bytes;
}

std::string StateStore::SetAside() const {
    std::string bad = path_ + ".bad";
    // The rename replaces an earlier .bad file, so only the latest one set aside is kept.
    if (std::rename(path_.c_str(), bad.c_str()) != 0) throw Error("cannot rename", path_);
    return bad;
}

namespace {

// The file written beside its target and renamed over it.
void WriteReplacing(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::filesystem::path target(path);
    std::error_code error;
    // The folder may not exist on the first save, and opening the temporary file would then fail.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    if (error) throw std::runtime_error("cannot make " + target.parent_path().string() + ": " + error.message());
    // The process id keeps two running instances from writing the same temporary file. Staying in
    // the target's folder keeps the rename within one file system.
    std::string temp = path + "." + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw Error("cannot write", temp);
    std::size_t done = 0;
    // write may accept fewer bytes than it was given: if it takes 4 of 10, the next pass starts at
    // offset 4. A call interrupted by a signal is simply repeated.
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // The error is built before close and unlink, which could change errno.
            auto failure = Error("cannot write", temp);
            ::close(fd);
            ::unlink(temp.c_str());
            throw failure;
        }
        done += static_cast<std::size_t>(wrote);
    }
    // The data is flushed before the rename, so the target's name is not moved to contents still
    // waiting to be written. close is checked too, since it can report a write error late.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        auto failure = Error("cannot write", temp);
        ::unlink(temp.c_str());
        throw failure;
    }
    // Until this succeeds the old file is untouched, so a failure at any earlier step keeps the
    // previous save.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        auto failure = Error("cannot replace", path);
        ::unlink(temp.c_str());
        throw failure;
    }
}

// A note's file: the tag, the name's length in one byte, the name, then the
// reference state to the end.
constexpr char kNoteTag[4] = {'B', 'H', 'P', 'N'};
// 65,536 bytes; LoadNote ignores a larger file without reading it.
constexpr std::uintmax_t kMaxNoteBytes = 1u << 16;

}  // namespace

void StateStore::Save(const std::vector<unsigned char>& bytes) const { WriteReplacing(path_, bytes); }

void StateStore::Save(const std::vector<unsigned char>& bytes, const PresetNote& note) const {
    std::vector<unsigned char> file(kNoteTag, kNoteTag + sizeof kNoteTag);
    std::size_t length = std::min<std::size_t>(note.name.size(), 255);  // no character cut in two
    // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back to where that
    // character starts. For a 256-byte name ending in a two-byte character, length goes from 255
    // to 254 and the whole character is dropped. Names of up to 255 bytes are left alone.
    while (length > 0 && length < note.name.size() && (static_cast<unsigned char>(note.name[length]) & 0xC0) == 0x80)
        --length;
    const std::string name = note.name.substr(0, length);
    file.push_back(static_cast<unsigned char>(name.size()));
    file.insert(file.end(), name.begin(), name.end());
    file.insert(file.end(), note.reference.begin(), note.reference.end());
    WriteReplacing(path_, bytes);  // the settings first: a note that cannot be written loses only the name
    WriteReplacing(NotePath(), file);
}

std::string StateStore::NotePath() const {
    std::filesystem::path note(path_);
    note.replace_extension(".preset");
    return note.string();
}

std::optional<PresetNote> StateStore::LoadNote() const {
    const std::string path = NotePath();
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // A missing note shows up here as an error from file_size, so it needs no test of its own.
    if (error || size > kMaxNoteBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size is tested before the tag is compared, as the comparison reads four bytes and the
    // length byte follows them.
    if (!in || bytes.size() < sizeof kNoteTag + 1 || !std::equal(kNoteTag, kNoteTag + sizeof kNoteTag, bytes.begin()))
        return std::nullopt;
    const std::size_t length = bytes[sizeof kNoteTag];
    const std::size_t start = sizeof kNoteTag + 1;
    // With the tag and length byte taking 5 bytes, a 3-byte name needs at least 8. A file of
    // exactly 8 gives an empty reference.
    if (bytes.size() < start + length) return std::nullopt;
    PresetNote note;
    note.name.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                     bytes.begin() + static_cast<std::ptrdiff_t>(start + length));
    note.reference.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start + length), bytes.end());
    return note;
}

}  // namespace standalone
