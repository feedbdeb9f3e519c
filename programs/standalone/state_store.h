// Where the standalone program keeps the effect's state between runs: one
// file holding the effect's own chunk, replaced atomically on every save,
// and beside it a note of the preset the settings came from.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace standalone {

// Where the instance running as the JACK client clientName keeps its state:
// $XDG_CONFIG_HOME/brumhold/state.bin (or ~/.config/brumhold/state.bin) for
// the program's own name, state-<name>.bin beside it for any other (a second
// instance, which the server names Brumhold-01).
std::string StatePath(const std::string& clientName);

// What the editor names the settings with: the program's name and the
// settings its changed mark is against, as a state of the effect's own.
struct PresetNote {
    std::string name;
    std::vector<unsigned char> reference;
};

class StateStore {
public:
    explicit StateStore(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

    // The saved bytes; empty when there is no saved state. Throws
    // std::runtime_error when the file exists but cannot be read.
    std::optional<std::vector<unsigned char>> Load() const;
    // Moves the file aside to <path>.bad; returns that name.
    std::string SetAside() const;
    // Writes a temporary file in the same folder and renames it over the
    // state. Throws std::runtime_error naming what failed.
    void Save(const std::vector<unsigned char>& bytes) const;
    // The state as Save writes it, then the note in NotePath(), written the
    // same way.
    void Save(const std::vector<unsigned char>& bytes, const PresetNote& note) const;
    // The path with ".preset" for its ".bin": state.preset beside state.bin.
    std::string NotePath() const;
    // The note saved with the state; none when there is none, or it cannot
    // be read or is no note (the state alone then restores, unnamed).
    std::optional<PresetNote> LoadNote() const;

private:
    std::string path_;
};

}  // namespace standalone
