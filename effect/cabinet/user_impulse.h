// The player's own impulse response as the cabinet keeps it: the file's
// samples at the file's own rate, held as 32-bit floats, so that the one a
// state or a preset carries is exactly the one that was played. It is made
// once (from a file or a saved state) and never changed afterwards; the
// cabinet resamples it to the session's rate whenever that changes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "effect/cabinet/ir_file.h"

namespace cabinet {

struct UserImpulse {
    std::string name;          // the file's name without its folder, as the editor shows it
    double sample_rate = 0;    // hertz, kLowestRate..kHighestRate
    std::vector<float> left;   // at least one sample
    std::vector<float> right;  // empty for a mono response
    std::vector<std::string> notes;  // what loading changed (cut, channels dropped), one sentence each

    bool Stereo() const { return !right.empty(); }
};

// [ui thread] A user impulse from decoded audio, its samples rounded to
// floats; null (with the reason) for audio no cabinet can play.
std::shared_ptr<const UserImpulse> MakeUserImpulse(const ImpulseAudio& audio, const std::string& name,
                                                   std::string& reason);

// [ui thread] Reads an IR file (ReadImpulseFile) into a user impulse named
// after the file; null with the reason when the file is refused.
std::shared_ptr<const UserImpulse> LoadUserImpulse(const std::string& path, std::string& reason);

// The file name of a path: what follows the last '/' (or '\' on Windows
// paths).
std::string ImpulseFileName(const std::string& path);

}  // namespace cabinet
