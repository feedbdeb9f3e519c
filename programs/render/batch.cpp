/*
 * Spreads the planned jobs over threads that draw job numbers from one atomic counter until it
 * runs past the end. A job is rendered into its temporary file and renamed to its output, and its
 * statistics go into the slot with its own number, so the report printed after the join follows
 * the order of the plan and not of completion. Failures are collected in a shared flag which, with
 * the stop signal, decides the exit status.
 */
#include "programs/render/batch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "programs/render/failure.h"
#include "programs/render/progress.h"
#include "programs/render/stop_signal.h"
#include "programs/render/text.h"

namespace fs = std::filesystem;

namespace render {

namespace {

std::string ReportLine(const PlannedJob& job, const RenderStats& stats) {
    char speed[32];
    // A wall time of zero would divide by zero and shows as 0.0; 120 seconds of audio rendered in
    // 8 show as 15.0.
    std::snprintf(speed, sizeof speed, "%.1f", stats.wallSeconds > 0 ? stats.audioSeconds / stats.wallSeconds : 0.0);
    std::string line = job.input + " -> " + job.output + ": peak " + PeakText(stats.peak) + ", " +
                       std::to_string(stats.atClip) + " samples at clip, " + speed + "x real time";
    for (const Finding& finding : stats.findings) line += "; " + finding.summary;
    return line;
}

// Renders one job into its temporary file and moves it into place.
RenderStats RunOne(const Options& options, const PlannedJob& job, const RenderContext& context, Progress& progress) {
    RenderRequest request;
    request.input = job.source;
    request.target = job.temporary;
    request.shown = job.output;
    request.container = job.container;
    request.format = job.format;
    request.tailSeconds = options.tailSeconds;
    request.normalize = options.normalize;
    try {
        RenderStats stats = RenderFile(request, context, [&](std::uint64_t frames) { progress.AddFrames(frames); });
        std::error_code error;
        // The render may have taken long, and rename replaces an existing file without asking, so
        // the output is looked for again just before the move.
        if (!options.force && fs::exists(job.output, error))
            throw Failure(job.output + " appeared meanwhile (use --force to overwrite)");
        fs::rename(job.temporary, job.output, error);
        if (error) throw Failure("cannot move the output into place: " + error.message());
        return stats;
    } catch (...) {
        // Reached for a failed render, a failed move and an interruption alike. Errors of the
        // removal are ignored so that the first exception is the one passed on.
        std::error_code ignored;
        fs::remove(job.temporary, ignored);
        throw;
    }
}

}  // namespace

int RunBatch(const Options& options, const std::vector<PlannedJob>& jobs, const RenderContext& context) {
    std::uint64_t totalFrames = 0;
    // Jobs refused in planning add no frames, but they do count as files, which is why the loop
    // below calls FileDone for them.
    for (const PlannedJob& job : jobs) totalFrames += job.error.empty() ? job.frames : 0;
    Progress progress(!options.quiet, totalFrames, jobs.size());
    std::atomic<bool> anyFailed{false};
    for (const PlannedJob& job : jobs) {
        if (job.error.empty()) continue;
        std::fprintf(stderr, "%s: %s: %s\n", kTool, job.input.c_str(), job.error.c_str());
        anyFailed = true;
        progress.FileDone();
    }

    // Sized before the threads start, and a slot is written just by the worker that drew its
    // number, so no lock is needed. A slot stays empty when its job did not complete.
    std::vector<std::optional<RenderStats>> results(jobs.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        // With three jobs and two threads the numbers 0, 1 and 2 are rendered, and 3 and 4 end the
        // two loops.
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const PlannedJob& job = jobs[i];
            // After a stop request the remaining numbers are still drawn, but nothing more is
            // rendered.
            if (!job.error.empty() || StopRequested()) continue;
            try {
                results[i] = RunOne(options, job, context, progress);
                for (const Finding& finding : results[i]->findings)
                    if (finding.warning || !options.quiet)
                        progress.Line(std::string(kTool) + ": " + job.input + ": " + finding.detail);
            } catch (const Interrupted&) {
                // An interruption is no failure of the file: it prints nothing and leaves
                // anyFailed alone.
                continue;
            } catch (const std::exception& error) {
                progress.Line(std::string(kTool) + ": " + job.input + ": " + error.what());
                anyFailed = true;
            }
            progress.FileDone();
        }
    };
    // The calling thread works too, so the loop starts at 1: four allowed threads and two files
    // start one extra thread.
    std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(options.jobs), jobs.size());
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < count; ++i) workers.emplace_back(worker);
    worker();
    for (std::thread& thread : workers) thread.join();
    progress.Finish();

    // Every file that was completed gets its line, interrupted or not.
    if (!options.quiet) {
        for (std::size_t i = 0; i < jobs.size(); ++i)
            if (results[i]) std::printf("%s\n", ReportLine(jobs[i], *results[i]).c_str());
        std::fflush(stdout);
    }
    if (StopRequested()) {
        std::fprintf(stderr, "%s: interrupted by %s; unfinished outputs removed\n", kTool,
                     SignalName(StopSignal()).c_str());
        // A signal takes precedence over failed jobs; SIGINT, number 2, gives 130.
        return 128 + StopSignal();
    }
    return anyFailed ? 1 : 0;
}

}  // namespace render
