// What the tool tells the user about an input beyond its render: a
// recording cut short or empty, samples that are no numbers, and a stereo
// take of which only the left side is rendered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/plugin_instance.h"
#include "programs/render/audio_file.h"

namespace render {

struct Finding {
    bool warning = false;  // the take may be at risk; otherwise a note
    std::string detail;    // the line on stderr, after "brumhold-render: INPUT: "
    std::string summary;   // a few words for the file's report line
};

// Why an instance renders only the left channel of a stereo input.
struct MonoMode {
    std::string why;     // "Stereo is OFF"
    std::string remedy;  // "-p Stereo=ON", or empty when there is none
};

// Nothing when the instance renders both channels. A plug-in with one input
// takes the left channel alone; the preamp does so with its Stereo switch OFF.
std::optional<MonoMode> MonoModeOf(host::PluginInstance& plugin);

// Watches the input block by block as it is read.
class InputWatch {
public:
    explicit InputWatch(int channels) : channels_(channels) {}
    // Makes samples that are no finite number silence, counting them, and
    // keeps each channel's peak.
    void Look(double* interleaved, std::size_t frames);
    // What was found once the whole input was read.
    std::vector<Finding> Findings(const AudioReader& reader, std::uint64_t framesRead,
                                  const std::optional<MonoMode>& mono) const;

private:
    int channels_;
    std::uint64_t nonFinite_ = 0;
    double peaks_[2] = {0.0, 0.0};
};

}  // namespace render
