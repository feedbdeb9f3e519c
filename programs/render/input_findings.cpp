/*
 * Collects what is worth telling about an input while it is rendered. Look runs over each block as
 * it is read, silences samples that are no finite number and keeps their count and the channel
 * peaks in the object. After the last block, Findings joins those totals with the reader's state
 * and the mono mode that MonoModeOf read from the plug-in, and turns them into notes and warnings.
 * Calling it earlier would report a file still being read as cut short.
 */
#include "programs/render/input_findings.h"

#include <cmath>

#include "programs/render/text.h"

namespace render {

namespace {

// A left channel this far below the right one holds no take of its own.
constexpr double kSilentBelowRightDb = 40.0;
// A right channel this quiet holds none either.
constexpr double kSilenceDb = -80.0;

// Every 20 dB is a factor of ten: 40 gives 100, -40 gives 0.01 and -80 gives 0.0001.
double Amplitude(double decibels) { return std::pow(10.0, decibels / 20.0); }

std::string Count(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::optional<Finding> CutShort(const AudioReader& reader, std::uint64_t framesRead) {
    // A read error comes before the comparison with the header, so a file that fails midway gets
    // one finding with the real reason.
    if (!reader.ReadError().empty()) {
        return Finding{true,
                       "warning: reading stopped after " + Count(framesRead, "frame", "frames") + " (" +
                           reader.ReadError() + "); the output holds the render of what was read",
                       "input unreadable after frame " + std::to_string(framesRead)};
    }
    std::int64_t promised = reader.Promised().value_or(reader.Info().frames);
    // A length of 0 or less promises nothing to compare with, and testing it first keeps a
    // negative one from becoming huge in the cast. With 48000 promised and 30000 read, the summary
    // is "cut short, 30000 of 48000 frames".
    if (promised <= 0 || static_cast<std::uint64_t>(promised) <= framesRead) return std::nullopt;
    return Finding{true,
                   "warning: the file is cut short: its header promises " + std::to_string(promised) +
                       " frames, it holds " + std::to_string(framesRead) + "; the output holds the render of those",
                   "cut short, " + std::to_string(framesRead) + " of " + std::to_string(promised) + " frames"};
}

}  // namespace

std::optional<MonoMode> MonoModeOf(host::PluginInstance& plugin) {
    const AEffect& effect = *plugin.Effect();
    if (effect.numInputs < 2) return MonoMode{"the plug-in has one input", ""};
    // The switch is found by its shown name, not by a fixed index, so a plug-in without a "Stereo"
    // parameter counts as rendering both channels.
    for (VstInt32 i = 0; i < effect.numParams; ++i) {
        if (!EqualNoCase(Trim(plugin.Text(effGetParamName, i, '\0')), "Stereo")) continue;
        if (EqualNoCase(Trim(plugin.Text(effGetParamDisplay, i, '\0')), "OFF"))
            return MonoMode{"Stereo is OFF", "-p Stereo=ON"};
    }
    return std::nullopt;
}

void InputWatch::Look(double* interleaved, std::size_t frames) {
    const auto channels = static_cast<std::size_t>(channels_);
    for (std::size_t i = 0; i < frames * channels; ++i) {
        double& sample = interleaved[i];
        if (!std::isfinite(sample)) {
            // Zeroed before the peak is taken, as an infinity would stay the peak for good.
            sample = 0.0;
            ++nonFinite_;
        }
        // Channel 0 has the first peak and any further channel shares the second, so the index
        // stays within the two entries.
        double& peak = peaks_[std::min<std::size_t>(i % channels, 1)];
        peak = std::max(peak, std::fabs(sample));
    }
}

std::vector<Finding> InputWatch::Findings(const AudioReader& reader, std::uint64_t framesRead,
                                          const std::optional<MonoMode>& mono) const {
    std::vector<Finding> findings;
    // A header that promises frames when none were read is reported as cut short, not as empty.
    if (std::optional<Finding> cut = CutShort(reader, framesRead))
        findings.push_back(*cut);
    else if (framesRead == 0)
        findings.push_back(
            {false, "note: the input holds no audio (0 frames): the output is the tail alone", "empty input"});
    if (nonFinite_ > 0) {
        findings.push_back({true,
                            "warning: " + Count(nonFinite_, "sample is", "samples are") +
                                " no finite number (NaN or infinity); rendered as silence",
                            Count(nonFinite_, "non-finite sample", "non-finite samples")});
    }
    if (channels_ == 2 && mono) {
        std::string remedy = mono->remedy.empty() ? "" : "; " + mono->remedy + " renders both";
        // With a right peak of 0.5 the left one must be below 0.005 to count as silent. The first
        // test keeps two silent channels from raising the warning.
        bool leftSilent = peaks_[1] >= Amplitude(kSilenceDb) && peaks_[0] < peaks_[1] * Amplitude(-kSilentBelowRightDb);
        if (leftSilent) {
            findings.push_back({true,
                                "warning: the left channel is silent (peak " + Decibels(peaks_[0]) +
                                    " dBFS) but the right one is not (peak " + Decibels(peaks_[1]) +
                                    " dBFS), and in mono mode (" + mono->why +
                                    ") only the left channel is rendered: the output holds no take" + remedy,
                                "mono mode, left channel silent: no take rendered"});
        } else {
            findings.push_back({false,
                                "note: stereo input rendered in mono mode (" + mono->why +
                                    "): the left channel only, on both sides of the output" + remedy,
                                "mono mode, left channel only"});
        }
    }
    return findings;
}

}  // namespace render
