/*
 * Renders one audio file through a fresh plug-in instance. Blocks go from the reader through Feed,
 * the block processor and Collect into OutputSink, which measures them and passes them to the
 * writer or holds them in a spool. The instance runs longer than the input by its latency and the
 * requested tail, and the latency is cut from the front, so the output lines up with the input.
 * Findings gathered on the way travel back in RenderStats. A stop request is checked at each block
 * and leaves by exception.
 */
#include "programs/render/render_job.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "programs/render/block_processor.h"
#include "programs/render/failure.h"
#include "programs/render/float_spool.h"
#include "programs/render/plugin_session.h"
#include "programs/render/stop_signal.h"
#include "programs/render/text.h"

namespace render {

namespace {

constexpr int kBlock = 1024;

// Where rendered frames go: straight into the file, or, when normalising,
// into a temporary file beside it until the whole render's peak is known.
class OutputSink {
public:
    OutputSink(AudioWriter& writer, int channels, bool normalize, const std::string& folder)
        : writer_(writer), channels_(static_cast<std::size_t>(channels)) {
        if (normalize) spool_.emplace(folder);
    }

    void Put(const double* interleaved, std::size_t frames, RenderStats& stats) {
        std::size_t samples = frames * channels_;
        // Measured before any gain, since Finish derives the normalising gain from this peak.
        for (std::size_t i = 0; i < samples; ++i) {
            double magnitude = std::fabs(interleaved[i]);
            if (magnitude > stats.peak) stats.peak = magnitude;
            if (magnitude >= kClipLevel) ++stats.atClip;
        }
        if (spool_)
            spool_->Append(interleaved, samples);
        else
            writer_.Write(interleaved, frames);
    }

    void Finish(RenderStats& stats) {
        if (!spool_) return;
        const double target = std::pow(10.0, kNormalizePeakDb / 20.0);
        double gain = 1.0;
        // The test multiplies the peak instead of dividing by it, so a silent render takes the
        // other branch and the division never meets zero. With a target of 0.5 and a limit of 40
        // dB, a peak of 0.01 could reach 1.0, so the gain becomes 50.
        if (stats.peak * std::pow(10.0, kMaxNormalizeGainDb / 20.0) >= target) {
            gain = target / stats.peak;
        } else {
            char limit[16];
            std::snprintf(limit, sizeof limit, "%.0f", kMaxNormalizeGainDb);
            std::string level = IsSilent(stats.peak) ? "is silent" : "peaks at " + Decibels(stats.peak) + " dBFS";
            stats.findings.push_back({false,
                                      "note: not normalised: the render " + level +
                                          ", and normalising raises a render by " + limit +
                                          " dB at most; written as it is",
                                      "too quiet to normalise"});
        }
        spool_->Rewind();
        std::vector<float> held(kBlock * channels_);
        std::vector<double> block(kBlock * channels_);
        double peak = 0.0;
        while (std::size_t samples = spool_->Read(held.data(), held.size())) {
            if (StopRequested()) throw Interrupted();
            for (std::size_t i = 0; i < samples; ++i) {
                block[i] = static_cast<double>(held[i]) * gain;
                peak = std::max(peak, std::fabs(block[i]));
            }
            writer_.Write(block.data(), samples / channels_);
        }
        // From here the peak is that of the samples written, no longer that of the raw render.
        stats.peak = peak;
    }

private:
    AudioWriter& writer_;
    std::size_t channels_;
    std::optional<FloatSpool> spool_;
};

// Input k of the plug-in takes file channel k; a mono file feeds every input.
void Feed(BlockProcessor& block, const std::vector<double>& file, std::size_t got, int channels) {
    for (int k = 0; k < block.Inputs(); ++k) {
        double* in = block.Input(k);
        int source = channels == 1 ? 0 : k;
        std::size_t i = 0;
        // An input beyond the file's channels stays silent: with a stereo file, inputs 0 and 1 are
        // fed and input 2 gets zeros.
        if (source < channels)
            for (; i < got; ++i)
                in[i] = file[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(source)];
        // Clears the rest of the block, so no samples of an earlier one remain after a short or
        // empty read.
        std::fill(in + i, in + kBlock, 0.0);
    }
}

// File channel c takes output c (the last output when there are fewer).
void Collect(const BlockProcessor& block, std::size_t from, std::size_t frames, int channels,
             std::vector<double>& out) {
    for (int c = 0; c < channels; ++c) {
        const double* source = block.Output(std::min(c, block.Outputs() - 1)) + from;
        for (std::size_t i = 0; i < frames; ++i)
            out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = source[i];
    }
}

// What of the input's metadata the output could not hold, said once.
std::optional<Finding> NotKept(std::vector<std::string> dropped, Container container) {
    if (dropped.empty()) return std::nullopt;
    // std::unique removes only neighbouring duplicates, hence the sort.
    std::sort(dropped.begin(), dropped.end());
    dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
    std::string list;
    for (std::size_t i = 0; i < dropped.size(); ++i)
        list += (i == 0 ? "" : i + 1 == dropped.size() ? " and " : ", ") + dropped[i];
    return Finding{false, std::string("note: not kept in the ") + ContainerName(container) + " output: " + list,
                   "metadata not kept: " + list};
}

}  // namespace

RenderStats RenderFile(const RenderRequest& request, const RenderContext& context,
                       const std::function<void(std::uint64_t)>& progress) {
    const auto start = std::chrono::steady_clock::now();
    AudioReader reader(request.input);
    const AudioInfo& info = reader.Info();
    if (info.channels < 1 || info.channels > 2)
        throw Failure(std::to_string(info.channels) + " channels; only mono and stereo files can be rendered");

    auto plugin = CreateInstance(context.module, context.modulePath, info.rate, kBlock);
    // The settings are in place before StartProcessing returns the latency that the loop trims.
    ApplySettings(*plugin, context.settings);
    RenderStats stats;
    stats.latency = StartProcessing(*plugin);
    const std::optional<MonoMode> mono = MonoModeOf(*plugin);
    BlockProcessor block(*plugin, kBlock);
    AudioWriter writer(request.target, request.shown, request.container, request.format, info.rate, info.channels);
    const std::vector<std::string> dropped = writer.WriteMetadata(reader.ReadMetadata());
    // A bare file name has no parent path; the spool then goes into the current directory.
    const std::string folder = std::filesystem::path(request.target).parent_path().string();
    OutputSink sink(writer, info.channels, request.normalize, folder.empty() ? "." : folder);
    InputWatch watch(info.channels);

    const auto channels = static_cast<std::size_t>(info.channels);
    const auto tail = static_cast<std::uint64_t>(std::llround(request.tailSeconds * info.rate));
    std::vector<double> fileBlock(kBlock * channels), outBlock(kBlock * channels);
    std::uint64_t read = 0, processed = 0, written = 0;
    // Latency frames still to be dropped; with 1500, the first block loses all its 1024 frames and
    // the second loses 476.
    auto skip = static_cast<std::uint64_t>(stats.latency);
    bool end = false;
    for (;;) {
        if (StopRequested()) throw Interrupted();
        std::size_t got = end ? 0 : reader.Read(fileBlock.data(), kBlock);
        // A short read marks the end; an input of exactly 2048 frames is found to end by a third
        // read of 0.
        end = end || got < kBlock;
        read += got;
        watch.Look(fileBlock.data(), got);
        // Past the input: silence for the tail plus the latency that is trimmed.
        std::size_t frames = kBlock;
        // The run ends after read + tail + latency frames. For 2500 input frames, no tail and a
        // latency of 100, the blocks are 1024, 1024 and 552, then 0 ends the loop; 2500 frames are
        // written.
        if (end)
            frames = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, read + tail + stats.latency - processed));
        if (frames == 0) break;
        Feed(block, fileBlock, got, info.channels);
        block.Run(static_cast<int>(frames));
        processed += frames;
        auto from = static_cast<std::size_t>(std::min<std::uint64_t>(skip, frames));
        skip -= from;
        std::size_t count = frames - from;
        Collect(block, from, count, info.channels, outBlock);
        sink.Put(outBlock.data(), count, stats);
        written += count;
        // Counts frames after trimming, so dropped latency is not reported as progress.
        progress(count);
    }
    // This assignment replaces the whole list, so the findings appended below must come after it.
    stats.findings = watch.Findings(reader, read, mono);
    if (std::optional<Finding> kept = NotKept(dropped, request.container)) stats.findings.push_back(*kept);
    // When normalising, this is where the writer receives its audio, so it must come before
    // writer.Finish.
    sink.Finish(stats);
    StopProcessing(*plugin);
    plugin->Close();
    writer.Finish();

    stats.frames = written;
    stats.audioSeconds = static_cast<double>(written) / info.rate;
    stats.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return stats;
}

}  // namespace render
