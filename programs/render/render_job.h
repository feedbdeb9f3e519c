// One input file through one fresh plug-in instance into one output file:
// the latency trimmed, the tail rendered, optionally normalised (the render
// held in a temporary file beside the output until its peak is known), the
// input's metadata carried over, and what the input turned out to hold
// reported.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "programs/render/audio_file.h"
#include "programs/render/input_findings.h"
#include "programs/render/preset_state.h"
#include "host/vst_module.h"

namespace render {

struct RenderRequest {
    std::string input;
    std::string target;  // the file to create; must not exist
    std::string shown;   // the name target gets when complete, for messages
    Container container = Container::Wav;
    SampleFormat format = SampleFormat::Pcm24;
    double tailSeconds = 0.5;
    bool normalize = false;
};

struct RenderContext {
    const host::Module& module;
    const std::string& modulePath;
    const Settings& settings;
};

struct RenderStats {
    double peak = 0.0;         // the output's largest magnitude, as written
    std::uint64_t atClip = 0;  // plug-in output samples at or above kClipLevel
    std::uint64_t frames = 0;  // frames written
    double audioSeconds = 0.0;
    double wallSeconds = 0.0;
    int latency = 0;
    std::vector<Finding> findings;
};

constexpr double kClipLevel = 0.99;
constexpr double kNormalizePeakDb = -0.1;
// Normalising never raises a render by more than this; a quieter one (a
// silent input's faint residue) is written as it is.
constexpr double kMaxNormalizeGainDb = 40.0;

// Renders request.input into request.target. Throws Failure (or Interrupted
// when a stop was requested); the caller removes the target then.
// progress receives the frames written as the work goes.
RenderStats RenderFile(const RenderRequest& request, const RenderContext& context,
                       const std::function<void(std::uint64_t)>& progress);

}  // namespace render
