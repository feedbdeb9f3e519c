// Which file each input becomes: the output name, its temporary sibling,
// the sample format, and the reasons an input cannot be rendered at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "programs/render/audio_file.h"
#include "programs/render/input_copy.h"
#include "programs/render/options.h"

namespace render {

struct PlannedJob {
    std::string input;                     // as given, for messages
    std::string source;                    // where it is read: the input, or its copy when it is a pipe
    std::string output;                    // the final file
    std::string temporary;                 // written first, renamed to output when complete
    Container container = Container::Wav;  // the output's: the input's, or RF64 for a WAV past 4 GiB
    SampleFormat format = SampleFormat::Pcm24;
    std::shared_ptr<InputCopy> copy;  // a pipe's copy, kept for the job's life
    std::uint64_t frames = 0;         // output length, for progress
    std::string error;                // why the input cannot be rendered; empty when it can
};

// One job per input, in order. tag names the sound ("crunch", "brumhold").
// Throws UsageError when -o names a file but several inputs were given.
std::vector<PlannedJob> PlanJobs(const Options& options, const std::string& tag);

}  // namespace render
