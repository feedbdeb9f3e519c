// Where the standalone program keeps the effect's state between runs: one
// file holding the effect's own chunk, replaced atomically on every save.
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

private:
    std::string path_;
};

}  // namespace standalone
