// The player's cabinet folder as the editor lists it: the impulse-response
// files in it (WAV, AIFF and AIFF-C, by their extension), each read once
// when the list is made, so one that cannot be played is listed with the
// reason. [ui thread]
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cabinet {

struct FolderFile {
    std::string name;  // the file's name, as the list shows it (UTF-8)
    std::string path;  // UTF-8, as LoadUserImpulse takes it
    bool usable = false;
    std::string problem;  // why it cannot be played; empty when usable
};

// Whether a file name ends in .wav, .aif, .aiff or .aifc, in any case.
bool IsImpulseFileName(const std::filesystem::path& name);

// The impulse files in `folder`, sorted by name without regard to case;
// empty when the folder is empty or does not exist. Each is read through
// LoadUserImpulse to tell whether it plays; its samples are not kept.
std::vector<FolderFile> ListImpulseFolder(const std::filesystem::path& folder);

}  // namespace cabinet
